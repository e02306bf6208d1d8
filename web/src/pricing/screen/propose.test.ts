import { describe, expect, it } from "vitest";
import { line, project, SETTINGS } from "../testLines";
import { db, item, market, price, TODAY } from "../testDb";
import { effectiveRates } from "../line";
import type { Suggestion } from "../suggest";
import { applyProposals, bulkEligible, bulkQuestion, marketAddition, newerLibraryPrices, proposalFor, proposedLine, suggestionNote, type Proposal } from "./propose";

const paint = item("i-paint", "دهان حوائط داخلي بلاستيك", "م²");
const sug = (score: number, more: Partial<Suggestion> = {}): Proposal => ({
  kind: "suggestion",
  s: { item: paint, score, rates: { materials: 11, labor: 8, equipment: 0, subcontract: 0 }, rateSources: { materials: "p1", labor: "p2" }, estimate: false, review: false, ai: false, ...more },
});
const view = (mid: number, more: object = {}): Proposal => ({
  kind: "market",
  view: { covers: "subcontract", low: mid * 0.9, mid, high: mid * 1.1, sources: 2, estimated: false, ref: false, ...more },
});

describe("the proposal of a line", () => {
  it("is the library suggestion, else the line's market reference; design lines get none", () => {
    const library = db([paint], [price("i-paint", "materials", 11), price("i-paint", "labor", 8)]);
    const l = line({}, { description: "دهان حوائط داخلي بلاستيك", unit: "م²" });
    expect(proposalFor(l, library, "الرياض", TODAY)).toMatchObject({ kind: "suggestion", s: { item: { id: "i-paint" } } });
    const withRef = line({}, { description: "شيء آخر تماماً", marketRef: { covers: "labor", low: 9, mid: 10, high: 11 } });
    expect(proposalFor(withRef, library, "الرياض", TODAY)).toMatchObject({ kind: "market", view: { covers: "labor", mid: 10 } });
    expect(proposalFor({ ...l, division: "design" }, library, "الرياض", TODAY)).toBeNull();
  });

  it("a market view sets its component to the net-of-VAT mid, from an entry with its id as source", () => {
    const entry = market("i-x", "materials", 115, { includesVat: true });
    const l = line({}, { itemId: "i-x" });
    const fromEntry = proposedLine(l, { kind: "market", view: { covers: "materials", low: 100, mid: 115, high: 130, sources: 1, estimated: false, ref: false, entry } }, 15);
    expect(fromEntry.rates).toEqual({ materials: 100, labor: 0, equipment: 0, subcontract: 0 });
    expect(fromEntry.rateSources).toEqual({ materials: entry.id });
    // A line's own reference stays, marked taken, so the library learns it when the quote goes out.
    const withRef = line({}, { marketRef: { covers: "subcontract", low: 1, mid: 33.335, high: 40 } });
    const fromRef = proposedLine(withRef, { kind: "market", view: { covers: "subcontract", low: 1, mid: 33.335, high: 40, sources: 0, estimated: false, ref: false } }, 15);
    expect(fromRef.rates.subcontract).toBe(33.34);
    expect(fromRef.marketRef?.pending).toBe(true);
  });
});

describe("the bulk action", () => {
  it.each([
    [sug(0.95), true],
    [sug(0.6), true],
    [sug(0.59), false],
    [sug(0.9, { review: true }), false],
    [view(10), true],
    [view(10, { estimated: true, models: { n: 2, agree: false } }), false],
  ] as [Proposal, boolean][])("takes %# only when strong and reviewed", (p, taken) => {
    const review = (v: { estimated: boolean; models?: { agree: boolean } }) => v.estimated && v.models?.agree === false;
    expect(bulkEligible(p, review)).toBe(taken);
  });

  it("asks in the words of where the prices come from", () => {
    const lib = Array.from({ length: 12 }, () => sug(0.9));
    const mkt = Array.from({ length: 12 }, () => view(10));
    const est = sug(0.9, { estimate: true });
    expect(bulkQuestion(lib)).toBe("سيُعتمد سعر مكتبة أسعارك لـ 12 بنداً من البنود دون سعر، ويظهر مصدره في نافذة كل بند لتراجعه.");
    expect(bulkQuestion([...mkt.slice(0, 11), est])).toBe(
      "سيُعتمد سعر السوق الاسترشادي (أو تقدير الذكاء الاصطناعي) لـ 12 بنداً من البنود دون سعر، ويظهر مصدره في نافذة كل بند لتراجعه.",
    );
    expect(bulkQuestion([...lib.slice(0, 11), mkt[0]])).toBe(
      "سيُعتمد السعر المقترح لـ 12 بنداً غير مسعّر (11 منها من مكتبة أسعارك، والباقي سعر سوق أو تقدير ذكاء اصطناعي)، ويظهر مصدره في نافذة كل بند لتراجعه. متابعة؟",
    );
  });

  it("adds the exact sum of the resulting line totals and replaces each line by its proposal", () => {
    const a = line({}, { qty: 3 });
    const b = line({}, { qty: 7 });
    const c = line({}, { qty: 1 });
    const proposals = new Map<string, Proposal>([
      [a.id, view(10.01)],
      [b.id, view(0.1)],
      [c.id, sug(0.9)],
    ]);
    const rates = effectiveRates({}, SETTINGS);
    // 10.01 × 1.221 = 12.22221 → 12.22 × 3 = 36.66; 0.1 × 1.221 → 0.12 × 7 = 0.84
    expect(marketAddition([a, b, c], proposals, rates, 15)).toBe(37.5);
    const applied = applyProposals([a, b, c], proposals, 15);
    expect(applied.count).toBe(3);
    expect(applied.lines[2].itemId).toBe("i-paint");
    // A line typed meanwhile keeps its own price.
    const typed = { ...b, rates: { ...b.rates, labor: 9 } };
    const again = applyProposals([a, typed, c], proposals, 15);
    expect(again.count).toBe(2);
    expect(again.lines[1]).toBe(typed);
  });
});

