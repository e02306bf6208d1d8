import { describe, expect, it } from "vitest";
import { readSpreadsheet } from "../boq/spreadsheet";
import type { Party } from "../data/model";
import type { CompanyDb, Item, PriceRecord, Resource } from "../pricing/model";
import { ANALYSIS_TEMPLATES_KEY } from "./analysisTemplates";
import { exchangeTables, ForeignFileError, mergeExchange, writeExchangeWorkbook, type SheetTable } from "./exchange";

const NOW = new Date(2026, 11, 31);
const settings = {
  vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90, currency: "ر.س", city: "الرياض",
  [ANALYSIS_TEMPLATES_KEY]: [{ id: "t", label: "بلوك 20", unit: "م²", keywords: "بلوك", rows: [{ name: "بلوك", unit: "عدد", kind: "materials", qty: 12.5, wastePct: 5 }] }],
};
const items: Item[] = [
  { id: "i1", code: "A-1", division: "finishes", category: "أرضيات", name: "بلاط سيراميك", spec: "60x60", unit: "م²", analysis: [{ resourceId: "r1", qty: 1.05, wastePct: 5 }] },
  { id: "i2", code: "A-2", division: "structural", category: "", name: "خرسانة", spec: "", unit: "م³" },
  { id: "s", code: "S", division: "finishes", category: "", name: "مثال", spec: "", unit: "م²", isSample: true },
];
const prices: PriceRecord[] = [
  { id: "p1", itemId: "i1", source: "supplier", partyId: "x", covers: "materials", price: 46, includesVat: true, date: "2026-12-01", city: "جدة", note: "" },
  { id: "p2", itemId: "i1", source: "catalog", covers: "labor", price: 15, includesVat: false, date: "2026-11-01", city: "", note: "" },
  { id: "p3", itemId: "i1", source: "market", covers: "materials", price: 1, includesVat: false, date: "2026-12-01", city: "", note: "" },
  { id: "p4", itemId: "s", source: "catalog", covers: "materials", price: 1, includesVat: false, date: "2026-12-01", city: "", note: "" },
];
const resources: Resource[] = [{ id: "r1", name: "بلاط", unit: "م²", kind: "materials", prices: [{ id: "rp", price: 35, includesVat: false, date: "2026-12-02", city: "جدة" }] }];
const parties: Party[] = [{ id: "x", kind: "supplier", name: "مؤسسة النور" }];
const source = { version: 1, settings, items, prices, resources, parties, projects: [] } as unknown as CompanyDb & { parties: Party[] };
const empty = { version: 1, settings: { ...settings, [ANALYSIS_TEMPLATES_KEY]: [] }, items: [], prices: [], resources: [], parties: [], projects: [] } as unknown as CompanyDb & { parties: Party[] };

let n = 0;
const opts = { city: "الدمام", note: "من مكتبة مستوردة", newId: () => `n${++n}`, now: NOW };

async function throughXlsx(lang: "ar" | "en"): Promise<SheetTable[]> {
  const bytes = await writeExchangeWorkbook(exchangeTables(source, lang), lang);
  return readSpreadsheet({ name: "lib.xlsx", bytes });
}

