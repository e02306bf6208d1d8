// The client's bill as the tender keeps it: headings with levels, preamble notes, item and summary
// rows, each row with a stable id (a hash of what it says, so a re-read file keeps its decisions)
// and the place it came from. Read line by line, nothing guessed online.
import { translate } from "../i18n";
import { parseNumber, plainHeader } from "../boq/cells";
import { autoRead, guessColumns, guessHeaderRow, type ColumnMap as BaseColumnMap } from "../boq/columns";
import { LIMITS, failure, tooLarge, type ReadFailure } from "../boq/errors";
import { readTablesInWorker } from "../boq/readInWorker";
import { readPdfTable } from "../boq/pdfTable";
import { asciiDigits, normalise } from "../data/text";
import { xlsxExtras } from "./xlsxExtras";

export type BillKind = "xlsx" | "xls" | "csv" | "pdf";

export interface ReadSheet {
  name: string;
  rows: string[][];
  rowNo: number[];
  /** Per row: merged column ranges that start in it, [first, last]. */
  spans?: [number, number][][];
  /** Per row: columns whose cell is a formula without a value. */
  formulas?: number[][];
  /** Per row: column → displayed text of a number cell where it differs from the value. */
  shown?: Record<number, string>[];
  /** PDF: the page of each row. */
  pages?: number[];
}

export interface ReadWorkbook {
  file: string;
  size: number;
  kind: BillKind;
  sheets: ReadSheet[];
  hiddenSheets: string[];
  wideSheets?: string[];
  emptyPages?: number[];
}

export interface ColumnMap extends BaseColumnMap {
  loc?: number;
  mult?: number;
  qtot?: number;
  qalt?: number;
}

export interface Heading {
  id: string;
  text: string;
  code: string;
  level: number;
  parent: number;
  sheet: string;
  file: string;
  row?: number;
  page?: number;
  isSheet?: boolean;
}

export interface Preamble {
  text: string;
  sheet: string;
  file?: string;
  row?: number;
  page?: number;
}

export interface BillRow {
  id: string;
  file: string;
  sheet: string;
  row?: number;
  page?: number;
  code: string;
  text: string;
  pre: number[];
  unit: string;
  qty: number | string | null;
  qtyEach?: number | string | null;
  mult?: number;
  note?: "formula";
  spec?: string;
  loc?: string;
  path: number[];
  kind: "item" | "summary";
  ref?: string;
}

export interface SheetRead {
  name: string;
  headerRow: number;
  cols: ColumnMap;
  sure: boolean;
  skipped?: boolean;
}

export interface FormulaReport {
  file: string;
  sheet: string;
  rows: { row: number; raw: string }[];
}

export interface Structure {
  heads: Heading[];
  rows: BillRow[];
  pres: Preamble[];
  sheets: SheetRead[];
  warnings: string[];
  qtyFormula: FormulaReport[];
}

export const MAX_SHEET_COLUMNS = 200;
export const MAX_TENDER_ROWS = 20_000;
const STATS_ROWS = 120;

export const MSG_UNSUPPORTED = "صيغة غير مدعومة. استخدم ملف Excel (xlsx أو xls) أو csv أو PDF.";
export const MSG_BUILDING_COLUMNS =
  "الكميات موزعة على أعمدة مبانٍ في الورقة «{s}» ({v}): لم تُقرأ كمبانٍ. اجعل لكل مبنى ورقة أو عمود موقع، أو أكّد عمود الكمية الإجمالية.";
export const MSG_SHEET_NO_ITEMS = "الورقة «{v}» بلا بنود فتُركت ({n} صفاً).";
export const MSG_SHEET_NO_TABLE = "لم نجد جدول كميات في الورقة «{v}».";
export const MSG_MULTIPLIER = "في الورقة «{v}» عمود مضاعف ضُربت به الكميات. راجعه قبل اعتمادها.";
export const MSG_NOT_SURE = "لم نتأكد من أعمدة الورقة «{v}». راجع عمود الوصف والوحدة والكمية قبل اعتمادها.";
export const MSG_SAME_NAME = "ملفان مختلفان باسم «{v}»: الثاني قُرئ باسم «{a}».";
export const MSG_SAME_FILE = "اختير الملف «{v}» مرتين فقُرئ مرة واحدة.";
export const MSG_TOO_MANY_ROWS = "في المناقصة {n} بنداً، وأقصى ما يُقرأ {m} بند. قسّم الجدول إلى مناقصتين.";
export const MSG_DUPLICATE_ID = "تكرر معرّف بند في الملف «{v}» مع ملف آخر. أعد تسمية أحد الملفين ثم اقرأه مرة أخرى.";
export const MSG_MISSING = "{n} بنداً كانت في النسخة السابقة من هذه الملفات ولم تعد فيها. تخرج من التوزيع، وقراراتها تبقى محفوظة إن عادت. تابع؟";
export const MSG_READ_NOTICE = "قُرئ الجدول: {a} بنداً جديداً، و{k} بنداً كما كان بقراراته.";
export const MSG_HIDDEN = "أوراق مخفية لم تُقرأ: {v}";
export const MSG_EMPTY_PAGES = "صفحات بلا نص لم تُقرأ (قد تكون ممسوحة ضوئياً): {v}";
export const MSG_WIDE = "أوراق أعرض من {n} عمود قُرئت أعمدتها الأولى فقط: {v}";

