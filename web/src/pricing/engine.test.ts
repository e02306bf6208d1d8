import { describe, expect, it } from "vitest";
import {
  analysisSourceId,
  directUnitCost,
  effectiveRates,
  isPendingLine,
  lineSellTotal,
  lineStatus,
  markupFactor,
  missingParts,
  missingPartsText,
  sellingUnitPrice,
  wasteFactor,
} from "./line";
import { projectTotals, orderedDivisions } from "./totals";
import { suggestWastePct, storedWastePct } from "./waste";
import { line, project, SETTINGS } from "./testLines";

const RATES = effectiveRates(project([]), SETTINGS);

describe("one line", () => {
  it("prices materials 100 with 10 % waste under 8/3/10 at 134.31", () => {
    const l = line({ materials: 100 }, { wastePct: 10 });
    expect(directUnitCost(l)).toBeCloseTo(110, 12);
    expect(markupFactor(RATES)).toBeCloseTo(1.221, 12);
    expect(sellingUnitPrice(l, RATES)).toBe(134.31);
    expect(lineSellTotal({ ...l, qty: 3 }, RATES)).toBe(402.93);
  });

  it("ignores waste on a materials rate that came from an analysis", () => {
    const l = line({ materials: 100 }, { wastePct: 10, rateSources: { materials: analysisSourceId("i1", "materials", 100) } });
    expect(wasteFactor(l)).toBe(1);
    expect(directUnitCost(l)).toBe(100);
    expect(wasteFactor(line({ materials: 1 }, { wastePct: -5 }))).toBe(1);
  });

  it.each([
    ["design line", line({ materials: 10 }, { division: "design" }), []],
    ["subcontract only", line({ subcontract: 50 }), []],
    ["subcontract with materials", line({ subcontract: 50, materials: 5 }), []],
    ["materials only", line({ materials: 50 }), ["labor"]],
    ["labour only", line({ labor: 20 }), ["materials"]],
    ["equipment only", line({ equipment: 20 }), ["materials", "labor"]],
    ["all-in flag", line({ materials: 50 }, { fullPrice: true }), []],
    ["unpriced", line({}), []],
    ["materials and labour", line({ materials: 5, labor: 5 }), []],
  ])("%s misses %j", (_name, l, want) => {
    expect(missingParts(l)).toEqual(want);
  });

  it("names the missing parts in one sentence", () => {
    expect(missingPartsText(["materials", "labor"])).toBe("ينقص البند سعر المواد والعمالة");
    expect(missingPartsText([])).toBe("");
  });

  it.each([
    [{ qty: 0 }, true],
    [{ qty: -2 }, true],
    [{ qty: 5, qtyPending: true }, true],
    [{ qty: NaN }, true],
    [{ qty: 0.001 }, false],
  ])("line %j is pending: %s", (more, want) => {
    expect(isPendingLine(line({ materials: 1 }, more))).toBe(want);
  });
});

