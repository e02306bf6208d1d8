// The bill-of-quantities workbook of a project, the request-for-prices workbook sent to a
// supplier, and the project materials list.

import type ExcelJS from "exceljs";
import type { CompanyDb, Line, Project } from "../../pricing/model";
import { isPendingLine } from "../../pricing/line";
import { todayText } from "../../pricing/money";
import { divisionLabel, type Translate } from "../../pricing/external";
import { effectiveLayout, columnTitle, QTY_COLUMNS } from "../../pricing/columns";
import { cellText } from "../../pricing/tableView";
import { translatorFor, type Language } from "../../i18n";
import { safeName } from "../../tender/names";
import { partyName, unitText, DASH, PENDING_QTY_TEXT } from "../model";
import { materialsList } from "../materials";
import { linesByDivision } from "./internalSheets";
import { categoryOf } from "./order";
import { accentArgb, addSheet, borderRow, groupRow, headerRow, loadExcel, moneyCell, newWorkbook, qtyCell, titleBlock, toBytes, LABEL_GREY, type Layout } from "./sheet";
import { formatQty } from "../../pricing/money";

const str = (v: unknown) => (typeof v === "string" ? v : "");

interface Col {
  title: string;
  width: number;
  wrap?: boolean;
  kind?: "qty" | "money";
  value(line: Line, no: number): unknown;
}

async function start(db: CompanyDb, lang: Language, now: Date) {
  const E = await loadExcel();
  const s = db.settings as Record<string, unknown>;
  return { wb: newWorkbook(E, s, now), s, accent: accentArgb(s), t: translatorFor(lang).t, rtl: lang === "ar" };
}

function writeRows(L: Layout, cols: Col[], groups: { label: string; lines: Line[] }[], categoryHeadings: boolean, after?: (r: number, line: Line) => void): number[] {
  let no = 0;
  const rows: number[] = [];
  for (const g of groups) {
    groupRow(L, g.label);
    let cat = "";
    for (const line of g.lines) {
      const c = categoryOf(line);
      if (categoryHeadings && c && c !== cat) {
        const r = L.row++;
        if (L.cols > 1) L.ws.mergeCells(r, 1, r, L.cols);
        L.ws.getCell(r, 1).value = c;
        L.ws.getCell(r, 1).font = { bold: true, italic: true };
      }
      cat = c;
      const r = L.row++;
      no++;
      cols.forEach((col, i) => {
        const cell = L.ws.getCell(r, i + 1);
        const v = col.value(line, no);
        if (col.kind === "qty") qtyCell(cell, v);
        else if (col.kind === "money") moneyCell(cell, v);
        else cell.value = v as ExcelJS.CellValue;
        if (col.wrap) cell.alignment = { wrapText: true, vertical: "top" };
      });
      after?.(r, line);
      borderRow(L, r);
      rows.push(r);
    }
  }
  return rows;
}

function divisionGroups(project: Pick<Project, "lines">, t: Translate, lines?: readonly Line[]) {
  return linesByDivision({ lines: [...(lines ?? project.lines ?? [])] } as Project).map((d) => ({ label: divisionLabel(d.id, t), lines: d.lines }));
}

const QTY_WIDTHS: Record<string, number> = { code: 12, desc: 60, unit: 10, qty: 14, zone: 18, breakdown: 40, waste: 10 };