// ---- Identifiers ----

/** 16 hex digits: two 32-bit FNV-style lanes over the UTF-16 units of the text. */
export function hashId(text: string): string {
  let a = 2166136261;
  let b = 1523705862;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 16777619) >>> 0;
    b = (Math.imul(b ^ c, 16777619) ^ (b >>> 15)) >>> 0;
  }
  return a.toString(16).padStart(8, "0") + b.toString(16).padStart(8, "0");
}

export const normCode = (code: string) => asciiDigits(String(code ?? "")).trim().replace(/\s+/g, " ").toLowerCase();
export const normText = (text: string) => normalise(String(text ?? ""));

export function rowId(file: string, sheet: string, code: string, text: string, unit: string, loc?: string): string {
  const base = [file, sheet, normCode(code), normText(text), unit].join("|");
  return hashId(loc ? `${base}|${normText(loc)}` : base);
}

export function headingId(file: string, sheet: string, code: string, text: string, level: number): string {
  return hashId(["h", file, sheet, normCode(code), normText(text), level].join("|"));
}

export function sheetHeadingId(file: string, sheet: string): string {
  return hashId(["h", file, sheet].join("|") + "|#sheet");
}

// ---- Files ----

export function fileType(name: string): BillKind | null {
  const m = /\.([^./\\]+)$/.exec(String(name ?? "").toLowerCase());
  switch (m?.[1]) {
    case "xlsx": return "xlsx";
    case "xls": case "xlsb": return "xls";
    case "csv": case "txt": return "csv";
    case "pdf": return "pdf";
    default: return null;
  }
}

/** A bill file read as it is. The spreadsheet reader leaves hidden sheets out and cuts wide sheets. */
export async function readBillFile(
  bytes: Uint8Array, name: string, onPage?: (done: number, total: number) => void, signal?: AbortSignal,
): Promise<ReadWorkbook> {
  const kind = fileType(name);
  if (!kind) throw failure("bad_format", translate(MSG_UNSUPPORTED));
  if (bytes.length > LIMITS.fileBytes) throw tooLarge(LIMITS.fileBytes / 1048576);
  if (kind === "pdf") {
    const emptyPages: number[] = [];
    const rowPages: number[] = [];
    const sheets = await readPdfTable(bytes, name, { onPage, emptyPages, rowPages });
    const s = sheets[0];
    return {
      file: name, size: bytes.length, kind, hiddenSheets: [],
      sheets: [{ name: s.name, rows: s.rows, rowNo: s.rows.map((_, i) => i + 1), pages: rowPages }],
      ...(emptyPages.length ? { emptyPages } : {}),
    };
  }
  // Off the page's thread, bounded in time and cancellable; the worker takes its own copy.
  const { sheets: tables, hidden } = await readTablesInWorker(name, bytes.slice(), { columns: MAX_SHEET_COLUMNS, signal });
  const extras = kind === "xlsx" ? await xlsxExtras(bytes, MAX_SHEET_COLUMNS).catch(() => null) : null;
  const wide: string[] = [];
  const sheets = tables.map((t): ReadSheet => {
    const rowNo = t.rowNums ?? t.rows.map((_, i) => i + 1);
    const x = extras?.sheets.get(t.name);
    if (!x) return { name: t.name, rows: t.rows, rowNo, ...(t.shown ? { shown: t.shown } : {}) };
    if (x.width > MAX_SHEET_COLUMNS) wide.push(t.name);
    return {
      name: t.name, rows: t.rows, rowNo,
      spans: rowNo.map((n) => x.spans.get(n) ?? []),
      formulas: rowNo.map((n) => x.formulas.get(n) ?? []),
      ...(x.shown.size ? { shown: rowNo.map((n) => x.shown.get(n) ?? {}) } : {}),
    };
  });
  return {
    // Hidden sheets are listed, not read, whatever the kind of workbook.
    file: name, size: bytes.length, kind, hiddenSheets: extras?.hidden ?? hidden, sheets,
    ...(wide.length ? { wideSheets: wide } : {}),
  };
}

// ---- Words ----

