import { describe, expect, it } from "vitest";
import { line, project, SETTINGS } from "../testLines";
import { db, item, price, TODAY } from "../testDb";
import { projectTotals } from "../totals";
import type { MarketView } from "../market";
import { appliedWhatIf, costliestLines, profitOf, startingPoint, whatIf } from "./profit";
import { libraryComparison, perM2ByDivision } from "./check";
import { estimateOf, preliminaryRange, pricedComparison, withM2Rate } from "./preliminary";
import { isVague, reviewReason } from "./review";

describe("profitability", () => {
  // Overhead 8 %, contingency 3 %, profit 10 %: cost 1,000 sells at 1,221.
  const p = project([line({ subcontract: 100 }, { qty: 10 }), line({ materials: 30, labor: 20 }, { qty: 4 })]);

  it("net profit is the sale after discount less cost and expenses; the margin is of the net sale", () => {
    const t = projectTotals(p, SETTINGS);
    const f = profitOf(t);
    expect(t.direct).toBe(1200);
    expect(f.expenses).toBeCloseTo(132, 9);
    expect(f.netProfit).toBeCloseTo(1465.2 - 1332, 6);
    expect(f.margin).toBeCloseTo((133.2 / 1465.2) * 100, 6);
    expect(profitOf(projectTotals(project([]), SETTINGS)).margin).toBe(0);
  });

  it("at 10 % profit and no discount the largest discount is the profit's share of the subtotal, and there the profit is about 0", () => {
    const start = startingPoint(p, SETTINGS);
    expect(start).toEqual({ profitPct: 10, discountPct: 0 });
    const now = whatIf(p, SETTINGS, 10, 0);
    expect(now.change).toBeNull();
    expect(now.maxDiscountPct).toBeCloseTo((133.2 / 1465.2) * 100, 6);
    const edge = whatIf(p, SETTINGS, 10, now.maxDiscountPct);
    expect(Math.abs(edge.profit.netProfit)).toBeLessThan(0.01);
    expect(edge.change).toBeCloseTo(-133.2, 1);
    // A higher rate leaves room for a larger discount.
    expect(whatIf(p, SETTINGS, 20, 0).maxDiscountPct).toBeGreaterThan(now.maxDiscountPct);
  });

  it("an amount discount starts the slider at its share of the subtotal; applying stores a percentage in cents or none", () => {
    const withAmount = { ...p, discount: { kind: "amount" as const, value: 146.52 } };
    expect(startingPoint(withAmount, SETTINGS).discountPct).toBeCloseTo(10, 9);
    expect(appliedWhatIf(withAmount, 12.5, 3.14159).discount).toEqual({ kind: "pct", value: 3.14 });
    expect(appliedWhatIf(withAmount, 12.5, 0)).not.toHaveProperty("discount");
    expect(appliedWhatIf(withAmount, 12.5, 0).profitPct).toBe(12.5);
  });

  it("lists the costliest lines with their running share", () => {
    const lines = [line({ labor: 1 }, { qty: 5 }), line({ labor: 10 }, { qty: 3 }), line({ labor: 7 }, { qty: 0 }), line({ labor: 2 }, { qty: 10 })];
    const pr = project(lines);
    const top = costliestLines(pr, projectTotals(pr, SETTINGS));
    expect(top.map((x) => [x.line.id, x.cost, Math.round(x.cumulative)])).toEqual([
      [lines[1].id, 30, 55],
      [lines[3].id, 20, 91],
      [lines[0].id, 5, 100],
    ]);
  });
});

describe("price check against the library", () => {
  const tile = item("i-tile", "بلاط بورسلان أرضيات", "م²");
  const lib = db([tile], [price("i-tile", "materials", 100), price("i-tile", "labor", 20)]);

  it("lists a line 30 % above its library price and not one 20 % above; lines on the library's own prices are counted only", () => {
    const above30 = line({ materials: 130, labor: 26 }, { itemId: "i-tile", description: "أ" });
    const above20 = line({ materials: 120, labor: 24 }, { itemId: "i-tile", description: "ب" });
    const below = line({ materials: 60 }, { itemId: "i-tile", description: "ج" });
    const own = line({ materials: 100 }, { itemId: "i-tile", description: "د", rateSources: { materials: lib.prices[0].id } });
    const unpriced = line({}, { itemId: "i-tile" });
    const res = libraryComparison(project([above20, above30, below, own, unpriced]), lib, TODAY);
    expect(res.compared).toBe(4);
    expect(res.listed.map((d) => [d.line.id, d.pct, d.components])).toEqual([
      [below.id, -40, ["materials"]],
      [above30.id, 30, ["materials", "labor"]],
    ]);
  });

  it("gives the price per m² by division only with a built-up area", () => {
    const lines = [line({ subcontract: 100 }, { qty: 10, division: "structural" }), line({ subcontract: 100 }, { qty: 30, division: "finishes" }), line({ labor: 9 }, { qty: 0 })];
    expect(perM2ByDivision(project(lines), lib)).toBeNull();
    const rows = perM2ByDivision(project(lines, { builtUpArea: 100 }), lib)!;
    expect(rows.map((r) => [r.id, Number(r.value.toFixed(3)), r.share])).toEqual([
      ["structural", 12.21, 25],
      ["finishes", 36.63, 75],
    ]);
  });
});

