import { describe, expect, it } from "vitest";
import type { Item, Resource } from "../pricing/model";
import {
  autoSetup, buildRows, detectMode, dupKey, fileKind, guessDivision, partyByName, planSave, pricedCount, projectRef,
  rfqReply, rowChecks, rowTarget, serviceSheet, sortRows, type ImportRow, type Target,
} from "./priceImport";

const fill = (s: string, v: Record<string, string | number>) => s.replace(/\{(\w+)\}/g, (_, k) => String(v[k] ?? ""));

const LIST = {
  name: "قائمة",
  rows: [
    ["مؤسسة المواد", "", ""],
    ["البند", "الوحدة", "السعر"],
    ["أسمنت بورتلاندي", "كيس", "25"],
    ["بلوك أسمنتي 20 سم", "عدد", "3.5"],
    ["بلوك أسمنتي 20 سم", "عدد", "3.7"],
    ["رمل", "", "0"],
  ],
};
const BOQ = {
  name: "BOQ",
  rows: [
    ["اسم المشروع: فيلا الياسمين", "", "", "", ""],
    ["الرمز", "الوصف", "الوحدة", "الكمية", "سعر الوحدة"],
    ["1.1", "خرسانة مسلحة للقواعد", "م3", "120", "950"],
    ["1.2", "أعمال حفر", "م3", "300", ""],
  ],
};

describe("reading what a file holds", () => {
  it("counts priced items, tells a priced bill from a price list and reads the project and the request's addressee", () => {
    expect(pricedCount(LIST, autoSetup(LIST), "list")).toBe(3);
    expect(pricedCount(BOQ, autoSetup(BOQ), "boq")).toBe(1);
    expect(pricedCount(LIST, { headerRow: 1, cols: { name: 0 } }, "list")).toBe(0);
    expect(detectMode([LIST])).toBe("list");
    expect(detectMode([LIST, BOQ])).toBe("boq");
    expect(projectRef([LIST, BOQ])).toBe("فيلا الياسمين");
    expect(projectRef([{ name: "x", rows: [["المشروع", "abc"]] }])).toBe("");

    const reply = { name: "طلب عرض سعر", rows: [["شركتنا: طلب عرض سعر"], ["إلى", "مؤسسة البناء الحديث"], ["م", "البند", "السعر"]] };
    expect(rfqReply([LIST, reply])).toEqual({ to: "مؤسسة البناء الحديث" });
    expect(rfqReply([{ name: "s", rows: [["طلب عرض سعر"], ["إلى: —"]] }])).toEqual({ to: "" });
    expect(rfqReply([LIST])).toBeNull();
    // The supplier request of a project names its addressee as the supplier.
    expect(rfqReply([{ name: "Sheet1", rows: [["Co: Request for quotation"], ["المورد", "مصنع الخليج"]] }])).toEqual({ to: "مصنع الخليج" });
    const parties = [
      { id: "c1", name: "مؤسسة البناء الحديث للمقاولات", kind: "contractor" },
      { id: "k1", name: "البناء", kind: "client" },
    ];
    expect(partyByName(parties, "البناء الحديث")?.id).toBe("c1");
    expect(partyByName(parties, "ab")).toBeNull();

    expect(fileKind("a.XLSX")).toBe("sheet");
    expect(fileKind("scan.jpeg")).toBe("picture");
    expect(fileKind("list.pdf")).toBe("pdf");
    expect(fileKind("x.docx")).toBeNull();
  });

  it("guesses divisions by the ordered word lists, finishes first from a heading or name", () => {
    const cases: [string, string, string, string | null][] = [
      ["Electrical", "", "cable 4mm", "electrical"],
      ["", "أعمال الدهان", "خرسانة", "finishes"],
      ["", "", "بلوك إسمنتي", "architectural"],
      ["", "", "حديد تسليح", "structural"],
      ["", "", "تمديدات صرف صحي", "mechanical"],
      ["", "", "أتعاب تصميم", "design"],
      ["", "", "باب خشب", "architectural"],
      ["", "", "شيء آخر", null],
    ];
    for (const [s, h, n, want] of cases) expect(guessDivision(s, h, n), n).toBe(want);
  });
});