const words = (list: readonly string[]) => new RegExp(`(?:^|\\s)(?:${list.map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join("|")})(?:\\s|$)`, "i");
const SUB_HEADER_WORDS = new Set([
  "unit", "units", "qty", "quantity", "rate", "amount", "total", "description", "desc",
  "no", "item", "ref", "sar", "sr", "riyal", "%", "الوحده", "وحده", "الكميه", "كميه", "السعر", "سعر", "الفئه", "الاجمالي",
  "المبلغ", "الوصف", "البيان", "المواصفات", "ريال", "هلله", "رقم", "م",
]);
// "spec", "specs" and their long forms.
const SPEC_HEADER = /^spec(?:ification)?s?$/;
const BUILDING = words(["villa", "block", "building", "bldg", "tower", "فيلا", "الفيلا", "مبنى", "المبنى", "مبني", "المبني", "عماره", "العماره", "برج", "البرج", "نموذج", "جناح"]);
const FLOOR = words(["floor", "basement", "ground", "roof", "level", "طابق", "الطابق", "دور", "الدور", "بدروم", "سطح", "ارضي", "الارضي", "اول", "ثاني"]);
const LOCATION = words(["location", "loc", "الموقع", "موقع", "المكان", "المبنى", "مبنى"]);
const MULT_HEAD = words(["times", "repetitions", "repeat", "no of", "التكرار", "تكرار", "مرات", "عدد التكرار", "عدد المرات"]);
const NOT_MULT = /waste|wastage|coefficient|percent|هالك|معامل|نسب|%/i;
const TOTAL_HEAD = /total|اجمالي|الاجمالي|المجموع|مجموع/i;
const QTY_HEAD = /qty|quantit|كميه|الكميه/i;
const COUNT_HEAD = words(["العدد", "عدد", "count", "nos", "no", "pcs"]);
const CSI_CODE = /^\d{2}(?:[ .-]?\d{2}){1,2}(?:\.\d+)?$/;
const PAIRS3 = /^\d{2}([ .-])\d{2}\1\d{2}$/;

const SUMMARY_START = [
  "المجموع", "مجموع", "الاجمالي", "اجمالي", "المرحل", "مرحل", "المنقول", "منقول", "ما قبله",
  "carried", "brought", "sub total", "subtotal", "grand total", "total", "collection", "summary",
];
const SUMMARY_PHRASE = /page total|total carried|carried forward|carried to|brought forward|to collection|to summary|مرحل الي|الي الصفحه|من الصفحه|منقول الي|منقول من/;
const DITTO = /^(?:ditto|do|as above|as item|كذلك|كالبند|كما في البند|نفس البند|نفس ما سبق|-{2,}|–{2,})(?:\s|$|\.)/i;
/** A description that points back at the row above ("كذلك", "as above"). */
export const isDitto = (text: string) => DITTO.test(normText(text)) || DITTO.test(String(text ?? "").trim());

const cell = (row: readonly string[] | undefined, c: number | undefined) => (c === undefined || c < 0 ? "" : String(row?.[c] ?? "").trim());
const lettersIn = (s: string) => (s.match(/\p{L}/gu) ?? []).length;
const head = (rows: readonly string[][], r: number, c: number) => (r < 0 ? "" : normText(plainHeader(rows[r]?.[c] ?? "")));
const NUMERIC = /^[-+]?[\d\u0660-\u0669][\d\u0660-\u0669,\u066C\s]*(?:[.\u066B][\d\u0660-\u0669]+)?$/;
const numberCell = (v: string): number | null => (NUMERIC.test(v) ? parseNumber(v) : null);

function isSubHeader(row: readonly string[] | undefined): boolean {
  if (!row) return false;
  let n = 0;
  for (const raw of row) {
    const v = normText(plainHeader(raw ?? ""));
    if (v === "") continue;
    if (SUB_HEADER_WORDS.has(v) || SPEC_HEADER.test(v) || SUB_HEADER_WORDS.has(String(raw).trim()) || (BUILDING.test(` ${v} `) && v.length < 25)) n++;
  }
  return n >= 2;
}

function share(values: readonly string[], test: (v: string) => boolean): number {
  return values.length === 0 ? 0 : values.filter(test).length / values.length;
}

function columnValues(data: readonly string[][], c: number): string[] {
  const out: string[] = [];
  for (const r of data) {
    const v = cell(r, c);
    if (v !== "") out.push(v);
    if (out.length >= STATS_ROWS) break;
  }
  return out;
}

interface Columns {
  headerRow: number;
  first: number;
  cols: ColumnMap;
  sure: boolean;
  buildingCols: string[];
}

