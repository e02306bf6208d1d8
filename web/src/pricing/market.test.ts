import { describe, expect, it } from "vitest";
import {
  accuracyOf,
  combineAnswers,
  estimatesAgree,
  isSuspiciousMatch,
  marketCheck,
  marketViewOf,
  newLibraryPrices,
  saveMarketRefs,
  shortDescription,
  viewFromRef,
  type MarketView,
} from "./market";
import { analysisSourceId } from "./line";
import type { MarketRef } from "./model";
import { line, project } from "./testLines";
import { db, item, market, price, TODAY } from "./testDb";

function view(more: Partial<MarketView>): MarketView {
  return { covers: "subcontract", low: 90, mid: 100, high: 110, sources: 4, date: "2026-12-20", city: "الرياض", estimated: false, ref: false, ...more };
}

describe("accuracy of a market view", () => {
  it.each([
    ["four sources, narrow, fresh, local", {}, "high", 10],
    ["one source", { sources: 1 }, "medium", 10],
    ["no sources, wide", { sources: 0, low: 60, high: 140 }, "low", 40],
    ["two sources, medium spread, other city", { sources: 2, low: 75, high: 125, city: "جدة" }, "medium", 25],
    ["old and without city", { date: "2025-01-01", city: "" }, "medium", 10],
    ["no date", { date: undefined, sources: 1 }, "medium", 10],
    ["mid 0 counts as full spread", { mid: 0, low: 0, high: 0, sources: 4 }, "medium", 50],
    ["agreeing market estimate adds a point", { sources: 2, low: 75, high: 125, check: { value: 101, agree: true } }, "high", 25],
    ["disagreeing market estimate takes two", { check: { value: 160, agree: false } }, "medium", 10],
  ] as const)("%s", (_name, more, level, spread) => {
    const a = accuracyOf(view(more), "الرياض", 90, TODAY);
    expect([a.level, a.spreadPct]).toEqual([level, spread]);
  });

  it("rates an estimate of three agreeing models medium whatever its spread, and leads with the estimate reason", () => {
    const a = accuracyOf(view({ estimated: true, models: { n: 3, agree: true }, low: 10, high: 500, sources: 5 }), "الرياض", 90, TODAY);
    expect(a.level).toBe("medium");
    expect(a.label).toBe("دقة متوسطة");
    expect(a.reasons[0]).toBe("تقدير بالذكاء الاصطناعي، لا من عروض أسعار");
    expect(a.reasons.some((r) => r.includes("مصادر"))).toBe(false);
    expect(accuracyOf(view({ estimated: true, models: { n: 3, agree: false } }), "الرياض", 90, TODAY).level).toBe("low");
    expect(accuracyOf(view({ estimated: true }), "الرياض", 90, TODAY).level).toBe("low");
  });

  it("names the other city and the unknown date", () => {
    const a = accuracyOf(view({ city: "جدة", date: "" }), "الرياض", 90, TODAY);
    expect(a.reasons).toContain("لمدينة جدة وليس الرياض");
    expect(a.reasons).toContain("تاريخه غير معروف");
    expect(a.label).toBe("دقة متوسطة");
    expect(accuracyOf(view({}), "الرياض", 90, TODAY).label).toBe("دقة عالية");
  });
});

describe("combining market answers", () => {
  it.each([
    ["100/110/300 disagree: median", [100, 110, 300], { mid: 110, low: 100, high: 300, n: 3, agree: false }],
    ["agreeing three: mean in cents", [100, 110, 120.01], { mid: 110, low: 100, high: 120.01, n: 3, agree: true }],
    ["two far apart: still the mean", [100, 300], { mid: 200, n: 2, agree: false }],
    ["four disagreeing: lower median", [10, 20, 30, 40], { mid: 20, n: 4, agree: false }],
    ["zeros are left out", [0, 50], { mid: 50, n: 1, agree: true }],
  ])("%s", (_name, values, want) => {
    const [c] = combineAnswers(values.map((value) => ({ covers: "materials" as const, value })));
    expect(c).toMatchObject(want);
  });

  it("keeps components apart and takes the extreme low and high", () => {
    const out = combineAnswers([
      { covers: "labor", value: 20, low: 15, high: 30 },
      { covers: "materials", value: 100, low: 80 },
      { covers: "labor", value: 22, high: 25 },
    ]);
    expect(out.map((c) => [c.covers, c.low, c.mid, c.high])).toEqual([
      ["materials", 80, 100, 100],
      ["labor", 15, 21, 30],
    ]);
  });

  it.each([
    [100, 130, true],
    [100, 143, false],
    [0, 0, false],
    [100, 70, true],
  ])("estimates %d and %d agree: %s", (a, b, want) => expect(estimatesAgree(a, b)).toBe(want));
});

