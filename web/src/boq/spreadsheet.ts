// Client spreadsheets to plain text tables. The libraries load on first use; the page runs
// this in a worker (workers/boqRead.worker.ts) so a large bill never blocks the screen.
import { cellText } from './cells';
import { decodeCsv, parseCSV } from './csv';
import { MAX_COLUMNS } from './columns';
import {
  LIMITS, MSG_BAD_FORMAT, MSG_NO_ROWS, MSG_PASSWORD, MSG_UNREADABLE, failure, isReadFailure, tooLarge,
} from './errors';
import { checkPackage } from './zipGuard';

export interface SheetTable {
  name: string;
  rows: string[][];
  rowNums?: number[];
  /** Per row: column → the displayed text of a number cell where it differs from the value ("1.10" for 1.1). */
  shown?: Record<number, string>[];
}

export interface SpreadsheetFile {
  name: string;
  bytes: Uint8Array;
  /** Columns read per sheet; the tender reads wider bills than other imports. */
  columns?: number;
}

const TEXT_EXT = /\.(csv|txt)$/;
const LEGACY_EXT = /\.(xls|xlsb)$/;

export async function readSpreadsheet(file: SpreadsheetFile): Promise<SheetTable[]> {
  return (await readTables(file)).sheets;
}

/** The tables of a spreadsheet and the names of the sheets it hides, which are not read. */
export async function readTables(file: SpreadsheetFile): Promise<{ sheets: SheetTable[]; hidden: string[] }> {
  const lower = file.name.toLowerCase();
  const bytes = file.bytes;
  const width = Math.max(1, Math.min(file.columns ?? MAX_COLUMNS, 1000));
  if (bytes.length > LIMITS.fileBytes) throw tooLarge(LIMITS.fileBytes / 1048576);
  let sheets: SheetTable[];
  const hidden: string[] = [];
  if (TEXT_EXT.test(lower)) {
    sheets = [{ name: file.name, rows: parseCSV(decodeCsv(bytes)).map((r) => r.slice(0, width)) }];
  } else if (LEGACY_EXT.test(lower)) {
    sheets = await readLegacy(bytes, width, hidden);
  } else if (lower.endsWith('.xlsx')) {
    if (bytes.length >= 4 && bytes[0] === 0xd0 && bytes[1] === 0xcf && bytes[2] === 0x11 && bytes[3] === 0xe0)
      throw failure('xlsx_password', MSG_PASSWORD);
    sheets = await readXlsx(bytes, width, hidden);
  } else {
    throw failure('bad_format', MSG_BAD_FORMAT);
  }
  if (!sheets.some((s) => s.rows.length > 0)) throw failure('no_rows', MSG_NO_ROWS);
  return { sheets, hidden };
}

type ExcelJSModule = typeof import('exceljs');
let excel: Promise<ExcelJSModule> | null = null;
function loadExcel(): Promise<ExcelJSModule> {
  excel ??= import('exceljs').then((m) => ((m as { default?: ExcelJSModule }).default ?? m) as ExcelJSModule);
  return excel;
}

async function readXlsx(bytes: Uint8Array, maxColumns: number, hidden: string[]): Promise<SheetTable[]> {
  const refused = checkPackage(bytes);
  if (refused) throw refused;
  const ExcelJS = await loadExcel();
  const load = async (b: Uint8Array) => {
    const wb = new ExcelJS.Workbook();
    // ExcelJS wants a Node Buffer or an ArrayBuffer of exactly the file.
    await wb.xlsx.load(b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) as ArrayBuffer);
    return wb;
  };
  let wb;
  try {
    wb = await load(bytes);
  } catch {
    const repair = await import('./repair');
    try {
      wb = await load(await repair.normalizeXlsx(bytes));
    } catch {
      try {
        wb = await load(await repair.stripDrawings(bytes));
      } catch {
        throw failure('xlsx_unreadable', MSG_UNREADABLE);
      }
    }
  }
  const out: SheetTable[] = [];
  for (const ws of wb.worksheets) {
    if (ws.state === 'hidden' || ws.state === 'veryHidden') {
      hidden.push(ws.name);
      continue;
    }
    const rows: string[][] = [];
    const rowNums: number[] = [];
    const width = Math.min(ws.columnCount, maxColumns);
    ws.eachRow({ includeEmpty: false }, (row, rowNumber) => {
      const cells: string[] = [];
      let any = false;
      const n = Math.min(width, row.cellCount);
      for (let c = 1; c <= n; c++) {
        const t = xlsxCell(row.getCell(c));
        if (t !== '') any = true;
        cells.push(t);
      }
      if (!any) return;
      while (cells.length < width) cells.push('');
      rows.push(cells);
      rowNums.push(rowNumber);
    });
    out.push({ name: ws.name, rows, rowNums });
  }
  return out;
}

