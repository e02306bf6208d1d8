// Rules of the price library screen: the entry each component shows, the preferred entry, the
// supplier comparison, the stale-price request, and the items tab's filters and sort orders.

import { COMPONENTS, type CompanyDb, type Component, type Item, type Line, type PriceRecord } from "../pricing/model";
import { roundMoney, todayText } from "../pricing/money";
import { isStale, netOfVat, rankEntries } from "../pricing/prices";
import { analysisRates } from "../pricing/analysis";
import { DIVISION_IDS, normalizeText } from "../pricing/external";
import { itemPrices } from "../pricing/suggest";
import { costLabel, PRICE_SOURCES } from "../analysis/model/vocab";

type Db = Pick<CompanyDb, "items" | "prices" | "resources" | "settings">;

export const DEFAULT_DIVISION = "architectural";

/** The components an item of a division is priced in: design items have their single design component. */
export function componentsOf(division: string): readonly Component[] {
  return division === "design" ? ["labor"] : COMPONENTS;
}

/** Whether pricing takes the entry: fresh and not a market estimate. */
export function usedByPricing(p: PriceRecord, staleDays: number, today: Date = new Date()): boolean {
  return p.source !== "market" && !isStale(p, staleDays, today);
}

export interface ComponentEntry {
  component: Component;
  entry: PriceRecord;
  net: number;
  /** Other entries of this component. */
  others: number;
  used: boolean;
}

/** The entry a component shows: fresh non-market entries, else all; preferred, same city, newest. */
export function currentEntry(entries: readonly PriceRecord[], component: Component, db: Pick<Db, "settings">, today: Date = new Date()): ComponentEntry | null {
  const all = entries.filter((p) => p.covers === component);
  if (all.length === 0) return null;
  const fresh = all.filter((p) => usedByPricing(p, db.settings.staleDays, today));
  const entry = rankEntries(fresh.length ? fresh : all, db.settings.city)[0]!;
  return {
    component,
    entry,
    net: roundMoney(netOfVat(entry, db.settings.vatPct)),
    others: all.length - 1,
    used: usedByPricing(entry, db.settings.staleDays, today),
  };
}

export type PriceCell =
  | { component: Component; kind: "entry"; shown: ComponentEntry }
  | { component: Component; kind: "analysis"; total: number };

/** What the price cell of an item shows per component; empty for an item without prices or analysis. */
export function priceCell(item: Item, db: Db, today: Date = new Date()): PriceCell[] {
  const entries = itemPrices(db, item.id);
  const fromAnalysis = analysisRates(item, db, today);
  const out: PriceCell[] = [];
  for (const c of COMPONENTS) {
    const shown = currentEntry(entries, c, db, today);
    const total = fromAnalysis[c];
    if (total !== undefined && !(shown?.entry.preferred && shown.used)) out.push({ component: c, kind: "analysis", total });
    else if (shown) out.push({ component: c, kind: "entry", shown });
  }
  return out;
}

/** The item's price for sorting: the current net prices summed over its components. */
export function itemPriceSum(item: Item, db: Db, today: Date = new Date()): number {
  let sum = 0;
  for (const cell of priceCell(item, db, today)) sum += cell.kind === "entry" ? cell.shown.net : cell.total;
  return roundMoney(sum);
}

/** Makes one entry the only preferred one of its item's component ("اعتمده"). */
export function makePreferred(prices: readonly PriceRecord[], id: string): PriceRecord[] {
  const chosen = prices.find((p) => p.id === id);
  if (!chosen) return [...prices];
  return prices.map((p) => {
    if (p.id === id) return p.preferred ? p : { ...p, preferred: true };
    if (p.itemId === chosen.itemId && p.covers === chosen.covers && p.preferred) return { ...p, preferred: false };
    return p;
  });
}

export function releasePreferred(prices: readonly PriceRecord[], id: string): PriceRecord[] {
  return prices.map((p) => (p.id === id && p.preferred ? { ...p, preferred: false } : p));
}

export interface ComparisonRow {
  entry: PriceRecord;
  net: number;
  cheapest: boolean;
  /** Percentage above the cheapest, one decimal. */
  abovePct: number;
  inUse: boolean;
}

export interface Comparison {
  component: Component;
  rows: ComparisonRow[];
}

// Entries without a party are told apart by their source and note.
function partyKey(p: PriceRecord): string {
  return p.partyId ? `p:${p.partyId}` : `s:${p.source}|${normalizeText(String(p.note ?? ""))}`;
}

