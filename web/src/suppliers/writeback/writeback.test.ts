import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { readSpreadsheet } from "../../boq/spreadsheet";
import { formulaCells, patchSheetXml, patchXlsx, withFullCalc } from "./patch";
import { clientSheets, planWriteBack, pricedFileName, rateRefs, type WriteLine } from "./plan";

// The client's workbook as another program writes it: styles, merged title, formulas, a price made
// of supply and installation columns, a sheet without price column.
const MAKE = String.raw`
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "BOQ"
ws.sheet_view.rightToLeft = True
ws.merge_cells("A1:H1")
ws["A1"] = "جدول كميات مبنى الإدارة"
ws["A1"].font = Font(bold=True, size=14)
ws.append(["م", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي", "توريد", "تركيب"])
rows = [
  (1, "خرسانة مسلحة للقواعد", "م3", 10),
  (2, "دهان داخلي", "م2", 100),
  (3, "دهان داخلي", "م2", 250),
  (4, "تمديدات كهرباء", "نقطة", 40),
]
for i, (n, d, u, q) in enumerate(rows, start=3):
  ws.cell(i, 1, n); ws.cell(i, 2, d); ws.cell(i, 3, u); ws.cell(i, 4, q)
  ws.cell(i, 5).number_format = '#,##0.00 "SAR"'
  ws.cell(i, 5).fill = PatternFill("solid", fgColor="FFFFF2CC")
  ws.cell(i, 6, "=D%d*E%d" % (i, i))
ws["E6"] = "=G6+H6"
ws["G6"] = 30; ws["H6"] = 15
ws["B8"] = "ملاحظة: الأسعار شاملة التوريد"
ws2 = wb.create_sheet("Site")
ws2.append(["البند", "الوحدة", "الكمية"])
ws2.append(["تسوية الموقع", "م2", 500])
wb.calculation.fullCalcOnLoad = False
wb.save(sys.argv[1])
`;

const READ = String.raw`
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in wb.worksheets:
  cells = {}
  for row in ws.iter_rows():
    for c in row:
      if c.value is not None or c.coordinate in ("E3", "E4"):
        cells[c.coordinate] = {"v": c.value, "fmt": c.number_format, "fill": c.fill.fgColor.rgb if c.fill and c.fill.fill_type else None}
  out[ws.title] = {"cells": cells, "merged": [str(m) for m in ws.merged_cells.ranges], "rtl": bool(ws.sheet_view.rightToLeft)}
out["fullCalc"] = bool(wb.calculation.fullCalcOnLoad)
print(json.dumps(out, ensure_ascii=False))
`;

function run(cmd: string, args: string[]): string {
  const r = spawnSync(cmd, args, { encoding: "utf8", timeout: 120_000 });
  if (r.status !== 0) throw new Error(`${cmd}: ${r.stderr || r.error}`);
  return r.stdout;
}