export async function boqWorkbook(db: CompanyDb, project: Project, opts: { lang: Language; blankRates?: boolean; now?: Date }): Promise<Uint8Array> {
  const now = opts.now ?? new Date();
  const { wb, s, accent, t, rtl } = await start(db, opts.lang, now);
  const layout = effectiveLayout(project.qtyCols, QTY_COLUMNS).filter((c) => !c.hidden && c.id !== "src");
  const breakdownShown = layout.some((c) => c.id === "breakdown");
  const zoneShown = layout.some((c) => c.id === "zone");
  const cols: Col[] = [{ title: t("م"), width: 6, value: (_l, no) => no }];
  for (const c of layout) {
    const title = columnTitle(c, t);
    const width = QTY_WIDTHS[c.id] ?? 20;
    if (c.id === "desc")
      cols.push({ title, width, wrap: true, value: (l) => (!breakdownShown && str(l.breakdown).trim() ? `${cellText(l, "desc")}\n${str(l.breakdown)}` : cellText(l, "desc")) });
    else if (c.id === "qty") cols.push({ title, width, kind: "qty", value: (l) => (isPendingLine(l) ? t(PENDING_QTY_TEXT) : l.qty) });
    else if (c.id === "unit") cols.push({ title, width, value: (l) => unitText(l.unit, t) });
    else if (c.id === "waste") cols.push({ title, width, value: (l) => (l.wastePct ? l.wastePct : "") });
    else cols.push({ title, width, wrap: c.id === "breakdown" || c.id.startsWith("c:"), value: (l) => cellText(l, c.id, t) });
  }
  if (opts.blankRates) {
    cols.push({ title: t("سعر الوحدة"), width: 16, kind: "money", value: () => null });
    cols.push({ title: t("الإجمالي"), width: 18, kind: "money", value: () => null });
  }
  const ws = addSheet(wb, t("جدول الكميات"), cols.map((c) => c.width), rtl);
  const L: Layout = { ws, wb, cols: cols.length, accent, row: 1 };
  const info: [string, string][] = [
    [t("المشروع"), str(project.name)],
    [t("العميل"), partyName(db, project.clientId) || DASH],
    [t("المدينة"), str(project.city).trim() ? t(str(project.city).trim()) : DASH],
    [t("التاريخ"), todayText(now)],
  ];
  if (typeof project.builtUpArea === "number" && project.builtUpArea > 0) info.push([t("المساحة المبنية (م²)"), formatQty(project.builtUpArea)]);
  titleBlock(L, str(s.companyName), t("جدول الكميات"), s.logo, info);
  headerRow(L, cols.map((c) => c.title));
  writeRows(L, cols, divisionGroups(project, t), !zoneShown);
  return toBytes(wb);
}

export interface RequestOptions {
  lang: Language;
  lines: readonly Line[];
  supplier?: string;
  showProject?: boolean;
  due?: string;
  now?: Date;
}

export async function requestWorkbook(db: CompanyDb, project: { name: string; city?: string }, opts: RequestOptions): Promise<Uint8Array> {
  const now = opts.now ?? new Date();
  const { wb, s, accent, t, rtl } = await start(db, opts.lang, now);
  const widths = [6, 60, 10, 14, 16, 18, 28];
  const ws = addSheet(wb, t("طلب عرض سعر"), widths, rtl);
  const L: Layout = { ws, wb, cols: widths.length, accent, row: 1 };
  const info: [string, string][] = [[t("المورد"), str(opts.supplier).trim() || DASH]];
  if (opts.showProject) info.push([t("المشروع"), str(project.name)]);
  info.push([t("المدينة"), str(project.city).trim() ? t(str(project.city).trim()) : DASH], [t("التاريخ"), todayText(now)]);
  if (str(opts.due).trim()) info.push([t("آخر موعد للرد"), str(opts.due).trim()]);
  titleBlock(L, str(s.companyName), t("طلب عرض سعر"), s.logo, info);
  headerRow(L, [t("م"), t("البند"), t("الوحدة"), t("الكمية"), t("سعر الوحدة"), t("الإجمالي"), t("ملاحظات")]);
  const cols: Col[] = [
    { title: "", width: 6, value: (_l, no) => no },
    { title: "", width: 60, wrap: true, value: (l) => str(l.description) },
    { title: "", width: 10, value: (l) => unitText(l.unit, t) },
    { title: "", width: 14, kind: "qty", value: (l) => (isPendingLine(l) ? t(PENDING_QTY_TEXT) : l.qty) },
    { title: "", width: 16, kind: "money", value: () => null },
    { title: "", width: 18, value: () => null },
    { title: "", width: 28, wrap: true, value: () => null },
  ];
  const rows = writeRows(L, cols, divisionGroups({ lines: [...opts.lines] }, t, opts.lines), true, (r, line) => {
    ws.getCell(r, 5).numFmt = "#,##0.00";
    const total = ws.getCell(r, 6);
    total.numFmt = "#,##0.00";
    // Empty until the supplier types a price; a quantity still to be confirmed gets no total at all.
    if (!isPendingLine(line)) total.value = { formula: `IF(E${r}="","",D${r}*E${r})`, result: "" } as ExcelJS.CellValue;
  });
  const r = L.row++;
  ws.mergeCells(r, 1, r, 5);
  ws.getCell(r, 1).value = t("الإجمالي");
  ws.getCell(r, 1).font = { bold: true };
  const sum = ws.getCell(r, 6);
  sum.value = rows.length ? ({ formula: `SUM(F${rows[0]}:F${rows[rows.length - 1]})`, result: 0 } as ExcelJS.CellValue) : 0;
  sum.numFmt = "#,##0.00";
  sum.font = { bold: true };
  L.row++;
  const note = L.row++;
  ws.mergeCells(note, 1, note, widths.length);
  ws.getCell(note, 1).value = t("نرجو كتابة سعر الوحدة لكل بند في عمود «سعر الوحدة» وإعادة الملف إلينا.");
  ws.getCell(note, 1).alignment = { wrapText: true };
  return toBytes(wb);
}