function sheetColumns(sheet: ReadSheet, override: ColumnMap | undefined): Columns {
  const rows = sheet.rows;
  const guess = autoRead(rows);
  let headerRow = guess.headerRow;
  const sub = headerRow >= 0 && isSubHeader(rows[headerRow + 1]);
  const first = headerRow < 0 ? 0 : headerRow + (sub ? 2 : 1);
  const cols: ColumnMap = headerRow >= 0 && guess.cols.name !== undefined
    ? guessColumns(rows[headerRow], rows.slice(first), sub ? rows[headerRow + 1] : [])
    : { ...guess.cols };
  const headerFound = headerRow >= 0 && guessHeaderRow(rows) === headerRow && cols.name !== undefined;
  const data = rows.slice(first).filter((r) => r.some((c) => String(c ?? "").trim() !== ""));
  const width = Math.min(MAX_SHEET_COLUMNS, rows.reduce((w, r) => Math.max(w, r.length), 0));
  const heads: string[] = [];
  for (let c = 0; c < width; c++) heads.push(`${head(rows, headerRow, c)} ${sub ? head(rows, headerRow + 1, c) : ""}`.trim());
  const used = () => new Set(Object.values(cols).filter((v): v is number => typeof v === "number"));
  const buildingCols: string[] = [];

  if (headerRow >= 0) {
    // A spec column headed by a location word names places, not specs.
    if (cols.spec !== undefined && LOCATION.test(` ${heads[cols.spec]} `)) delete cols.spec;
    for (let c = 0; c < width; c++) {
      const h = heads[c];
      if (h === "" || used().has(c)) continue;
      const vals = columnValues(data, c);
      const hp = ` ${h} `;
      if (cols.loc === undefined && (LOCATION.test(hp) || BUILDING.test(hp)) && !QTY_HEAD.test(h)
        && h.split(" ").every((w) => BUILDING.test(` ${w} `) || LOCATION.test(` ${w} `) || FLOOR.test(` ${w} `) || /^\d+$/.test(w) || w.length <= 2)
        && share(vals, (v) => BUILDING.test(` ${normText(v)} `) || /^[a-z]?\d{1,3}[a-z]?$/i.test(v)) >= 0.6) {
        cols.loc = c;
        continue;
      }
      if (cols.mult === undefined && MULT_HEAD.test(hp) && !NOT_MULT.test(h)) {
        const nums = vals.map(numberCell);
        const q = cols.qty === undefined ? [] : columnValues(data, cols.qty).map(numberCell).filter((x): x is number => x !== null);
        if (share(vals, (v) => { const n = numberCell(v); return n !== null && Number.isInteger(n) && n >= 1; }) >= 0.9 && nums.length > 0
          && (q.length === 0 || q.filter(Number.isInteger).length >= q.length / 2)) {
          cols.mult = c;
          continue;
        }
      }
      if (cols.qtot === undefined && TOTAL_HEAD.test(h) && QTY_HEAD.test(h)) {
        cols.qtot = c;
        continue;
      }
      if (cols.qalt === undefined && COUNT_HEAD.test(hp) && !QTY_HEAD.test(h) && c !== cols.qty) {
        cols.qalt = c;
        continue;
      }
    }
    if (cols.total !== undefined && QTY_HEAD.test(heads[cols.total] ?? "") && !/rate|price|سعر|مبلغ|amount|sar|ريال/i.test(heads[cols.total])) {
      cols.qtot = cols.total;
      delete cols.total;
    }
    // A quantity column headed by a total word is the total beside a plain quantity column.
    if (cols.qty !== undefined && cols.qtot === undefined && TOTAL_HEAD.test(heads[cols.qty] ?? "")) {
      const taken = used();
      const plain = heads.findIndex((h, c) => c !== cols.qty && !taken.has(c) && QTY_HEAD.test(h) && !TOTAL_HEAD.test(h));
      if (plain >= 0) {
        cols.qtot = cols.qty;
        cols.qty = plain;
      }
    }
    if (cols.qty === undefined && cols.qtot !== undefined) {
      cols.qty = cols.qtot;
      delete cols.qtot;
    }
    // A CSI column: spec values that are section codes.
    if (cols.spec !== undefined) {
      const vals = columnValues(data, cols.spec);
      const pairs = vals.filter((v) => PAIRS3.test(v));
      const seps = new Map<string, number>();
      for (const v of pairs) seps.set(PAIRS3.exec(v)![1], (seps.get(PAIRS3.exec(v)![1]) ?? 0) + 1);
      const divisions = new Set(pairs.map((v) => v.slice(0, 2)));
      const csi = share(vals, (v) => CSI_CODE.test(v)) >= 0.5
        || (share(vals, (v) => PAIRS3.test(v)) >= 0.8 && Math.max(0, ...seps.values()) >= 0.9 * pairs.length && divisions.size >= 2);
      if (!csi) delete cols.spec;
    }
    // Quantities spread over one column per building.
    for (let c = 0; c < width; c++) {
      const h = heads[c];
      if (h === "" || c === cols.qty || c === cols.qtot || c === cols.loc) continue;
      const hw = h.split(" ");
      if (hw.length > 4 || !BUILDING.test(` ${h} `)) continue;
      if (share(columnValues(data, c), (v) => numberCell(v) !== null) >= 0.6) buildingCols.push(String(rows[headerRow][c] ?? "").trim() || h);
    }
  }
  if (override) for (const [k, v] of Object.entries(override)) {
    if (typeof v === "number" && Number.isInteger(v) && v >= 0 && v < MAX_SHEET_COLUMNS) (cols as Record<string, number>)[k] = v;
    else if (v === -1 || v === null) delete (cols as Record<string, number>)[k];
  }
  if (headerRow < 0) headerRow = -1;
  return { headerRow, first, cols, sure: override ? true : headerFound, buildingCols };
}