describe("suspicious match", () => {
  it.each([
    ["a brand the line does not name", "مفتاح إنارة", "مفتاح إنارة schneider", true],
    ["allowed short Latin words", "باب خشب", "باب خشب mdf upvc", false],
    ["Latin word the line has", "مكيف LG سبليت", "مكيف lg سبليت", false],
    ["a size written in other digits", "بلاط ٦٠x٦٠ سيراميك", "بلاط 60x60 سيراميك", false],
    ["telling word with its article", "مفتاح إنارة", "مفتاح إنارة الذكي", true],
    ["telling word the line also has", "فك بلاط قديم", "فك بلاط", false],
    ["unrelated text", "خرسانة مسلحة للأعمدة", "دهان جدران داخلي", true],
    ["same text", "دهان جدران داخلي", "دهان جدران داخلي", false],
  ])("%s", (_name, desc, src, want) => expect(isSuspiciousMatch(desc, src)).toBe(want));
});

describe("market view of a line", () => {
  it.each([
    ["an estimate close to the quotes", 110, true],
    ["an estimate far from them", 200, false],
  ])("checks a price from quotes against %s", (_n, estimate, agree) => {
    const d = db([], [market("i", "materials", 100, { date: "2026-12-30", sources: 3 }), market("i", "materials", estimate, { date: "2026-12-01", estimated: true })]);
    const view = marketViewOf(line({}, { itemId: "i" }), d, "الرياض")!;
    expect(view.check).toEqual({ value: estimate, agree });
    const reasons = accuracyOf(view, "الرياض", 90, new Date(2026, 11, 31)).reasons.join(" ");
    expect(reasons.includes("يقاربه تقدير السوق")).toBe(agree);
  });

  it("prefers the line's own reference, else the newest market entry of the project city", () => {
    const d = db([], [market("i", "materials", 50, { city: "جدة", date: "2026-12-30" }), market("i", "materials", 40, { date: "2026-11-01" }), price("i", "materials", 1)]);
    expect(marketViewOf(line({}, { itemId: "i" }), d, "الرياض")?.mid).toBe(40);
    expect(marketViewOf(line({}, { itemId: "i" }), d, "جدة")?.mid).toBe(50);
    const ref: MarketRef = { covers: "labor", low: 1, mid: 2, high: 3 };
    expect(marketViewOf(line({}, { itemId: "i", marketRef: ref }), d, "الرياض")).toMatchObject({ covers: "labor", mid: 2 });
    expect(marketViewOf(line({}), d, "الرياض")).toBeNull();
  });
});

describe("market check of a project", () => {
  const ref = (covers: MarketRef["covers"], low: number, mid: number, high: number): MarketRef => ({ covers, low, mid, high });

  it("flags 116 against 100 (high 120) at 16.0 %, orders by distance, partial ones last", () => {
    const lines = [
      line({ subcontract: 116 }, { marketRef: ref("subcontract", 80, 100, 120) }),
      line({ materials: 50 }, { marketRef: ref("subcontract", 80, 100, 120) }),
      line({ labor: 101 }, { marketRef: ref("labor", 90, 100, 110) }),
      line({ labor: 60 }, { marketRef: ref("labor", 50, 100, 110) }),
      line({ materials: 95 }, { marketRef: ref("materials", 96, 100, 110) }),
      line({}, { marketRef: ref("materials", 1, 2, 3) }),
      line({ labor: 9 }, { marketRef: ref("materials", 1, 2, 3) }),
    ];
    const out = marketCheck(project(lines), db([], []));
    expect(out.map((r) => [r.line.id, r.flag, r.diffPct])).toEqual([
      [lines[3].id, "low", -40],
      [lines[0].id, "high", 16],
      [lines[4].id, "low", -5],
      [lines[2].id, "ok", 1],
      [lines[1].id, "partial", 0],
    ]);
    expect(out[4].missing).toEqual(["labor"]);
  });

  it("compares with the net mid of a VAT-inclusive entry, low and high scaled alike", () => {
    const d = db([], [market("i", "materials", 115, { includesVat: true, range: { low: 92, high: 138 } })]);
    const [r] = marketCheck(project([line({ materials: 100 }, { itemId: "i" })]), d);
    expect([r.mid, r.low, r.high, r.flag, r.diffPct]).toEqual([100, 80, 120, "ok", 0]);
  });

  it("cuts long descriptions at 90 characters", () => {
    expect(shortDescription("أ".repeat(95))).toBe("أ".repeat(90) + "…");
    expect(shortDescription("قصير")).toBe("قصير");
  });
});

