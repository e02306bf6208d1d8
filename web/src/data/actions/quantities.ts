// Actions of the quantity stage and of priced input: hand-off, priced bills,
// learnt quotation prices, market estimates and accepted analyses.

import {
  type CompanyDb,
  hasPositiveRate,
  type Item,
  type Line,
  type MarketRef,
  newId,
  nowIso,
  type Price,
  type Project,
  type QtyStage,
  RATE_KEYS,
  type RateKey,
  type SnapshotRow,
  today,
  zeroRates,
} from "../model";
import { PROJECT_PRICE_SOURCE } from "../loadSteps";
import { pricing } from "../pricingRules";
import { change } from "../store";
import { onProject, replaceProject, without } from "./common";
import { type ColumnSetting, withStartingStage } from "./lines";

function snapshotOf(lines: readonly Line[]): SnapshotRow[] {
  return lines.map((l) => ({ id: l.id, description: l.description, unit: l.unit, qty: l.qty, division: l.division }));
}

/** The stage after a hand-off: a new snapshot and what changed against the one before. */
export function handedStage(stage: QtyStage | undefined, lines: readonly Line[]): QtyStage {
  const snapshot = snapshotOf(lines);
  const next: QtyStage = { ...(stage ?? { status: "ready", version: 0 }), status: "ready", version: (stage?.version ?? 0) + 1, handedAt: nowIso(), snapshot };
  delete next.lastDiff;
  const before = stage?.snapshot;
  if (Array.isArray(before)) {
    const now = new Map(snapshot.map((r) => [r.id, r]));
    const old = new Set(before.map((r) => r.id));
    const changed: { id: string; from: number; to: number }[] = [];
    for (const r of before) {
      const n = now.get(r.id);
      if (n && Math.abs(n.qty - r.qty) > 1e-9) changed.push({ id: r.id, from: r.qty, to: n.qty });
    }
    next.lastDiff = {
      added: snapshot.filter((r) => !old.has(r.id)).map((r) => r.id),
      removed: before.filter((r) => !now.has(r.id)),
      changed,
    };
  }
  return next;
}

function cityOf(db: CompanyDb, p: Project): string {
  return (typeof p.city === "string" && p.city.trim()) || db.settings.city;
}

/** Hands the quantities to pricing; answers the number of lines priced from the library. */
export function handOff(projectId: string): number {
  return onProject(projectId, 0, (p, db) => {
    // Lines the analysis only proposed are priced when the user accepts them.
    const open = p.lines.filter((l) => l.suggested !== true);
    const priced = pricing().priceUnpricedLines(open, db, cityOf(db, p));
    const byId = new Map(priced.lines.map((l) => [l.id, l]));
    const lines = p.lines.map((l) => byId.get(l.id) ?? l);
    return [{ ...p, lines, qtyStage: handedStage(p.qtyStage, lines) }, priced.priced];
  });
}

/** Appends the lines of a priced bill; a quantity stage counts it as handed off. */
export function importPricedBoq(projectId: string, lines: readonly Line[], clearMarkups: boolean): void {
  onProject(projectId, undefined, (p) => {
    const all = [...p.lines, ...lines];
    const next: Project = { ...p, lines: all };
    if (clearMarkups) {
      next.overheadPct = 0;
      next.contingencyPct = 0;
      next.profitPct = 0;
    }
    if (p.qtyStage) next.qtyStage = handedStage(p.qtyStage, all);
    return [next, undefined];
  });
}

/** A new library item learnt from a priced bill, with the rates and the lines that gave it. */
export interface LearntItem {
  code?: string;
  division: string;
  name: string;
  unit: string;
  rates: Partial<Record<RateKey, number>>;
  lineIds: string[];
}

/** A price of an existing item learnt from a priced bill. */
export interface LearntUpdate {
  itemId: string;
  covers: RateKey;
  price: number;
  lineIds: string[];
}

export interface LearntPrices {
  updates: readonly LearntUpdate[];
  newItems: readonly LearntItem[];
}

/** Records the prices a priced bill taught; the named lines take the item and the new price ids. */
export function learnQuotePrices(projectId: string, result: LearntPrices): void {
  change((db) => {
    const p = db.projects.find((x) => x.id === projectId);
    if (!p) return [db, undefined];
    const city = cityOf(db, p);
    const date = today();
    const fromProject = (p.name ?? "").trim();
    const items: Item[] = [];
    const prices: Price[] = [];
    const links = new Map<string, { itemId: string; sources: Partial<Record<RateKey, string>> }>();
    const link = (lineIds: readonly string[], itemId: string, covers: RateKey, priceId: string) => {
      for (const id of lineIds) {
        const l = links.get(id) ?? { itemId, sources: {} };
        l.itemId = itemId;
        l.sources[covers] = priceId;
        links.set(id, l);
      }
    };
    const price = (itemId: string, covers: RateKey, value: number): Price => {
      const rec: Price = { id: newId(), itemId, source: PROJECT_PRICE_SOURCE, covers, price: value, includesVat: false, date, city, note: "" };
      if (fromProject) rec.fromProject = fromProject;
      prices.push(rec);
      return rec;
    };
    for (const n of result.newItems) {
      const item: Item = { id: newId(), createdAt: nowIso(), code: n.code ?? "", division: n.division, category: "", name: n.name, spec: "", unit: n.unit };
      items.push(item);
      for (const c of RATE_KEYS) {
        const v = n.rates[c];
        if (typeof v === "number") link(n.lineIds, item.id, c, price(item.id, c, v).id);
      }
    }
    for (const u of result.updates) link(u.lineIds, u.itemId, u.covers, price(u.itemId, u.covers, u.price).id);
    if (prices.length === 0 && items.length === 0) return [db, undefined];
    const lines = p.lines.map((l) => {
      const got = links.get(l.id);
      return got ? { ...l, itemId: got.itemId, rateSources: { ...(l.rateSources ?? {}), ...got.sources } } : l;
    });
    const next = replaceProject({ ...db, items: [...db.items, ...items], prices: [...db.prices, ...prices] }, { ...p, lines });
    return [next, undefined];
  });
}