function withDir<T>(fn: (dir: string) => T): T {
  const dir = mkdtempSync(join(tmpdir(), "brs-wb-"));
  try {
    return fn(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const clientBook = () => withDir((dir) => {
  const f = join(dir, "client.xlsx");
  run("/usr/bin/python3", ["-c", MAKE, f]);
  return new Uint8Array(readFileSync(f));
});

type Read = Record<string, { cells: Record<string, { v: unknown; fmt: string; fill: string | null }>; merged: string[]; rtl: boolean }> & { fullCalc: boolean };
const readBook = (bytes: Uint8Array): Read => withDir((dir) => {
  const f = join(dir, "b.xlsx");
  writeFileSync(f, bytes);
  return JSON.parse(run("/usr/bin/python3", ["-c", READ, f])) as Read;
});

/** The sheet recomputed by LibreOffice from the patched package, as CSV rows. */
const recompute = (bytes: Uint8Array): string[][] => withDir((dir) => {
  const f = join(dir, "priced.xlsx");
  writeFileSync(f, bytes);
  run("soffice", ["--headless", `-env:UserInstallation=file://${join(dir, "lo")}`, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir, f]);
  return readFileSync(join(dir, "priced.csv"), "utf8").trim().split("\n").map((l) => l.split(","));
});

describe("patching a worksheet", () => {
  it("keeps styles, leaves formulas, inserts missing cells in column order, reports missing rows and escapes text", () => {
    const xml =
      '<x:worksheet xmlns:x="s"><x:sheetData>' +
      '<x:row r="2" s="7" customFormat="1"><x:c r="A2"><x:v>1</x:v></x:c><x:c r="D2"/></x:row>' +
      '<x:row r="3"><x:c r="A3"/><x:c r="C3" s="4"/><x:c r="E3" s="5"><x:f>C3*2</x:f><x:v>0</x:v></x:c></x:row>' +
      '<x:row r="4"><x:c r="A4"/></x:row>' +
      "</x:sheetData></x:worksheet>";
    const { xml: out, out: status } = patchSheetXml(xml, [
      { ref: "C3", value: 12.3456789 }, { ref: "E3", value: 9 }, { ref: "B2", value: "A & <B>" }, { ref: "C4", value: Infinity }, { ref: "C9", value: 1 },
    ]);
    expect(status).toEqual({ C3: "written", E3: "formula", B2: "written", C4: "written", C9: "missing" });
    expect(out).toContain('<x:c r="C3" s="4"><x:v>12.345679</x:v></x:c>');
    expect(out).toContain('<x:c r="E3" s="5"><x:f>C3*2</x:f><x:v>0</x:v></x:c>');
    expect(out).toContain('<x:c r="A2"><x:v>1</x:v></x:c><x:c r="B2" s="7" t="inlineStr"><x:is><x:t xml:space="preserve">A &amp; &lt;B&gt;</x:t></x:is></x:c><x:c r="D2"/>');
    // No row style: the style of the column's cell above.
    expect(out).toContain('<x:c r="A4"/><x:c r="C4" s="4"><x:v>0</x:v></x:c>');
    expect(out).not.toContain("C9");
    const spans = patchSheetXml('<worksheet><sheetData><row r="1" spans="1:3"><c r="A1"/></row></sheetData></worksheet>', [{ ref: "E1", value: 2 }]);
    expect(spans.xml).toBe('<worksheet><sheetData><row r="1" spans="1:5"><c r="A1"/><c r="E1"><v>2</v></c></row></sheetData></worksheet>');
    const untouched = patchSheetXml(xml, [{ ref: "Z99", value: 1 }]);
    expect(untouched.xml).toBe(xml);
  });

  it("sets full recalculation on an existing calcPr or inserts one before the elements that follow it", () => {
    expect(withFullCalc('<workbook><sheets/><calcPr calcId="1" fullCalcOnLoad="0"/></workbook>')).toBe('<workbook><sheets/><calcPr calcId="1" fullCalcOnLoad="1"/></workbook>');
    expect(withFullCalc('<workbook><sheets/><calcPr calcId="1"/></workbook>')).toBe('<workbook><sheets/><calcPr fullCalcOnLoad="1" calcId="1"/></workbook>');
    expect(withFullCalc("<w:workbook><w:sheets/><w:definedNames/><w:pivotCaches/><w:extLst/></w:workbook>")).toBe(
      '<w:workbook><w:sheets/><w:definedNames/><w:calcPr fullCalcOnLoad="1"/><w:pivotCaches/><w:extLst/></w:workbook>',
    );
    expect(withFullCalc("<workbook><sheets/></workbook>")).toBe('<workbook><sheets/><calcPr fullCalcOnLoad="1"/></workbook>');
  });
});

describe("matching lines to client rows", () => {
  const sheet = {
    name: "S", priceCol: 4, totalCol: 5, headerRowNo: 2, lastCol: 7,
    rows: [
      { sheet: "S", row: 3, qty: 10, name: "خرسانة", text: "خرسانة" },
      { sheet: "S", row: 4, qty: 100, name: "دهان داخلي", text: "دهان داخلي" },
      { sheet: "S", row: 5, qty: 250, name: "دهان داخلي", text: "دهان داخلي" },
    ],
  };
  it("takes the origin row first, then equal quantities, and lists differences, unmatched lines and formula prices", () => {
    const lines: WriteLine[] = [
      { id: "b", description: "دهان داخلي", qty: 250, price: 20 },
      { id: "a", description: "دهان داخلي", qty: 100, price: 18.456 },
      { id: "c", description: "المبنى أ: خرسانة", zone: "المبنى أ", qty: 12, price: 900, origin: { sheet: "S", row: 3 } },
      { id: "d", description: "بند آخر", qty: 1, price: 5 },
    ];
    const plan = planWriteBack(lines, [sheet]);
    expect(plan.writes[0].cells.map((c) => [c.ref, c.value])).toEqual([["E5", 20], ["F5", 5000], ["E4", 18.46], ["F4", 1846], ["E3", 900], ["F3", 9000]]);
    expect([plan.priced, plan.rows, plan.unpriced, plan.extra]).toEqual([3, 3, ["d"], []]);
    expect(plan.qtyDiff).toEqual([{ lineId: "c", mine: 12, client: 10 }]);
    const again = planWriteBack(lines, [sheet], new Map(), new Set(["S\u0000E4"]));
    expect([again.formulaRate, again.formulaSheets, again.priced]).toEqual([["a"], ["S"], 2]);

    const bare = { ...sheet, priceCol: null, totalCol: null };
    expect(planWriteBack(lines, [bare]).noPriceCol).toEqual(["S"]);
    const added = planWriteBack(lines, [bare], new Map([["S", { addColumns: true }]]));
    expect(added.writes[0].cells.slice(0, 4).map((c) => [c.ref, c.value])).toEqual([["I2", "سعر الوحدة"], ["J2", "الإجمالي"], ["I5", 20], ["J5", 5000]]);
    expect(pricedFileName("BOQ client.XLSX")).toBe("BOQ client - مسعّر.xlsx");
  });
});

describe("writing prices into a client's workbook", () => {
  it("writes rates and totals, keeps every other cell, style and formula, and recalculates on open", async () => {
    const original = clientBook();
    const tables = await readSpreadsheet({ name: "client.xlsx", bytes: original });
    const sheets = clientSheets(tables);
    expect(sheets.map((s) => [s.name, s.priceCol, s.totalCol, s.rows.length])).toEqual([["BOQ", 4, 5, 4], ["Site", null, null, 1]]);
    const lines: WriteLine[] = [
      { id: "1", description: "خرسانة مسلحة للقواعد", qty: 10, price: 950 },
      { id: "2", description: "دهان داخلي", qty: 250, price: 22.5 },
      { id: "3", description: "دهان داخلي", qty: 100, price: 21 },
      { id: "4", description: "تمديدات كهرباء", qty: 40, price: 60 },
      { id: "5", description: "تسوية الموقع", qty: 500, price: 7 },
    ];
    const choices = new Map([["Site", { addColumns: true }]]);
    const first = planWriteBack(lines, sheets, choices);
    const formulas = await formulaCells(original, rateRefs(first));
    expect([...formulas]).toEqual(["BOQ\u0000E6"]);
    const plan = planWriteBack(lines, sheets, choices, formulas);
    expect(plan.formulaRate).toEqual(["4"]);
    const { bytes, result } = await patchXlsx(original, [...plan.writes, { sheet: "Gone", cells: [{ ref: "A1", value: 1 }] }]);
    expect(result.Gone).toBe("nosheet");
    expect(result.BOQ).toMatchObject({ E3: "written", E4: "written", E5: "written", F3: "formula", F4: "formula" });

    const before = readBook(original);
    const after = readBook(bytes);
    expect(after.fullCalc).toBe(true);
    expect(after.BOQ.cells.E3).toEqual({ v: 950, fmt: '#,##0.00 "SAR"', fill: "FFFFF2CC" });
    expect(after.BOQ.cells.E4.v).toBe(21);
    expect(after.BOQ.cells.E5.v).toBe(22.5);
    expect(after.BOQ.cells.E6.v).toBe("=G6+H6");
    expect(after.Site.cells.D1.v).toBe("سعر الوحدة");
    expect(after.Site.cells.D2.v).toBe(7);
    expect(after.Site.cells.E2.v).toBe(3500);
    // Every cell the plan did not price is as the client wrote it.
    const priced = new Set(plan.writes.flatMap((w) => w.cells.map((c) => `${w.sheet}!${c.ref}`)));
    for (const name of ["BOQ", "Site"]) {
      for (const [ref, c] of Object.entries(before[name].cells)) if (!priced.has(`${name}!${ref}`)) expect([name, ref, after[name].cells[ref]]).toEqual([name, ref, c]);
      expect(after[name].merged).toEqual(before[name].merged);
      expect(after[name].rtl).toBe(before[name].rtl);
    }
    // Parts that were not priced are byte for byte the client's.
    const [a, b] = await Promise.all([JSZip.loadAsync(original), JSZip.loadAsync(bytes)]);
    const changed: string[] = [];
    for (const name of Object.keys(a.files)) {
      const [x, y] = await Promise.all([a.file(name)?.async("string"), b.file(name)?.async("string")]);
      if (x !== y) changed.push(name);
    }
    expect(changed.sort()).toEqual(["xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"]);

    // LibreOffice recalculates the client's own total formulas from the written rates.
    const grid = recompute(bytes);
    expect(grid[2][5]).toBe("9500");
    expect(grid[3][5]).toBe("2100");
    expect(grid[5][4]).toBe("45.00 SAR");
    expect(grid[5][5]).toBe("1800");
  });

  it("refuses a package without a workbook part", async () => {
    const zip = new JSZip();
    zip.file("readme.txt", "x");
    const bytes = await zip.generateAsync({ type: "uint8array" });
    await expect(patchXlsx(bytes, [])).rejects.toThrow("workbook.xml");
  });
});
