// The pricing table's cells as sorting and filtering see them, its state filter, and the summary
// panel's figures: the charts and the discount.

import { COMPONENTS, type Component, type Discount, type Line, type PriceRecord } from "../model";
import { formatMoney, formatQty, roundDecimal } from "../money";
import { directUnitCost, isAnalysisSource, isPendingLine, lineRates, lineSellTotal, lineStatus, sellingUnitPrice, type EffectiveRates } from "../line";
import { cellText } from "../tableView";
import type { ProjectTotals } from "../totals";
import { divisionLabel, tr, type Translate } from "../external";

export const UNPRICED_CELL = "غير مسعّر";

export interface CellContext {
  rates: EffectiveRates;
  /** The price records by id, for the names of rate sources. */
  sources: ReadonlyMap<string, Pick<PriceRecord, "source" | "partyId">>;
  sourceName: (id: string) => string;
  t: Translate;
}

const NUMERIC = new Set(["direct", "price", "total", "r:materials", "r:labor", "r:equipment", "r:subcontract"]);

/** The distinct names of the line's rate sources, joined. */
export function sourceNames(line: Line, ctx: Pick<CellContext, "sourceName">): string {
  const names: string[] = [];
  for (const c of COMPONENTS) {
    const id = line.rateSources?.[c];
    if (!id) continue;
    const name = ctx.sourceName(id);
    if (name && !names.includes(name)) names.push(name);
  }
  return names.join("، ");
}

/** The number a numeric column sorts by; null shows empty and sorts last. */
export function priceCellNumber(line: Line, id: string, ctx: Pick<CellContext, "rates">): number | null {
  const status = lineStatus(line);
  if (id.startsWith("r:")) {
    const v = lineRates(line)[id.slice(2) as Component];
    return v ? v : null;
  }
  if (id === "direct") return status === "unpriced" ? null : directUnitCost(line);
  if (id === "price") return status === "unpriced" ? null : sellingUnitPrice(line, ctx.rates);
  if (id === "total") return status === "unpriced" || isPendingLine(line) ? null : lineSellTotal(line, ctx.rates);
  return null;
}

export function priceCellText(line: Line, id: string, ctx: CellContext): string {
  const t = ctx.t;
  if (NUMERIC.has(id)) {
    const v = priceCellNumber(line, id, ctx);
    if (v !== null) return formatMoney(v);
    if (id === "price") return t(UNPRICED_CELL);
    if (id === "total") return "—";
    return "";
  }
  if (id === "tkName") return typeof line.tkName === "string" ? line.tkName : "";
  if (id === "desc") return String(line.description ?? "");
  if (id === "qty") return isPendingLine(line) ? "" : formatQty(line.qty);
  if (id === "sources") return sourceNames(line, ctx);
  return cellText(line, id, t);
}

/** Numeric columns sort by their number; empty ones stay last. */
export function sortPriceLines(lines: readonly Line[], id: string, dir: 1 | -1, ctx: CellContext): Line[] {
  const keyed = lines.map((l, i) => {
    const num = NUMERIC.has(id) ? priceCellNumber(l, id, ctx) : id === "qty" ? (isPendingLine(l) ? null : l.qty) : undefined;
    return { l, i, num, text: num === undefined ? priceCellText(l, id, ctx) : "" };
  });
  keyed.sort((a, b) => {
    if (a.num !== undefined || b.num !== undefined) {
      if (a.num === null || b.num === null) return a.num === b.num ? a.i - b.i : a.num === null ? 1 : -1;
      return ((a.num as number) - (b.num as number)) * dir || a.i - b.i;
    }
    if (!a.text || !b.text) return !a.text === !b.text ? a.i - b.i : !a.text ? 1 : -1;
    return a.text.localeCompare(b.text, ["ar", "en"], { numeric: true }) * dir || a.i - b.i;
  });
  return keyed.map((k) => k.l);
}

export type StateFilter = "all" | "unpriced" | "suggested" | "partial";

export function passesState(line: Line, f: StateFilter, hasSuggestion: (l: Line) => boolean): boolean {
  if (f === "all") return true;
  const s = lineStatus(line);
  if (f === "partial") return s === "partial";
  if (f === "unpriced") return s === "unpriced";
  return s === "unpriced" && hasSuggestion(line);
}

export function matchesPriceSearch(line: Line, q: string): boolean {
  const s = q.trim().toLowerCase();
  if (!s) return true;
  return [line.description, line.code, line.zone].some((v) => typeof v === "string" && v.toLowerCase().includes(s));
}

/** The source note of one component rate in the line editor. */
export function rateSourceNote(line: Line, c: Component, badge: (id: string) => string, t: Translate = tr): string {
  const src = line.rateSources?.[c];
  if (isAnalysisSource(src)) return t("من تحليل السعر");
  if (c === "labor" && line.laborCalc && !src) return t("من حاسبة العمالة اليومية");
  if (c === "materials" && Array.isArray(line.materialCalc) && line.materialCalc.length && !src) return t("من تحليل المواد ({n})", { n: line.materialCalc.length });
  return src ? badge(src) : "";
}

export interface Bar {
  id: string;
  label: string;
  amount: number;
  /** Share with one decimal. */
  share: number;
  /** Width relative to the largest bar, 0 to 100. */
  width: number;
}

function bars(entries: { id: string; label: string; amount: number }[], base: number): Bar[] {
  const max = Math.max(0, ...entries.map((e) => e.amount));
  return entries.map((e) => ({ ...e, share: base > 0 ? roundDecimal((e.amount / base) * 100, 1) : 0, width: max > 0 ? (e.amount / max) * 100 : 0 }));
}

/** Direct cost by division, as a share of the subtotal. */
export function divisionBars(totals: ProjectTotals, t: Translate = tr): Bar[] {
  return bars(
    totals.byDivision.filter((d) => d.direct > 0).map((d) => ({ id: d.id, label: divisionLabel(d.id, t), amount: d.direct })),
    totals.subtotal,
  );
}

export const COMPONENT_LABELS: Record<Component, string> = { materials: "المواد", labor: "العمالة", equipment: "المعدات", subcontract: "مقاول الباطن" };

/** Direct cost by component, as a share of the direct cost. */
export function componentBars(totals: ProjectTotals, t: Translate = tr): Bar[] {
  return bars(
    COMPONENTS.filter((c) => totals.byComponent[c] > 0).map((c) => ({ id: c, label: t(COMPONENT_LABELS[c]), amount: totals.byComponent[c] })),
    totals.direct,
  );
}

/** The discount typed in the summary; 0 (or anything not above 0) removes it. */
export function typedDiscount(value: number, kind: Discount["kind"]): Discount | undefined {
  if (!Number.isFinite(value) || !(value > 0)) return undefined;
  return { kind, value: kind === "pct" ? Math.min(value, 100) : value };
}