describe("checks on a priced line", () => {
  const base = { name: "", price: 0, lump: false, fromService: false };
  it("offers the bag unit, the price per unit of a thousand, pack warnings and flags a jump against the library price", () => {
    const bag = rowChecks({ ...base, name: "أسمنت مقاوم كيس 50 كجم", price: 25 });
    expect(bag.map((c) => c.kind)).toEqual(["bag", "pack"]);
    expect(bag[0].unit).toBe("كيس");

    const blocks = rowChecks({ ...base, name: "بلوك 20 سم", note: "السعر للألف", price: 1800 });
    expect(blocks.find((c) => c.kind === "basis1000")).toMatchObject({ price: 1.8, warn: true });
    expect(blocks.some((c) => c.kind === "pack")).toBe(true);

    const hundred = rowChecks({ ...base, name: "مسامير per 100", price: 45 });
    expect(hundred.find((c) => c.kind === "basis100")).toMatchObject({ price: 0.45, warn: true });

    const plainDear = rowChecks({ ...base, name: "باب خشب", price: 1234.5678 });
    expect(plainDear.map((c) => [c.kind, c.price, c.warn])).toEqual([["basis1000", 1.2346, false], ["basis100", 12.3457, false]]);

    const truck = rowChecks({ ...base, name: "رمل نقلة قلاب", price: 90 });
    expect(truck.find((c) => c.kind === "truck")?.unit).toBe("نقلة");

    expect(rowChecks({ ...base, name: "بلاط", price: 50 }, { lastPrice: 10 }).find((c) => c.kind === "jump")?.last).toBe(10);
    expect(rowChecks({ ...base, name: "بلاط", price: 29 }, { lastPrice: 10 }).some((c) => c.kind === "jump")).toBe(false);
    expect(rowChecks({ ...base, name: "بلاط", price: 3 }, { lastPrice: 10 }).some((c) => c.kind === "jump")).toBe(true);
    expect(rowChecks({ ...base, name: "تركيب", price: 50, lump: true, fromService: true }).some((c) => c.kind === "lump")).toBe(true);
    expect(rowChecks({ ...base, name: "تركيب", price: 50, lump: true, fromService: true }, { allowLump: true })).toEqual([]);
  });
});

const ITEMS: Item[] = [
  { id: "i1", code: "", division: "architectural", category: "", name: "بلوك أسمنتي 20 سم", spec: "", unit: "عدد" },
];
const RESOURCES: Resource[] = [{ id: "r1", name: "أسمنت بورتلاندي", unit: "كيس", kind: "materials", prices: [] }];

