// The quotation workbook: the client sheet at selling prices (with formulas and their computed
// values cached), an optional cover, and on request the pricing table and the internal sheets.

import type ExcelJS from "exceljs";
import type { CompanyDb, Project } from "../../pricing/model";
import { roundMoney, todayText } from "../../pricing/money";
import { translatorFor, type Language } from "../../i18n";
import type { Translate } from "../../pricing/external";
import { buildQuoteModel, type QuoteModel, type QuoteRow } from "../model";
import { displayedNumber } from "../number";
import { validUntil } from "../document";
import { accentArgb, addSheet, borderRow, colLetter, groupRow, headerRow, loadExcel, moneyCell, newWorkbook, qtyCell, rangesOf, titleBlock, toBytes, LABEL_GREY, type Layout } from "./sheet";
import { fitInto, readPicture } from "./picture";
import { addCostSheet, addAnalysisSheet, addPricingTableSheet } from "./internalSheets";

export interface QuoteWorkbookOptions {
  lang: Language;
  includeInternal?: boolean;
  stamp?: boolean;
  breakdown?: boolean;
  table?: boolean;
  now?: Date;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

function infoRows(project: Project, model: QuoteModel, t: Translate, now: Date): [string, string][] {
  const issued = displayedNumber(project);
  const date = str(project.quoteDate) || todayText(now);
  const rows: [string, string][] = [];
  if (issued) rows.push([t("رقم العرض"), issued]);
  rows.push([t("المشروع"), model.info.project], [t("العميل"), model.info.client], [t("المدينة"), model.info.city], [t("التاريخ"), date]);
  const valid = issued ? validUntil(date, model.tpl.validityDays) : "";
  if (valid) rows.push([t("صالح حتى"), valid]);
  rows.push([t("العملة"), model.currency]);
  return rows;
}

function coverSheet(wb: ExcelJS.Workbook, s: Record<string, unknown>, model: QuoteModel, info: [string, string][], accent: string, rtl: boolean, t: Translate): void {
  const ws = addSheet(wb, t("الغلاف"), [4, 22, 60, 4], rtl);
  ws.views = [{ rightToLeft: rtl, showGridLines: false }];
  let r = 2;
  const pic = readPicture(s.logo);
  if (pic) {
    const size = fitInto(pic, 260, 130);
    ws.addImage(wb.addImage({ base64: pic.base64, extension: pic.extension }), { tl: { col: 1, row: r - 1 }, ext: size, editAs: "oneCell" });
    ws.getRow(r).height = Math.round(size.height * 0.78);
    r++;
  }
  const line = (value: string, font: Partial<ExcelJS.Font>, height?: number) => {
    ws.mergeCells(r, 2, r, 3);
    const c = ws.getCell(r, 2);
    c.value = value;
    c.font = font;
    c.alignment = { wrapText: true, vertical: "top" };
    if (height) ws.getRow(r).height = height;
    r++;
  };
  line(str(s.companyName), { bold: true, size: 20, color: { argb: accent } }, 30);
  line(model.title, { bold: true, size: 16 }, 24);
  r++;
  for (const [k, v] of info) {
    const l = ws.getCell(r, 2);
    l.value = k;
    l.font = { bold: true, color: { argb: LABEL_GREY } };
    ws.getCell(r, 3).value = v;
    ws.getCell(r, 3).font = { size: 12 };
    r++;
  }
  r++;
  const intro = model.tpl.coverIntro;
  if (intro.trim()) {
    const lines = intro.split(/\r\n|\r|\n/);
    const span = lines.length + lines.reduce((a, l) => a + Math.floor(l.length / 90), 0);
    ws.mergeCells(r, 2, r + span - 1, 3);
    const c = ws.getCell(r, 2);
    c.value = intro;
    c.alignment = { wrapText: true, vertical: "top" };
    r += span;
  }
  if (model.tpl.coverContact.trim()) line(model.tpl.coverContact, { color: { argb: LABEL_GREY } });
  ws.pageSetup = { paperSize: 9, fitToPage: true, fitToWidth: 1, fitToHeight: 1 };
}

function rowValue(row: QuoteRow, key: string): unknown {
  if (key.startsWith("b_")) return row.breakdown[key.slice(2) as keyof QuoteRow["breakdown"]];
  return row[key as keyof QuoteRow];
}

function clientSheet(wb: ExcelJS.Workbook, db: CompanyDb, project: Project, model: QuoteModel, info: [string, string][], opts: QuoteWorkbookOptions, accent: string, t: Translate): void {
  const s = db.settings as Record<string, unknown>;
  const cols = model.cols;
  const n = cols.length;
  const ws = addSheet(wb, t("عرض السعر"), cols.map((c) => c.width), opts.lang === "ar");
  const L: Layout = { ws, wb, cols: n, accent, row: 1 };
  titleBlock(L, str(s.companyName), model.title, s.logo, info);
  headerRow(L, cols.map((c) => c.title));
  const at = (key: string) => cols.findIndex((c) => c.key === key) + 1;
  const qtyCol = at("qty"), priceCol = at("unitPrice"), totalCol = at("total"), imgCol = at("img");
  const totalLetter = colLetter(totalCol || n);
  const allTotals: number[] = [];
  for (const g of model.groups) {
    if (g.label) groupRow(L, g.label);
    const mine: number[] = [];
    for (const row of g.rows) {
      const r = L.row++;
      cols.forEach((c, i) => {
        const cell = ws.getCell(r, i + 1);
        const v = rowValue(row, c.key);
        if (c.key === "img") return;
        if (c.key === "qty") return qtyCell(cell, v);
        if (c.key === "unitPrice" || c.key.startsWith("b_")) return moneyCell(cell, v);
        if (c.key === "total") {
          const q = row.qty, p = row.unitPrice, tot = row.total;
          // The formula only where it gives the computed total: a row that carries a hidden line's price does not.
          if (qtyCol && priceCol && typeof q === "number" && typeof p === "number" && typeof tot === "number" && roundMoney(q * p) === tot)
            return moneyCell(cell, { formula: `ROUND(${colLetter(qtyCol)}${r}*${colLetter(priceCol)}${r},2)`, result: tot });
          return moneyCell(cell, tot);
        }
        cell.value = v as ExcelJS.CellValue;
        if (c.key === "desc") cell.alignment = { wrapText: true, vertical: "top" };
      });
      const pic = imgCol ? readPicture(row.img) : null;
      if (pic) {
        ws.addImage(wb.addImage({ base64: pic.base64, extension: pic.extension }), { tl: { col: imgCol - 1, row: r - 1 }, ext: fitInto(pic, 56, 42), editAs: "oneCell" });
        ws.getRow(r).height = 36;
      }
      borderRow(L, r);
      if (totalCol) mine.push(r);
    }
    allTotals.push(...mine);
    if (g.label && model.subtotals && totalCol) {
      const r = L.row++;
      if (n > 2) ws.mergeCells(r, 1, r, n - 1);
      const l = ws.getCell(r, 1);
      l.value = t("إجمالي {g}", { g: g.label });
      l.font = { bold: true };
      for (let c = 1; c <= n; c++) ws.getCell(r, c).fill = { type: "pattern", pattern: "solid", fgColor: { argb: "FFF1F5F3" } };
      const v = ws.getCell(r, n);
      moneyCell(v, mine.length ? { formula: `SUM(${rangesOf(totalLetter, mine)})`, result: g.subtotal } : g.subtotal);
      v.font = { bold: true };
      L.row++;
    }
  }
  totalsRows(L, project, model, allTotals, totalLetter, t);
  notes(L, model, t);
  terms(L, model, t);
  if (opts.stamp) stamp(L, s, t);
  ws.pageSetup = {
    ...ws.pageSetup, paperSize: 9, fitToPage: true, fitToWidth: 1, fitToHeight: 0,
    orientation: model.tpl.orientation,
    margins: { left: 0.4, right: 0.4, top: 0.5, bottom: 0.5, header: 0.2, footer: 0.2 },
  };
  ws.headerFooter = { oddFooter: `&C${str(s.companyName).replace(/&/g, "&&")} — &P / &N` };
}

function totalsRows(L: Layout, project: Project, model: QuoteModel, totalRows: number[], col: string, t: Translate): void {
  const { ws, cols: n } = L;
  const pt = model.projectTotals;
  L.row++;
  const put = (label: string, value: ExcelJS.CellValue, grand = false): number => {
    const r = L.row++;
    if (n > 2) ws.mergeCells(r, 1, r, n - 1);
    const l = ws.getCell(r, 1);
    l.value = label;
    l.font = { bold: true, size: grand ? 13 : 11 };
    const v = ws.getCell(r, n);
    moneyCell(v, value);
    v.font = { bold: true, size: grand ? 13 : 11, ...(grand ? { color: { argb: L.accent } } : {}) };
    return r;
  };
  const label = (k: string) => model.totals.find((r) => r.key === k)?.label ?? "";
  const sub = put(label("sub"), totalRows.length ? { formula: `SUM(${rangesOf(col, totalRows)})`, result: pt.subtotal } : pt.subtotal);
  const L_ = colLetter(n);
  let base = `${L_}${sub}`;
  if (pt.discount > 0) {
    const d = project.discount!;
    const disc = put(label("disc"), d.kind === "pct" && d.value <= 100
      ? { formula: `-ROUND(${L_}${sub}*${d.value}/100,2)`, result: -pt.discount }
      : -pt.discount);
    const net = put(label("net"), { formula: `${L_}${sub}+${L_}${disc}`, result: pt.net });
    base = `${L_}${net}`;
  }
  const vat = put(label("vat"), { formula: `ROUND(${base}*${model.vatPct}/100,2)`, result: pt.vat });
  put(label("total"), { formula: `${base}+${L_}${vat}`, result: pt.total }, true);
  if (model.perM2) put(t("سعر المتر المربع ({a} م²)", { a: String(model.perM2.area) }), { formula: `ROUND(${base}/${model.perM2.area},2)`, result: model.perM2.value });
}

function notes(L: Layout, model: QuoteModel, t: Translate): void {
  const note = (text: string, argb: string) => {
    const r = L.row++;
    if (L.cols > 1) L.ws.mergeCells(r, 1, r, L.cols);
    const c = L.ws.getCell(r, 1);
    c.value = text;
    c.font = { bold: true, color: { argb } };
  };
  if (model.unpricedOrPartial || model.pendingQty) L.row++;
  if (model.unpricedOrPartial) note(t("غير مسعّر أو مسعّر جزئياً: {n} بنداً.", { n: model.unpricedOrPartial }), "FFC0392B");
  if (model.pendingQty) note(t("ملاحظة: {v0} بند كميته تُحدد لاحقاً، ولا يدخل في الإجمالي.", { v0: model.pendingQty }), "FFA86400");
}

function terms(L: Layout, model: QuoteModel, t: Translate): void {
  const text = model.tpl.terms;
  if (!text.trim()) return;
  L.row += 2;
  const h = L.ws.getCell(L.row++, 1);
  h.value = t("الشروط والملاحظات");
  h.font = { bold: true, color: { argb: L.accent } };
  const lines = text.split(/\r\n|\r|\n/).length;
  const r = L.row;
  L.ws.mergeCells(r, 1, r + lines - 1, L.cols);
  const c = L.ws.getCell(r, 1);
  c.value = text;
  c.alignment = { wrapText: true, vertical: "top" };
  L.row += lines;
}

function stamp(L: Layout, s: Record<string, unknown>, t: Translate): void {
  const pic = readPicture(s.stamp);
  if (!pic) return;
  L.row++;
  const size = fitInto(pic, 190, 120);
  const col = Math.max(0, L.cols - 2);
  L.ws.addImage(L.wb.addImage({ base64: pic.base64, extension: pic.extension }), { tl: { col, row: L.row - 1 }, ext: size, editAs: "oneCell" });
  const rowsTall = Math.ceil(size.height / 20);
  L.row += rowsTall;
  const c = L.ws.getCell(L.row++, col + 1);
  c.value = t("الختم");
  c.font = { color: { argb: LABEL_GREY } };
  c.border = { top: { style: "thin", color: { argb: LABEL_GREY } } };
}

export async function quoteWorkbook(db: CompanyDb, project: Project, opts: QuoteWorkbookOptions): Promise<Uint8Array> {
  const E = await loadExcel();
  const now = opts.now ?? new Date();
  const { t } = translatorFor(opts.lang);
  const model = buildQuoteModel(db, project, { t, date: now, breakdown: opts.breakdown });
  const s = db.settings as Record<string, unknown>;
  const accent = accentArgb(s);
  const wb = newWorkbook(E, s, now);
  const info = infoRows(project, model, t, now);
  if (model.tpl.cover) coverSheet(wb, s, model, info, accent, opts.lang === "ar", t);
  clientSheet(wb, db, project, model, info, opts, accent, t);
  if (opts.table) addPricingTableSheet(wb, db, project, { lang: opts.lang, includeInternal: opts.includeInternal === true, accent, t, now });
  if (opts.includeInternal) {
    addCostSheet(wb, db, project, { lang: opts.lang, accent, t, now });
    addAnalysisSheet(wb, db, project, { lang: opts.lang, accent, t, now });
  }
  return toBytes(wb);
}
