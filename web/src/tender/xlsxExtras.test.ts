import ExcelJS from "exceljs";
import { describe, expect, it } from "vitest";
import { mergeIntoTender, readBillFile } from "./bill";

async function workbook(): Promise<Uint8Array> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("Bill");
  ws.addRow(["No", "Description", "", "Unit", "Qty", "Times"]);
  ws.addRow(["1", "Doors", "", "", "", ""]);
  ws.addRow(["1.1", "Timber door 90x210", "", "nr", 3, 2]);
  ws.addRow(["1.2", "Steel door", "", "nr", null, 2]);
  ws.getCell("E4").value = { formula: "E3*2" } as ExcelJS.CellFormulaValue;
  ws.addRow(["1.3", "Glass door", "", "nr", 4, 2]);
  ws.mergeCells("B2:C2");
  wb.addWorksheet("Old prices", { state: "hidden" }).addRow(["x", "y"]);
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

describe("XLSX bills", () => {
  it("lists hidden sheets, keeps merged ranges and marks formula quantities without a saved value", async () => {
    const book = await readBillFile(await workbook(), "bill.xlsx");
    expect(book.hiddenSheets).toEqual(["Old prices"]);
    const s = book.sheets[0];
    expect(s.spans?.[1]).toEqual([[1, 2]]);
    expect(s.formulas?.[3]).toEqual([4]);
    const merged = mergeIntoTender({ sources: [], heads: [], pres: [], rows: [], seq: 0 }, [book]);
    expect(merged.store.rows.map((r) => [r.code, r.qty, r.note])).toEqual([
      ["1.1", 6, undefined], ["1.2", null, "formula"], ["1.3", 8, undefined],
    ]);
    expect(merged.qtyFormula).toEqual([{ file: "bill.xlsx", sheet: "Bill", rows: [{ row: 4, raw: "" }] }]);
    expect(merged.warnings).toEqual(expect.arrayContaining([expect.stringContaining("Old prices")]));
  });
});