describe("saving market references into the library", () => {
  const mref: MarketRef = { covers: "materials", low: 40, mid: 50, high: 60, sources: 3, estimated: true, models: { n: 2, agree: true }, note: "ن" };

  it("uses the line's item, else a match, else one new item shared by lines of the same work", () => {
    const tile = item("a", "بلاط سيراميك أرضيات 60x60");
    const lines = [
      line({}, { description: "بلاط سيراميك أرضيات 60x60", marketRef: mref }),
      line({}, { description: "عزل مائي للأسطح", code: "W1", marketRef: mref }),
      line({}, { description: "عزل  مائي للأسطح", marketRef: { ...mref, city: "جدة" } }),
      line({}, { description: "عزل مائي للأسطح", marketRef: mref, itemId: "a" }),
      line({ labor: 3 }, { description: "بلا مرجع" }),
    ];
    let n = 0;
    const out = saveMarketRefs(project(lines, { city: "الدمام" }), db([tile], []), () => `n${++n}`, TODAY);
    expect(out.newItems.map((i) => [i.name, i.code, i.unit])).toEqual([["عزل مائي للأسطح", "W1", "م²"]]);
    expect(out.lines.map((l) => l.itemId)).toEqual(["a", out.newItems[0].id, out.newItems[0].id, "a", undefined]);
    expect(out.lines.every((l) => l.marketRef === undefined)).toBe(true);
    expect(out.lines[4]).toBe(lines[4]);
    expect(out.newPrices).toHaveLength(4);
    expect(out.newPrices[0]).toMatchObject({
      source: "market",
      covers: "materials",
      price: 50,
      includesVat: false,
      city: "الدمام",
      range: { low: 40, high: 60 },
      sources: 3,
      estimated: true,
      models: { n: 2, agree: true },
      note: "ن",
      date: "2026-12-31",
    });
    expect(out.newPrices[2].city).toBe("جدة");
  });
});

describe("prices new to the library", () => {
  const paint = item("paint", "دهان جدران داخلي");
  const tileM = item("tile-m", "بلاط سيراميك", "م");
  const tile = item("tile", "بلاط سيراميك");
  const entry = price("paint", "materials", 23, { includesVat: true });
  const mk = market("paint", "labor", 9);
  const d = db([paint, tileM, tile], [entry, mk]);

  it("offers only rates the library does not hold, and never analysis or market rates as price entries", () => {
    const lines = [
      // Same as its entry net of VAT (20): nothing. Labour from the market, untouched: nothing.
      line({ materials: 20, labor: 9 }, { description: "دهان", itemId: "paint", rateSources: { materials: entry.id, labor: mk.id } }),
      // From the analysis: nothing; typed equipment: an update.
      line({ materials: 33, equipment: 4 }, { description: "دهان", itemId: "paint", rateSources: { materials: analysisSourceId("paint", "materials", 33) } }),
      // Changed from its entry: an update, added to the same item's list.
      line({ materials: 21, equipment: 5 }, { description: "دهان", itemId: "paint", rateSources: { materials: entry.id } }),
      // Known by name, found in its own unit.
      line({ labor: 7 }, { description: "بلاط  سيراميك" }),
      // Unknown: grouped into one new item by name and unit.
      line({ materials: 10, labor: 2 }, { description: "نجارة أبواب", unit: "عدد" }),
      line({ materials: 11, subcontract: 1 }, { description: "نجارة أبواب", unit: "عدد" }),
      line({ materials: 11 }, { description: "   " }),
      // Rate equal to its market reference: saved with the reference instead.
      line({ labor: 50 }, { description: "شيء", marketRef: { covers: "labor", low: 1, mid: 50, high: 60 } }),
    ];
    const out = newLibraryPrices(project(lines), d);
    expect(out.updates.map((u) => [u.itemId, u.covers, u.price, u.lineIds.length])).toEqual([
      ["paint", "equipment", 4, 2],
      ["paint", "materials", 21, 1],
      ["tile", "labor", 7, 1],
    ]);
    expect(out.newItems.map((n) => [n.name, n.rates])).toEqual([["نجارة أبواب", { materials: 10, labor: 2, subcontract: 1 }]]);
    expect(out.count).toBe(6);
  });

  it("gives nothing for sample data", () => {
    const out = newLibraryPrices(project([line({ labor: 7 }, { description: "س" })], { isSample: true }), d);
    expect(out.count).toBe(0);
    const sample = db([{ ...paint, isSample: true }], []);
    expect(newLibraryPrices(project([line({ labor: 7 }, { description: "دهان جدران داخلي", itemId: "paint" })]), sample).newItems).toHaveLength(1);
  });

  it("builds views from references", () => {
    expect(viewFromRef({ covers: "bogus" as never, low: 1, mid: 2, high: 3 }).covers).toBe("subcontract");
  });
});
