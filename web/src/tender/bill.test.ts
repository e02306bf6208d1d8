import { describe, expect, it } from "vitest";
import {
  MAX_TENDER_ROWS, fileType, hashId, headingPathText, mergeIntoTender, parseStructure, readNotice, rowNotes,
  type BillStore, type ReadSheet, type ReadWorkbook,
} from "./bill";

const HEADER = ["م", "الوصف", "الوحدة", "الكمية", "السعر", "الإجمالي"];

function sheet(name: string, rows: string[][], extra: Partial<ReadSheet> = {}): ReadSheet {
  return { name, rows, rowNo: rows.map((_, i) => i + 1), ...extra };
}
function book(file: string, sheets: ReadSheet[], extra: Partial<ReadWorkbook> = {}): ReadWorkbook {
  return { file, size: 100, kind: "xlsx", sheets, hiddenSheets: [], ...extra };
}
const empty = (): BillStore => ({ sources: [], heads: [], pres: [], rows: [], seq: 0 });

const concrete = sheet("Concrete", [
  HEADER,
  ["1", "الأعمال الخرسانية", "", "", "", ""],
  ["1.1", "خرسانة عادية للقواعد", "م3", "120", "", ""],
  ["1.2", "خرسانة مسلحة للأعمدة", "م3", "80", "", ""],
  ["", "يشمل السعر التوريد والتركيب وجميع ما يلزم لإتمام العمل على الوجه الأكمل حسب المواصفات", "", "", "", ""],
  ["1.3", "حديد تسليح", "طن", "12", "", ""],
  ["", "المجموع", "", "", "", "45000"],
]);

describe("identifiers and file types", () => {
  it.each([
    ["", "811c9dc55ad1e806"],
    ["a|b", "294c7dd635860ae5"],
    ["خرسانة", "d117e397ac937f0b"],
  ])("hashes %j as two 32-bit lanes", (text, hex) => {
    expect(hashId(text)).toBe(hex);
  });

  it.each([
    ["Bill.XLSX", "xlsx"], ["old.xls", "xls"], ["old.xlsb", "xls"], ["a.csv", "csv"], ["a.txt", "csv"],
    ["boq.pdf", "pdf"], ["plan.dwg", null], ["noext", null],
  ])("%s is %s", (name, kind) => {
    expect(fileType(name)).toBe(kind);
  });
});