/** A market range for one line. */
export interface MarketEstimate {
  id: string;
  covers: RateKey;
  low: number;
  mid: number;
  high: number;
  date?: string;
  note?: string;
  models?: MarketRef["models"];
  currency?: string;
}

function refFor(line: Line, e: MarketEstimate, city: string, estimated: boolean): MarketRef {
  const ref: MarketRef = { covers: e.covers, low: e.low, mid: e.mid, high: e.high, date: e.date ?? today(), city, estimated, note: e.note ?? "" };
  if (estimated) {
    ref.pending = true;
    ref.forDesc = line.description;
  } else ref.ref = true;
  if (e.models) ref.models = e.models;
  if (e.currency) ref.currency = e.currency;
  return ref;
}

/** Gives lines a pending market estimate; the price enters the library when the user keeps its middle value. */
export function addMarketEstimates(projectId: string, list: readonly MarketEstimate[]): void {
  const byLine = new Map(list.map((e) => [e.id, e]));
  onProject(projectId, undefined, (p, db) => {
    const city = cityOf(db, p);
    let changed = false;
    const lines = p.lines.map((l) => {
      const e = byLine.get(l.id);
      if (!e) return l;
      changed = true;
      return { ...l, marketRef: refFor(l, e, city, true) };
    });
    return [changed ? { ...p, lines } : p, undefined];
  });
}

/** Gives lines a confirmed reference price and records it in the library at once. */
export function addRefPrices(projectId: string, list: readonly MarketEstimate[]): void {
  const byLine = new Map(list.map((e) => [e.id, e]));
  change((db) => {
    const p = db.projects.find((x) => x.id === projectId);
    if (!p) return [db, undefined];
    const city = cityOf(db, p);
    const withRefs = p.lines.filter((l) => byLine.has(l.id)).map((l) => ({ ...l, marketRef: refFor(l, byLine.get(l.id)!, city, false) }));
    if (withRefs.length === 0) return [db, undefined];
    const saved = pricing().saveMarketRefs({ ...p, lines: withRefs }, db);
    const byId = new Map(saved.lines.map((l) => [l.id, l]));
    const project = { ...p, lines: p.lines.map((l) => byId.get(l.id) ?? l) };
    return [replaceProject({ ...db, items: [...db.items, ...saved.newItems], prices: [...db.prices, ...saved.newPrices] }, project), undefined];
  });
}

/** Accepts an analysis result into a new or existing project. */
export function applyAnalysis(
  project: Project,
  incoming: readonly Line[],
  items: readonly Item[],
  prices: readonly Price[],
  extra?: unknown,
): void {
  change((db) => {
    let next: CompanyDb = { ...db, items: [...db.items, ...items], prices: [...db.prices, ...prices] };
    const stored = db.projects.find((p) => p.id === project.id);
    let p: Project = stored ?? withStartingStage({ ...project, lines: project.lines ?? [] }, db.settings);
    let lines = [...incoming];
    if (p.qtyStage) {
      lines = lines.map((l) => ({ ...without(l, ["rateSources"]), rates: zeroRates() }));
    } else if (lines.some((l) => l.marketRef)) {
      const saved = pricing().saveMarketRefs({ ...p, lines }, next);
      lines = saved.lines;
      next = { ...next, items: [...next.items, ...saved.newItems], prices: [...next.prices, ...saved.newPrices] };
    }
    // Custom columns the lines bring.
    const cols: ColumnSetting[] = Array.isArray(p.qtyCols) ? [...(p.qtyCols as ColumnSetting[])] : [];
    const known = new Set(cols.map((c) => c.id));
    let newColumns = false;
    for (const l of lines) {
      if (!l.extra || typeof l.extra !== "object") continue;
      for (const key of Object.keys(l.extra)) {
        if (!key.startsWith("c:") || known.has(key)) continue;
        known.add(key);
        cols.push({ id: key, name: key.slice(2) });
        newColumns = true;
      }
    }
    const bySrc = new Map<string, number>();
    p.lines.forEach((l, i) => {
      if (l.srcKey) bySrc.set(l.srcKey, i);
    });
    const merged = [...p.lines];
    for (const l of lines) {
      const at = l.srcKey ? bySrc.get(l.srcKey) : undefined;
      if (at === undefined) {
        merged.push(l);
        continue;
      }
      const old = merged[at]!;
      const kept: Line = { ...l, id: old.id };
      if (hasPositiveRate(old)) {
        kept.rates = old.rates;
        if (old.rateSources) kept.rateSources = old.rateSources;
        else delete kept.rateSources;
        if (old.itemId) kept.itemId = old.itemId;
        else delete kept.itemId;
        if (old.fullPrice !== undefined) kept.fullPrice = old.fullPrice;
        else delete kept.fullPrice;
      }
      if (old.wastePct !== undefined) kept.wastePct = old.wastePct;
      if (!l.marketRef && old.marketRef) kept.marketRef = old.marketRef;
      merged[at] = kept;
    }
    p = { ...p, lines: merged };
    if (newColumns) p.qtyCols = cols;
    if (p.qtyStage?.status === "ready") p.qtyStage = { ...p.qtyStage, status: "draft" };
    if (extra !== undefined) p.lastAnalysis = extra;
    next = stored ? replaceProject(next, p) : { ...next, projects: [...next.projects, p] };
    return [next, undefined];
  });
}
