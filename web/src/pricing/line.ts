// The price of one bill line: direct cost from the four components, waste on materials,
// markups, selling price and line total.

import { emptyRates, type Component, type Line, type Project, type Rates, type Settings } from "./model";
import { roundMoney } from "./money";
import { tr, type Translate } from "./external";

export interface EffectiveRates {
  overheadPct: number;
  contingencyPct: number;
  profitPct: number;
  vatPct: number;
}

function num(v: unknown): number {
  return typeof v === "number" && Number.isFinite(v) ? v : 0;
}

/** The project's own percentages where set (0 included), else the company's; VAT is always the company's. */
export function effectiveRates(project: Pick<Project, "overheadPct" | "contingencyPct" | "profitPct">, settings: Settings): EffectiveRates {
  const own = (v: number | null | undefined, dflt: number) => (typeof v === "number" && Number.isFinite(v) ? v : num(dflt));
  return {
    overheadPct: own(project.overheadPct, settings.overheadPct),
    contingencyPct: own(project.contingencyPct, settings.contingencyPct),
    profitPct: own(project.profitPct, settings.profitPct),
    vatPct: num(settings.vatPct),
  };
}

/** Profit is taken on cost plus overhead plus contingency. */
export function markupFactor(r: EffectiveRates): number {
  return (1 + (r.overheadPct + r.contingencyPct) / 100) * (1 + r.profitPct / 100);
}

// Source ids of rates that came from a price analysis: prefix, item id, component, total in cents.
export const ANALYSIS_SOURCE_PREFIX = "an:";

export function analysisSourceId(itemId: string, component: Component, total: number): string {
  return `${ANALYSIS_SOURCE_PREFIX}${itemId}:${component}:${Math.round(total * 100)}`;
}

export function isAnalysisSource(source: unknown): boolean {
  return typeof source === "string" && source.startsWith(ANALYSIS_SOURCE_PREFIX);
}

export function lineRates(line: Pick<Line, "rates">): Rates {
  return readRates(line, emptyRates());
}

/** The line's rates written into `into` (a loop over many lines reuses one record). */
export function readRates(line: Pick<Line, "rates">, into: Rates): Rates {
  const r = line.rates;
  into.materials = num(r?.materials);
  into.labor = num(r?.labor);
  into.equipment = num(r?.equipment);
  into.subcontract = num(r?.subcontract);
  return into;
}

export function rateSum(line: Pick<Line, "rates">): number {
  const r = lineRates(line);
  return r.materials + r.labor + r.equipment + r.subcontract;
}

/** An analysis already holds each material's waste, so its materials rate takes none. */
export function wasteFactor(line: Pick<Line, "rateSources" | "wastePct">): number {
  if (isAnalysisSource(line.rateSources?.materials)) return 1;
  return 1 + Math.max(0, num(line.wastePct)) / 100;
}

export function directUnitCost(line: Pick<Line, "rates" | "rateSources" | "wastePct">): number {
  const r = lineRates(line);
  return r.materials + r.labor + r.equipment + r.subcontract + r.materials * (wasteFactor(line) - 1);
}

export function sellingUnitPrice(line: Pick<Line, "rates" | "rateSources" | "wastePct">, rates: EffectiveRates): number {
  return roundMoney(directUnitCost(line) * markupFactor(rates));
}

export function isPendingLine(line: Pick<Line, "qtyPending" | "qty">): boolean {
  return line.qtyPending === true || !(num(line.qty) > 0);
}

export function lineSellTotal(line: Line, rates: EffectiveRates): number {
  if (isPendingLine(line)) return 0;
  return roundMoney(line.qty * sellingUnitPrice(line, rates));
}

/** The parts a priced line lacks: materials and labour, unless the line is all-in, design or subcontracted. */
export function missingParts(line: Pick<Line, "rates" | "fullPrice" | "division">, r: Rates = lineRates(line)): Component[] {
  if (line.fullPrice === true || line.division === "design") return [];
  if (r.subcontract > 0) return [];
  if (r.materials === 0 && r.labor === 0 && r.equipment === 0) return [];
  const out: Component[] = [];
  if (r.materials === 0) out.push("materials");
  if (r.labor === 0) out.push("labor");
  return out;
}

export const COMPONENT_NAMES: Record<Component, string> = {
  materials: "المواد",
  labor: "العمالة",
  equipment: "المعدات",
  subcontract: "مقاول الباطن",
};

export function componentName(c: Component, t: Translate = tr): string {
  return t(COMPONENT_NAMES[c]);
}

export function missingPartsText(keys: Component[], t: Translate = tr): string {
  if (!keys.length) return "";
  const names = keys.map((k) => componentName(k, t)).join(t(" و"));
  return t("ينقص البند سعر {parts}", { parts: names });
}

export type LineStatus = "unpriced" | "partial" | "priced";

export function lineStatus(line: Line): LineStatus {
  return statusOf(line, lineRates(line));
}

/** The status from rates already read. */
export function statusOf(line: Pick<Line, "rates" | "fullPrice" | "division">, r: Rates): LineStatus {
  if (r.materials + r.labor + r.equipment + r.subcontract === 0) return "unpriced";
  return missingParts(line, r).length ? "partial" : "priced";
}