describe("bill structure", () => {
  it("reads headings, notes, items and the summary row with their places", () => {
    const s = parseStructure(book("a.xlsx", [concrete]));
    expect(s.heads.map((h) => [h.code, h.text, h.level, h.parent])).toEqual([["1", "الأعمال الخرسانية", 1, -1]]);
    expect(s.rows.map((r) => [r.code, r.kind, r.qty, r.unit, r.row])).toEqual([
      ["1.1", "item", 120, "م3", 3],
      ["1.2", "item", 80, "م3", 4],
      ["1.3", "item", 12, "طن", 6],
      ["", "summary", null, "", 7],
    ]);
    expect(s.pres).toHaveLength(1);
    const steel = s.rows[2];
    expect(rowNotes(s, steel)).toMatch(/^يشمل السعر/);
    expect(rowNotes(s, s.rows[0])).toBe("");
    expect(headingPathText(s, steel)).toBe("1 الأعمال الخرسانية");
    expect(s.sheets[0]).toMatchObject({ name: "Concrete", headerRow: 0, sure: true });
  });

  it("nests headings by their codes and closes a heading at its level or deeper", () => {
    const s = parseStructure(book("b.xlsx", [sheet("S", [
      HEADER,
      ["A", "Substructure", "", "", "", ""],
      ["A.1", "Excavation", "", "", "", ""],
      ["A.1.1", "Trench excavation", "m3", "50", "", ""],
      ["A.2", "Backfill", "", "", "", ""],
      ["A.2.1", "Selected fill", "m3", "30", "", ""],
      ["B", "Superstructure", "", "", "", ""],
      ["B.1", "Columns", "m3", "10", "", ""],
    ])]));
    expect(s.heads.map((h) => [h.code, h.level, h.parent])).toEqual([["A", 1, -1], ["A.1", 2, 0], ["A.2", 2, 0], ["B", 1, -1]]);
    expect(s.rows.map((r) => headingPathText(s, r, "/"))).toEqual(["A Substructure/A.1 Excavation", "A Substructure/A.2 Backfill", "B Superstructure"]);
  });

  it("gives the second of two identical rows the id ending #1; both stay items", () => {
    const s = parseStructure(book("a.xlsx", [sheet("S", [HEADER, ["1", "بلوك أسمنتي", "م2", "10", "", ""], ["1", "بلوك أسمنتي", "م2", "10", "", ""]])]));
    expect(s.rows.map((r) => r.kind)).toEqual(["item", "item"]);
    expect(s.rows[1].id).toBe(`${s.rows[0].id}#1`);
  });

  it("splits a code cell holding a dotted code and a description when the description cell is empty", () => {
    const s = parseStructure(book("a.xlsx", [sheet("S", [
      HEADER,
      ["2.1.4 Ceramic floor tiles 60x60", "", "m2", "200", "", ""],
      ["1.1", "Plaster", "m2", "30", "", ""],
    ])]));
    expect(s.rows[0]).toMatchObject({ code: "2.1.4", text: "Ceramic floor tiles 60x60", qty: 200 });
  });

  it("multiplies by a times column, and a formula quantity without a value is null with the note", () => {
    const rows = [
      ["م", "الوصف", "الوحدة", "الكمية", "التكرار", "السعر"],
      ["1", "باب خشبي", "عدد", "3", "2", ""],
      ["2", "نافذة ألمنيوم", "عدد", "", "2", ""],
      ["3", "شباك حديد", "عدد", "", "2", ""],
    ];
    const s = parseStructure(book("a.xlsx", [sheet("S", rows, { formulas: [[], [], [3], [3]] })]));
    expect(s.sheets[0].cols.mult).toBe(4);
    expect(s.rows.map((r) => [r.qty, r.qtyEach, r.note])).toEqual([[6, 3, undefined], [null, undefined, "formula"], [null, undefined, "formula"]]);
    expect(s.qtyFormula).toEqual([{ file: "a.xlsx", sheet: "S", rows: [{ row: 3, raw: "" }, { row: 4, raw: "" }] }]);
    expect(s.warnings.some((w) => w.includes("عمود مضاعف"))).toBe(true);
  });

  it("reads a total quantity column beside the plain quantity, the total winning", () => {
    const s = parseStructure(book("a.xlsx", [sheet("S", [
      ["Item", "Description", "Unit", "Total Qty", "Qty"],
      ["1", "Block wall 20 cm", "m2", "120", "60"],
      ["2", "Plaster", "m2", "", "40"],
    ])]));
    expect(s.sheets[0].cols).toMatchObject({ qty: 4, qtot: 3 });
    expect(s.rows.map((r) => r.qty)).toEqual([120, 40]);
  });

  it("drops a sheet of notes only with its warning and opens each other sheet with a sheet heading", () => {
    const notes = sheet("Notes", [["ملاحظات عامة"], ["على المقاول زيارة الموقع قبل التسعير"], ["الأسعار شاملة الضريبة"]]);
    const s = parseStructure(book("a.xlsx", [notes, concrete]));
    expect(s.sheets.find((x) => x.name === "Notes")?.skipped).toBe(true);
    expect(s.warnings.some((w) => w.includes("Notes"))).toBe(true);
    expect(s.rows.every((r) => r.sheet === "Concrete")).toBe(true);
    expect(s.heads[0]).toMatchObject({ text: "Concrete", level: 0, isSheet: true });
    expect(s.heads[1]).toMatchObject({ code: "1", level: 1, parent: 0 });
  });

  it("keeps PDF pages on the rows", () => {
    const pdf = book("b.pdf", [sheet("b", concrete.rows, { pages: [1, 1, 1, 2, 2, 2, 3] })], { kind: "pdf", emptyPages: [4] });
    const s = parseStructure(pdf);
    expect(s.rows.map((r) => r.page)).toEqual([1, 2, 2, 3]);
    expect(s.rows[0].row).toBeUndefined();
  });
});

