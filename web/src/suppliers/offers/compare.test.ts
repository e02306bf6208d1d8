import { describe, expect, it } from "vitest";
import type { Line } from "../../pricing/model";
import { sampleTender } from "../rfq/fixture";
import { tenderRows } from "../rfq/tenderView";
import { applyPicks, autoPick, candidatesByRow, dearerPct, isComplete, partyTotals, pickCheapest, pickContractor, picksTotal, type Picks } from "./compare";

const offer = (rate: number | null, part: "all" | "s" | "i", qty: number | string = 10, extra: Record<string, unknown> = {}) => ({
  rate, qty, part, at: "2026-12-01", file: "reply.xlsx", row: "J-00001", pkg: "t:conc", ...extra,
});

function doc(offers: Record<string, Record<string, unknown>>) {
  return sampleTender({ offers: offers as never });
}

describe("choosing offers", () => {
  it("takes the parts when they cost less than the whole offer, and the whole offer when a part is missing", () => {
    const both = doc({ c1: { "r1@t:conc": offer(100, "all") }, c2: { "r1@t:conc": offer(40, "s") }, c3: { "r1@t:conc": offer(50, "i") } });
    const cands = candidatesByRow(both).get("r1")!;
    expect(autoPick(cands, ["s", "i"])).toEqual({ s: { party: "c2", pkg: "t:conc" }, i: { party: "c3", pkg: "t:conc" } });
    const supplyOnly = doc({ c1: { "r1@t:conc": offer(100, "all") }, c2: { "r1@t:conc": offer(40, "s") } });
    expect(autoPick(candidatesByRow(supplyOnly).get("r1")!, ["s", "i"])).toEqual({ all: { party: "c1", pkg: "t:conc" } });
    expect(autoPick(cands.map((c) => (c.part === "all" ? { ...c, rate: 90 } : c)), ["s", "i"])).toEqual({ all: { party: "c1", pkg: "t:conc" } });
    // A switched-off package is shown but never picked.
    expect(autoPick(cands, ["s", "i"], new Set(["t:conc"]))).toBeNull();
    expect(isComplete({ s: { party: "c2", pkg: "x" } }, ["s", "i"])).toBe(false);
    expect(isComplete({ s: { party: "c2", pkg: "x" } }, ["s"])).toBe(true);
    expect([dearerPct(110, 100), dearerPct(100.000001, 100), dearerPct(90, 100)]).toEqual([10, null, null]);
  });

  it("picks the cheapest everywhere or one contractor per trade, with his totals and the picks' total", () => {
    const d = doc({
      c1: { "r1@t:conc": offer(100, "all"), "r2@t:conc": offer(200, "all", 12.5), "r5@t:conc": offer(null, "all", 4, { note: "مشمول" }) },
      c2: { "r1@t:conc": offer(95, "all"), "r2@t:conc": offer(120, "s", 12.5) },
    });
    const cheap = pickCheapest(d);
    expect(cheap).toEqual({ r1: { all: { party: "c2", pkg: "t:conc" } }, r2: { all: { party: "c1", pkg: "t:conc" } } });
    const byC2 = pickContractor(d, "conc", "c2");
    expect(byC2).toEqual({ r1: { all: { party: "c2", pkg: "t:conc" } } });
    const rows = tenderRows(d).filter((r) => r.trade === "conc");
    expect(partyTotals(d, rows, "c1")).toEqual({ total: 10 * 100 + 12.5 * 200, partial: 0, unpriced: 1 });
    expect(partyTotals(d, rows, "c2")).toEqual({ total: 10 * 95 + 12.5 * 120, partial: 1, unpriced: 1 });
    expect(picksTotal(d, rows, { ...cheap, r5: { s: { party: "c1", pkg: "t:conc" } } })).toEqual({ total: 950 + 2500, incomplete: 1, complete: 2, otherQty: 0 });
  });
});

