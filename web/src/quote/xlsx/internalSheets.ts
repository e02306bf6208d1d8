// The pricing table and the two internal sheets of the quotation workbook: cost analysis (cost,
// markups and market references) and price analysis (the analyses behind analysis-priced lines).

import type ExcelJS from "exceljs";
import { COMPONENTS, type CompanyDb, type Component, type Line, type Project } from "../../pricing/model";
import { directUnitCost, effectiveRates, isAnalysisSource, isPendingLine, lineRates, lineSellTotal, lineStatus, missingParts, missingPartsText, sellingUnitPrice, componentName, ANALYSIS_SOURCE_PREFIX } from "../../pricing/line";
import { projectTotals } from "../../pricing/totals";
import { roundMoney, formatQty } from "../../pricing/money";
import { DIVISION_IDS, divisionId, divisionLabel, type Translate } from "../../pricing/external";
import { effectiveLayout, columnTitle, PRICE_COLUMNS } from "../../pricing/columns";
import { cellText, isDrawingLine } from "../../pricing/tableView";
import { originOf } from "../../pricing/boqGroups";
import { accuracyOf, marketViewOf } from "../../pricing/market";
import { valueAnalysis } from "../../pricing/analysis";
import type { Language } from "../../i18n";
import { addSheet, borderRow, groupRow, headerRow, moneyCell, qtyCell, titleBlock, type Layout } from "./sheet";
import { categoryOrder } from "./order";
import { PENDING_QTY_TEXT, UNPRICED_TEXT, DASH, unitText } from "../model";

