// Proposing rates for a bill line: the library's prices of an item, its analysis, its market
// estimate, the automatic match and the suggestion rules.

import { COMPONENTS, type CompanyDb, type Component, type Item, type Line, type PriceRecord, type Rates } from "./model";
import { roundMoney } from "./money";
import { isStale, netOfVat, sameCity } from "./prices";
import { analysisRates } from "./analysis";
import { analysisSourceId, rateSum } from "./line";
import { emptyRates } from "./model";
import { matchItems, MATCH_THRESHOLD, normalizeText, tokens, unitsAgree } from "./external";
import { inSlices, pauseTask, type SliceOptions } from "./slices";

export const CANDIDATE_SCORE = 0.35;
const CANDIDATES = 5;

type Db = Pick<CompanyDb, "items" | "prices" | "resources" | "settings">;

const pricesByItem = new WeakMap<readonly PriceRecord[], Map<string, PriceRecord[]>>();

/** The price records of one item; indexed once per prices array. */
export function itemPrices(db: Pick<CompanyDb, "prices">, itemId: string): PriceRecord[] {
  let index = pricesByItem.get(db.prices);
  if (!index) {
    index = new Map();
    for (const p of db.prices ?? []) {
      const list = index.get(p.itemId);
      if (list) list.push(p);
      else index.set(p.itemId, [p]);
    }
    pricesByItem.set(db.prices, index);
  }
  return index.get(itemId) ?? [];
}

export interface ItemRates {
  rates: Rates;
  rateSources: Partial<Record<Component, string>>;
  used: boolean;
}

/** The project city first, then the newest date. */
export function byCityThenNewest(city: string | undefined) {
  return (a: PriceRecord, b: PriceRecord) => {
    const la = sameCity(a.city, city), lb = sameCity(b.city, city);
    if (la !== lb) return la ? -1 : 1;
    const da = String(a.date ?? ""), dbb = String(b.date ?? "");
    return da === dbb ? 0 : da > dbb ? -1 : 1;
  };
}

function byPreferenceCityDate(city: string | undefined) {
  const rest = byCityThenNewest(city);
  return (a: PriceRecord, b: PriceRecord) => (!!a.preferred !== !!b.preferred ? (a.preferred ? -1 : 1) : rest(a, b));
}

/** Step 1 only: the item's own fresh price entries, one per component. */
export function libraryPriceRates(item: Pick<Item, "id">, db: Db, city: string | undefined, today: Date = new Date()): ItemRates & { preferred: Set<Component> } {
  const rates = emptyRates();
  const rateSources: Partial<Record<Component, string>> = {};
  const preferred = new Set<Component>();
  const own = itemPrices(db, item.id).filter((p) => p.source !== "market" && !isStale(p, db.settings.staleDays, today));
  let used = false;
  for (const c of COMPONENTS) {
    const best = own.filter((p) => p.covers === c).sort(byPreferenceCityDate(city))[0];
    if (!best) continue;
    rates[c] = roundMoney(netOfVat(best, db.settings.vatPct));
    rateSources[c] = best.id;
    if (best.preferred) preferred.add(c);
    used = true;
  }
  return { rates, rateSources, used, preferred };
}

/** The library rates of an item: its price entries, then its analysis where no preferred entry covers. */
export function libraryRates(item: Item, db: Db, city: string | undefined, today: Date = new Date()): ItemRates {
  const lib = libraryPriceRates(item, db, city, today);
  const fromAnalysis = analysisRates(item, db, today);
  let used = lib.used;
  for (const c of COMPONENTS) {
    const total = fromAnalysis[c];
    if (total === undefined || lib.preferred.has(c)) continue;
    lib.rates[c] = total;
    lib.rateSources[c] = analysisSourceId(item.id, c, total);
    used = true;
  }
  return { rates: lib.rates, rateSources: lib.rateSources, used };
}

export interface MarketEstimate extends ItemRates {
  review: boolean;
  entry: PriceRecord;
}

export function needsReview(p: Pick<PriceRecord, "estimated" | "models">): boolean {
  return p.estimated === true && !!p.models && p.models.n >= 2 && !p.models.agree;
}

/** The item's newest fresh market price, the project city first. */
export function marketEstimate(item: Pick<Item, "id">, db: Db, city: string | undefined, today: Date = new Date()): MarketEstimate | null {
  const entries = itemPrices(db, item.id)
    .filter((p) => p.source === "market" && p.price > 0 && !isStale(p, db.settings.staleDays, today))
    .sort(byCityThenNewest(city));
  const entry = entries[0];
  if (!entry) return null;
  const rates = emptyRates();
  const covers: Component = COMPONENTS.includes(entry.covers) ? entry.covers : "subcontract";
  rates[covers] = roundMoney(netOfVat(entry, db.settings.vatPct));
  return { rates, rateSources: { [covers]: entry.id }, used: true, review: needsReview(entry), entry };
}

export interface PricedItem {
  rates: Rates;
  rateSources: Partial<Record<Component, string>>;
  estimate: boolean;
  review: boolean;
}

export function priceItem(item: Item, db: Db, city: string | undefined, today: Date = new Date()): PricedItem | null {
  const lib = libraryRates(item, db, city, today);
  if (lib.used) return { rates: lib.rates, rateSources: lib.rateSources, estimate: false, review: false };
  const m = marketEstimate(item, db, city, today);
  if (m) return { rates: m.rates, rateSources: m.rateSources, estimate: true, review: m.review };
  return null;
}

