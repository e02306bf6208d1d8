import { execFileSync } from 'node:child_process';
import path from 'node:path';
import ExcelJS from 'exceljs';
import JSZip from 'jszip';
import { beforeAll, describe, expect, it } from 'vitest';
import { autoRead } from './columns';
import { LIMITS } from './errors';
import { fixture, fixturesDir, python } from './fixtures/generated';
import { normalizeXlsx, relativizeRels, relPrefix, stripDrawings, unprefix } from './repair';
import { readSpreadsheet, type SheetTable } from './spreadsheet';

beforeAll(() => {
  fixturesDir();
}, 300_000);

const sheet = (tables: SheetTable[], name: string) => {
  const t = tables.find((s) => s.name === name);
  if (!t) throw new Error(`no sheet ${name}`);
  return t;
};

describe('readSpreadsheet on generated workbooks', () => {
  it('reads the bilingual bill: merged title once, formulas without cache empty, hidden sheets skipped', async () => {
    const tables = await readSpreadsheet(fixture('bill.xlsx'));
    expect(tables.map((t) => t.name)).toEqual(['الكميات', 'كميتان', 'فئات', 'بدون عناوين']);
    const bill = sheet(tables, 'الكميات');
    expect(bill.rows[0][0]).toBe('مشروع فيلا سكنية - جدول الكميات');
    expect(bill.rows[0].slice(1).every((c) => c === '')).toBe(true);
    expect(bill.rowNums?.slice(0, 3)).toEqual([1, 3, 4]);
    // The used range reaches column 45, so rows are 40 cells wide.
    expect(bill.rows[2].length).toBe(40);
    expect(bill.rows[2].slice(0, 8)).toEqual(['1.1', 'حفر الأساسات في أي نوع من التربة', 'Excavation for foundations in any soil', 'م3', '120', '35', '', '']);
    expect(bill.rows[6][4]).toBe('0.3');
    expect(bill.rows[7][1]).toBe('مواسير بي في سي قطر 4" للصرف');
    // The row holding only a cell past column 40 is gone; the note after it stays.
    expect(bill.rowNums).not.toContain(12);
    expect(bill.rowNums).toContain(13);
    expect(bill.rows.every((r) => r.length <= 40)).toBe(true);
    expect(autoRead(bill.rows)).toEqual({
      headerRow: 1,
      cols: { price: 5, total: 6, qty: 4, unit: 3, code: 0, name: 1, spec: 2 },
    });
  });

  it('agrees with openpyxl cell by cell', async () => {
    const dump = execFileSync(python(), ['-c', `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
out = {}
for ws in wb.worksheets:
    if ws.sheet_state != 'visible':
        continue
    rows = []
    for row in ws.iter_rows(max_col=40, values_only=True):
        cells = ['' if v is None else (str(round(v, 6)).removesuffix('.0') if isinstance(v, (int, float)) else ' '.join(str(v).split())) for v in row]
        if any(cells):
            rows.append(cells)
    out[ws.title] = rows
print(json.dumps(out))
`, path.join(fixturesDir(), 'bill.xlsx')]).toString();
    const expected = JSON.parse(dump) as Record<string, string[][]>;
    const tables = await readSpreadsheet(fixture('bill.xlsx'));
    for (const t of tables) {
      const trim = (rows: string[][]) => rows.map((r) => { const c = [...r]; while (c.length && c[c.length - 1] === '') c.pop(); return c; });
      expect(trim(t.rows), t.name).toEqual(trim(expected[t.name]));
    }
  });

  it('guesses the sheets with two quantities, a sub-header and no header', async () => {
    const tables = await readSpreadsheet(fixture('bill.xlsx'));
    expect(autoRead(sheet(tables, 'كميتان').rows).cols).toMatchObject({ name: 0, unit: 1, qty: 3, price: 4 });
    expect(autoRead(sheet(tables, 'كميتان').rows).cols.total).toBeUndefined();
    expect(autoRead(sheet(tables, 'فئات').rows)).toEqual({ headerRow: 0, cols: { name: 0, unit: 1, qty: 2, price: 3, total: 4 } });
    expect(autoRead(sheet(tables, 'بدون عناوين').rows)).toEqual({ headerRow: -1, cols: { unit: 2, code: 0, qty: 3, name: 1 } });
  });

  it('reads the legacy XLS LibreOffice wrote, hidden sheets skipped', async () => {
    const tables = await readSpreadsheet(fixture('bill.xls'));
    expect(tables.map((t) => t.name)).toEqual(['الكميات', 'كميتان', 'فئات', 'بدون عناوين']);
    const bill = sheet(tables, 'الكميات');
    expect(bill.rows[1].slice(0, 7)).toEqual(['م', 'الوصف', 'Description', 'الوحدة', 'الكمية', 'سعر الوحدة', 'السعر الإجمالي']);
    expect(bill.rows[2].slice(0, 6)).toEqual(['1.1', 'حفر الأساسات في أي نوع من التربة', 'Excavation for foundations in any soil', 'م3', '120', '35']);
    expect(bill.rowNums?.slice(0, 3)).toEqual([1, 3, 4]);
  });

  it('refuses OLE files named .xlsx with the password code before parsing', async () => {
    await expect(readSpreadsheet(fixture('ole-renamed.xlsx'))).rejects.toMatchObject({ code: 'xlsx_password' });
  });

  it('reads a package with a prefixed namespace that ExcelJS alone refuses', async () => {
    const f = fixture('prefixed.xlsx');
    await expect(new ExcelJS.Workbook().xlsx.load(f.bytes.slice().buffer)).rejects.toThrow();
    const tables = await readSpreadsheet(f);
    expect(sheet(tables, 'الكميات').rows[2][1]).toBe('حفر الأساسات في أي نوع من التربة');
  });

  it('reads legacy-encoded and BOM CSV files with ";" and quoted line breaks', async () => {
    for (const name of ['bill-1256.csv', 'bill-utf8.csv']) {
      const [t] = await readSpreadsheet(fixture(name));
      expect(t.name).toBe(name);
      expect(t.rowNums).toBeUndefined();
      expect(t.rows).toEqual([
        ['جدول كميات مشروع المستودع'],
        ['م', 'الوصف', 'الوحدة', 'الكمية', 'السعر'],
        ['1', 'توريد وتركيب مواسير\r\nقطر 4" للصرف', 'م.ط', '12,500', '15'],
        ['2', '4" pipe, PVC', 'م', '30', '20'],
        ['3', 'بند; بفاصلة منقوطة', 'عدد', '2', '100'],
      ]);
    }
  });
});