function headingLevel(code: string): number | null {
  const c = asciiDigits(code).trim().replace(/\.$/, "");
  if (c === "" || /^\(.{1,4}\)$/.test(c)) return null;
  const pairs = /^(\d\d)[ .-]?(\d\d)[ .-]?(\d\d)$/.exec(c);
  if (pairs) return pairs[3] !== "00" ? 3 : pairs[2] !== "00" ? 2 : 1;
  if (/^(?:[A-Za-z]|\d{1,3})$/.test(c)) return 1;
  if (/^[A-Za-z]\d{1,3}$/.test(c)) return 2;
  const group = "(?:[A-Za-z]?\\d{1,4}[A-Za-z]?|[A-Za-z])";
  if (new RegExp(`^${group}(?:[.\\-\\s/]${group})+$`).test(c)) return Math.min(8, c.split(/[.\-\s/]/).length);
  return null;
}

function isSummary(text: string, unit: string, qty: number | string | null, amount: boolean): boolean {
  if (unit !== "") return false;
  const t = normText(text);
  if (t === "" || t.length > 100 || t.split(" ").length > 10) return false;
  const starts = SUMMARY_START.some((w) => t === w || t.startsWith(w + " "));
  if (!starts && !SUMMARY_PHRASE.test(t)) return false;
  return qty === null || typeof qty === "string" || amount;
}

const round6 = (n: number) => Math.round(n * 1e6) / 1e6;
const qtyValue = (v: string): number | string | null => (v === "" || /^[-–—\s]+$/.test(v) ? null : numberCell(v) ?? v);
const CODE_AND_TEXT = /^([A-Za-z]{0,3}\d+(?:[.\-/]\d+)*[A-Za-z]?\.?)\s+(\S.*)$/;

interface SheetOut {
  heads: Heading[];
  pres: Preamble[];
  rows: BillRow[];
  formula: { row: number; raw: string }[];
  items: number;
  numbers: boolean;
  read: number;
}

