// A request for quotation as a workbook: the rows of one package for one contractor, with an empty
// price and notes column to fill in. With protection on, only those two columns can be edited.
export type FileLang = "ar" | "en";

export interface RequestRow {
  ref: string;
  code: string;
  text: string;
  unit: string;
  qty: number | string | null;
}

export interface RequestBook {
  lang: FileLang;
  tender: string;
  pkg: string;
  party: string | null;
  deadline: string | null;
  protect: boolean;
  rows: readonly RequestRow[];
}

const LABELS: Record<FileLang, Record<string, string>> = {
  ar: {
    sheet: "طلب عرض سعر", title: "طلب عرض سعر", tender: "المناقصة", pkg: "الحزمة", party: "المقاول", deadline: "آخر موعد للرد",
    ref: "المرجع", code: "رقم البند", text: "الوصف", unit: "الوحدة", qty: "الكمية", price: "سعر الوحدة", total: "الإجمالي", notes: "ملاحظات",
  },
  en: {
    sheet: "Quote request", title: "Request for quotation", tender: "Tender", pkg: "Package", party: "Contractor", deadline: "Reply by",
    ref: "Ref", code: "Item no.", text: "Description", unit: "Unit", qty: "Quantity", price: "Unit price", total: "Total", notes: "Notes",
  },
};

export const PRICE_COLUMN = 6;
export const NOTES_COLUMN = 8;
/** Sheet row of the column header; item rows follow it. */
export const HEADER_ROW = 7;

/** Text that a spreadsheet would take as a formula is written with a leading apostrophe's meaning: as text. */
const asText = (s: string) => String(s ?? "");

export async function requestBookBytes(b: RequestBook): Promise<Uint8Array> {
  type ExcelJSModule = typeof import("exceljs");
  const mod = (await import("exceljs")) as unknown as { default?: ExcelJSModule };
  const ExcelJS = (mod.default ?? mod) as ExcelJSModule;
  const L = LABELS[b.lang];
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet(L.sheet, { views: [{ state: "frozen", ySplit: HEADER_ROW, rightToLeft: b.lang === "ar" }] });
  ws.columns = [12, 14, 60, 10, 12, 14, 16, 30].map((width) => ({ width }));
  ws.getCell(1, 1).value = L.title;
  ws.getCell(1, 1).font = { bold: true, size: 14 };
  const info: [string, string | null][] = [[L.tender, b.tender], [L.pkg, b.pkg], [L.party, b.party], [L.deadline, b.deadline]];
  info.forEach(([k, v], i) => {
    ws.getCell(2 + i, 1).value = k;
    ws.getCell(2 + i, 2).value = asText(v ?? "");
  });
  const header = ws.getRow(HEADER_ROW);
  header.values = [L.ref, L.code, L.text, L.unit, L.qty, L.price, L.total, L.notes];
  header.font = { bold: true };
  b.rows.forEach((r, i) => {
    const n = HEADER_ROW + 1 + i;
    const row = ws.getRow(n);
    row.getCell(1).value = asText(r.ref);
    row.getCell(2).value = asText(r.code);
    row.getCell(3).value = asText(r.text);
    row.getCell(3).alignment = { wrapText: true, vertical: "top" };
    row.getCell(4).value = asText(r.unit);
    row.getCell(5).value = typeof r.qty === "number" && Number.isFinite(r.qty) ? r.qty : asText(r.qty === null ? "" : String(r.qty));
    if (typeof r.qty === "number") row.getCell(7).value = { formula: `IF(F${n}="","",E${n}*F${n})` } as never;
    for (const c of [PRICE_COLUMN, NOTES_COLUMN]) row.getCell(c).protection = { locked: false };
  });
  if (b.protect) await ws.protect("", { selectLockedCells: true, selectUnlockedCells: true, formatColumns: true });
  return new Uint8Array(await wb.xlsx.writeBuffer());
}