/** The item taken without asking: best match of at least 0.75 with a compatible unit, priced from its entries. */
export function automaticMatch(description: string, unit: string, db: Db, city: string | undefined, today: Date = new Date()): { item: Item; rates: ItemRates } | null {
  const best = matchItems(description, unit, db.items, 1)[0];
  if (!best || best.score < MATCH_THRESHOLD || !unitsAgree(unit, best.item.unit ?? "")) return null;
  const item = best.item as Item;
  return { item, rates: libraryPriceRates(item, db, city, today) };
}

export interface Suggestion {
  item: Item;
  score: number;
  rates: Rates;
  rateSources: Partial<Record<Component, string>>;
  estimate: boolean;
  review: boolean;
  ai: boolean;
}

function asSuggestion(item: Item, score: number, priced: PricedItem, ai = false): Suggestion {
  return { item, score, rates: priced.rates, rateSources: priced.rateSources, estimate: priced.estimate, review: priced.review, ai };
}

/** Up to five matcher candidates: the first with library rates, or one that has only a market estimate. */
export function candidateSearch(line: Line, db: Db, city: string | undefined, today: Date = new Date()): Suggestion | null {
  const unit = String(line.unit ?? "").trim();
  const found = matchItems(line.description ?? "", unit, db.items, CANDIDATES).filter(
    (m) => m.score >= CANDIDATE_SCORE && (!unit || unitsAgree(unit, m.item.unit ?? "")) && m.item.id !== line.itemId,
  );
  let library: Suggestion | null = null;
  let market: Suggestion | null = null;
  for (const m of found) {
    const item = m.item as Item;
    if (!library) {
      const lib = libraryRates(item, db, city, today);
      if (lib.used) {
        library = asSuggestion(item, m.score, { rates: lib.rates, rateSources: lib.rateSources, estimate: false, review: false });
        continue;
      }
    }
    if (!market && !line.itemId && !libraryRates(item, db, city, today).used) {
      const est = marketEstimate(item, db, city, today);
      if (est) market = asSuggestion(item, m.score, { rates: est.rates, rateSources: est.rateSources, estimate: true, review: est.review });
    }
    if (library && (market || line.itemId)) break;
  }
  if (library && market) return library.score >= market.score - 0.1 ? library : market;
  return library ?? market;
}

function findItem(db: Db, id: string | undefined): Item | undefined {
  return id ? db.items.find((i) => i.id === id) : undefined;
}

/** The suggestion for one unpriced line, or null (a priced line gets none). */
export function suggestFor(line: Line, db: Db, city: string | undefined, today: Date = new Date()): Suggestion | null {
  if (rateSum(line) !== 0) return null;
  const lm = line.libMatch;
  if (lm && !line.itemId && lm.key === normalizeText(line.description ?? "")) {
    const item = findItem(db, lm.item ?? undefined);
    const priced = item ? priceItem(item, db, city, today) : null;
    const search = candidateSearch(line, db, city, today);
    if (item && priced) {
      const service = asSuggestion(item, lm.conf === "high" ? 0.95 : 0.5, priced, true);
      return search && search.score > service.score ? search : service;
    }
    return search && search.score >= MATCH_THRESHOLD ? search : null;
  }
  const own = findItem(db, line.itemId);
  if (own) {
    const lib = libraryRates(own, db, city, today);
    if (lib.used) return asSuggestion(own, 1, { rates: lib.rates, rateSources: lib.rateSources, estimate: false, review: false });
  }
  return candidateSearch(line, db, city, today);
}

/** Applies a suggestion to its line. */
export function applySuggestion(line: Line, s: Suggestion): Line {
  return { ...line, rates: { ...s.rates }, rateSources: { ...s.rateSources }, itemId: s.item.id };
}

/** Prices every line without rates from its item's library, or from an automatic match. */
export function priceUnpricedLines(lines: readonly Line[], db: Db, city: string | undefined, today: Date = new Date()): { lines: Line[]; priced: number } {
  let priced = 0;
  const out = lines.map((line) => {
    if (rateSum(line) !== 0) return line;
    const own = findItem(db, line.itemId);
    if (own) {
      const lib = libraryRates(own, db, city, today);
      if (lib.used) {
        priced++;
        return { ...line, rates: lib.rates, rateSources: lib.rateSources };
      }
    }
    const auto = automaticMatch(line.description ?? "", line.unit ?? "", db, city, today);
    if (auto && auto.rates.used) {
      priced++;
      return { ...line, rates: auto.rates.rates, rateSources: auto.rates.rateSources, itemId: auto.item.id };
    }
    return line;
  });
  return { lines: out, priced };
}

/** Suggestions for every unpriced line of a bill, computed in slices; keyed by line id. */
export async function suggestLines(
  lines: readonly Line[],
  db: Db,
  city: string | undefined,
  opts: SliceOptions & { today?: Date } = {},
): Promise<Map<string, Suggestion>> {
  const today = opts.today ?? new Date();
  await warmMatcher(db.items, opts);
  const found = await inSlices(lines, (line) => (rateSum(line) === 0 ? suggestFor(line, db, city, today) : null), opts);
  const out = new Map<string, Suggestion>();
  found.forEach((s, i) => {
    if (s) out.set(lines[i].id, s);
  });
  return out;
}

/**
 * The matcher indexes the library on its first use; reading every item's words first, in slices,
 * leaves that first use only the map inserts, so no single task of a large library runs long.
 */
async function warmMatcher(items: readonly Item[], opts: SliceOptions): Promise<void> {
  await inSlices(items, (item) => {
    const name = String(item.name ?? "");
    tokens(name + " " + String(item.spec ?? ""));
    tokens(name);
    normalizeText(name);
  }, { ...opts, onProgress: undefined });
  const pause = opts.pause ?? pauseTask;
  await pause();
  matchItems("", "", items, 1);
  await pause();
}
