// The quick estimate by square metres and the project it creates.
import { textKey } from "../i18n";
import { newId, nowIso, zeroRates, type CompanyDb, type Line, type Project, type Settings } from "../data/model";
import { localDate } from "./followUp";

export const TYPES = ["villa", "apartment", "commercial", "renovation"] as const;
export const LEVELS = ["basic", "mid", "lux"] as const;
export type EstimateType = (typeof TYPES)[number];
export type Level = (typeof LEVELS)[number];

export const TYPE_LABELS: Record<EstimateType, string> = {
  villa: textKey("فيلا"),
  apartment: textKey("شقة"),
  commercial: textKey("مبنى تجاري"),
  renovation: textKey("ترميم"),
};
export const LEVEL_LABELS: Record<Level, string> = {
  basic: textKey("اقتصادي"),
  mid: textKey("متوسط"),
  lux: textKey("فاخر"),
};

export const PAST_LIMIT = 12;

export function rateKey(t: EstimateType, l: Level): string {
  return `${t}|${l}`;
}

export function rememberedRate(settings: Settings, t: EstimateType, l: Level): number {
  const rates = settings.m2Rates as Record<string, unknown> | undefined;
  const v = rates && Object.prototype.hasOwnProperty.call(rates, rateKey(t, l)) ? rates[rateKey(t, l)] : 0;
  return typeof v === "number" && Number.isFinite(v) ? v : 0;
}

export function withRate(settings: Settings, t: EstimateType, l: Level, rate: number): Settings {
  const rates = { ...((settings.m2Rates as Record<string, number> | undefined) ?? {}) };
  rates[rateKey(t, l)] = rate;
  return { ...settings, m2Rates: rates };
}

export interface PastProject {
  id: string;
  name: string;
  perM2: number;
}

/** Earlier priced projects with an area, most recent first. */
export function pastProjects(db: CompanyDb, totalOf: (p: Project) => number): PastProject[] {
  return db.projects
    .filter((p) => p.isSample !== true && (p.builtUpArea ?? 0) > 0)
    .map((p) => ({ p, total: totalOf(p) }))
    .filter((x) => x.total > 0)
    .sort((a, b) => (b.p.createdAt ?? "").localeCompare(a.p.createdAt ?? ""))
    .slice(0, PAST_LIMIT)
    .map(({ p, total }) => ({ id: p.id, name: p.name, perM2: total / p.builtUpArea! }));
}

export interface Estimate {
  rate: number;
  before: number;
  low: number;
  high: number;
  withTax: number;
}

const money = (x: number) => Math.round(x * 100 + (x >= 0 ? 1e-7 : -1e-7)) / 100;

export function estimate(typedRate: number, area: number, vatPct: number, chosen: readonly PastProject[] = []): Estimate {
  const rate = chosen.length ? chosen.reduce((s, p) => s + p.perM2, 0) / chosen.length : typedRate;
  const before = money(rate * area);
  return { rate, before, low: money(before * 0.9), high: money(before * 1.1), withTax: money(before * (1 + vatPct / 100)) };
}

/** The markup factor the project's percentages (the company defaults) put on a line. */
export function markupOf(s: Settings): number {
  return (1 + (s.overheadPct + s.contingencyPct) / 100) * (1 + s.profitPct / 100);
}

export function estimateProject(settings: Settings, t: EstimateType, l: Level, area: number, est: Estimate, texts: { t: string; l: string; name: string; notes: string }): Project {
  const lineId = newId();
  const subcontract = Math.round((est.rate / markupOf(settings)) * 10_000) / 10_000;
  return {
    id: newId(),
    createdAt: nowIso(),
    name: texts.name,
    city: settings.city,
    status: "draft",
    builtUpArea: area,
    notes: texts.notes,
    overheadPct: null,
    contingencyPct: null,
    profitPct: null,
    // An all-in line: the pricing reads `fullPrice` as a flag.
    lines: [{
      id: lineId, division: "structural", code: "", description: texts.name, unit: "م²", qty: area,
      rates: { ...zeroRates(), subcontract }, fullPrice: true,
    } as unknown as Line],
    estimate: { type: t, level: l, area, rate: est.rate, lineId, date: localDate() },
    qtyStage: { status: "ready", version: 1, handedAt: nowIso() },
  };
}
