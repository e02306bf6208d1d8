import { describe, expect, it } from "vitest";
import type { CompanyDb, Party, Project } from "../data/model";
import {
  clickSort, clientRelations, coveredDivisions, displayedQuoteNo, filterParties, partyCounts, sortParties, supplierRelations,
  tenderParticipation, type TenderReplies,
} from "./parties";

const party = (id: string, kind: Party["kind"], extra: Partial<Party> = {}): Party => ({ id, kind, name: id, ...extra });
const project = (id: string, extra: Partial<Project> = {}): Project =>
  ({ id, name: id, overheadPct: 0, contingencyPct: 0, profitPct: 0, lines: [], ...extra }) as Project;
const settings = { companyName: "", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90 };

describe("party lists", () => {
  const parties = [
    party("s1", "supplier", { name: "مؤسسة النور", contactPerson: "خالد", city: "جدة", divisions: ["finishes"] }),
    party("s2", "supplier", { name: "Al Noor Trading", city: "الرياض", divisions: ["electrical", "finishes"] }),
    party("c1", "contractor", { name: "مقاول", divisions: ["structural"] }),
  ];

  it.each([
    [{ search: "النور" }, ["s1"]],
    [{ search: "al noor" }, ["s2"]],
    [{ search: "خالد" }, ["s1"]],
    [{ search: "الرياض" }, ["s2"]],
    [{ division: "electrical" }, ["s2"]],
    [{}, ["s1", "s2"]],
  ])("supplier filter %o", (f, ids) => {
    expect(filterParties(parties, "supplier", f).map((p) => p.id)).toEqual(ids);
  });

  it("offers only the divisions this kind covers, in division order", () => {
    expect(coveredDivisions(parties, "supplier", ["structural", "finishes", "electrical"])).toEqual(["finishes", "electrical"]);
  });

  it("sorts texts ascending first, counts descending first, and reverses on a second click", () => {
    const counts = new Map([["s1", 2], ["s2", 10]]);
    const byCount = clickSort(null, "count");
    expect(byCount).toEqual({ column: "count", descending: true });
    expect(sortParties(parties, byCount, counts, () => "").map((p) => p.id)).toEqual(["s2", "s1", "c1"]);
    const byName = clickSort(byCount, "name");
    // Arabic collation: Arabic names before Latin ones.
    expect(sortParties(parties, byName, counts, () => "").map((p) => p.id)).toEqual(["s1", "c1", "s2"]);
    expect(sortParties(parties, clickSort(byName, "name"), counts, () => "").map((p) => p.id)).toEqual(["s2", "c1", "s1"]);
  });
});

describe("relations", () => {
  it("a client with two won and one lost project shows 2 / 3 (67%), quotes summed newest first", () => {
    const line = { id: "l", division: "finishes", code: "", description: "x", unit: "م²", qty: 2, rates: { materials: 50, labor: 0, equipment: 0, subcontract: 0 } };
    const db = {
      settings,
      projects: [
        project("a", { clientId: "k", status: "won", quoteNo: "Q-1", quoteRev: 2, quoteDate: "2026-05-01T10:00", lines: [line] }),
        project("b", { clientId: "k", status: "done", quoteNo: "Q-2", quoteDate: "2026-09-01", lines: [line] }),
        project("c", { clientId: "k", status: "lost" }),
        project("d", { clientId: "k", status: "negotiation" }),
        project("e", { clientId: "other", status: "won" }),
      ],
    } as unknown as CompanyDb;
    const r = clientRelations(db, "k");
    expect([r.won, r.decided, r.winPct, r.quoted, r.quotedSum]).toEqual([2, 3, 67, 2, 230]);
    expect(r.projects.map((p) => [p.project.id, p.quoteNo, p.quoteDate])).toEqual([
      ["b", "Q-2", "2026-09-01"], ["a", "Q-1-R2", "2026-05-01"], ["c", null, ""], ["d", null, ""],
    ]);
    expect(clientRelations(db, "none").winPct).toBeNull();
    expect(displayedQuoteNo({ quoteNo: "Q", quoteRev: 0 })).toBe("Q");
  });

  it("counts a client's projects and a supplier's prices", () => {
    const db = { projects: [project("a", { clientId: "k" }), project("b", { clientId: "k" })], prices: [{ partyId: "s" }, { partyId: "s" }, {}] } as unknown as CompanyDb;
    expect(partyCounts(db, "client").get("k")).toBe(2);
    expect(partyCounts(db, "supplier").get("s")).toBe(2);
  });

  it("a supplier's prices newest first with the stale count", () => {
    const p = (id: string, date: string) => ({ id, itemId: "i", partyId: "s", source: "supplier", covers: "materials", price: 1, includesVat: false, date, city: "", note: "" });
    const db = { settings, prices: [p("1", "2026-01-01"), p("2", "2026-12-01"), { ...p("3", "2026-12-30"), partyId: "x" }] } as unknown as CompanyDb;
    const r = supplierRelations(db, "s", new Date(2026, 11, 31));
    expect([r.count, r.newest, r.stale, r.prices.map((x) => x.id)]).toEqual([2, "2026-12-01", 1, ["2", "1"]]);
  });

  it("tender participation: lines replied and lines where the rate is at most every other reply", () => {
    const tender: TenderReplies = {
      projectId: "p",
      projectName: "برج",
      rates: new Map([
        ["l1", new Map([["s", 10], ["t", 12]])],
        ["l2", new Map([["s", 15], ["t", 15]])],
        ["l3", new Map([["s", 20], ["t", 18]])],
        ["l4", new Map([["s", 0], ["t", 5]])],
        ["l5", new Map([["t", 5]])],
      ]),
    };
    expect(tenderParticipation("s", [tender])).toEqual([{ projectId: "p", projectName: "برج", replied: 3, lowest: 2 }]);
    expect(tenderParticipation("u", [tender])).toEqual([]);
  });
});