describe("why an estimate needs review", () => {
  const est = (more: Partial<MarketView> = {}): MarketView => ({ covers: "subcontract", low: 90, mid: 100, high: 110, sources: 0, estimated: true, ref: false, date: "2026-12-20", city: "الرياض", ...more });
  const l = (description: string, unit = "م²", forDesc?: string) => ({ description, unit, marketRef: forDesc === undefined ? undefined : { covers: "subcontract" as const, low: 1, mid: 1, high: 1, forDesc } });
  const DESC = "توريد وتركيب بلاط بورسلان 60×60 للأرضيات";

  it.each([
    ["an edited description asks again, whatever the accuracy", l("وصف جديد تماماً للبند", "م²", DESC), est({ models: { n: 3, agree: true } }), "غيّرت وصف البند", true],
    ["an estimate the models agreed on needs none", l(DESC), est({ models: { n: 2, agree: true } }), null, false],
    ["a lump sum", l(DESC, "مقطوع"), est(), "مقطوعية", false],
    ["a vague description", l("أعمال متنوعة للموقع"), est(), "عام", true],
    ["models that disagree", l(DESC), est({ models: { n: 2, agree: false } }), "متباعدة", false],
    ["another city", l(DESC), est({ city: "جدة" }), "جدة", true],
    ["an undated estimate", l(DESC), est({ date: undefined }), "قديم", true],
    ["a plain low-accuracy estimate", l(DESC), est(), "بدقة منخفضة", false],
  ] as const)("%s", (_, ln, view, text, again) => {
    const r = reviewReason(ln, view, "الرياض", 90, TODAY);
    if (text === null) expect(r).toBeNull();
    else expect(r).toMatchObject({ reestimate: again });
    if (text) expect(r!.text).toContain(text);
  });

  it("without a project city it asks for one; an offer that is no estimate needs no review", () => {
    expect(reviewReason(l(DESC), est(), "", 90, TODAY)).toMatchObject({ reestimate: true });
    expect(reviewReason(l(DESC), est({ estimated: false }), "الرياض", 90, TODAY)).toBeNull();
    expect([isVague("بلوك"), isVague("concrete works for footings"), isVague("أعمال عامة متنوعة 3"), isVague("أعمال عامة متنوعة")]).toEqual([true, false, false, true]);
  });
});

describe("preliminary quotation", () => {
  it("1,000 a m² over 200 m² ranges from 180,000 to 220,000 before VAT", () => {
    const e = estimateOf({ estimate: { type: "villa", level: "standard", area: 200, rate: 1000 } })!;
    expect(preliminaryRange(e, 15)).toEqual({
      value: 200000, rateLow: 900, rateHigh: 1100, from: 180000, to: 220000, vatFrom: 27000, vatTo: 33000, totalFrom: 207000, totalTo: 253000,
    });
    expect(estimateOf({ estimate: { area: 0, rate: 5 } })).toBeNull();
  });

  it("compares the priced total once every line is priced, and offers to store a different rate per m²", () => {
    const e = estimateOf({ estimate: { type: "villa", level: "standard", area: 200, rate: 1000 } })!;
    const noMarkup = { ...SETTINGS, overheadPct: 0, contingencyPct: 0, profitPct: 0 };
    const priced = project([line({ subcontract: 2300 }, { qty: 100 })], { builtUpArea: 200 });
    const c = pricedComparison(priced, noMarkup, e)!;
    expect([c.total, c.perM2, Number(c.change.toFixed(3)), c.far, c.offerUpdate]).toEqual([230000, 1150, 0.15, true, true]);
    const stored = withM2Rate(noMarkup, e, 1150.004);
    expect(stored.m2Rates).toEqual({ "villa|standard": 1150 });
    expect(pricedComparison(priced, stored, e)!.offerUpdate).toBe(false);
    expect(pricedComparison(project([line({}, { qty: 1 })]), noMarkup, e)).toBeNull();
  });
});

