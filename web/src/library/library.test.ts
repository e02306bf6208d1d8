import { describe, expect, it } from "vitest";
import type { CompanyDb, Item, PriceRecord, Resource } from "../pricing/model";
import { requestWorkbook } from "../quote/xlsx/listWorkbooks";
import { readSpreadsheet } from "../boq/spreadsheet";
import {
  abovePctText, componentLabel, currentEntry, sourceLabel, filterItems, makePreferred, newEntry, priceCell, releasePreferred, renewedPrice, sortItems,
  staleRequest, staleRequestFileName, staleRequestLines, stillValid, supplierComparison,
} from "./library";

const NOW = new Date(2026, 11, 31);
const item = (id: string, extra: Partial<Item> = {}): Item => ({ id, code: id, division: "finishes", category: "", name: id, spec: "", unit: "م²", ...extra });
let n = 0;
const price = (itemId: string, extra: Partial<PriceRecord>): PriceRecord => ({
  id: `p${++n}`, itemId, source: "supplier", covers: "materials", price: 10, includesVat: false, date: "2026-12-20", city: "الرياض", ...extra,
});
const db = (items: Item[], prices: PriceRecord[], resources: Resource[] = []): CompanyDb => ({
  version: 1,
  settings: { vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90, currency: "ر.س", city: "الرياض" },
  items, prices, resources, projects: [],
});

describe("entries of the library", () => {
  it("shows a fresh non-market entry before a market one or a stale one, the preferred first", () => {
    const d = db([item("a")], [
      price("a", { id: "m", source: "market", price: 5, date: "2026-12-30" }),
      price("a", { id: "old", price: 6, date: "2025-01-01", preferred: true }),
      price("a", { id: "f1", price: 12, date: "2026-12-01" }),
      price("a", { id: "f2", price: 11.5, includesVat: true, date: "2026-12-10" }),
    ]);
    const shown = currentEntry(d.prices, "materials", d, NOW)!;
    expect([shown.entry.id, shown.net, shown.others, shown.used]).toEqual(["f2", 10, 3, true]);
    const onlyOld = currentEntry([d.prices[1]!], "materials", d, NOW)!;
    expect([onlyOld.entry.id, onlyOld.used]).toEqual(["old", false]);
  });

  it("making a second supplier's entry preferred clears the first one of the same component only", () => {
    const list = [
      price("a", { id: "s1", partyId: "x", preferred: true }),
      price("a", { id: "s2", partyId: "y" }),
      price("a", { id: "lab", covers: "labor", preferred: true }),
      price("b", { id: "other", preferred: true }),
    ];
    const next = makePreferred(list, "s2");
    expect(next.map((p) => [p.id, !!p.preferred])).toEqual([["s1", false], ["s2", true], ["lab", true], ["other", true]]);
    expect(releasePreferred(next, "s2").find((p) => p.id === "s2")!.preferred).toBe(false);
  });

  it("the analysis supplies a component unless a preferred fresh entry covers it", () => {
    const cement: Resource = { id: "r", name: "أسمنت", unit: "كيس", kind: "materials", prices: [{ id: "rp", price: 20, includesVat: false, date: "2026-12-01" }] };
    const withAnalysis = item("a", { analysis: [{ resourceId: "r", qty: 2 }] });
    const plain = db([withAnalysis], [price("a", { price: 50 })], [cement]);
    expect(priceCell(withAnalysis, plain, NOW).map((c) => (c.kind === "analysis" ? c.total : c.shown.net))).toEqual([40]);
    const preferred = db([withAnalysis], [price("a", { price: 50, preferred: true })], [cement]);
    expect(priceCell(withAnalysis, preferred, NOW).map((c) => c.kind)).toEqual(["entry"]);
    expect(priceCell(item("z"), plain, NOW)).toEqual([]);
  });

  it("compares parties cheapest first with the percentage above it", () => {
    const list = [
      price("a", { id: "x-old", partyId: "x", price: 9, date: "2026-11-01" }),
      price("a", { id: "x", partyId: "x", price: 12, date: "2026-12-01" }),
      price("a", { id: "y", partyId: "y", price: 10, preferred: true }),
      price("a", { id: "n1", source: "catalog", note: "عرض شفهي", price: 11.5 }),
      price("a", { id: "mk", source: "market", price: 1 }),
      price("a", { id: "lab", covers: "labor", price: 3 }),
    ];
    const [cmp, ...rest] = supplierComparison(list, db([], []), NOW);
    expect(rest).toEqual([]);
    expect(cmp!.rows.map((r) => [r.entry.id, r.cheapest, r.abovePct, r.inUse])).toEqual([
      ["y", true, 0, true],
      ["n1", false, 15, false],
      ["x", false, 20, false],
    ]);
    expect(abovePctText(12.345)).toBe("+12.3٪");
  });
});

