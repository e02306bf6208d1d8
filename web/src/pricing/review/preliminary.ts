// The preliminary quotation of a project started from a quick square-metre estimate: its value and
// range, and how the priced result compares with it.

import type { Project, Settings } from "../model";
import { projectTotals } from "../totals";
import { roundMoney } from "../money";

export interface Estimate {
  type: string;
  level: string;
  area: number;
  rate: number;
  lineId?: string;
  date?: string;
}

/** The project's estimate record, when it is a usable one. */
export function estimateOf(project: Pick<Project, "estimate">): Estimate | null {
  const e = project.estimate;
  if (!e || typeof e !== "object") return null;
  const r = e as Record<string, unknown>;
  const area = typeof r.area === "number" && Number.isFinite(r.area) ? r.area : 0;
  const rate = typeof r.rate === "number" && Number.isFinite(r.rate) ? r.rate : 0;
  if (!(area > 0) || !(rate > 0)) return null;
  return {
    type: typeof r.type === "string" ? r.type : "",
    level: typeof r.level === "string" ? r.level : "",
    area,
    rate,
    lineId: typeof r.lineId === "string" ? r.lineId : undefined,
    date: typeof r.date === "string" ? r.date : undefined,
  };
}

export interface PreliminaryRange {
  value: number;
  rateLow: number;
  rateHigh: number;
  from: number;
  to: number;
  vatFrom: number;
  vatTo: number;
  totalFrom: number;
  totalTo: number;
}

/** The range of the preliminary quotation: ±10 % of the rate over the area, before and with VAT. */
export function preliminaryRange(e: Estimate, vatPct: number): PreliminaryRange {
  const rateLow = roundMoney(e.rate * 0.9);
  const rateHigh = roundMoney(e.rate * 1.1);
  const from = roundMoney(rateLow * e.area);
  const to = roundMoney(rateHigh * e.area);
  const vatFrom = roundMoney((from * vatPct) / 100);
  const vatTo = roundMoney((to * vatPct) / 100);
  return { value: roundMoney(e.rate * e.area), rateLow, rateHigh, from, to, vatFrom, vatTo, totalFrom: roundMoney(from + vatFrom), totalTo: roundMoney(to + vatTo) };
}

export interface PricedComparison {
  total: number;
  perM2: number;
  /** Signed fraction against the estimate's value. */
  change: number;
  far: boolean;
  /** The stored rate of this type and level, and whether the new one differs enough to offer storing. */
  stored: number | undefined;
  offerUpdate: boolean;
}

export function m2RateKey(e: Pick<Estimate, "type" | "level">): string {
  return `${e.type}|${e.level}`;
}

/** Once every line is priced: the priced total against the estimate. */
export function pricedComparison(project: Project, settings: Settings, e: Estimate): PricedComparison | null {
  const t = projectTotals(project, settings);
  if (!project.lines.length || t.unpricedLines > 0 || t.partialLines > 0) return null;
  const area = typeof project.builtUpArea === "number" && project.builtUpArea > 0 ? project.builtUpArea : e.area;
  const value = e.rate * e.area;
  const perM2 = t.net / area;
  const change = value > 0 ? (t.net - value) / value : 0;
  const rates = settings.m2Rates;
  const stored = rates && typeof rates === "object" && Object.prototype.hasOwnProperty.call(rates, m2RateKey(e)) ? (rates as Record<string, unknown>)[m2RateKey(e)] : undefined;
  const storedRate = typeof stored === "number" && Number.isFinite(stored) ? stored : undefined;
  return {
    total: t.net,
    perM2,
    change,
    far: Math.abs(change) > 0.1,
    stored: storedRate,
    offerUpdate: storedRate === undefined || Math.abs(perM2 - storedRate) > 0.5,
  };
}

/** The company settings with the type and level's rate set, in cents. */
export function withM2Rate(settings: Settings, e: Pick<Estimate, "type" | "level">, perM2: number): Settings {
  const own = settings.m2Rates && typeof settings.m2Rates === "object" ? (settings.m2Rates as Record<string, number>) : {};
  return { ...settings, m2Rates: { ...own, [m2RateKey(e)]: roundMoney(perM2) } };
}

/** A quantity template chosen for the estimate: its lines replace the estimate line, and the take-off stage is a draft again. */
export function withTemplateLines(project: Project, lines: Project["lines"]): Project {
  const e = estimateOf(project);
  const kept = project.lines.filter((l) => !e?.lineId || l.id !== e.lineId);
  const stage = project.qtyStage;
  const version = stage && typeof stage.version === "number" ? stage.version : 0;
  return { ...project, lines: [...kept, ...lines], qtyStage: { ...(stage ?? {}), status: "draft", version } as Project["qtyStage"] };
}