describe('failures', () => {
  it.each([
    ['bill.pdf', new Uint8Array([1]), 'bad_format'],
    ['bill.xlsx', new TextEncoder().encode('not a zip'), 'xlsx_unreadable'],
    ['empty.csv', new TextEncoder().encode('\n ; \n'), 'no_rows'],
    ['bill.xls', new TextEncoder().encode(''), 'no_rows'],
  ])('%s gives %s', async (name, bytes, code) => {
    const e = await readSpreadsheet({ name, bytes }).catch((x) => x);
    expect(e).toMatchObject({ code });
    expect(typeof e.message).toBe('string');
    expect(/[\u0600-\u06FF]/.test(e.message)).toBe(true);
  });

  it('refuses a package whose declared unpacked size is beyond the cap before inflating', async () => {
    const zip = new JSZip();
    // 700 MiB of zeros would take long to write; a declared size is what the guard reads.
    zip.file('xl/big.xml', 'x');
    const bytes = await zip.generateAsync({ type: 'uint8array' });
    const dv = new DataView(bytes.buffer);
    for (let i = bytes.length - 22; i >= 0; i--) {
      if (dv.getUint32(i, true) === 0x06054b50) {
        dv.setUint32(dv.getUint32(i + 16, true) + 24, LIMITS.unpackedBytes + 1, true);
        break;
      }
    }
    await expect(readSpreadsheet({ name: 'x.xlsx', bytes })).rejects.toMatchObject({ code: 'too_large' });
    // SheetJS would open the same package named .xls.
    await expect(readSpreadsheet({ name: 'x.xls', bytes })).rejects.toMatchObject({ code: 'too_large' });
  });
});

describe('package repair parts', () => {
  it('unprefixes the main namespace and renames the relationship prefix', () => {
    const xml = '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:drawing rel:id="rId1"/></x:worksheet>';
    expect(relPrefix(unprefix(xml))).toBe(
      '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><drawing r:id="rId1"/></worksheet>',
    );
    expect(unprefix('<a xmlns="urn:x"/>')).toBe('<a xmlns="urn:x"/>');
  });

  it('makes absolute targets relative to the owning folder', () => {
    const rels = '<Relationships><Relationship Id="a" Target="/xl/worksheets/sheet1.xml"/><Relationship Id="b" Target="/xl/drawings/drawing1.xml"/><Relationship Id="c" Target="styles.xml"/></Relationships>';
    expect(relativizeRels(rels, 'xl/_rels/workbook.xml.rels')).toBe(
      '<Relationships><Relationship Id="a" Target="worksheets/sheet1.xml"/><Relationship Id="b" Target="drawings/drawing1.xml"/><Relationship Id="c" Target="styles.xml"/></Relationships>',
    );
    expect(relativizeRels('<R Target="/xl/drawings/drawing1.xml"/>', 'xl/worksheets/_rels/sheet1.xml.rels')).toBe('<R Target="../drawings/drawing1.xml"/>');
    expect(relativizeRels('<R Target="/xl/workbook.xml"/>', '_rels/.rels')).toBe('<R Target="xl/workbook.xml"/>');
  });

  it('strips drawings and keeps the workbook readable', async () => {
    const src = await JSZip.loadAsync(fixture('bill.xlsx').bytes);
    src.file('xl/drawings/drawing1.xml', '<broken');
    src.file('xl/worksheets/_rels/sheet1.xml.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="/xl/drawings/drawing1.xml"/></Relationships>');
    const sheetXml = await src.file('xl/worksheets/sheet1.xml')!.async('string');
    src.file('xl/worksheets/sheet1.xml', sheetXml.replace('</worksheet>', '<drawing xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId9"/></worksheet>'));
    const bytes = await src.generateAsync({ type: 'uint8array' });
    const out = await JSZip.loadAsync(await stripDrawings(bytes));
    expect(Object.keys(out.files).some((n) => n.startsWith('xl/drawings/'))).toBe(false);
    expect(await out.file('xl/worksheets/_rels/sheet1.xml.rels')!.async('string')).not.toContain('drawing');
    expect(await out.file('xl/worksheets/sheet1.xml')!.async('string')).not.toContain('<drawing');
    const tables = await readSpreadsheet({ name: 'b.xlsx', bytes });
    expect(sheet(tables, 'الكميات').rows[2][0]).toBe('1.1');
    const normal = await JSZip.loadAsync(await normalizeXlsx(fixture('bill.xlsx').bytes));
    expect(await normal.file('xl/_rels/workbook.xml.rels')!.async('string')).toContain('Target="worksheets/sheet1.xml"');
  });
});