export function materialsFileName(project: Pick<Project, "name">, lang: Language, now: Date = new Date()): string {
  const { t } = translatorFor(lang);
  return safeName(`${t("قائمة المواد")} - ${str(project.name)} - ${todayText(now)}`, 120, "xlsx");
}

export async function materialsWorkbook(db: CompanyDb, project: Project, lang: Language, now: Date = new Date()): Promise<Uint8Array> {
  const { wb, s, accent, t, rtl } = await start(db, lang, now);
  const list = materialsList(project);
  const widths = [6, 34, 10, 18, 14, 16, 60];
  const ws = addSheet(wb, t("قائمة المواد"), widths, rtl);
  const L: Layout = { ws, wb, cols: widths.length, accent, row: 1 };
  titleBlock(L, str(s.companyName), t("قائمة المواد"), s.logo, [
    [t("المشروع"), str(project.name)],
    [t("المدينة"), str(project.city).trim() ? t(str(project.city).trim()) : DASH],
    [t("التاريخ"), todayText(now)],
    [t("بنود محسوبة المواد"), String(list.covered)],
  ]);
  headerRow(L, [t("م"), t("المادة"), t("الوحدة"), t("الكمية"), t("سعر الوحدة"), t("التكلفة"), t("تدخل في البنود")]);
  list.rows.forEach((m, i) => {
    const r = L.row++;
    ws.getCell(r, 1).value = i + 1;
    ws.getCell(r, 2).value = m.name;
    ws.getCell(r, 3).value = unitText(m.unit, t);
    qtyCell(ws.getCell(r, 4), m.qty);
    moneyCell(ws.getCell(r, 5), m.price);
    moneyCell(ws.getCell(r, 6), m.cost);
    ws.getCell(r, 7).value = m.lines.join("، ");
    ws.getCell(r, 7).alignment = { wrapText: true, vertical: "top" };
    borderRow(L, r);
  });
  const r = L.row++;
  ws.mergeCells(r, 1, r, 5);
  ws.getCell(r, 1).value = t("الإجمالي دون ضريبة");
  ws.getCell(r, 1).font = { bold: true };
  moneyCell(ws.getCell(r, 6), list.total);
  ws.getCell(r, 6).font = { bold: true };
  if (list.uncovered) {
    const n = L.row + 1;
    ws.mergeCells(n, 1, n, widths.length);
    ws.getCell(n, 1).value = t("لها سعر مواد دون حساب مواد، فلا تظهر موادها هنا: {n} بنداً.", { n: list.uncovered });
    ws.getCell(n, 1).font = { italic: true, color: { argb: LABEL_GREY } };
  }
  return toBytes(wb);
}
