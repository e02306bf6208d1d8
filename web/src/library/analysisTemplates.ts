// Analysis templates (company settings) and the template steps of the price-analysis editor:
// offering them, applying one to an item's analysis, and saving an analysis as a template.

import { normalise } from "../data/text";
import { materialPriceOf } from "../pricing/calculators";
import { isComponent, type AnalysisRow, type Component, type Resource, type Settings } from "../pricing/model";
import { todayText } from "../pricing/money";
import { keywordList, materialTemplates, templateFits } from "./materialTemplates";

export const ANALYSIS_TEMPLATES_KEY = "analysisTemplates";
const TEMPLATE_LIMIT = 500;
const ROW_LIMIT = 200;

export interface AnalysisTemplateRow {
  name: string;
  unit: string;
  kind: Component;
  qty: number;
  wastePct: number;
}

export interface AnalysisTemplate {
  id: string;
  label: string;
  unit: string;
  keywords: string;
  rows: AnalysisTemplateRow[];
}

const str = (v: unknown, max = 200) => (typeof v === "string" ? v.slice(0, max) : "");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);

export function analysisTemplates(settings: Record<string, unknown>): AnalysisTemplate[] {
  const raw = settings[ANALYSIS_TEMPLATES_KEY];
  if (!Array.isArray(raw)) return [];
  const out: AnalysisTemplate[] = [];
  for (const x of raw.slice(0, TEMPLATE_LIMIT)) {
    if (!x || typeof x !== "object") continue;
    const o = x as Record<string, unknown>;
    if (!str(o.id) || !str(o.label)) continue;
    const rows = Array.isArray(o.rows) ? o.rows.slice(0, ROW_LIMIT) : [];
    out.push({
      id: str(o.id),
      label: str(o.label),
      unit: str(o.unit, 40),
      keywords: str(o.keywords, 1000),
      rows: rows
        .filter((r): r is Record<string, unknown> => !!r && typeof r === "object" && !!str((r as Record<string, unknown>).name))
        .map((r) => ({ name: str(r.name), unit: str(r.unit, 40), kind: isComponent(r.kind) ? r.kind : "materials", qty: num(r.qty), wastePct: Math.min(50, num(r.wastePct)) })),
    });
  }
  return out;
}

export interface OfferedTemplate {
  key: string;
  label: string;
  fits: boolean;
  rows: AnalysisTemplateRow[];
}

/** Analysis templates then material templates, those fitting the item's name first (shown with "★ "). */
export function offeredTemplates(settings: Record<string, unknown>, itemName: string): OfferedTemplate[] {
  const name = normalise(itemName);
  const list: OfferedTemplate[] = [];
  for (const t of analysisTemplates(settings)) {
    const keys = [...keywordList(t.keywords), normalise(t.label)].filter(Boolean);
    list.push({ key: `a:${t.id}`, label: t.label, fits: !!name && keys.some((k) => name.includes(k)), rows: t.rows });
  }
  for (const t of materialTemplates(settings)) {
    list.push({
      key: `m:${t.id}`,
      label: t.label,
      fits: templateFits(t, itemName),
      rows: t.rows.map((r) => ({ name: r.name, unit: r.unit, kind: "materials" as Component, qty: r.per, wastePct: 0 })),
    });
  }
  return [...list.filter((t) => t.fits), ...list.filter((t) => !t.fits)];
}

export interface Applied {
  rows: AnalysisRow[];
  created: Resource[];
}

/** The template's rows added to the analysis; missing resources made (materials at remembered prices), none twice. */
export function applyTemplate(
  rows: readonly AnalysisRow[],
  template: Pick<OfferedTemplate, "rows">,
  resources: readonly Resource[],
  settings: Pick<Settings, "materialPrices">,
  newId: () => string = () => crypto.randomUUID(),
  now: Date = new Date(),
): Applied {
  const out = [...rows];
  const created: Resource[] = [];
  const used = new Set(rows.map((r) => r.resourceId));
  const find = (pool: readonly Resource[], t: AnalysisTemplateRow) =>
    pool.find((r) => r.kind === t.kind && normalise(r.name) === normalise(t.name) && normalise(r.unit) === normalise(t.unit));
  for (const t of template.rows) {
    let res = find(resources, t) ?? find(created, t);
    if (!res) {
      const price = t.kind === "materials" ? materialPriceOf(settings, t.name) : 0;
      res = {
        id: newId(), name: t.name, unit: t.unit, kind: t.kind, createdAt: now.toISOString(),
        prices: price > 0 ? [{ id: newId(), price, includesVat: false, date: todayText(now) }] : [],
      };
      created.push(res);
    }
    if (used.has(res.id)) continue;
    used.add(res.id);
    const row: AnalysisRow = { resourceId: res.id, qty: t.qty };
    if (t.kind === "materials" && t.wastePct > 0) row.wastePct = t.wastePct;
    out.push(row);
  }
  return { rows: out, created };
}

/** "احفظه قالباً لبنود مشابهة": the analysis as a template labelled with the item name, replacing one of that label. */
export function saveAsTemplate<S extends Record<string, unknown>>(
  settings: S,
  item: { name: string; unit: string },
  rows: readonly AnalysisRow[],
  resources: readonly Resource[],
  newId: () => string = () => crypto.randomUUID(),
): S {
  const byId = new Map(resources.map((r) => [r.id, r]));
  const label = item.name.trim();
  const list = analysisTemplates(settings);
  const old = list.find((t) => normalise(t.label) === normalise(label));
  const template: AnalysisTemplate = {
    id: old?.id ?? newId(),
    label,
    unit: item.unit,
    keywords: old?.keywords ?? "",
    rows: rows.flatMap((r) => {
      const res = byId.get(r.resourceId);
      return res ? [{ name: res.name, unit: res.unit, kind: res.kind, qty: r.qty, wastePct: r.wastePct ?? 0 }] : [];
    }),
  };
  const next = old ? list.map((t) => (t.id === old.id ? template : t)) : [...list, template];
  return { ...settings, [ANALYSIS_TEMPLATES_KEY]: next };
}