/** Per component with two or more fresh non-market entries: one row per party (its newest entry), cheapest first. */
export function supplierComparison(entries: readonly PriceRecord[], db: Pick<Db, "settings">, today: Date = new Date()): Comparison[] {
  const out: Comparison[] = [];
  for (const c of COMPONENTS) {
    const fresh = entries.filter((p) => p.covers === c && usedByPricing(p, db.settings.staleDays, today));
    if (fresh.length < 2) continue;
    const byParty = new Map<string, PriceRecord>();
    for (const p of rankEntries(fresh, db.settings.city)) {
      const k = partyKey(p);
      const had = byParty.get(k);
      if (!had || (!had.preferred && String(p.date) > String(had.date))) byParty.set(k, p);
    }
    const inUse = rankEntries(fresh, db.settings.city)[0]!;
    const rows = [...byParty.values()]
      .map((entry) => ({ entry, net: roundMoney(netOfVat(entry, db.settings.vatPct)) }))
      .sort((a, b) => a.net - b.net);
    const low = rows[0]!.net;
    out.push({
      component: c,
      rows: rows.map((r, i) => ({
        ...r,
        cheapest: i === 0,
        abovePct: low > 0 ? Math.round(((r.net - low) / low) * 1000) / 10 : 0,
        inUse: r.entry.id === inUse.id,
      })),
    });
  }
  return out;
}

/** The percentage above the cheapest as shown: "+12.5٪". */
export function abovePctText(pct: number): string {
  return `+${pct.toFixed(1)}٪`;
}

export interface StaleRow {
  item: Item;
  component: Component;
  last: PriceRecord;
  net: number;
}

/** Items and components whose entries are all stale (market ones aside), with the newest entry, oldest first. */
export function staleRequest(db: Db, today: Date = new Date()): StaleRow[] {
  const rows: StaleRow[] = [];
  for (const item of db.items) {
    const own = itemPrices(db, item.id).filter((p) => p.source !== "market");
    for (const c of COMPONENTS) {
      const list = own.filter((p) => p.covers === c);
      if (list.length === 0 || list.some((p) => !isStale(p, db.settings.staleDays, today))) continue;
      const last = list.reduce((a, b) => (String(b.date) >= String(a.date) ? b : a));
      rows.push({ item, component: c, last, net: roundMoney(netOfVat(last, db.settings.vatPct)) });
    }
  }
  return rows.sort((a, b) => (a.last.date === b.last.date ? 0 : String(a.last.date) < String(b.last.date) ? -1 : 1));
}

/** "ما زال سارياً": the last entry again, dated today, not preferred. */
export function stillValid(last: PriceRecord, newId: () => string = () => crypto.randomUUID(), now: Date = new Date()): PriceRecord {
  const copy: PriceRecord = { ...last, id: newId(), date: todayText(now) };
  delete copy.preferred;
  delete copy.isSample;
  return copy;
}

/** A newly typed price for a stale row: today, without VAT, the last entry's city or the company's, its note. */
export function renewedPrice(row: StaleRow, price: number, companyCity: string, newId: () => string = () => crypto.randomUUID(), now: Date = new Date()): PriceRecord | null {
  if (!(price > 0) || !Number.isFinite(price)) return null;
  const p: PriceRecord = {
    id: newId(),
    itemId: row.item.id,
    source: row.last.source,
    covers: row.component,
    price,
    includesVat: false,
    date: todayText(now),
    city: row.last.city || companyCity,
    note: String(row.last.note ?? ""),
  };
  if (row.last.partyId) p.partyId = row.last.partyId;
  return p;
}

/** A new entry of the item dialog. */
export function newEntry(item: Item, city: string, newId: () => string = () => crypto.randomUUID(), now: Date = new Date()): PriceRecord {
  const design = item.division === "design";
  return {
    id: newId(),
    itemId: item.id,
    source: design ? "catalog" : "supplier",
    covers: design ? "labor" : "materials",
    price: 0,
    includesVat: false,
    date: todayText(now),
    city,
    note: "",
  };
}

export interface ItemFilter {
  search?: string;
  division?: string;
  staleOnly?: boolean;
  hideSamples?: boolean;
  partyId?: string;
}

export type ItemSort = "code" | "name" | "division" | "newest" | "oldest" | "price";
export const ITEM_SORTS: readonly ItemSort[] = ["code", "name", "division", "newest", "oldest", "price"];
export const SORT_KEY = "brs-library-sort";

