// Hostile and odd spreadsheets, each made on the spot: read as the format allows, or refused with the
// reader's budget in an Arabic message before the libraries inflate them.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { LIMITS } from './errors';
import { python } from './fixtures/generated';
import { readSpreadsheet } from './spreadsheet';
import { sheetXml, workbookOf } from './testing/hostile';
import { measurePackage } from './zipGuard';

const BILL: (string | number)[][] = [['م', 'الوصف', 'الوحدة', 'الكمية'], ['1', 'حفر أساسات', 'م3', 120], ['2', 'ردم وتسوية', 'م3', 80.5]];
const dir = mkdtempSync(join(tmpdir(), 'brs-hostile-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** The rows openpyxl reads from the same bytes. */
function openpyxlRows(bytes: Uint8Array): string[][] {
  const file = join(dir, 'x.xlsx');
  writeFileSync(file, bytes);
  const code = "import sys,json,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\nprint(json.dumps([['' if v is None else (str(v).removesuffix('.0') if isinstance(v,(int,float)) else str(v)) for v in r] for r in ws.iter_rows(values_only=True)]))";
  return JSON.parse(execFileSync(python(), ['-c', code, file], { encoding: 'utf8' })) as string[][];
}

function utf16(text: string): Uint8Array {
  const out = [0xff, 0xfe];
  for (const ch of text) {
    const u = ch.charCodeAt(0);
    out.push(u & 0xff, u >> 8);
  }
  return new Uint8Array(out);
}

// 170 MiB of sheet XML that declares itself 2 KB: past the XML budget once really unpacked.
const bomb = () => {
  const head = new TextEncoder().encode('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>');
  const body = new Uint8Array(170 * 1024 * 1024).fill(0x20);
  body.set(head, 0);
  return workbookOf(body, 2048);
};
const manyCells = () => {
  const cells = '<c/>'.repeat(LIMITS.cells + 10);
  return workbookOf(new TextEncoder().encode(`<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">${cells}</row></sheetData></worksheet>`));
};

describe('files the format allows', () => {
  it('reads a workbook whose rows and cells carry no `r`, by their order, as openpyxl does', async () => {
    const bytes = workbookOf(sheetXml(BILL, false));
    const expected = openpyxlRows(bytes);
    expect(expected).toEqual(BILL.map((r) => r.map(String)));
    const [t] = await readSpreadsheet({ name: 'bill.xlsx', bytes });
    expect(t.rows).toEqual(expected);
    expect(t.rowNums).toEqual([1, 2, 3]);
  });

  it('reads a bill saved as "Unicode text" (UTF-16 with tabs)', async () => {
    const text = BILL.map((r) => r.join('\t')).join('\r\n');
    const [t] = await readSpreadsheet({ name: 'bill.txt', bytes: utf16(text) });
    expect(t.rows).toEqual(BILL.map((r) => r.map(String)));
  });
});

describe('hostile packages, refused within the budget', () => {
  it.each([
    ['a bomb whose sizes lie, as .xlsx', 'bomb.xlsx', bomb, `محتوى الملف بعد فك الضغط أكبر من الحد المسموح (${LIMITS.xmlBytes / 1048576} ميغابايت).`],
    ['the same bomb named .xls', 'bomb.xls', bomb, `محتوى الملف بعد فك الضغط أكبر من الحد المسموح (${LIMITS.xmlBytes / 1048576} ميغابايت).`],
    ['more cells than the budget', 'cells.xlsx', manyCells, `في الملف أكثر من ${LIMITS.cells} خانة، وهذا أكبر مما يُقرأ. احذف الأوراق التي لا تلزم أو قسّم الملف ثم جرّب مرة أخرى.`],
  ])('%s', async (_what, name, make, message) => {
    await expect(readSpreadsheet({ name, bytes: make() })).rejects.toEqual({ code: 'too_large', message });
  }, 60_000);

  it('stops inflating as soon as the budget is spent', () => {
    const bytes = workbookOf(new Uint8Array(8 * 1024 * 1024).fill(0x20), 100);
    expect(measurePackage(bytes, { xmlBytes: 1024 * 1024, cells: 10 })).toMatchObject({ code: 'too_large' });
    expect(measurePackage(bytes, { xmlBytes: 16 * 1024 * 1024, cells: 10 })).toBeNull();
  });
});
