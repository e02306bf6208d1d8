// Valuing a price analysis, and turning the calculators into one.

import { COMPONENTS, type AnalysisRow, type CompanyDb, type Component, type Item, type LaborInput, type MaterialRow, type Resource } from "./model";
import { roundMoney, todayText, roundDecimal } from "./money";
import { currentPrice } from "./prices";
import { normalizeText } from "./external";

export interface AnalysisLine {
  row: AnalysisRow;
  resource: Resource | null;
  price: number;
  value: number;
  stale: boolean;
}

export interface AnalysisValue {
  lines: AnalysisLine[];
  totals: Record<Component, number>;
  missing: boolean;
}

export function resourceIndex(db: Pick<CompanyDb, "resources">): Map<string, Resource> {
  return new Map((db.resources ?? []).map((r) => [r.id, r]));
}

export function valueAnalysis(rows: readonly AnalysisRow[], db: Pick<CompanyDb, "resources" | "settings">, today: Date = new Date()): AnalysisValue {
  const byId = resourceIndex(db);
  const totals = { materials: 0, labor: 0, equipment: 0, subcontract: 0 };
  const lines: AnalysisLine[] = [];
  let missing = false;
  for (const row of rows ?? []) {
    const resource = byId.get(row.resourceId) ?? null;
    if (!resource) {
      missing = true;
      lines.push({ row, resource: null, price: 0, value: 0, stale: false });
      continue;
    }
    const cp = currentPrice(resource, db.settings, today);
    if (!cp.entry || !(cp.price > 0)) missing = true;
    const waste = 1 + Math.max(0, Number(row.wastePct) || 0) / 100;
    const value = roundMoney((Number(row.qty) || 0) * cp.price * waste);
    lines.push({ row, resource, price: cp.price, value, stale: cp.stale });
    if ((COMPONENTS as readonly string[]).includes(resource.kind)) totals[resource.kind] = roundMoney(totals[resource.kind] + value);
  }
  return { lines, totals, missing };
}

/** The item's analysis totals above 0, by component. */
export function analysisRates(item: Pick<Item, "analysis">, db: Pick<CompanyDb, "resources" | "settings">, today: Date = new Date()): Partial<Record<Component, number>> {
  const out: Partial<Record<Component, number>> = {};
  if (!item.analysis || item.analysis.length === 0) return out;
  const { totals } = valueAnalysis(item.analysis, db, today);
  for (const k of COMPONENTS) if (totals[k] > 0) out[k] = totals[k];
  return out;
}

export interface CalculatorAnalysis {
  rows: AnalysisRow[];
  /** Resources that did not exist yet and must be saved with the analysis. */
  created: Resource[];
}

const LABOR_RESOURCE_NAME = "عامل";
const LABOR_RESOURCE_UNIT = "يوم";

function findResource(pool: readonly Resource[], kind: Component, name: string, unit: string, price?: number): Resource | undefined {
  const n = normalizeText(name);
  const u = normalizeText(unit);
  return pool.find(
    (r) =>
      r.kind === kind &&
      normalizeText(r.name) === n &&
      normalizeText(r.unit) === u &&
      (price === undefined || (r.prices ?? []).some((p) => p.price === price)),
  );
}

/** Calculator rows and labour input as analysis rows, reusing resources of the same kind, name and unit. */
export function calculatorsToAnalysis(
  materialRows: readonly MaterialRow[],
  labor: LaborInput | undefined,
  resources: readonly Resource[],
  newId: () => string = () => crypto.randomUUID(),
  now: Date = new Date(),
): CalculatorAnalysis {
  const created: Resource[] = [];
  const rows: AnalysisRow[] = [];
  const make = (kind: Component, name: string, unit: string, price: number): Resource => {
    // A labour resource is reused only when it is priced at this wage, or the analysis would value it otherwise.
    const wage = kind === "labor" ? price : undefined;
    const existing = findResource(resources, kind, name, unit, wage) ?? findResource(created, kind, name, unit, wage);
    if (existing) return existing;
    const r: Resource = {
      id: newId(),
      name,
      unit,
      kind,
      prices: price > 0 ? [{ id: newId(), price, includesVat: false, date: todayText(now) }] : [],
      createdAt: now.toISOString(),
    };
    created.push(r);
    return r;
  };
  for (const m of materialRows) {
    const name = String(m.name ?? "").trim();
    const per = Number(m.per);
    if (!name || !(per > 0)) continue;
    const r = make("materials", name, String(m.unit ?? "").trim(), Number(m.price) || 0);
    rows.push({ resourceId: r.id, qty: per });
  }
  if (labor && labor.wage > 0 && labor.crew > 0 && labor.output > 0) {
    const r = make("labor", LABOR_RESOURCE_NAME, LABOR_RESOURCE_UNIT, labor.wage);
    rows.push({ resourceId: r.id, qty: roundDecimal(labor.crew / labor.output, 4) });
  }
  return { rows, created };
}