describe("source notes under a row", () => {
  it.each([
    [sug(1), "من مكتبتك: «دهان حوائط داخلي بلاستيك»"],
    [sug(0.874, { estimate: true }), "تقدير محفوظ في مكتبتك: «دهان حوائط داخلي بلاستيك» · تطابق 87٪"],
    [sug(0.5, { ai: true }), "مطابقة الخدمة مع مكتبتك: «دهان حوائط داخلي بلاستيك» · تطابق 50٪ · تطابق ضعيف: راجعه قبل اعتماده"],
  ] as [Proposal & { kind: "suggestion" }, string][])("%#", (p, text) => {
    expect(suggestionNote(p.s)).toBe(text);
  });
});

describe("newer library prices", () => {
  it("replaces sourced rates whose library source moved on, never typed ones, and sums the cost change", () => {
    const old = price("i-paint", "materials", 10, { date: "2026-09-01" });
    const newer = price("i-paint", "materials", 12.5, { date: "2026-12-20" });
    const labor = price("i-paint", "labor", 8);
    const library = db([paint], [old, newer, labor]);
    const moved = line({ materials: 10, labor: 8 }, { itemId: "i-paint", qty: 4, rateSources: { materials: old.id, labor: labor.id }, materialCalc: [] });
    const typed = line({ materials: 9, labor: 8 }, { itemId: "i-paint", qty: 2, rateSources: { labor: labor.id } });
    const same = line({ materials: 12.5 }, { itemId: "i-paint", rateSources: { materials: "elsewhere" } });
    const found = newerLibraryPrices(project([moved, typed, same]), library, TODAY);
    expect([...found.lines.keys()]).toEqual([moved.id]);
    const next = found.lines.get(moved.id)!;
    expect(next.rates).toEqual({ materials: 12.5, labor: 8, equipment: 0, subcontract: 0 });
    expect(next.rateSources).toEqual({ materials: newer.id, labor: labor.id });
    expect(next.materialCalc).toBeUndefined();
    expect(found.delta).toBe(10);
  });
});

describe("lines the pricing view adds", () => {
  it("a new line takes the design division in a design project, else the last line's; a design line takes the item's newest prices", async () => {
    const { newPricingLine, designLine } = await import("./lines");
    expect(newPricingLine(project([], { kind: "design" }), "n")).toMatchObject({ division: "design", unit: "م²", qty: 0, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } });
    expect(newPricingLine(project([line({}, { division: "electrical" })]), "n").division).toBe("electrical");
    const design = item("d1", "تصميم معماري", "م²", { division: "design", code: "D-01", spec: "مع المخططات" });
    const older = price("d1", "labor", 100, { date: "2026-01-01" });
    const newer = price("d1", "labor", 138, { date: "2026-11-01", includesVat: true });
    const library = db([design], [older, newer]);
    const l = designLine(design, { builtUpArea: 350 }, library, "x");
    expect(l).toMatchObject({ division: "design", code: "D-01", description: "تصميم معماري - مع المخططات", qty: 350, itemId: "d1", rates: { labor: 120 }, rateSources: { labor: newer.id } });
    expect(designLine({ ...design, unit: "عدد" }, { builtUpArea: 350 }, library, "y").qty).toBe(1);
    expect(designLine(design, {}, library, "z").qty).toBe(1);
  });
});
