// The one sheet layout every workbook shares: title block with the company name and logo,
// information rows, a coloured header row, grouped rows with light borders, A4 page set-up.

import type ExcelJS from "exceljs";
import { DEFAULT_ACCENT, safeColor } from "../template";
import { fitInto, readPicture } from "./picture";

export type Excel = typeof ExcelJS;

/** ExcelJS is loaded on first use: it is large and only workbooks need it. */
export async function loadExcel(): Promise<Excel> {
  const mod = (await import("exceljs")) as unknown as { default?: Excel } & Excel;
  return mod.default ?? mod;
}

export const MONEY_FMT = "#,##0.00";
export const INT_FMT = "#,##0";
export const DEC_FMT = "#,##0.###";
export const GROUP_FILL = "FFE2EFE9";
export const BORDER_COLOR = "FFD9DDD8";
export const LABEL_GREY = "FF5F6B66";

export function accentArgb(settings: Record<string, unknown>): string {
  const tpl = settings.quoteTemplate as { color?: unknown } | undefined;
  return "FF" + safeColor(tpl?.color, DEFAULT_ACCENT).slice(1).toUpperCase();
}

export function newWorkbook(E: Excel, settings: Record<string, unknown>, now: Date = new Date()): ExcelJS.Workbook {
  const wb = new E.Workbook();
  wb.creator = typeof settings.companyName === "string" ? settings.companyName : "";
  wb.created = now;
  return wb;
}

/** Sheet names: no []:*?/\ and at most 31 characters. */
export function sheetName(name: string): string {
  return name.replace(/[[\]:*?/\\]/g, " ").trim().slice(0, 31) || "Sheet";
}

export function addSheet(wb: ExcelJS.Workbook, name: string, widths: number[], rtl: boolean): ExcelJS.Worksheet {
  const ws = wb.addWorksheet(sheetName(name), {
    views: [{ rightToLeft: rtl }],
    pageSetup: { paperSize: 9, fitToPage: true, fitToWidth: 1, fitToHeight: 0, orientation: "portrait" },
  });
  ws.columns = widths.map((width) => ({ width }));
  return ws;
}

export interface Layout {
  ws: ExcelJS.Worksheet;
  wb: ExcelJS.Workbook;
  cols: number;
  accent: string;
  /** The next free row. */
  row: number;
}

/** Row 1: "company: title" in the accent colour, the logo at the end columns; then the information rows and one empty row. */
export function titleBlock(L: Layout, company: string, title: string, logo: unknown, info: [string, string][]): void {
  const { ws, cols } = L;
  const pic = readPicture(logo);
  const placeLogo = !!pic && pic.extension === "png" && cols > 3;
  ws.mergeCells(1, 1, 1, placeLogo ? cols - 2 : cols);
  const cell = ws.getCell(1, 1);
  cell.value = company ? `${company}: ${title}` : title;
  cell.font = { bold: true, size: 16, color: { argb: L.accent } };
  cell.alignment = { vertical: "middle" };
  if (placeLogo) {
    const size = fitInto(pic!, 200, 64);
    const id = L.wb.addImage({ base64: pic!.base64, extension: pic!.extension });
    ws.addImage(id, { tl: { col: cols - 2, row: 0 }, ext: size, editAs: "oneCell" });
    ws.getRow(1).height = 54;
  }
  L.row = 2;
  for (const [label, value] of info) {
    const r = L.row++;
    const l = ws.getCell(r, 1);
    l.value = label;
    l.font = { bold: true, color: { argb: LABEL_GREY } };
    if (cols > 2) ws.mergeCells(r, 2, r, cols);
    ws.getCell(r, 2).value = value;
  }
  L.row++;
}

export function headerRow(L: Layout, titles: string[]): number {
  const r = L.row++;
  const row = L.ws.getRow(r);
  titles.forEach((t, i) => {
    const c = row.getCell(i + 1);
    c.value = t;
    c.font = { bold: true, color: { argb: "FFFFFFFF" } };
    c.fill = { type: "pattern", pattern: "solid", fgColor: { argb: L.accent } };
    c.alignment = { horizontal: "center", vertical: "middle", wrapText: true };
  });
  row.height = 22;
  const rtl = (L.ws.views[0] as { rightToLeft?: boolean } | undefined)?.rightToLeft === true;
  L.ws.views = [{ state: "frozen", ySplit: r, xSplit: 0, rightToLeft: rtl }];
  return r;
}

export function groupRow(L: Layout, label: string, extra: Partial<ExcelJS.Font> = {}): number {
  const r = L.row++;
  if (L.cols > 1) L.ws.mergeCells(r, 1, r, L.cols);
  const c = L.ws.getCell(r, 1);
  c.value = label;
  c.font = { bold: true, ...extra };
  c.fill = { type: "pattern", pattern: "solid", fgColor: { argb: GROUP_FILL } };
  return r;
}

const THIN = { style: "thin" as const, color: { argb: BORDER_COLOR } };

export function borderRow(L: Layout, r: number): void {
  for (let c = 1; c <= L.cols; c++) L.ws.getCell(r, c).border = { top: THIN, bottom: THIN };
}

export function moneyCell(cell: ExcelJS.Cell, v: unknown): void {
  cell.value = v as ExcelJS.CellValue;
  if (typeof v === "number" || (v && typeof v === "object")) cell.numFmt = MONEY_FMT;
  else cell.alignment = { horizontal: "center" };
}

export function qtyCell(cell: ExcelJS.Cell, v: unknown): void {
  cell.value = v as ExcelJS.CellValue;
  if (typeof v === "number") cell.numFmt = Number.isInteger(v) ? INT_FMT : DEC_FMT;
  else cell.alignment = { horizontal: "center" };
}

/** Consecutive rows written as ranges, for SUM. */
export function rangesOf(column: string, rows: readonly number[]): string {
  const out: string[] = [];
  let i = 0;
  while (i < rows.length) {
    let j = i;
    while (j + 1 < rows.length && rows[j + 1] === rows[j] + 1) j++;
    out.push(i === j ? `${column}${rows[i]}` : `${column}${rows[i]}:${column}${rows[j]}`);
    i = j + 1;
  }
  return out.join(",");
}

export function colLetter(n: number): string {
  let s = "";
  for (; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

export async function toBytes(wb: ExcelJS.Workbook): Promise<Uint8Array> {
  return new Uint8Array(await wb.xlsx.writeBuffer());
}