function parseSheet(wb: ReadWorkbook, sheet: ReadSheet, col: Columns, many: boolean): SheetOut {
  const { cols } = col;
  const out: SheetOut = { heads: [], pres: [], rows: [], formula: [], items: 0, numbers: false, read: 0 };
  const place = (i: number) => (sheet.pages ? { page: sheet.pages[i] } : { row: sheet.rowNo[i] ?? i + 1 });
  // Open headings by level and the notes under them, each note with the depth it was written at.
  const open: number[] = [];
  let notes: { index: number; level: number }[] = [];
  if (many) {
    out.heads.push({ id: sheetHeadingId(wb.file, sheet.name), text: sheet.name, code: "", level: 0, parent: -1, sheet: sheet.name, file: wb.file, isSheet: true });
    open[0] = 0;
  }
  const depth = () => open.length - 1;
  const nearest = () => {
    for (let l = open.length - 1; l >= 0; l--) if (open[l] !== undefined) return { level: l, index: open[l] };
    return { level: 0, index: -1 };
  };
  const textCols = new Set([cols.name, cols.code, cols.spec, cols.unit, cols.loc].filter((v): v is number => v !== undefined));
  const usedCols = new Set(Object.values(cols).filter((v): v is number => typeof v === "number"));
  const header = col.headerRow >= 0 ? sheet.rows[col.headerRow].join("\u0001") : null;

  for (let i = col.first; i < sheet.rows.length; i++) {
    const r = sheet.rows[i];
    if (header !== null && r.join("\u0001") === header) continue;
    out.read++;
    const formulas = new Set(sheet.formulas?.[i] ?? []);
    let text = cell(r, cols.name);
    if (text === "" && cols.name !== undefined) {
      const span = (sheet.spans?.[i] ?? []).find(([a, b]) => a <= cols.name! && cols.name! <= b);
      if (span) text = cell(r, span[0]);
    }
    if (text === "") {
      for (let c = 0; c < r.length && c < MAX_SHEET_COLUMNS; c++) {
        if (usedCols.has(c)) continue;
        const v = cell(r, c);
        if (lettersIn(v) >= 2) {
          text = v;
          break;
        }
      }
    }
    // An item number as the client sees it: "1.10" stays "1.10", not the number 1.1.
    let code = (cols.code !== undefined ? sheet.shown?.[i]?.[cols.code]?.trim() : undefined) || cell(r, cols.code);
    if (text === "" && code.length > 3 && /\p{L}/u.test(code)) {
      const m = CODE_AND_TEXT.exec(code);
      if (m && lettersIn(m[2]) >= 2) {
        code = m[1].replace(/\.$/, "");
        text = m[2].trim();
      } else {
        text = code;
        code = "";
      }
    }
    const unit = cell(r, cols.unit);
    const rawQty = cell(r, cols.qty);
    const q = qtyValue(rawQty);
    const mult = cols.mult === undefined ? null : qtyValue(cell(r, cols.mult));
    const tot = cols.qtot === undefined ? null : qtyValue(cell(r, cols.qtot));
    const alt = cols.qalt === undefined ? null : qtyValue(cell(r, cols.qalt));
    if (code === "" && text === "" && unit === "" && q === null && tot === null && alt === null
      && !(cols.qty !== undefined && formulas.has(cols.qty))) continue;
    for (let c = 0; c < r.length; c++) if (!textCols.has(c) && numberCell(cell(r, c)) !== null) out.numbers = true;

    let qty: number | string | null = q;
    let qtyEach: number | string | null | undefined;
    let note: "formula" | undefined;
    const has = (c: number | undefined) => c !== undefined && formulas.has(c);
    if (typeof tot === "number") {
      qty = tot;
    } else if (has(cols.qty)) {
      if (typeof q === "number" && typeof mult === "number") {
        qtyEach = q;
        qty = round6(q * mult);
      } else {
        qty = null;
        note = "formula";
      }
    } else if (has(cols.mult) || has(cols.qtot) || (q === null && has(cols.qalt))) {
      qty = null;
      note = "formula";
    } else if (typeof q === "number" && typeof mult === "number") {
      qtyEach = q;
      qty = round6(q * mult);
    } else if (q === null) {
      qty = mult ?? alt ?? tot;
    }
    if (note) out.formula.push({ row: sheet.rowNo[i] ?? i + 1, raw: rawQty });

    const amount = [cols.price, cols.total].some((c) => c !== undefined && numberCell(cell(r, c)) !== null);
    const summary = isSummary(text, unit, qty, amount);
    if (!summary && (unit !== "" || qty !== null || amount || note)) {
      const loc = cell(r, cols.loc);
      const spec = cell(r, cols.spec);
      out.rows.push({
        id: rowId(wb.file, sheet.name, code, text, unit, loc || undefined),
        file: wb.file, sheet: sheet.name, ...place(i), code, text,
        pre: notes.map((n) => n.index), unit, qty,
        ...(qtyEach !== undefined ? { qtyEach } : {}),
        ...(typeof mult === "number" ? { mult } : {}),
        ...(note ? { note } : {}),
        ...(spec ? { spec } : {}),
        ...(loc ? { loc } : {}),
        path: open.filter((x) => x !== undefined),
        kind: "item",
      });
      out.items++;
      continue;
    }
    if (summary) {
      out.rows.push({
        id: rowId(wb.file, sheet.name, code, text, unit), file: wb.file, sheet: sheet.name, ...place(i), code, text,
        pre: notes.map((n) => n.index), unit, qty, path: open.filter((x) => x !== undefined), kind: "summary",
      });
      continue;
    }
    if (text === "" && code === "") continue;
    let level = headingLevel(code);
    const next = sheet.rows[i + 1];
    const ditto = next !== undefined && DITTO.test(normText(cell(next, cols.name)) || cell(next, cols.name));
    if (level === null && (text.length > 60 || ditto)) {
      out.pres.push({ text, sheet: sheet.name, file: wb.file, ...place(i) });
      notes.push({ index: -1 - (out.pres.length - 1), level: Math.max(depth(), 0) });
      continue;
    }
    if (level === null) level = nearest().level + 1;
    if (many && level < 1) level = 1;
    open.length = Math.min(open.length, level);
    notes = notes.filter((n) => n.level < level!);
    const parent = nearest().index;
    out.heads.push({ id: headingId(wb.file, sheet.name, code, text, level), text, code, level, parent, sheet: sheet.name, file: wb.file, ...place(i) });
    open[level] = out.heads.length - 1;
  }
  // Notes were numbered within the sheet as -1-k; the caller shifts them to tender indexes.
  return out;
}

function uniqueIds<T extends { id: string }>(list: T[]): void {
  const seen = new Map<string, number>();
  for (const x of list) {
    const n = seen.get(x.id) ?? 0;
    seen.set(x.id, n + 1);
    if (n > 0) x.id = `${x.id}#${n}`;
  }
}