describe("applying chosen offers to the project's lines", () => {
  let n = 0;
  const opts = (extra = {}) => ({ at: "2026-12-05T10:00:00Z", partyName: (id: string) => ({ c1: "مؤسسة الأساس", c2: "شركة القمة" })[id] ?? id, newId: () => `L${++n}`, ...extra });

  it("adds lines once, updates them on a second apply, keeps a quantity the user changed and skips stale offers", () => {
    const d = doc({
      c1: { "r1@t:conc": offer(100, "all"), "r2@t:conc": offer(200, "all", 10, { claimQty: 10 }) },
      c2: { "r1@t:conc": offer(40, "s"), "r3@t:tile": offer(80, "all", 300, { pkg: "t:tile" }) },
    });
    const picks: Picks = {
      r1: { all: { party: "c1", pkg: "t:conc" } },
      r2: { all: { party: "c1", pkg: "t:conc" } },
      r3: { s: { party: "c2", pkg: "t:tile" } },
      r5: { all: { party: "c2", pkg: "t:conc" } },
      gone: { all: { party: "c1", pkg: "t:conc" } },
    };
    const first = applyPicks([], d, picks, opts());
    expect([first.added, first.updated]).toEqual([1, 0]);
    expect(first.skipped.map((s) => [s.rowId, s.reason])).toEqual([["r2", "stale_qty"], ["r3", "incomplete"], ["r5", "no_offer"], ["gone", "no_row"]]);
    const line = first.lines[0];
    expect(line).toMatchObject({ division: "structural", code: "3.1", unit: "م³", qty: 10, srcKey: "td:r1", fullPrice: true, fileRate: { file: "reply.xlsx", party: "مؤسسة الأساس", row: "J-00001" } });
    // The bill row it prices, for the write-back into the client's workbook.
    expect(line.origin).toEqual({ file: "bill.xlsx", sheet: "S", row: 0 });
    expect(line.rates).toEqual({ materials: 0, labor: 0, equipment: 0, subcontract: 100 });

    const stale = applyPicks([], d, { r2: picks.r2 }, opts({ allowStale: true }));
    expect(stale.added).toBe(1);

    // The bill's quantity changes to 14; the untouched line follows, a line the user set to 11 keeps 11.
    const later = sampleTender({ offers: d.offers, applied: first.applied as never });
    (later.rows[0] as Record<string, unknown>).qty = 14;
    (later.offers.c1["r1@t:conc"] as Record<string, unknown>).qty = 14;
    const untouched = applyPicks(first.lines, later, { r1: picks.r1 }, opts());
    expect([untouched.added, untouched.updated, untouched.qtyUpdated, untouched.lines.length, untouched.lines[0].qty]).toEqual([0, 1, 1, 1, 14]);
    const mine: Line[] = [{ ...first.lines[0], qty: 11 }];
    const kept = applyPicks(mine, later, { r1: picks.r1 }, opts());
    expect(kept.lines[0].qty).toBe(11);
    expect(kept.qtyDiff).toEqual([{ rowId: "r1", lineId: line.id, mine: 11, bill: 14 }]);
  });

  it("prices a row from supply and installation offers into materials and labour, replacing the earlier tender rates", () => {
    const d = doc({ c1: { "r1@t:conc": offer(100, "all") }, c2: { "r1@t:conc": offer(40, "s") }, c3: { "r1@t:conc": offer(55, "i") } });
    const first = applyPicks([], d, { r1: { all: { party: "c1", pkg: "t:conc" } } }, opts());
    const split = applyPicks(first.lines, d, { r1: { s: { party: "c2", pkg: "t:conc" }, i: { party: "c3", pkg: "t:conc" } } }, opts());
    expect(split.lines).toHaveLength(1);
    expect(split.lines[0].rates).toEqual({ materials: 40, labor: 55, equipment: 0, subcontract: 0 });
    expect(split.lines[0].fileRate).toMatchObject({ party: "c3" });
    expect(Object.keys(split.lines[0].tenderParts as object)).toEqual(["s", "i"]);
    const wrongPart = doc({ c2: { "r1@t:conc": offer(40, "i") } });
    expect(applyPicks([], wrongPart, { r1: { s: { party: "c2", pkg: "t:conc" }, i: { party: "c2", pkg: "t:conc" } } }, opts()).skipped[0].reason).toBe("part_mismatch");
  });
});