describe("price-update request", () => {
  it("lists components whose entries are all stale, oldest first, and a confirmed one leaves the list", () => {
    const items = [item("a"), item("b"), item("c")];
    const prices = [
      price("a", { id: "a1", date: "2026-01-01" }),
      price("a", { id: "a2", date: "2026-03-01", price: 23, includesVat: true, partyId: "x", preferred: true }),
      price("a", { id: "al", covers: "labor", date: "2026-12-01" }),
      price("b", { id: "b1", date: "2025-06-01" }),
      price("c", { id: "cm", source: "market", date: "2020-01-01" }),
    ];
    const d = db(items, prices);
    const rows = staleRequest(d, NOW);
    expect(rows.map((r) => [r.item.id, r.component, r.last.id, r.net])).toEqual([["b", "materials", "b1", 10], ["a", "materials", "a2", 20]]);

    const copy = stillValid(rows[1]!.last, () => "new", NOW);
    expect(copy).toMatchObject({ id: "new", date: "2026-12-31", price: 23, includesVat: true, partyId: "x", city: "الرياض" });
    expect(copy.preferred).toBeUndefined();
    const after = staleRequest(db(items, [...prices, copy]), NOW);
    expect(after.map((r) => r.item.id)).toEqual(["b"]);
  });

  it("a typed price becomes a new entry without VAT; nothing for a price not above 0", () => {
    const row = staleRequest(db([item("b")], [price("b", { date: "2025-06-01", city: "", note: "هاتفياً", partyId: "x" })]), NOW)[0]!;
    expect(renewedPrice(row, 0, "جدة")).toBeNull();
    expect(renewedPrice(row, NaN, "جدة")).toBeNull();
    expect(renewedPrice(row, 14, "جدة", () => "id", NOW)).toEqual({
      id: "id", itemId: "b", source: "supplier", covers: "materials", price: 14, includesVat: false, date: "2026-12-31", city: "جدة", note: "هاتفياً", partyId: "x",
    });
  });

  it("a new entry of a design item is a saved price of the design component", () => {
    expect(newEntry(item("d", { division: "design" }), "الرياض", () => "e", NOW)).toMatchObject({ source: "catalog", covers: "labor", price: 0, date: "2026-12-31" });
    expect(newEntry(item("f"), "الرياض", () => "e", NOW)).toMatchObject({ source: "supplier", covers: "materials" });
  });
});

describe("items tab", () => {
  const items = [
    item("B-10", { name: "بلاط سيراميك", division: "finishes", category: "أرضيات" }),
    item("B-2", { name: "دهان", division: "finishes", category: "جدران" }),
    item("A-1", { name: "خرسانة", division: "structural" }),
    item("S", { name: "مثال", isSample: true }),
    item("D", { name: "تصميم", isSample: true, division: "design" }),
  ];
  const prices = [
    price("B-10", { price: 80, date: "2026-12-01", partyId: "x" }),
    price("A-1", { price: 200, date: "2025-01-01" }),
    price("A-1", { price: 20, covers: "labor", date: "2026-12-15" }),
  ];
  const d = db(items, prices);

  it.each([
    [{ search: "سيراميك" }, ["B-10"]],
    [{ search: "ارضيات" }, ["B-10"]],
    [{ division: "finishes" }, ["B-10", "B-2", "S"]],
    [{ staleOnly: true }, ["A-1"]],
    [{ partyId: "x" }, ["B-10"]],
    [{ hideSamples: true }, ["B-10", "B-2", "A-1", "D"]],
  ])("filter %o", (f, ids) => {
    expect(filterItems(d, f, NOW).map((i) => i.id)).toEqual(ids);
  });

  it.each([
    ["code", ["A-1", "B-2", "B-10", "D", "S"]],
    ["division", ["A-1", "S", "B-10", "B-2", "D"]],
    ["newest", ["A-1", "B-10", "B-2", "S", "D"]],
    ["oldest", ["B-10", "A-1", "B-2", "S", "D"]],
    ["price", ["A-1", "B-10", "B-2", "S", "D"]],
  ] as const)("sort by %s", (sort, ids) => {
    expect(sortItems(items, sort, d, NOW).map((i) => i.id)).toEqual(ids);
  });
});

describe("price-update request workbook", () => {
  it("one pending line per open row, the component named after the item", () => {
    const rows = staleRequest(db([item("a", { name: "دهان", unit: "م²", code: "P-1" })], [price("a", { date: "2025-01-01", covers: "labor" })]), NOW);
    expect(staleRequestLines(rows, (c) => (c === "labor" ? "عمالة" : c))).toEqual([
      { id: "stale-1", division: "finishes", code: "P-1", description: "دهان (عمالة)", unit: "م²", qty: 0, qtyPending: true, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } },
    ]);
    expect(staleRequestFileName(NOW)).toBe("طلب تحديث أسعار - 2026-12-31.xlsx");
  });

  it("the lines write into the request workbook, read back with their names", async () => {
    const rows = staleRequest(db([item("a", { name: "دهان", unit: "م²" })], [price("a", { date: "2025-01-01" })]), NOW);
    const bytes = await requestWorkbook(db([], []), { name: "", city: "الرياض" }, { lang: "ar", lines: staleRequestLines(rows, () => "مواد"), now: NOW });
    const [sheet] = await readSpreadsheet({ name: "r.xlsx", bytes });
    expect(sheet!.rows.some((r) => r.includes("دهان (مواد)"))).toBe(true);
  });
});

describe("labels of stored values", () => {
  it.each([
    ["supplier", "عرض مورد"], ["market", "سعر السوق"], ["constructor", "سعر محفوظ"], [undefined, "سعر محفوظ"],
  ])("source %s", (v, label) => expect(sourceLabel(v)).toBe(label));
  it("components, with the design fee and unknown ones as they are", () => {
    expect([componentLabel("labor", "design"), componentLabel("materials"), componentLabel("toString")]).toEqual(["أتعاب التصميم", "مواد", "toString"]);
  });
});
