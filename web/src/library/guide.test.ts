import { describe, expect, it } from "vitest";
import { addGuidePrice, GUIDE_ITEMS, guideFactor, guideMonth, guideTokens, lookupGuide } from "./guide";
import type { Resource } from "../pricing/model";

describe("price guide", () => {
  it("holds the 37 bulletin items with unique codes", () => {
    expect(GUIDE_ITEMS).toHaveLength(37);
    expect(new Set(GUIDE_ITEMS.map((g) => g.code)).size).toBe(37);
  });

  it("tokens: decimals joined, the article dropped, stop words out", () => {
    expect(guideTokens("سلك 2,5 مم")).toEqual(["سلك", "2.5"]);
    expect(guideTokens("الإسمنت الأسود ٥٠ كجم")).toEqual(["اسمنت", "اسود", "50"]);
    expect(guideTokens("Cement of the bag...")).toEqual(["cement"]);
    // "ال" stays on a word with fewer than three letters after it.
    expect(guideTokens("الرمل")).toEqual(["رمل"]);
  });

  it("black cement 50 asked in kg is GS-01 at 15.7 / 50", () => {
    const m = lookupGuide("إسمنت أسود 50", "كجم");
    expect(m.map((x) => x.item.code)).toEqual(["GS-01"]);
    expect(m[0]!.price).toBe(0.314);
    expect(m[0]!.converted).toBe(true);
  });

  it.each([
    ["حديد تسليح 12 مم", "طن", ["GS-16"]],
    ["reinforcing steel 12", "kg", ["GS-16"]],
    ["رمل", "م3", ["GS-04", "GS-05", "GS-06"]],
    ["بلوك 15", "عدد", ["GS-07"]],
    ["كيبل كهربائي", "م.ط", ["GS-24", "GS-25", "GS-26", "GS-27"]],
    // No factor for square metres of sand: no match.
    ["رمل أحمر", "م²", []],
    ["حديد 13 مم", "طن", []],
    ["50", "كيس", []],
  ])("%s in %s", (q, unit, codes) => {
    expect(lookupGuide(q, unit).map((x) => x.item.code)).toEqual(codes);
  });

  it("converts only through the guide's own factors", () => {
    const steel = GUIDE_ITEMS.find((g) => g.code === "GS-13")!;
    expect(guideFactor(steel, "طن")).toBe(1);
    expect(guideFactor(steel, "كغ")).toBe(1000);
    expect(guideFactor(steel, "م³")).toBeNull();
  });

  it("adds a guide price once per code and date", () => {
    const r: Resource = { id: "r", name: "إسمنت", unit: "كجم", kind: "materials", prices: [] };
    const m = lookupGuide("إسمنت أسود 50", "كجم")[0]!;
    const once = addGuidePrice(r, m, "دليل", () => "p1")!;
    expect(once.prices).toEqual([{ id: "p1", price: 0.314, includesVat: true, date: "2026-10-31", note: "دليل", ref: "GS-01" }]);
    expect(addGuidePrice(once, m, "دليل")).toBeNull();
  });

  it("names its month in either language", () => {
    expect(guideMonth("ar")).toBe("أكتوبر 2026");
    expect(guideMonth("en")).toBe("October 2026");
  });
});