describe("merging into the tender", () => {
  it("reading the same file again adds nothing and keeps every reference", () => {
    const first = mergeIntoTender(empty(), [book("a.xlsx", [concrete])]);
    expect([first.added, first.kept]).toEqual([4, 0]);
    expect(first.store.rows.map((r) => r.ref)).toEqual(["J-00001", "J-00002", "J-00003", "J-00004"]);
    const again = mergeIntoTender(first.store, [book("a.xlsx", [concrete])]);
    expect([again.added, again.kept, again.missing.length]).toEqual([0, 4, 0]);
    expect(again.store.rows.map((r) => [r.id, r.ref])).toEqual(first.store.rows.map((r) => [r.id, r.ref]));
    expect(again.store.seq).toBe(4);
    expect(readNotice(again)).toContain("4");
  });

  it("a changed file keeps unchanged rows, numbers new ones after the last and lists the gone ones", () => {
    const first = mergeIntoTender(empty(), [book("a.xlsx", [concrete]), book("other.csv", [sheet("o", [HEADER, ["1", "دهان", "م2", "5", "", ""]])], { kind: "csv" })]);
    const changed = sheet("Concrete", concrete.rows.filter((r) => r[0] !== "1.2").concat([["1.4", "شبك معدني", "م2", "9", "", ""]]));
    const next = mergeIntoTender(first.store, [book("a.xlsx", [changed])]);
    expect(next.missing.map((r) => r.code)).toEqual(["1.2"]);
    expect(next.added).toBe(1);
    expect(next.store.rows.find((r) => r.code === "1.4")?.ref).toBe("J-00006");
    const paint = next.store.rows.find((r) => r.file === "other.csv")!;
    expect(paint.ref).toBe("J-00005");
    expect(next.store.sources.map((s) => s.name).sort()).toEqual(["a.xlsx", "other.csv"]);
    expect(headingPathText(next.store, next.store.rows.find((r) => r.code === "1.1")!)).toBe("1 الأعمال الخرسانية");
    // The earlier store is left as it was.
    expect(first.store.rows).toHaveLength(5);
    const nested = sheet("N", [HEADER, ["A", "Substructure", "", "", "", ""], ["A.1", "Excavation", "", "", "", ""], ["A.1.1", "Trench", "m3", "5", "", ""]]);
    const twoFiles = mergeIntoTender(empty(), [book("x.xlsx", [nested]), book("y.xlsx", [nested])]);
    const snapshot = JSON.stringify(twoFiles.store);
    const rereadX = mergeIntoTender(twoFiles.store, [book("x.xlsx", [nested])]);
    expect(JSON.stringify(twoFiles.store)).toBe(snapshot);
    const y = rereadX.store.rows.find((r) => r.file === "y.xlsx")!;
    expect(headingPathText(rereadX.store, y)).toBe("A Substructure › A.1 Excavation");
    expect(rereadX.store.heads.map((h) => [h.file, h.parent])).toEqual([["y.xlsx", -1], ["y.xlsx", 0], ["x.xlsx", -1], ["x.xlsx", 2]]);
  });

  it("reads a different file of the same name under a free name and drops an identical one", () => {
    const other = book("A.xlsx", [sheet("S", [HEADER, ["9", "عزل مائي", "م2", "40", "", ""]])], { size: 7 });
    const r = mergeIntoTender(empty(), [book("a.xlsx", [concrete]), book("a.xlsx", [concrete]), other]);
    expect(r.store.sources.map((s) => s.name)).toEqual(["a.xlsx", "A (2).xlsx"]);
    expect(r.warnings.filter((w) => w.includes("A (2).xlsx"))).toHaveLength(1);
    expect(r.store.rows).toHaveLength(5);
  });

  it("a summary row the user marked as an item becomes an item", () => {
    const first = mergeIntoTender(empty(), [book("a.xlsx", [concrete])]);
    const total = first.store.rows.find((r) => r.kind === "summary")!;
    const next = mergeIntoTender({ ...first.store, asItem: [total.id] }, [book("a.xlsx", [concrete])]);
    expect(next.store.rows.find((r) => r.id === total.id)?.kind).toBe("item");
  });

  it("fails on the row past the limit", () => {
    const rows = [HEADER];
    for (let i = 0; i <= MAX_TENDER_ROWS; i++) rows.push([String(i + 1), `بند رقم ${i}`, "م2", "1", "", ""]);
    expect(() => mergeIntoTender(empty(), [book("big.xlsx", [sheet("S", rows)])])).toThrow(expect.objectContaining({ code: "tender_too_many_rows" }));
    rows.pop();
    expect(mergeIntoTender(empty(), [book("big.xlsx", [sheet("S", rows)])]).store.rows).toHaveLength(MAX_TENDER_ROWS);
  });

  it("lists hidden sheets and pages without text", () => {
    const r = mergeIntoTender(empty(), [book("b.pdf", [sheet("b", concrete.rows, { pages: [1, 1, 1, 2, 2, 2, 3] })], { kind: "pdf", emptyPages: [4, 5], hiddenSheets: ["Old"] })]);
    expect(r.warnings).toEqual(expect.arrayContaining([expect.stringContaining("Old"), expect.stringContaining("4، 5")]));
    expect(r.store.sources[0]).toMatchObject({ name: "b.pdf", emptyPages: [4, 5], hiddenSheets: ["Old"], rows: 4 });
  });
});
