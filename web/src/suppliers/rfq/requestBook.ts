// One request-for-quotation workbook for a package and a contractor: the package's item rows in bill
// order under their headings and notes, an empty price column, totals as formulas, the row
// references and the tender tag that bring the filled reply back to its rows.
import type ExcelJS from "exceljs";
import type { Language } from "../../i18n";
import { todayText } from "../../pricing/money";
import { accentArgb, addSheet, borderRow, headerRow, loadExcel, newWorkbook, qtyCell, titleBlock, toBytes, colLetter, type Layout } from "../../quote/xlsx/sheet";
import type { TenderDoc } from "../../tender/store";
import type { Package } from "../../tender/coverage";
import { COLUMN_TEXT, LABEL_TEXT, PART_TEXT, word, type ColumnKey } from "./vocabulary";
import type { OfferPart, TenderRow } from "./tenderView";

export const RFQ_SHEET = "طلب عرض سعر";
export const CONTINUED = "(تابع)";
export const CLOSING_NOTE = "اكتب سعر الوحدة لكل بند في عمود «سعر الوحدة» دون تغيير عمود المرجع، ثم أعد الملف إلينا.";
export const ALL_PROJECT = "كل المشروع";
export const ALL_BUT = "كل المشروع عدا: {v}";
export const CELL_MAX = 32_000;
export const COVER_SHEET = "غلاف حزمة التسعير";
export const DEVIATIONS_SHEET = "الانحرافات";
export const DOCUMENTS_SHEET = "المستندات";
export const COVER_TEXT = {
  requestNo: "رقم الطلب",
  items: "عدد البنود",
  basis: "أساس التسعير",
  basisText: "أسعار الوحدة بالريال قبل ضريبة القيمة المضافة، شاملة التوريد والتركيب ما لم يُذكر غير ذلك في عمود النطاق.",
  steps: [
    "املأ عمود «سعر الوحدة» في ورقة «طلب عرض سعر» لكل بند، واترك عمود المرجع كما هو.",
    "اكتب في ورقة الانحرافات كل استثناء أو بديل تقترحه.",
    "أعد الملف نفسه بصيغة Excel قبل آخر موعد للرد.",
  ],
  devHead: ["م", "البند", "الانحراف أو الاستثناء", "ملاحظات"],
  docHead: ["م", "المستند", "مطلوب", "مرفق (نعم/لا)", "ملاحظات"],
  yes: "نعم",
  no: "لا",
  required: "مطلوب",
  optional: "اختياري",
  attach: "أرفق المستندات المطلوبة مع الرد، واكتب في عمود «{a}» نعم أو لا.",
} as const;
export const DOCUMENTS: readonly [string, boolean][] = [
  ["شهادة التسجيل الضريبي", true],
  ["السجل التجاري", true],
  ["شهادة الزكاة", true],
  ["شهادة التأمينات الاجتماعية", true],
  ["قائمة مشاريع مماثلة", false],
  ["كتالوجات المواد المقترحة", false],
  ["جدول زمني مبدئي", false],
  ["خطاب الضمان أو التعهد", false],
];
const NOTE_CHARS_PER_LINE = 95;
const MAX_ROW_HEIGHT = 409;

