import { describe, expect, it } from "vitest";
import { automaticMatch, libraryRates, marketEstimate, priceItem, priceUnpricedLines, suggestFor } from "./suggest";
import { isAnalysisSource } from "./line";
import { normalizeText } from "./external";
import type { Resource } from "./model";
import { line } from "./testLines";
import { db, item, market, price, TODAY } from "./testDb";

const cement: Resource = {
  id: "r1",
  name: "أسمنت",
  unit: "كيس",
  kind: "materials",
  prices: [{ id: "rp1", price: 120, includesVat: false, date: "2026-12-01" }],
};

describe("library rates of an item", () => {
  const paint = item("paint", "دهان جدران داخلي", "م²", { analysis: [{ resourceId: "r1", qty: 1 }] });

  it("takes a preferred price over the analysis, and the analysis over a plain price", () => {
    const preferred = db([paint], [price("paint", "materials", 100, { preferred: true })], [cement]);
    expect(libraryRates(paint, preferred, "الرياض", TODAY).rates.materials).toBe(100);

    const plain = db([paint], [price("paint", "materials", 100)], [cement]);
    const r = libraryRates(paint, plain, "الرياض", TODAY);
    expect(r.rates.materials).toBe(120);
    expect(isAnalysisSource(r.rateSources.materials)).toBe(true);
  });

  it("orders entries preferred, then the project city, then newest; nets VAT and rounds", () => {
    const it1 = item("i", "دهان");
    const d = db(
      [it1],
      [
        price("i", "materials", 50, { date: "2026-12-20", city: "جدة" }),
        price("i", "materials", 40, { date: "2026-11-01" }),
        price("i", "materials", 45, { date: "2026-12-10" }),
        price("i", "labor", 115, { includesVat: true }),
        price("i", "equipment", 10.005),
        market("i", "subcontract", 999),
      ],
    );
    const r = libraryRates(it1, d, "الرياض", TODAY);
    expect(r.rates).toEqual({ materials: 45, labor: 100, equipment: 10.01, subcontract: 0 });
    expect(libraryRates(it1, d, "جدة", TODAY).rates.materials).toBe(50);
  });

  it("never uses a stale price, even the only one, and then prices from the market as an estimate", () => {
    const it1 = item("i", "دهان");
    const d = db([it1], [price("i", "materials", 80, { date: "2026-01-01" }), market("i", "subcontract", 90)]);
    expect(libraryRates(it1, d, "الرياض", TODAY).used).toBe(false);
    const p = priceItem(it1, d, "الرياض", TODAY);
    expect(p).toMatchObject({ estimate: true, rates: { subcontract: 90, materials: 0 } });

    const unpriced = line({}, { description: "دهان", itemId: "i" });
    expect(suggestFor(unpriced, d, "الرياض", TODAY)).toBeNull();
  });
});

describe("market estimate of an item", () => {
  it("takes the project city first, then the newest, and marks disagreeing models for review", () => {
    const it1 = item("i", "دهان");
    const d = db(
      [it1],
      [
        market("i", "subcontract", 70, { city: "جدة", date: "2026-12-30" }),
        market("i", "subcontract", 60, { date: "2026-12-01", estimated: true, models: { n: 3, agree: false } }),
        market("i", "subcontract", 0, { date: "2026-12-29" }),
        market("i", "subcontract", 65, { date: "2025-12-29" }),
      ],
    );
    const m = marketEstimate(it1, d, "الرياض", TODAY)!;
    expect(m.rates.subcontract).toBe(60);
    expect(m.review).toBe(true);
    expect(marketEstimate(it1, d, "جدة", TODAY)!.rates.subcontract).toBe(70);
  });
});

// Items whose matcher scores against the line texts below are known: an exact name scores 1,
// "بلاط سيراميك" scores 0.9 and "بلاط سيراميك أرضيات 60x60" 0.75 for "بلاط سيراميك أرضيات".
const tileA = item("a", "بلاط سيراميك أرضيات 60x60");
const tileB = item("b", "بلاط سيراميك");
const tileE = item("e", "توريد وتركيب بلاط سيراميك للأرضيات");