/** The structure of one read workbook, with the user's column choices per sheet. */
export function parseStructure(wb: ReadWorkbook, overrides: ReadonlyMap<string, ColumnMap> = new Map()): Structure {
  const res: Structure = { heads: [], rows: [], pres: [], sheets: [], warnings: [], qtyFormula: [] };
  const many = wb.sheets.length > 1;
  for (const sheet of wb.sheets) {
    const col = sheetColumns(sheet, overrides.get(sheet.name));
    const out = parseSheet(wb, sheet, col, many);
    const info: SheetRead = { name: sheet.name, headerRow: col.headerRow, cols: col.cols, sure: col.sure };
    if (out.items === 0 && (col.sure || !out.numbers)) {
      info.skipped = true;
      res.sheets.push(info);
      res.warnings.push(col.sure ? translate(MSG_SHEET_NO_ITEMS, { v: sheet.name, n: out.read }) : translate(MSG_SHEET_NO_TABLE, { v: sheet.name }));
      continue;
    }
    res.sheets.push(info);
    if (col.buildingCols.length >= 2) res.warnings.push(translate(MSG_BUILDING_COLUMNS, { s: sheet.name, v: col.buildingCols.join("، ") }));
    if (col.cols.mult !== undefined) res.warnings.push(translate(MSG_MULTIPLIER, { v: sheet.name }));
    else if (!col.sure) res.warnings.push(translate(MSG_NOT_SURE, { v: sheet.name }));
    const hBase = res.heads.length;
    const pBase = res.pres.length;
    for (const h of out.heads) res.heads.push({ ...h, parent: h.parent < 0 ? -1 : h.parent + hBase });
    res.pres.push(...out.pres);
    for (const r of out.rows) {
      res.rows.push({ ...r, path: r.path.map((p) => p + hBase), pre: r.pre.map((p) => pBase + (-1 - p)) });
    }
    if (out.formula.length) res.qtyFormula.push({ file: wb.file, sheet: sheet.name, rows: out.formula });
  }
  uniqueIds(res.rows);
  uniqueIds(res.heads);
  return res;
}

// ---- The tender ----

export interface SourceFile {
  name: string;
  size: number;
  kind: BillKind;
  rows: number;
  emptyPages?: number[];
  hiddenSheets: string[];
}

export interface BillStore {
  sources: SourceFile[];
  heads: Heading[];
  pres: Preamble[];
  rows: BillRow[];
  seq: number;
  updatedAt?: string;
  asItem?: string[];
  [field: string]: unknown;
}

export interface MergeResult {
  store: BillStore;
  missing: BillRow[];
  added: number;
  kept: number;
  warnings: string[];
  qtyFormula: FormulaReport[];
}

const lower = (s: string) => s.toLowerCase();

function freeName(name: string, taken: Set<string>): string {
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const ext = dot > 0 ? name.slice(dot) : "";
  for (let n = 2; ; n++) {
    const next = `${stem} (${n})${ext}`;
    if (!taken.has(lower(next))) return next;
  }
}

const sameContent = (a: ReadWorkbook, b: ReadWorkbook) =>
  a.size === b.size && a.kind === b.kind && JSON.stringify(a.sheets) === JSON.stringify(b.sheets);

export const formatRef = (n: number) => `J-${String(n).padStart(5, "0")}`;