export function readSort(v: unknown): ItemSort {
  return typeof v === "string" && (ITEM_SORTS as readonly string[]).includes(v) ? (v as ItemSort) : "division";
}

/** The items the filters leave. Samples are hidden only while own items exist, and never in the design division. */
export function filterItems(db: Db, f: ItemFilter, today: Date = new Date()): Item[] {
  const q = normalizeText(f.search ?? "");
  const hasOwn = db.items.some((i) => i.isSample !== true);
  return db.items.filter((i) => {
    if (f.division && i.division !== f.division) return false;
    if (f.hideSamples && hasOwn && i.isSample === true && i.division !== "design") return false;
    if (q && !normalizeText([i.code, i.name, i.spec, i.category].join(" ")).includes(q)) return false;
    if (f.staleOnly || f.partyId) {
      const entries = itemPrices(db, i.id);
      if (f.staleOnly && !entries.some((p) => isStale(p, db.settings.staleDays, today))) return false;
      if (f.partyId && !entries.some((p) => p.partyId === f.partyId)) return false;
    }
    return true;
  });
}

const collator = new Intl.Collator(["ar", "en"], { numeric: true, sensitivity: "base" });

function latestDate(db: Db, item: Item): string {
  let d = "";
  for (const p of itemPrices(db, item.id)) if (String(p.date) > d) d = String(p.date);
  return d;
}

export function sortItems(items: readonly Item[], sort: ItemSort, db: Db, today: Date = new Date()): Item[] {
  const name = (a: Item, b: Item) => collator.compare(a.name ?? "", b.name ?? "");
  const code = (a: Item, b: Item) => collator.compare(a.code ?? "", b.code ?? "") || name(a, b);
  const list = [...items];
  switch (sort) {
    case "code":
      return list.sort(code);
    case "name":
      return list.sort(name);
    case "division": {
      const at = (d: string) => {
        const i = DIVISION_IDS.indexOf(d);
        return i < 0 ? DIVISION_IDS.length : i;
      };
      return list.sort((a, b) => at(a.division) - at(b.division) || collator.compare(a.category ?? "", b.category ?? "") || code(a, b));
    }
    case "newest":
    case "oldest": {
      const dates = new Map(list.map((i) => [i.id, latestDate(db, i)]));
      return list.sort((a, b) => {
        const da = dates.get(a.id)!, dbb = dates.get(b.id)!;
        if (da === dbb) return 0;
        if (sort === "newest") return da > dbb ? -1 : 1;
        if (!da) return 1;
        if (!dbb) return -1;
        return da < dbb ? -1 : 1;
      });
    }
    case "price": {
      const sums = new Map(list.map((i) => [i.id, itemPriceSum(i, db, today)]));
      return list.sort((a, b) => sums.get(b.id)! - sums.get(a.id)!);
    }
  }
}

/** Items with stale entries, for the stale button and the sample note. */
export function libraryCounts(db: Db, today: Date = new Date()): { stale: number; samples: number } {
  let stale = 0;
  for (const i of db.items) if (itemPrices(db, i.id).some((p) => isStale(p, db.settings.staleDays, today))) stale++;
  return { stale, samples: db.items.filter((i) => i.isSample === true).length };
}

/** Bill lines of the price-update request workbook: one per open row, quantity 0 pending. */
export function staleRequestLines(rows: readonly StaleRow[], componentName: (c: Component, division: string) => string): Line[] {
  return rows.map((r, i) => ({
    id: `stale-${i + 1}`,
    division: r.item.division,
    code: r.item.code ?? "",
    description: `${r.item.name} (${componentName(r.component, r.item.division)})`,
    unit: r.item.unit,
    qty: 0,
    qtyPending: true,
    rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 },
  }));
}

/** "طلب تحديث أسعار - {d}.xlsx" */
export function staleRequestFileName(now: Date = new Date()): string {
  return `طلب تحديث أسعار - ${todayText(now)}.xlsx`;
}

const own = (o: object, k: unknown): k is string => typeof k === "string" && Object.prototype.hasOwnProperty.call(o, k);

/** The label of a price source from stored data; an unknown one reads as a saved price. */
export function sourceLabel(source: unknown): string {
  return own(PRICE_SOURCES, source) ? PRICE_SOURCES[source]! : PRICE_SOURCES.catalog!;
}

/** The label of a component from stored data; an unknown one is shown as it is. */
export function componentLabel(c: unknown, division?: string): string {
  return (COMPONENTS as readonly unknown[]).includes(c) ? costLabel(c as Component, division) : String(c ?? "");
}