interface XCell {
  isMerged: boolean;
  master: unknown;
  value: unknown;
}

function xlsxCell(cell: XCell): string {
  try {
    if (cell.isMerged && cell.master !== cell) return '';
    return valueText(cell.value);
  } catch {
    return '';
  }
}

function valueText(v: unknown): string {
  if (v == null) return '';
  if (typeof v !== 'object' || v instanceof Date) return cellText(v);
  const o = v as Record<string, unknown>;
  if (Array.isArray(o.richText)) return cellText((o.richText as { text?: unknown }[]).map((r) => String(r?.text ?? '')).join(''));
  if ('error' in o) return '';
  if ('formula' in o || 'sharedFormula' in o) return valueText(o.result);
  if ('text' in o) return valueText(o.text);
  if ('hyperlink' in o) return cellText(o.hyperlink);
  return '';
}

type SheetJS = typeof import('xlsx');
let legacy: Promise<SheetJS> | null = null;
function loadLegacy(): Promise<SheetJS> {
  legacy ??= import('xlsx').then((m) => ((m as { default?: SheetJS }).default ?? m) as SheetJS);
  return legacy;
}

async function readLegacy(bytes: Uint8Array, maxColumns: number, hidden: string[]): Promise<SheetTable[]> {
  // SheetJS also opens ZIP packages named .xls; their unpacked size is checked first.
  const refused = checkPackage(bytes);
  if (refused) throw refused;
  const X = await loadLegacy();
  let wb;
  try {
    wb = X.read(bytes, { type: 'array', cellDates: true, cellNF: false, dense: true });
  } catch (e) {
    if (isReadFailure(e)) throw e;
    if (/password/i.test(String((e as Error)?.message ?? e))) throw failure('xlsx_password', MSG_PASSWORD);
    throw failure('xlsx_unreadable', MSG_UNREADABLE);
  }
  const meta = wb.Workbook?.Sheets ?? [];
  const out: SheetTable[] = [];
  wb.SheetNames.forEach((name, i) => {
    if (meta[i]?.Hidden) {
      hidden.push(name);
      return;
    }
    const ws = wb.Sheets[name];
    if (!ws) return;
    // Blank rows are kept here and dropped below: this SheetJS gives no row numbers in the dense
    // form, so a row's place in the list is its sheet row only while no row is left out.
    const raw = X.utils.sheet_to_json<unknown[]>(ws, { header: 1, raw: true, defval: '', blankrows: true });
    const shownText = X.utils.sheet_to_json<unknown[]>(ws, { header: 1, raw: false, defval: '', blankrows: true });
    const first = ws['!ref'] ? X.utils.decode_range(ws['!ref']).s.r + 1 : 1;
    const rows: string[][] = [];
    const rowNums: number[] = [];
    const shown: Record<number, string>[] = [];
    let anyShown = false;
    raw.forEach((r, pos) => {
      const cells = (r ?? []).slice(0, maxColumns).map((v) => {
        try {
          return cellText(v);
        } catch {
          return '';
        }
      });
      if (!cells.some((c) => c !== '')) return;
      const idx = (r as { __rowNum__?: number }).__rowNum__;
      const seen: Record<number, string> = {};
      (r ?? []).slice(0, maxColumns).forEach((v, c) => {
        if (typeof v !== 'number') return;
        const w = String((shownText[pos] as unknown[] | undefined)?.[c] ?? '').trim();
        if (w !== '' && w !== cells[c]) {
          seen[c] = w;
          anyShown = true;
        }
      });
      rows.push(cells);
      rowNums.push(typeof idx === 'number' ? idx + 1 : pos + first);
      shown.push(seen);
    });
    out.push({ name, rows, rowNums, ...(anyShown ? { shown } : {}) });
  });
  return out;
}