describe("project totals", () => {
  it("leaves pending lines out of the money but classifies them by their rates", () => {
    const t = projectTotals(
      project([
        line({ materials: 100, labor: 20 }, { qty: 2 }),
        line({ materials: 100 }, { qty: 0 }),
        line({ subcontract: 40 }, { qty: 3, qtyPending: true }),
        line({}, { qty: -1 }),
      ]),
      SETTINGS,
    );
    expect(t.direct).toBe(240);
    expect(t.byComponent).toEqual({ materials: 200, labor: 40, equipment: 0, subcontract: 0 });
    expect(t.pendingQtyLines).toBe(3);
    expect([t.pricedLines, t.partialLines, t.unpricedLines]).toEqual([2, 1, 1]);
    expect(t.subtotal).toBe(roundTo2(2 * roundTo2(120 * 1.221)));
  });

  it("adds VAT once on the net, never per line", () => {
    // Each line sells at 10.03: VAT per line would be 1.50 twice; on the net 20.06 it is 3.01.
    const sells = (p: number) => line({ subcontract: p }, { qty: 1 });
    const t = projectTotals(project([sells(10.03), sells(10.03)], { overheadPct: 0, contingencyPct: 0, profitPct: 0 }), SETTINGS);
    expect(t.subtotal).toBe(20.06);
    expect(t.vat).toBe(3.01);
    expect(t.total).toBe(23.07);
  });

  it("splits the subtotal into direct, overhead, contingency and profit", () => {
    const t = projectTotals(project([line({ materials: 33.33, labor: 11.11 }, { qty: 7.777, wastePct: 7 })]), SETTINGS);
    expect(t.overhead).toBeCloseTo(t.direct * 0.08, 9);
    expect(t.contingency).toBeCloseTo(t.direct * 0.03, 9);
    expect(roundTo2(t.direct + t.overhead + t.contingency + t.profit)).toBe(t.subtotal);
    expect(t.waste).toBeCloseTo(33.33 * 0.07 * 7.777, 9);
  });

  it.each([
    ["150 %", { kind: "pct", value: 150 }, "all"],
    ["above the subtotal", { kind: "amount", value: 1e9 }, "all"],
    ["0", { kind: "pct", value: 0 }, 0],
    ["negative", { kind: "amount", value: -10 }, 0],
    ["10 %", { kind: "pct", value: 10 }, 24.42],
    ["an amount", { kind: "amount", value: 12.345 }, 12.35],
  ] as const)("a discount of %s", (_n, discount, want) => {
    const t = projectTotals(project([line({ subcontract: 200 }, { qty: 1 })], { discount: { ...discount } }), SETTINGS);
    expect(t.subtotal).toBe(244.2);
    expect(t.discount).toBe(want === "all" ? t.subtotal : want);
    expect(t.net).toBe(roundTo2(t.subtotal - t.discount));
    if (want === "all") expect([t.net, t.vat, t.total]).toEqual([0, 0, 0]);
  });

  it("gives perM2 only for a built-up area above 0", () => {
    const lines = [line({ subcontract: 100 }, { qty: 10 })];
    expect(projectTotals(project(lines, { builtUpArea: 0 }), SETTINGS).perM2).toBeNull();
    const t = projectTotals(project(lines, { builtUpArea: 4 }), SETTINGS);
    expect(t.perM2).toBe(t.net / 4);
  });

  it("lets a project percentage of 0 win over the company's; null takes the company's", () => {
    const l = [line({ subcontract: 100 })];
    expect(projectTotals(project(l, { overheadPct: 0, contingencyPct: 0, profitPct: 0 }), SETTINGS).subtotal).toBe(100);
    expect(projectTotals(project(l), SETTINGS).subtotal).toBe(122.1);
    expect(effectiveRates({ overheadPct: 0 }, SETTINGS).overheadPct).toBe(0);
  });

  it("orders divisions by the project's partial order, then the list order", () => {
    expect(orderedDivisions(["finishes", "site"])).toEqual(["finishes", "site", "structural", "architectural", "electrical", "mechanical", "design"]);
    expect(orderedDivisions([])[0]).toBe("structural");
    const t = projectTotals(
      project(
        [
          line({ subcontract: 1 }, { division: "electrical" }),
          line({ subcontract: 2 }, { division: "structural" }),
          line({ subcontract: 3 }, { division: "finishes" }),
          line({ subcontract: 4 }, { division: "finishes" }),
        ],
        { divisionOrder: ["finishes"] },
      ),
      SETTINGS,
    );
    expect(t.byDivision.map((d) => [d.id, d.lines])).toEqual([
      ["finishes", 2],
      ["structural", 1],
      ["electrical", 1],
    ]);
    expect(t.byDivision[0].sell).toBe(roundTo2(roundTo2(3 * 1.221) + roundTo2(4 * 1.221)));
  });

  it("classifies a line status in order", () => {
    expect(lineStatus(line({}))).toBe("unpriced");
    expect(lineStatus(line({ materials: 1 }))).toBe("partial");
    expect(lineStatus(line({ materials: 1, labor: 1 }))).toBe("priced");
  });
});

describe("waste", () => {
  it.each([
    ["أرضيات موزاييك", 10],
    ["Zellige wall", 10],
    ["رخام كرارا", 8],
    ["GRANITE steps", 8],
    ["بلاط سيراميك ٦٠×٦٠", 7],
    ["porcelain tiles", 7],
    ["جبس بورد", 5],
    ["دهان داخلي", 5],
    ["وزرة", 5],
    ["حديد تسليح", 5],
    ["رخام موزاييك", 10],
    ["خرسانة مسلحة", undefined],
  ])("%s suggests %s", (desc, want) => expect(suggestWastePct(desc)).toBe(want));

  it.each([
    [60, 50],
    [12.5, 12.5],
    [0, undefined],
    [-3, undefined],
  ])("a typed waste of %s is stored as %s", (v, want) => expect(storedWastePct(v)).toBe(want));
});

function roundTo2(x: number): number {
  return Math.round(x * 100 + 1e-7) / 100;
}