export interface SheetOptions {
  lang: Language;
  accent: string;
  t: Translate;
  now: Date;
  includeInternal?: boolean;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

/** Lines by division in the division list's own order, each division's lines in category order. */
export function linesByDivision(project: Project): { id: string; lines: Line[] }[] {
  const out: { id: string; lines: Line[] }[] = [];
  for (const id of DIVISION_IDS) {
    const mine = (project.lines ?? []).filter((l) => divisionId(l.division) === id);
    if (mine.length) out.push({ id, lines: categoryOrder(mine) });
  }
  return out;
}

const SOURCE_KINDS: Record<string, string> = { supplier: "مورّد", contractor: "مقاول", market: "سعر السوق" };

/** One entry per price a rate came from: kind, party, date; "إدخال يدوي" with none. */
export function sourcesText(line: Line, db: CompanyDb, t: Translate): string {
  const parts: string[] = [];
  const byId = new Map((db.prices ?? []).map((p) => [p.id, p]));
  for (const c of COMPONENTS) {
    const id = line.rateSources?.[c];
    if (!id) continue;
    if (isAnalysisSource(id)) {
      parts.push(t("تحليل سعر"));
      continue;
    }
    const p = byId.get(id);
    if (!p) continue;
    const kind = t(SOURCE_KINDS[p.source] ?? "سعر محفوظ");
    const party = p.partyId ? (db.parties ?? []).find((x) => x.id === p.partyId)?.name : "";
    parts.push(`${kind}: ${party ? party + " " : ""}(${p.date})`);
  }
  let text = parts.length ? parts.join("، ") : t("إدخال يدوي");
  const status = lineStatus(line);
  if (status === "partial") text += "، " + missingPartsText(missingParts(line), t);
  if (status === "unpriced") text += "، " + t("غير مسعّر");
  return text;
}

export function addPricingTableSheet(wb: ExcelJS.Workbook, db: CompanyDb, project: Project, o: SheetOptions): void {
  const { t } = o;
  const rates = effectiveRates(project, db.settings);
  const layout = effectiveLayout(project.priceCols, PRICE_COLUMNS, project.qtyCols).filter((c) => !c.hidden && (o.includeInternal || !c.def?.internal));
  const code = layout.find((c) => c.id === "code");
  const direct = layout.find((c) => c.id === "direct");
  const others = layout.filter((c) => c.id !== "code" && c.id !== "direct");
  type Col = { title: string; width: number; wrap?: boolean; money?: boolean; value: (l: Line) => unknown };
  const cols: Col[] = [];
  if (code) cols.push({ title: columnTitle(code, t), width: 10, value: (l) => str(l.code) });
  cols.push({ title: t("الوصف"), width: 44, wrap: true, value: (l) => str(l.description) });
  for (const c of others) {
    const title = columnTitle(c, t);
    if (c.id.startsWith("r:")) cols.push({ title, width: 12, money: true, value: (l) => lineRates(l)[c.id.slice(2) as Component] });
    else if (c.id.startsWith("c:")) cols.push({ title, width: 16, wrap: true, value: (l) => str(l.extra?.[c.id]) });
    else if (c.id === "zone") cols.push({ title, width: 26, wrap: true, value: (l) => str(l.zone) });
    else if (c.id === "origin") cols.push({ title, width: 16, wrap: true, value: (l) => { const g = originOf(l); return g ? [g.file, g.sheet, g.row || ""].filter(Boolean).join(" / ") : ""; } });
    else if (c.id === "src") cols.push({ title, width: 22, wrap: true, value: (l) => (isPendingLine(l) && !isDrawingLine(l) ? t(PENDING_QTY_TEXT) : cellText(l, "src", t)) });
    else if (c.id === "breakdown") cols.push({ title, width: 34, wrap: true, value: (l) => str(l.breakdown) });
    else if (c.id === "waste") cols.push({ title, width: 9, value: (l) => (l.wastePct ? l.wastePct : "") });
    else if (c.id === "sources") cols.push({ title, width: 30, wrap: true, value: (l) => sourcesText(l, db, t) });
  }
  cols.push({ title: t("الوحدة"), width: 9, value: (l) => unitText(l.unit, t) });
  cols.push({ title: t("الكمية"), width: 11, value: (l) => (isPendingLine(l) ? t(PENDING_QTY_TEXT) : l.qty) });
  if (direct) cols.push({ title: columnTitle(direct, t), width: 15, money: true, value: (l) => roundMoney(directUnitCost(l)) });
  cols.push({ title: t("سعر الوحدة"), width: 15, money: true, value: (l) => (lineStatus(l) === "unpriced" ? t(UNPRICED_TEXT) : sellingUnitPrice(l, rates)) });
  cols.push({ title: t("الإجمالي"), width: 17, money: true, value: (l) => (lineStatus(l) === "unpriced" || isPendingLine(l) ? DASH : lineSellTotal(l, rates)) });

  const ws = addSheet(wb, t("جدول الكميات والتسعير"), cols.map((c) => c.width), o.lang === "ar");
  ws.pageSetup = { ...ws.pageSetup, orientation: cols.length > 8 ? "landscape" : "portrait" };
  const L: Layout = { ws, wb, cols: cols.length, accent: o.accent, row: 1 };
  const s = db.settings as Record<string, unknown>;
  titleBlock(L, str(s.companyName), t("جدول الكميات والتسعير"), s.logo, [[t("المشروع"), str(project.name)]]);
  headerRow(L, cols.map((c) => c.title));
  let cents = 0;
  for (const d of linesByDivision(project)) {
    groupRow(L, divisionLabel(d.id, t));
    for (const l of d.lines) {
      const r = L.row++;
      cols.forEach((c, i) => {
        const cell = ws.getCell(r, i + 1);
        const v = c.value(l);
        if (c.title === t("الكمية")) qtyCell(cell, v);
        else if (c.money) moneyCell(cell, v);
        else cell.value = v as ExcelJS.CellValue;
        if (c.wrap) cell.alignment = { wrapText: true, vertical: "top" };
      });
      borderRow(L, r);
      if (lineStatus(l) !== "unpriced" && !isPendingLine(l)) cents += Math.round(lineSellTotal(l, rates) * 100);
    }
  }
  const r = L.row++;
  if (cols.length > 2) ws.mergeCells(r, 1, r, cols.length - 1);
  ws.getCell(r, 1).value = t("المجموع");
  ws.getCell(r, 1).font = { bold: true };
  moneyCell(ws.getCell(r, cols.length), roundMoney(cents / 100));
  ws.getCell(r, cols.length).font = { bold: true };
}

export function addCostSheet(wb: ExcelJS.Workbook, db: CompanyDb, project: Project, o: SheetOptions): void {
  const { t } = o;
  const widths = [10, 44, 9, 11, 12, 12, 12, 13, 15, 17, 34, 9, 22, 14, 18, 22];
  const ws = addSheet(wb, t("تحليل التكلفة (داخلي)"), widths, o.lang === "ar");
  ws.pageSetup = { ...ws.pageSetup, orientation: "landscape" };
  const L: Layout = { ws, wb, cols: widths.length, accent: o.accent, row: 1 };
  const s = db.settings as Record<string, unknown>;
  titleBlock(L, str(s.companyName), t("تحليل التكلفة (داخلي)"), s.logo, [[t("المشروع"), str(project.name)]]);
  headerRow(L, [
    t("الرمز"), t("البند"), t("الوحدة"), t("الكمية"), componentName("materials", t), componentName("labor", t), componentName("equipment", t),
    componentName("subcontract", t), t("التكلفة المباشرة للوحدة"), t("إجمالي التكلفة المباشرة"), t("المصادر"), t("هالك المواد ٪"),
    t("ملاحظة الكمية"), t("سعر السوق الاسترشادي"), t("نطاق السوق"), t("دقة سعر السوق"),
  ]);
  const directRows: number[] = [];
  for (const d of linesByDivision(project)) {
    groupRow(L, divisionLabel(d.id, t));
    for (const l of d.lines) {
      const r = L.row++;
      const rt = lineRates(l);
      const pending = isPendingLine(l);
      const wasteApplies = !isAnalysisSource(l.rateSources?.materials) && (l.wastePct ?? 0) > 0;
      const unitCost = directUnitCost(l);
      const qty = pending ? 0 : l.qty;
      const cells: unknown[] = [
        str(l.code), str(l.description), unitText(l.unit, t), qty, rt.materials, rt.labor, rt.equipment, rt.subcontract,
        { formula: `E${r}*(1+L${r}/100)+F${r}+G${r}+H${r}`, result: unitCost },
        { formula: `I${r}*D${r}`, result: unitCost * qty },
        sourcesText(l, db, t),
        wasteApplies ? l.wastePct : 0,
        pending ? t(PENDING_QTY_TEXT) : str(l.qtyNote),
      ];
      const view = marketViewOf(l, db, project.city);
      if (view && view.mid > 0) {
        cells.push(view.mid, `${formatQty(view.low)} – ${formatQty(view.high)}`, accuracyOf(view, project.city, db.settings.staleDays, o.now, t).label);
      }
      cells.forEach((v, i) => {
        const cell = ws.getCell(r, i + 1);
        if ((i >= 4 && i <= 9) || i === 13) moneyCell(cell, v);
        else if (i === 3) qtyCell(cell, v);
        else cell.value = v as ExcelJS.CellValue;
        if (i === 1 || i === 10) cell.alignment = { wrapText: true, vertical: "top" };
      });
      borderRow(L, r);
      directRows.push(r);
    }
  }
  const pt = projectTotals(project, db.settings);
  const rates = effectiveRates(project, db.settings);
  L.row++;
  const put = (label: string, value: ExcelJS.CellValue) => {
    const r = L.row++;
    ws.getCell(r, 2).value = label;
    ws.getCell(r, 2).font = { bold: true };
    moneyCell(ws.getCell(r, 10), value);
  };
  put(t("التكلفة المباشرة"), directRows.length ? { formula: `SUM(J${directRows[0]}:J${directRows[directRows.length - 1]})`, result: pt.direct } : 0);
  put(t("المصاريف العامة ({p}٪)", { p: rates.overheadPct }), roundMoney(pt.overhead));
  put(t("الطوارئ ({p}٪)", { p: rates.contingencyPct }), roundMoney(pt.contingency));
  put(t("الربح ({p}٪)", { p: rates.profitPct }), roundMoney(pt.profit));
  put(t("المجموع"), pt.subtotal);
  if (pt.discount > 0) {
    put(t("الخصم"), -pt.discount);
    put(t("الإجمالي بعد الخصم"), pt.net);
  }
}

/** The item an analysis source names: prefix, item id, ":", component, ":", cents. */
function analysisItemId(source: string): string {
  const rest = source.slice(ANALYSIS_SOURCE_PREFIX.length);
  const cut = rest.lastIndexOf(":", rest.lastIndexOf(":") - 1);
  return cut > 0 ? rest.slice(0, cut) : rest;
}

export function addAnalysisSheet(wb: ExcelJS.Workbook, db: CompanyDb, project: Project, o: SheetOptions): void {
  const { t } = o;
  const lines = (project.lines ?? []).filter((l) => COMPONENTS.some((c) => isAnalysisSource(l.rateSources?.[c])));
  if (!lines.length) return;
  const widths = [10, 40, 12, 28, 9, 12, 9, 13, 14];
  const ws = addSheet(wb, t("تحليل الأسعار (داخلي)"), widths, o.lang === "ar");
  const L: Layout = { ws, wb, cols: widths.length, accent: o.accent, row: 1 };
  const s = db.settings as Record<string, unknown>;
  titleBlock(L, str(s.companyName), t("تحليل الأسعار (داخلي)"), s.logo, [[t("المشروع"), str(project.name)]]);
  headerRow(L, [t("الرمز"), t("البند"), t("النوع"), t("المورد"), t("الوحدة"), t("الكمية لكل وحدة بند"), t("الهالك ٪"), t("السعر"), t("القيمة")]);
  for (const l of lines) {
    const src = COMPONENTS.map((c) => l.rateSources?.[c]).find(isAnalysisSource)!;
    const item = (db.items ?? []).find((i) => i.id === (l.itemId ?? analysisItemId(src))) ?? (db.items ?? []).find((i) => i.id === analysisItemId(src));
    if (!item?.analysis?.length) continue;
    const value = valueAnalysis(item.analysis, db, o.now);
    for (const a of value.lines) {
      if (!a.resource) continue;
      const r = L.row++;
      const cells: unknown[] = [str(l.code), str(l.description), componentName(a.resource.kind, t), a.resource.name, unitText(a.resource.unit, t), a.row.qty, a.row.wastePct ? a.row.wastePct : "", a.price, a.value];
      cells.forEach((v, i) => {
        const cell = ws.getCell(r, i + 1);
        if (i >= 7) moneyCell(cell, v);
        else if (i === 5) qtyCell(cell, v);
        else cell.value = v as ExcelJS.CellValue;
      });
      borderRow(L, r);
    }
    const r = L.row++;
    const sum = COMPONENTS.reduce((acc, c) => acc + value.totals[c], 0);
    ws.mergeCells(r, 1, r, widths.length - 1);
    ws.getCell(r, 1).value = t("مجموع «{n}» لكل وحدة", { n: str(l.description).slice(0, 60) });
    ws.getCell(r, 1).font = { bold: true };
    moneyCell(ws.getCell(r, widths.length), roundMoney(sum));
    ws.getCell(r, widths.length).font = { bold: true };
    L.row++;
  }
}