describe("suggestion for an unpriced line", () => {
  it.each([
    ["library within 0.1 of the market wins", "بلاط سيراميك أرضيات", { b: "lib", a: "market" }, "b", false],
    ["market far above the library wins", "بلاط سيراميك أرضيات", { b: "market", a: "lib" }, "b", true],
    ["library below the market by more than 0.1 loses", "بلاط سيراميك أرضيات 60x60", { a: "market", e: "lib" }, "a", true],
    ["only a library candidate", "بلاط سيراميك أرضيات 60x60", { e: "lib" }, "e", false],
  ] as const)("%s", (_name, text, setup, wantItem, wantEstimate) => {
    const prices = Object.entries(setup).map(([id, kind]) => (kind === "lib" ? price(id, "materials", 30) : market(id, "subcontract", 35)));
    const s = suggestFor(line({}, { description: text }), db([tileA, tileB, tileE], prices), "الرياض", TODAY);
    expect(s?.item.id).toBe(wantItem);
    expect(s?.estimate).toBe(wantEstimate);
  });

  it("gives a priced line nothing, and a line with its own priced item that item at score 1", () => {
    const d = db([tileA, tileB], [price("a", "labor", 12), price("b", "materials", 30)]);
    expect(suggestFor(line({ labor: 1 }, { description: "بلاط سيراميك" }), d, "الرياض", TODAY)).toBeNull();
    const s = suggestFor(line({}, { description: "بلاط سيراميك", itemId: "a" }), d, "الرياض", TODAY)!;
    expect(s).toMatchObject({ score: 1, rates: { labor: 12 }, ai: false });
  });

  it("does not offer the line's own unpriced item, nor a market candidate to a line that has an item", () => {
    const d = db([tileB, tileA], [market("a", "subcontract", 35)]);
    const s = suggestFor(line({}, { description: "بلاط سيراميك أرضيات", itemId: "b" }), d, "الرياض", TODAY);
    expect(s).toBeNull();
  });

  it("skips candidates of another unit when the line has one", () => {
    const concrete = item("c", "خرسانة مسلحة للأعمدة", "م³");
    const d = db([concrete], [price("c", "materials", 300)]);
    expect(suggestFor(line({}, { description: "خرسانة مسلحة للأعمدة", unit: "م²" }), d, "الرياض", TODAY)).toBeNull();
    expect(suggestFor(line({}, { description: "خرسانة مسلحة للأعمدة", unit: "" }), d, "الرياض", TODAY)?.item.id).toBe("c");
  });

  describe("with a match of the analysis service", () => {
    const d = db([tileA, tileB, item("x", "عزل مائي للأسطح")], [price("a", "materials", 30), price("x", "materials", 44)]);
    const withMatch = (desc: string, confidence: string, itemId = "x") =>
      line({}, { description: desc, libMatch: { key: normalizeText(desc), item: itemId, conf: confidence } });

    it.each([
      // The search finds b (0.9, unpriced) and a (0.75): a at 0.75 does not beat 0.95.
      ["high confidence stands against a weaker search", "بلاط سيراميك أرضيات", "high", "x", 0.95, true],
      // Search finds a at 1.0 which beats a low-confidence service match.
      ["a stronger search replaces a low-confidence match", "بلاط سيراميك أرضيات 60x60", "low", "a", 1, false],
      ["the same weaker search beats a low-confidence match", "بلاط سيراميك أرضيات", "low", "a", 0.75, false],
    ])("%s", (_name, desc, confidence, wantItem, wantScore, wantAi) => {
      const s = suggestFor(withMatch(desc, confidence), d, "الرياض", TODAY)!;
      expect([s.item.id, s.score, s.ai]).toEqual([wantItem, wantScore, wantAi]);
    });

    it("without a priced service item the search counts only from 0.75", () => {
      const none = db([tileA, tileB], [price("a", "materials", 30)]);
      expect(suggestFor(withMatch("بلاط سيراميك أرضيات", "high", "gone"), none, "الرياض", TODAY)?.item.id).toBe("a");
      const weak = db([tileE], [price("e", "materials", 30)]);
      expect(suggestFor(withMatch("بلاط سيراميك أرضيات", "high", "gone"), weak, "الرياض", TODAY)).toBeNull();
      // Without the service match the same weak candidate is offered.
      expect(suggestFor(line({}, { description: "بلاط سيراميك أرضيات" }), weak, "الرياض", TODAY)?.item.id).toBe("e");
    });

    it("ignores a match made for an earlier description", () => {
      const l = { ...withMatch("عزل", "high"), description: "بلاط سيراميك أرضيات 60x60" };
      expect(suggestFor(l, d, "الرياض", TODAY)?.item.id).toBe("a");
    });
  });
});

describe("automatic match and bulk pricing", () => {
  const d = db([tileA, item("c", "خرسانة مسلحة للأعمدة", "م³")], [price("a", "materials", 30), price("c", "materials", 300)]);

  it("takes the best match from 0.75 with a compatible unit", () => {
    expect(automaticMatch("بلاط سيراميك أرضيات", "م²", d, "الرياض", TODAY)?.item.id).toBe("a");
    expect(automaticMatch("بلاط سيراميك", "م²", d, "الرياض", TODAY)).toBeNull();
    expect(automaticMatch("خرسانة مسلحة للأعمدة", "م²", d, "الرياض", TODAY)).toBeNull();
  });

  it("prices unpriced lines from their item or a match, leaves priced and unmatched lines, and counts", () => {
    const lines = [
      line({}, { description: "بلاط سيراميك أرضيات 60x60" }),
      line({}, { description: "شيء آخر", itemId: "c", unit: "م³" }),
      line({ labor: 5 }, { description: "بلاط سيراميك أرضيات 60x60" }),
      line({}, { description: "نجارة أبواب" }),
    ];
    const { lines: out, priced } = priceUnpricedLines(lines, d, "الرياض", TODAY);
    expect(priced).toBe(2);
    expect(out[0]).toMatchObject({ itemId: "a", rates: { materials: 30 } });
    expect(out[1].rates.materials).toBe(300);
    expect(out[2]).toBe(lines[2]);
    expect(out[3]).toBe(lines[3]);
  });
});