describe("how a line explains its price", () => {
  it("names each source, marks stale ones, and writes the equation", async () => {
    const { rateSources, compactBadge, priceEquation } = await import("./explain");
    const lib = db([], [
      price("i", "subcontract", 50, { id: "old", source: "contractor", partyId: "c1", date: "2026-01-01" }),
      price("i", "materials", 10, { id: "sup", source: "supplier", partyId: "s1", date: "2026-12-01" }),
    ]);
    const company = { ...lib, parties: [{ id: "c1", name: "مقاول الحفر", kind: "contractor" }, { id: "s1", name: "مورد الدهان", kind: "supplier" }] };
    const ln = line({ materials: 10, labor: 4, subcontract: 50 }, { rateSources: { subcontract: "old", materials: "sup" }, laborCalc: { wage: 200, crew: 1, output: 50 }, wastePct: 5 });
    const src = rateSources(ln, company, TODAY);
    expect(src.map((s) => [s.component, s.text, s.staleDays])).toEqual([
      ["materials", "مورد: مورد الدهان", undefined],
      ["labor", "من اليومية", undefined],
      ["subcontract", "مقاول: مقاول الحفر", 364],
    ]);
    expect(compactBadge(ln, src)).toBe("مقاول: مقاول الحفر · عمره 364 يوماً · +2");
    // 10 + 4 + 50 + 0.50 waste = 64.50 × 1.221 = 78.7545 → 78.75.
    expect(priceEquation(ln, {}, SETTINGS)).toBe("المواد 10.00 + العمالة 4.00 + مقاول الباطن 50.00 + هالك 5٪ 0.50 = 64.50 × 1.221 = 78.75");
  });
});

describe("the preliminary document", () => {
  it("shows the range before and with VAT, the rate range and the file name", async () => {
    const { preliminaryHtml, preliminaryName } = await import("./preliminaryPdf");
    const e = estimateOf({ estimate: { type: "villa", level: "mid", area: 200, rate: 1000 } })!;
    const p = project([], { name: "فيلا <النخيل>", city: "الرياض" });
    const html = preliminaryHtml({ ...db([], []), parties: [] }, p, e, "ar", TODAY);
    for (const text of ["180,000.00", "220,000.00", "27,000.00", "33,000.00", "207,000.00", "253,000.00", "900.00 – 1,100.00", "فيلا", "متوسط", "ضريبة القيمة المضافة 15٪", "فيلا &lt;النخيل&gt;"])
      expect(html).toContain(text);
    expect(html).toContain("margin: 16mm");
    expect(preliminaryName(p, "ar")).toMatch(/^عرض سعر مبدئي - فيلا .*النخيل.*\.pdf$/);
  });
});

describe("the contractor's reply note", () => {
  it("names the reply and how far the line has moved from it", async () => {
    const { contractorReplyNote } = await import("./explain");
    const t = (s: string, v?: Record<string, string | number>) => (v ? s.replace(/\{(\w+)\}/g, (_, k) => String(v[k])) : s);
    const priced = line({ subcontract: 100 }, { fileRate: { file: "رد.xlsx", party: "مؤسسة البناء", row: 12, rate: 100 } } as never);
    expect(contractorReplyNote(priced, t)).toBe("سعر المقاول «مؤسسة البناء» في ردّه: 100.00 (ملف «رد.xlsx»، صف 12).");
    expect(contractorReplyNote({ ...priced, rates: { ...priced.rates, subcontract: 112 } }, t)).toMatch(/يختلف عنه 12٪\.$/);
    // A reply read back from its workbook keeps the row as the text it was written with.
    const read = line({ subcontract: 100 }, { fileRate: { file: "رد.xlsx", party: "مؤسسة البناء", row: "7", rate: 100 } } as never);
    expect(contractorReplyNote(read, t)).toBe("سعر المقاول «مؤسسة البناء» في ردّه: 100.00 (ملف «رد.xlsx»، صف 7).");
    expect(contractorReplyNote(line({ subcontract: 5 }), t)).toBeNull();
  });
});