export interface RequestBookOptions {
  lang: Language;
  trade?: { id: string; name: string } | null;
  pkg?: Package | null;
  /** Row id → the part sent. */
  part: ReadonlyMap<string, OfferPart>;
  label?: string;
  party?: string;
  project: string;
  due?: string;
  projectTag: string;
  protect?: boolean;
  date?: string;
  /** Building names of the package's zones. */
  zoneNames?: string[];
  scopeNote?: string;
  /** The own text of a design-and-build package. */
  dbText?: string;
  /** Cover, deviations and documents sheets. */
  cover?: boolean;
  requestNo?: string;
  now?: Date;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

/** A long text in pieces that fit a cell. */
export function pieces(text: string, size = CELL_MAX): string[] {
  if (text.length <= size) return [text];
  const out: string[] = [];
  for (let i = 0; i < text.length; i += size) out.push(text.slice(i, i + size));
  return out;
}

export async function requestBook(settings: Record<string, unknown>, doc: TenderDoc, rows: readonly TenderRow[], opts: RequestBookOptions): Promise<Uint8Array> {
  const E = await loadExcel();
  const now = opts.now ?? new Date();
  const w = (ar: string, v?: Record<string, string | number>) => word(opts.lang, ar, v);
  const wb = newWorkbook(E, settings, now);
  wb.keywords = opts.projectTag;
  const items = rows.filter((r) => r.kind === "item");
  const scopeCol = items.some((r) => (opts.part.get(r.id) ?? "all") !== "all") || (opts.pkg != null && opts.pkg.scope !== "si");
  const keys: ColumnKey[] = ["number", "code", "item", "unit", "quantity", "price", "total", "notes", ...(scopeCol ? (["scope"] as ColumnKey[]) : []), "reference"];
  const WIDTH: Record<ColumnKey, number> = { number: 6, code: 12, item: 60, unit: 10, quantity: 12, price: 14, total: 16, notes: 24, scope: 14, reference: 11 };
  const col = (k: ColumnKey) => keys.indexOf(k) + 1;
  const ws = addSheet(wb, w(RFQ_SHEET), keys.map((k) => WIDTH[k]), opts.lang === "ar");
  const L: Layout = { ws, wb, cols: keys.length, accent: accentArgb(settings), row: 1 };

  const info: [string, string][] = [[w(LABEL_TEXT.to), str(opts.party).trim() || "—"], [w(LABEL_TEXT.project), opts.project]];
  const p = opts.pkg;
  if (p && !p.id.startsWith("t:")) {
    info.push([w(LABEL_TEXT.pkg), p.name ? `${p.code} - ${p.name}` : p.code]);
    info.push([w(LABEL_TEXT.scope), p.scope === "db" ? str(opts.dbText) || w(PART_TEXT.all) : w(PART_TEXT[p.scope === "s" ? "s" : p.scope === "i" ? "i" : "all"])]);
    const names = opts.zoneNames ?? [];
    const zones = names.length === 0 ? w(ALL_PROJECT) : p.zones?.mode === "except" ? w(ALL_BUT, { v: names.join("، ") }) : names.join("، ");
    info.push([w(LABEL_TEXT.zones), zones]);
    if (str(opts.scopeNote).trim()) info.push([w(LABEL_TEXT.scopeNote), str(opts.scopeNote).trim()]);
  } else if (opts.trade) {
    info.push([w(LABEL_TEXT.trade), opts.trade.name]);
  }
  info.push([w(LABEL_TEXT.date), opts.date || todayText(now)]);
  if (str(opts.due).trim()) info.push([w(LABEL_TEXT.due), str(opts.due).trim()]);
  info.push([w(LABEL_TEXT.tag), opts.projectTag]);
  titleBlock(L, str(settings.companyName), opts.label || w(RFQ_SHEET), settings.logo, info);
  headerRow(L, keys.map((k) => w(COLUMN_TEXT[k])));

  const heads = doc.heads;
  const pres = doc.pres;
  let prevPath: number[] = [];
  const written = new Set<number>();
  let notesKey = "";
  let no = 0;
  const totals: number[] = [];
  const P = colLetter(col("price"));
  const Q = colLetter(col("quantity"));
  const text = (r: number, c: number, v: string, font?: Partial<ExcelJS.Font>) => {
    const cell = ws.getCell(r, c);
    cell.value = v;
    if (font) cell.font = font;
    return cell;
  };
  for (const row of items) {
    // Headings: each new one on the path, a resumed one with its continuation mark.
    let k = 0;
    while (k < row.path.length && k < prevPath.length && row.path[k] === prevPath[k]) k++;
    const resumed = k === row.path.length && row.path.length > 0 && prevPath.length > row.path.length;
    const from = resumed ? row.path.length - 1 : k;
    for (let j = from; j < row.path.length; j++) {
      const h = heads[row.path[j]];
      if (!h) continue;
      const r = L.row++;
      const again = written.has(row.path[j]);
      written.add(row.path[j]);
      if (str(h.code)) text(r, col("code"), str(h.code), { bold: true });
      const cell = text(r, col("item"), `${str(h.text)}${again ? ` ${w(CONTINUED)}` : ""}`, { bold: true });
      cell.alignment = { indent: Math.min(6, Math.max(0, Number(h.level) || 0)), wrapText: true };
    }
    prevPath = row.path;
    // Notes once per distinct set.
    const notes = row.pre.map((i) => str(pres[i]?.text)).filter((t) => t.trim() !== "");
    const nk = notes.join("\u0000");
    if (nk !== notesKey && notes.length) {
      for (const part of pieces(notes.join("\n"))) {
        const r = L.row++;
        ws.mergeCells(r, col("code"), r, col("notes"));
        const c = text(r, col("code"), part, { italic: true });
        c.alignment = { wrapText: true, vertical: "top" };
        ws.getRow(r).height = Math.min(MAX_ROW_HEIGHT, 15 * Math.max(1, Math.ceil(part.length / NOTE_CHARS_PER_LINE)));
      }
    }
    notesKey = nk;
    const r = L.row++;
    no++;
    ws.getCell(r, col("number")).value = no;
    text(r, col("code"), row.code);
    const parts = pieces(row.text);
    text(r, col("item"), parts[0]).alignment = { wrapText: true, vertical: "top" };
    text(r, col("unit"), row.unit);
    qtyCell(ws.getCell(r, col("quantity")), typeof row.qty === "number" ? row.qty : row.qty ?? "");
    const price = ws.getCell(r, col("price"));
    price.numFmt = "#,##0.00";
    const total = ws.getCell(r, col("total"));
    total.numFmt = "#,##0.00";
    if (typeof row.qty === "number") total.value = { formula: `IF(${P}${r}="","",${Q}${r}*${P}${r})`, result: "" } as ExcelJS.CellValue;
    if (scopeCol) {
      const part = opts.part.get(row.id) ?? "all";
      text(r, col("scope"), p?.scope === "db" && str(opts.dbText) ? str(opts.dbText) : w(PART_TEXT[part]));
    }
    text(r, col("reference"), row.ref);
    if (opts.protect) for (const c of [col("price"), col("notes")]) ws.getCell(r, c).protection = { locked: false };
    borderRow(L, r);
    totals.push(r);
    for (const more of parts.slice(1)) {
      const m = L.row++;
      text(m, col("item"), more).alignment = { wrapText: true, vertical: "top" };
    }
  }
  const T = colLetter(col("total"));
  const sumRow = L.row++;
  text(sumRow, col("item"), w(COLUMN_TEXT.total), { bold: true });
  const sum = ws.getCell(sumRow, col("total"));
  sum.value = totals.length ? ({ formula: `SUM(${T}${totals[0]}:${T}${totals[totals.length - 1]})`, result: 0 } as ExcelJS.CellValue) : 0;
  sum.numFmt = "#,##0.00";
  sum.font = { bold: true };
  const noteRow = L.row + 1;
  ws.mergeCells(noteRow, 1, noteRow, keys.length);
  text(noteRow, 1, w(CLOSING_NOTE)).alignment = { wrapText: true };
  if (opts.cover) coverSheets(wb, L.accent, opts, info, items.length, w);
  if (opts.protect) {
    await ws.protect("", { selectLockedCells: true, selectUnlockedCells: true, formatColumns: true, formatRows: true });
  }
  return toBytes(wb);
}

function coverSheets(
  wb: ExcelJS.Workbook, accent: string, opts: RequestBookOptions, info: [string, string][], count: number,
  w: (ar: string, v?: Record<string, string | number>) => string,
): void {
  const rtl = opts.lang === "ar";
  const cover = addSheet(wb, w(COVER_SHEET), [28, 70], rtl);
  const C: Layout = { ws: cover, wb, cols: 2, accent, row: 1 };
  const rows: [string, string][] = [
    ...info.filter(([label]) => label !== w(LABEL_TEXT.tag)),
    [w(COVER_TEXT.requestNo), opts.requestNo || opts.projectTag],
    [w(COVER_TEXT.items), String(count)],
    [w(COVER_TEXT.basis), w(COVER_TEXT.basisText)],
  ];
  titleBlock(C, "", w(COVER_SHEET), undefined, rows);
  for (const step of COVER_TEXT.steps) {
    const r = C.row++;
    cover.mergeCells(r, 1, r, 2);
    const c = cover.getCell(r, 1);
    c.value = `• ${w(step)}`;
    c.alignment = { wrapText: true };
  }
  const dev = addSheet(wb, w(DEVIATIONS_SHEET), [6, 40, 60, 30], rtl);
  const D: Layout = { ws: dev, wb, cols: 4, accent, row: 1 };
  headerRow(D, COVER_TEXT.devHead.map((h) => w(h)));
  for (let i = 1; i <= 15; i++) {
    const r = D.row++;
    dev.getCell(r, 1).value = i;
    borderRow(D, r);
  }
  const docs = addSheet(wb, w(DOCUMENTS_SHEET), [6, 40, 12, 16, 30], rtl);
  const K: Layout = { ws: docs, wb, cols: 5, accent, row: 1 };
  const attached = w(COVER_TEXT.docHead[3]);
  const note = K.row++;
  docs.mergeCells(note, 1, note, 5);
  docs.getCell(note, 1).value = w(COVER_TEXT.attach, { a: attached });
  docs.getCell(note, 1).alignment = { wrapText: true };
  K.row++;
  headerRow(K, COVER_TEXT.docHead.map((h) => w(h)));
  DOCUMENTS.forEach(([name, required], i) => {
    const r = K.row++;
    docs.getCell(r, 1).value = i + 1;
    docs.getCell(r, 2).value = w(name);
    docs.getCell(r, 3).value = w(required ? COVER_TEXT.required : COVER_TEXT.optional);
    docs.getCell(r, 4).dataValidation = { type: "list", allowBlank: true, formulae: [`"${w(COVER_TEXT.yes)},${w(COVER_TEXT.no)}"`] };
    borderRow(K, r);
  });
}