/** The tender with these files read (again): rows still there keep their references and decisions. */
export function mergeIntoTender(
  store: BillStore, workbooks: readonly ReadWorkbook[], overrides: ReadonlyMap<string, ReadonlyMap<string, ColumnMap>> = new Map(),
): MergeResult {
  const warnings: string[] = [];
  const chosen: ReadWorkbook[] = [];
  const names = new Set<string>();
  for (const wb of workbooks) {
    const twin = chosen.find((c) => lower(c.file) === lower(wb.file));
    if (twin && sameContent(twin, wb)) {
      warnings.push(translate(MSG_SAME_FILE, { v: wb.file }));
      continue;
    }
    if (names.has(lower(wb.file))) {
      const as = freeName(wb.file, names);
      warnings.push(translate(MSG_SAME_NAME, { v: wb.file, a: as }));
      chosen.push({ ...wb, file: as });
      names.add(lower(as));
      continue;
    }
    chosen.push(wb);
    names.add(lower(wb.file));
  }
  const reread = new Set(chosen.map((w) => w.file));

  // What stays from files not read now, with their indexes renumbered.
  const heads: Heading[] = [];
  const pres: Preamble[] = [];
  const rows: BillRow[] = [];
  const headMap = new Map<number, number>();
  const preMap = new Map<number, number>();
  store.heads.forEach((h, i) => {
    if (reread.has(h.file)) return;
    headMap.set(i, heads.length);
    heads.push({ ...h });
  });
  for (const h of heads) h.parent = h.parent < 0 ? -1 : headMap.get(h.parent) ?? -1;
  const keptFiles = new Set(store.sources.filter((s) => !reread.has(s.name)).map((s) => s.name));
  const rowFile = (i: number) => store.rows.find((r) => r.pre.includes(i))?.file;
  store.pres.forEach((p, i) => {
    const file = p.file ?? rowFile(i);
    if (file !== undefined && !keptFiles.has(file)) return;
    preMap.set(i, pres.length);
    pres.push(p);
  });
  for (const r of store.rows) {
    if (reread.has(r.file)) continue;
    rows.push({
      ...r,
      path: r.path.map((p) => headMap.get(p)).filter((p): p is number => p !== undefined),
      pre: r.pre.map((p) => preMap.get(p)).filter((p): p is number => p !== undefined),
    });
  }

  const before = new Map<string, BillRow>();
  for (const r of store.rows) if (reread.has(r.file)) before.set(r.id, r);
  const oldRefs = new Map(store.rows.map((r) => [r.id, r.ref] as const));
  const asItem = new Set(store.asItem ?? []);
  const ids = new Set(rows.map((r) => r.id));
  let seq = store.seq;
  let added = 0;
  let kept = 0;
  const qtyFormula: FormulaReport[] = [];
  const sources: SourceFile[] = store.sources.filter((s) => !reread.has(s.name));
  const seen = new Set<string>();

  for (const wb of chosen) {
    const s = parseStructure(wb, overrides.get(wb.file));
    warnings.push(...s.warnings);
    qtyFormula.push(...s.qtyFormula);
    const hBase = heads.length;
    const pBase = pres.length;
    heads.push(...s.heads.map((h) => ({ ...h, parent: h.parent < 0 ? -1 : h.parent + hBase })));
    pres.push(...s.pres);
    for (const r of s.rows) {
      if (ids.has(r.id)) throw failure("tender_duplicate_row", translate(MSG_DUPLICATE_ID, { v: wb.file }));
      ids.add(r.id);
      const row: BillRow = { ...r, path: r.path.map((p) => p + hBase), pre: r.pre.map((p) => p + pBase) };
      if (row.kind === "summary" && asItem.has(row.id)) row.kind = "item";
      const ref = oldRefs.get(row.id);
      if (ref) {
        row.ref = ref;
        kept++;
      } else {
        row.ref = formatRef(++seq);
        added++;
      }
      seen.add(row.id);
      rows.push(row);
      if (rows.length > MAX_TENDER_ROWS)
        throw failure("tender_too_many_rows", translate(MSG_TOO_MANY_ROWS, { n: rows.length, m: MAX_TENDER_ROWS }));
    }
    if (wb.hiddenSheets.length) warnings.push(translate(MSG_HIDDEN, { v: wb.hiddenSheets.join("، ") }));
    if (wb.emptyPages?.length) warnings.push(translate(MSG_EMPTY_PAGES, { v: wb.emptyPages.join("، ") }));
    if (wb.wideSheets?.length) warnings.push(translate(MSG_WIDE, { n: MAX_SHEET_COLUMNS, v: wb.wideSheets.join("، ") }));
    sources.push({
      name: wb.file, size: wb.size, kind: wb.kind, rows: s.rows.length, hiddenSheets: [...wb.hiddenSheets],
      ...(wb.emptyPages?.length ? { emptyPages: [...wb.emptyPages] } : {}),
    });
  }
  const missing = [...before.values()].filter((r) => !seen.has(r.id));
  return {
    store: { ...store, sources, heads, pres, rows, seq },
    missing, added, kept, warnings, qtyFormula,
  };
}

export function readNotice(r: Pick<MergeResult, "added" | "kept">): string {
  return translate(MSG_READ_NOTICE, { a: r.added, k: r.kept });
}

export function missingQuestion(r: Pick<MergeResult, "missing">): string | null {
  return r.missing.length ? translate(MSG_MISSING, { n: r.missing.length }) : null;
}

/** The row's headings, outermost first, each as its code and text. */
export function headingPathText(store: Pick<BillStore, "heads">, row: Pick<BillRow, "path">, separator = " › "): string {
  return row.path
    .map((i) => store.heads[i])
    .filter((h): h is Heading => h !== undefined)
    .map((h) => [h.code, h.text].filter((x) => x !== "").join(" "))
    .join(separator);
}

export function rowNotes(store: Pick<BillStore, "pres">, row: Pick<BillRow, "pre">): string {
  return row.pre.map((i) => store.pres[i]?.text).filter((t): t is string => typeof t === "string").join("\n");
}

export type { ReadFailure };
