import { describe, expect, it } from "vitest";
import { sampleTender } from "../rfq/fixture";
import type { ReplyResult } from "../rfq/reply";
import { canSave, contractorFromReply, deleteOffers, firstOf, replacedCount, replyParty, saveReply } from "./replies";

const reply = (extra: Partial<ReplyResult> = {}): ReplyResult => ({
  file: "رد.xlsx", party: "", tagCheck: "ok", pkg: "t:conc", trade: "conc",
  rows: [
    { rowId: "r1", ref: "J-00001", rate: 100, note: "", qty: 10, sheet: "S", rowNo: 9, part: "all", pkg: "t:conc" },
    { rowId: "r2", ref: "J-00002", rate: 150, note: "", qty: 12.5, sheet: "S", rowNo: 10, part: "all", pkg: "t:conc" },
  ],
  unknown: [], blank: [], qtyChanged: [], byText: [], dupRefs: [], missing: [], otherTrade: [], partChanged: [], qtyStale: [],
  ...extra,
});

const PARTIES = [
  { id: "c1", name: "مؤسسة الأساس للمقاولات", kind: "contractor" },
  { id: "c2", name: "شركة القمة", kind: "contractor" },
  { id: "c3", name: "شركة القمة الحديثة", kind: "contractor" },
  { id: "k", name: "الأساس", kind: "client" },
];

describe("whose reply it is", () => {
  it("matches the addressee by equal name, then by the only containing name, else the package's only contractor", () => {
    const doc = sampleTender({ parties: { "t:conc": ["c2"] } });
    const cases: [string, string | null][] = [["شركة القمة", "c2"], ["مؤسسة الأساس", "c1"], ["القمة", null], ["", "c2"], ["مصنع آخر", null]];
    for (const [party, want] of cases) expect(replyParty(reply({ party }), PARTIES, doc), party).toBe(want);
    expect(replyParty(reply({ party: "" }), PARTIES, sampleTender())).toBeNull();
    expect(contractorFromReply(reply({ party: " مؤسسة جديدة " }), doc, { id: "n1", name: "", kind: "supplier" })).toMatchObject({ name: "مؤسسة جديدة", kind: "contractor", divisions: ["structural"] });
  });

  it("saves only after a needed package is chosen and a foreign tag is overridden", () => {
    expect(canSave(reply({ tagCheck: "other_project" }), { pkgChosen: false, overridden: false })).toBe(false);
    expect(canSave(reply({ tagCheck: "other_project" }), { pkgChosen: false, overridden: true })).toBe(true);
    expect(canSave(reply({ needPkg: ["p1", "p2"] }), { pkgChosen: false, overridden: false })).toBe(false);
    expect(canSave(reply({ tagCheck: "none" }), { pkgChosen: false, overridden: false })).toBe(true);
    expect(firstOf([1, 2, 3, 4], 3)).toEqual({ shown: [1, 2, 3], more: 1 });
  });
});

describe("saving and deleting offers", () => {
  it("replaces the contractor's offers on the reply's packages, keeps others, adds him to the package, and deletes all his offers", () => {
    const doc = sampleTender({
      parties: { "t:conc": ["c1"] },
      offers: {
        c2: { "r1@t:conc": { rate: 90, part: "all", pkg: "t:conc" }, "r5@t:conc": { rate: 9, part: "all", pkg: "t:conc" }, "r3@t:tile": { rate: 70, part: "all", pkg: "t:tile" } },
        c1: { "r1@t:conc": { rate: 95, part: "all", pkg: "t:conc" } },
      } as never,
      picks: { r1: { all: { party: "c2", pkg: "t:conc" } }, r3: { all: { party: "c1", pkg: "t:tile" } } } as never,
    });
    expect(replacedCount(doc, "c2", ["t:conc"])).toBe(2);
    const { doc: next, saved, replaced } = saveReply(doc, reply(), { partyId: "c2", at: "2026-12-03", includeOther: false });
    expect([saved, replaced]).toEqual([2, 2]);
    expect(Object.keys(next.offers.c2).sort()).toEqual(["r1@t:conc", "r2@t:conc", "r3@t:tile"]);
    expect(next.offers.c2["r2@t:conc"]).toMatchObject({ rate: 150, file: "رد.xlsx" });
    expect(next.offers.c1["r1@t:conc"]).toMatchObject({ rate: 95 });
    expect(next.parties["t:conc"]).toEqual(["c1", "c2"]);
    const gone = deleteOffers(next, "c2");
    expect(Object.keys(gone.offers)).toEqual(["c1"]);
    expect(gone.picks).toEqual({ r3: { all: { party: "c1", pkg: "t:tile" } } });
  });
});
