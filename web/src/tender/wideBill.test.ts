// Bills whose description, unit and quantity lie far to the right: the tender reads up to 200 columns
// of every kind of file, and says when a sheet is wider still.
import ExcelJS from "exceljs";
import * as XLSX from "xlsx";
import { describe, expect, it } from "vitest";
import { mergeIntoTender, parseStructure, readBillFile } from "./bill";

// Columns (0-based) of the code, description, unit and quantity.
const AT = [41, 44, 47, 52];
const WIDTH = 60;

function table(): string[][] {
  const line = (cells: string[]) => {
    const r = Array<string>(WIDTH).fill("");
    AT.forEach((c, i) => (r[c] = cells[i]));
    r[0] = "x";
    return r;
  };
  return [line(["م", "الوصف", "الوحدة", "الكمية"]), line(["1.1", "خرسانة مسلحة للقواعد", "م3", "40"]), line(["1.2", "بلاط بورسلين", "م2", "300"])];
}

async function xlsxBytes(rows: string[][]): Promise<Uint8Array> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("BOQ");
  rows.forEach((r) => ws.addRow(r.map((v) => (v === "" ? null : /^\d+(\.\d+)?$/.test(v) && !v.includes(".") ? Number(v) : v))));
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

function xlsBytes(rows: string[][]): Uint8Array {
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(rows), "BOQ");
  return new Uint8Array(XLSX.write(wb, { type: "array", bookType: "biff8" }) as ArrayBuffer);
}

const csvBytes = (rows: string[][]) => new TextEncoder().encode(rows.map((r) => r.join(",")).join("\n"));

describe("a bill wider than forty columns", () => {
  it.each([
    ["bill.csv", async () => csvBytes(table())],
    ["bill.xlsx", () => xlsxBytes(table())],
    ["bill.xls", async () => xlsBytes(table())],
  ])("%s gives its rows with units and quantities", async (name, make) => {
    const wb = await readBillFile(await make(), name);
    const s = parseStructure(wb);
    expect(s.rows.map((r) => [r.code, r.text, r.unit, r.qty])).toEqual([
      ["1.1", "خرسانة مسلحة للقواعد", "م3", 40],
      ["1.2", "بلاط بورسلين", "م2", 300],
    ]);
  });

  it("lists a sheet wider than 200 columns and still reads its first 200", async () => {
    const rows = table().map((r, i) => [...r, ...Array<string>(200).fill(""), i === 0 ? "بعيد" : ""]);
    const wb = await readBillFile(await xlsxBytes(rows), "wide.xlsx");
    expect(wb.wideSheets).toEqual(["BOQ"]);
    expect(parseStructure(wb).rows).toHaveLength(2);
    const merged = mergeIntoTender({ sources: [], heads: [], pres: [], rows: [], seq: 0 }, [wb]);
    expect(merged.warnings).toContain("أوراق أعرض من 200 عمود قُرئت أعمدتها الأولى فقط: BOQ");
  });
});

describe("hidden sheets", () => {
  it("are listed, not read, in a legacy XLS as in an XLSX", async () => {
    const { fixture } = await import("../boq/fixtures/generated");
    const xls = fixture("bill.xls");
    const xlsx = fixture("bill.xlsx");
    const a = await readBillFile(xls.bytes, xls.name);
    const b = await readBillFile(xlsx.bytes, xlsx.name);
    expect(a.hiddenSheets.length).toBeGreaterThan(0);
    expect(a.hiddenSheets).toEqual(b.hiddenSheets);
    expect(a.sheets.map((s) => s.name)).not.toContain(a.hiddenSheets[0]);
  }, 300_000);
});

describe("numbers as the client sees them", () => {
  it("keeps an item number formatted 1.10 as 1.10 in a legacy XLS", async () => {
    const wb = XLSX.utils.book_new();
    const ws = XLSX.utils.aoa_to_sheet([["م", "الوصف", "الوحدة", "الكمية"], [1.1, "خرسانة مسلحة للقواعد", "م3", 40], [1.2, "خرسانة مسلحة للأعمدة", "م3", 12]]);
    for (const ref of ["A2", "A3"]) ws[ref].z = "0.00";
    XLSX.utils.book_append_sheet(wb, ws, "BOQ");
    const bytes = new Uint8Array(XLSX.write(wb, { type: "array", bookType: "biff8" }) as ArrayBuffer);
    const read = await readBillFile(bytes, "b.xls");
    expect(parseStructure(read).rows.map((r) => r.code)).toEqual(["1.10", "1.20"]);
  });
});