describe("rows, targets and what saving adds", () => {
  it("builds rows with units, divisions and candidates, and picks each row's target", () => {
    const rows = buildRows([LIST], [autoSetup(LIST)], "list", "عدد", ITEMS);
    expect(rows.map((r) => [r.name, r.unit, r.price])).toEqual([
      ["أسمنت بورتلاندي", "كيس", 25],
      ["بلوك أسمنتي 20 سم", "عدد", 3.5],
      ["بلوك أسمنتي 20 سم", "عدد", 3.7],
      ["رمل", "عدد", null],
    ]);
    expect(rows[1].division).toBe("architectural");
    expect(rows[1].candidates[0]?.item.id).toBe("i1");
    expect(rows[1].dupKey).toBe(rows[2].dupKey);
    expect(new Set(rows.map((r) => r.key)).size).toBe(4);

    expect(rowTarget(rows[3])).toEqual({ kind: "skip" });
    expect(rowTarget(rows[1])).toEqual({ kind: "item", id: "i1" });
    expect(rowTarget(rows[0], { resources: RESOURCES })).toEqual({ kind: "resource", id: "r1" });
    expect(rowTarget(rows[0])).toEqual({ kind: "newItem" });
    expect(rowTarget(rows[1], { choice: "new-item" })).toEqual({ kind: "newItem" });
    expect(rowTarget({ ...rows[1], lump: true })).toEqual({ kind: "skip" });

    const boq = buildRows([BOQ], [autoSetup(BOQ)], "boq", "عدد", []);
    expect(boq[0]).toMatchObject({ code: "1.1", unit: "م³", qty: 120, price: 950, division: "structural" });
    expect(sortRows([...boq, ...rows]).map((r) => r.division)[0]).toBe("structural");
  });

  it("saves a repeated line as one item with all its prices, resource prices and notes naming the source", () => {
    const noMatch = buildRows([LIST], [autoSetup(LIST)], "list", "عدد", []);
    const targets = new Map<string, Target>(noMatch.map((r) => [r.key, rowTarget(r, { resources: RESOURCES })]));
    let n = 0;
    const ctx = {
      mode: "list" as const, source: "supplier" as const, partyId: "s1", covers: "materials" as const, vat: false, date: "2026-12-01",
      city: "الرياض", fileName: "عرض.xlsx", defaultDivision: "architectural", newId: () => `id${++n}`, now: new Date("2026-12-01T00:00:00Z"),
    };
    const res = planSave(noMatch, targets, RESOURCES, ctx, fill);
    expect(res.counts).toEqual({ prices: 2, items: 1, resourcePrices: 1 });
    expect(res.prices.map((p) => [p.itemId, p.price, p.partyId, p.source, p.note])).toEqual([
      [res.items[0].id, 3.5, "s1", "supplier", "من ملف: عرض.xlsx"],
      [res.items[0].id, 3.7, "s1", "supplier", "من ملف: عرض.xlsx"],
    ]);
    expect(res.resources[0].prices).toEqual([{ id: expect.any(String), price: 25, includesVat: false, date: "2026-12-01", city: "الرياض", covers: "materials" }]);

    const boq = buildRows([BOQ], [autoSetup(BOQ)], "boq", "عدد", []);
    const bt = new Map<string, Target>(boq.map((r: ImportRow) => [r.key, rowTarget(r)]));
    const saved = planSave(boq, bt, [], { ...ctx, mode: "boq", source: "other", covers: "subcontract", project: "فيلا الياسمين", fileVat: true }, fill);
    expect(saved.prices.map((p) => [p.note, p.includesVat, p.source])).toEqual([["من جدول كميات مسعّر: فيلا الياسمين (BOQ، بند 1.1)", true, "catalog"]]);
    // A service-read file's own date and VAT flag win over the screen's.
    const read = planSave(noMatch, targets, RESOURCES, { ...ctx, sheetDates: ["2026-11-15"], sheetVat: [true] }, fill);
    expect(read.prices.map((p) => [p.date, p.includesVat])).toEqual([["2026-11-15", true], ["2026-11-15", true]]);
    expect(dupKey("Tile", "م²", "60x60, matt")).toBe(dupKey("tile", "م²", "60x60  matt"));
  });

  it("turns a service answer into a sheet read with fixed columns, dropping what is no item", () => {
    const { sheet, setup } = serviceSheet("عرض.pdf", [{ code: "A", name: "حديد 12 مم", unit: "طن", price: 2650, note: "تسليم الموقع" }, null, "x"]);
    expect(sheet.rows).toHaveLength(2);
    const rows = buildRows([sheet], [setup], "list", "عدد", [], { noteCol: 6, rawCol: 7 });
    expect(rows[0]).toMatchObject({ code: "A", unit: "طن", price: 2650, note: "تسليم الموقع" });
    expect(serviceSheet("x", { items: 1 }).sheet.rows).toHaveLength(1);
  });
});