describe("exchange workbook", () => {
  it("writes one row per non-market entry of own items, nets of VAT, and an empty-priced row for an item without entries", () => {
    const [itemSheet, res, an, tpl] = exchangeTables(source, "ar");
    expect(itemSheet!.header).toEqual(["الرمز", "القسم", "التصنيف", "اسم البند", "المواصفات", "الوحدة", "المكوّن", "السعر", "التاريخ", "المصدر", "الجهة", "المدينة"]);
    expect(itemSheet!.widths).toEqual([10, 22, 18, 40, 30, 8, 12, 14, 12, 12, 24, 12]);
    expect(itemSheet!.rows).toEqual([
      ["A-1", "التشطيبات الداخلية والخارجية", "أرضيات", "بلاط سيراميك", "60x60", "م²", "مواد", 40, "2026-12-01", "عرض مورد", "مؤسسة النور", "جدة"],
      ["A-1", "التشطيبات الداخلية والخارجية", "أرضيات", "بلاط سيراميك", "60x60", "م²", "عمالة", 15, "2026-11-01", "سعر محفوظ", "", ""],
      ["A-2", "الأعمال الإنشائية", "", "خرسانة", "", "م³", "", "", "", "", "", ""],
    ]);
    expect(res!.rows).toEqual([["بلاط", "مواد", "م²", 35, "2026-12-02", "", "جدة"]]);
    expect(an!.rows).toEqual([["A-1", "بلاط سيراميك", "60x60", "م²", "بلاط", "م²", "مواد", 1.05, 5]]);
    expect(tpl!.rows).toEqual([["بلوك 20", "م²", "بلوك", "بلوك", "عدد", "مواد", 12.5, 5]]);
    expect(exchangeTables(source, "en")[0]!.header[3]).toBe("Item name");
  });

  it.each(["ar", "en"] as const)("merges a %s workbook into an empty library, and a second time adds nothing", async (lang) => {
    const sheets = await throughXlsx(lang);
    const first = mergeExchange(empty, sheets, opts);
    expect(first.counts).toEqual({ items: 2, prices: 2, parties: 1, skipped: 0, resources: 1, analyses: 1, templates: 1 });
    const tile = first.items.find((i) => i.name === "بلاط سيراميك")!;
    expect(tile).toMatchObject({ code: "A-1", division: "finishes", category: "أرضيات", spec: "60x60", unit: "م²" });
    expect(first.items.find((i) => i.name === "خرسانة")!.division).toBe("structural");
    expect(first.prices.map((p) => [p.covers, p.price, p.includesVat, p.source, p.city, p.note, p.date])).toEqual([
      ["materials", 40, false, "supplier", "جدة", "من مكتبة مستوردة", "2026-12-01"],
      ["labor", 15, false, "catalog", "الدمام", "من مكتبة مستوردة", "2026-11-01"],
    ]);
    expect(first.parties).toMatchObject([{ kind: "supplier", name: "مؤسسة النور", city: "جدة" }]);
    expect(first.prices[0]!.partyId).toBe(first.parties[0]!.id);
    expect(first.resources[0]!.prices.map((p) => p.price)).toEqual([35]);
    expect(tile.analysis).toEqual([{ resourceId: first.resources[0]!.id, qty: 1.05, wastePct: 5 }]);
    expect(first.templates.map((t) => t.label)).toEqual(["بلوك 20"]);

    const merged = { ...empty, items: first.items, prices: first.prices, parties: first.parties, resources: first.resources, settings: { ...empty.settings, [ANALYSIS_TEMPLATES_KEY]: first.templates } };
    const again = mergeExchange(merged, sheets, opts);
    expect(again.counts).toEqual({ items: 0, prices: 0, parties: 0, skipped: 2, resources: 0, analyses: 0, templates: 0 });
    expect(again.resources[0]!.prices).toHaveLength(1);
  });

  it("accepts an English component, counts an unknown one as skipped, reads prices with separators and falls back to today", () => {
    const sheets: SheetTable[] = [{
      name: "x",
      rows: [
        ["a note above the table"],
        ["Item name", "Unit", "Component", "Price", "Date", "Source", "Party"],
        ["Paint", "م²", "Labour", "1,250.5", "soon", "Contractor", "Ali"],
        ["Paint", "م²", "Gold", "3", "", "", ""],
        ["Paint", "م²", "مواد", "0", "", "", ""],
      ],
    }];
    const out = mergeExchange(empty, sheets, opts);
    expect(out.counts).toMatchObject({ items: 1, prices: 1, parties: 1, skipped: 1 });
    expect(out.prices[0]).toMatchObject({ covers: "labor", price: 1250.5, date: "2026-12-31", source: "contractor" });
    expect(out.parties[0]).toMatchObject({ kind: "contractor", name: "Ali", city: "الدمام" });
    expect(out.items[0]!.division).toBe("architectural");
  });

  it("a workbook without the name header is a foreign file", () => {
    expect(() => mergeExchange(empty, [{ name: "x", rows: [["a", "b"], ["1", "2"]] }], opts)).toThrow(ForeignFileError);
    expect(() => mergeExchange(empty, [], opts)).toThrow(ForeignFileError);
  });
});
