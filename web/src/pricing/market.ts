// Market prices: the market view of a line, its accuracy, combining answers, the suspicious-match
// test, the market check of a project and saving market references into the library.

import { COMPONENTS, type CompanyDb, type Component, type Item, type Line, type MarketModels, type MarketRef, type PriceRecord, type Project, type Rates } from "./model";
import { roundMoney, todayText } from "./money";
import { netOfVat, priceAgeDays, sameCity } from "./prices";
import { isAnalysisSource, lineRates, missingParts, rateSum } from "./line";
import { automaticMatch, byCityThenNewest, itemPrices } from "./suggest";
import { tr, asciiDigits, normalizeText, sameNormalised, similarity, unitsAgree, type Translate } from "./external";

export interface MarketView {
  covers: Component;
  low: number;
  mid: number;
  high: number;
  sources: number;
  date?: string;
  city?: string;
  estimated: boolean;
  ref: boolean;
  models?: MarketModels;
  currency?: string;
  note?: string;
  /** The price entry it was built from, if any (its VAT flag decides the net mid). */
  entry?: PriceRecord;
  /** A check against the service's market estimate: the estimate and whether it agrees. */
  check?: { value: number; agree: boolean };
}

function coversOf(v: unknown): Component {
  return COMPONENTS.includes(v as Component) ? (v as Component) : "subcontract";
}

export function viewFromEntry(p: PriceRecord): MarketView {
  const ref: MarketRef = { ...p, covers: p.covers, low: p.range?.low ?? p.price, mid: p.price, high: p.range?.high ?? p.price };
  return { ...viewFromRef(ref), entry: p };
}

export function viewFromRef(r: MarketRef): MarketView {
  return {
    covers: coversOf(r.covers),
    low: r.low,
    mid: r.mid,
    high: r.high,
    sources: r.sources ?? 0,
    date: r.date,
    city: r.city,
    estimated: r.estimated === true,
    ref: r.ref === true,
    models: r.models,
    currency: r.currency,
    note: r.note,
  };
}

/** The line's market reference, else its item's newest market entry, the project city first. */
export function marketViewOf(line: Line, db: Pick<CompanyDb, "prices">, city: string | undefined): MarketView | null {
  const market = line.itemId ? itemPrices(db, line.itemId).filter((p) => p.source === "market").sort(byCityThenNewest(city)) : [];
  const view = line.marketRef ? viewFromRef(line.marketRef) : market[0] ? viewFromEntry(market[0]) : null;
  if (!view || view.estimated) return view;
  // A price from quotes or a reference is checked against the service's estimate of the same part.
  const estimate = market.find((p) => p.estimated === true && coversOf(p.covers) === view.covers && p.price > 0);
  if (estimate) view.check = { value: estimate.price, agree: estimatesAgree(view.mid, estimate.price) };
  return view;
}

export type AccuracyLevel = "high" | "medium" | "low";

export interface Accuracy {
  level: AccuracyLevel;
  label: string;
  reasons: string[];
  spreadPct: number;
}

export const ACCURACY_LABELS: Record<AccuracyLevel, string> = {
  high: "دقة عالية",
  medium: "دقة متوسطة",
  low: "دقة منخفضة",
};

export function accuracyOf(view: MarketView, projectCity: string | undefined, staleDays: number, today: Date = new Date(), t: Translate = tr): Accuracy {
  const a = view.mid > 0 ? (view.high - view.low) / view.mid : 1;
  const spreadPct = Math.round((a / 2) * 100);
  let points = 0;
  let sourcesReason: string;
  if (view.sources >= 4) points += 2;
  else if (view.sources >= 2) points += 1;
  if (view.sources === 1) sourcesReason = t("مصدر واحد");
  else if (view.sources >= 2) sourcesReason = t("{n} مصادر", { n: view.sources });
  else sourcesReason = t("بلا مصادر");
  const reasons: string[] = [];
  if (a <= 0.3) points += 2;
  else if (a <= 0.6) points += 1;
  reasons.push(t("التفاوت ±{s}٪", { s: spreadPct }));
  const age = priceAgeDays(view.date, today);
  if (!Number.isFinite(age)) {
    points -= 1;
    reasons.push(t("تاريخه غير معروف"));
  } else if (age > staleDays) {
    points -= 1;
    reasons.push(t("عمره {d} يوماً", { d: age }));
  }
  const c = String(view.city ?? "").trim();
  const p = String(projectCity ?? "").trim();
  if (!c) {
    points -= 1;
    reasons.push(t("بلا مدينة"));
  } else if (sameCity(c, p)) reasons.push(t("لمدينة {c}", { c }));
  else {
    points -= 1;
    reasons.push(t("لمدينة {c} وليس {p}", { c, p }));
  }

  let level: AccuracyLevel;
  if (view.estimated) {
    reasons.unshift(t("تقدير بالذكاء الاصطناعي، لا من عروض أسعار"));
    const m = view.models;
    if (m && m.n >= 2) reasons.splice(1, 0, m.agree ? t("اتفقت {n} نماذج", { n: m.n }) : t("اختلفت النماذج ({n})", { n: m.n }));
    level = m && m.n >= 2 && m.agree ? "medium" : "low";
  } else {
    reasons.unshift(sourcesReason);
    if (view.check) {
      if (view.check.agree) {
        points += 1;
        reasons.push(t("يقاربه تقدير السوق ({v})", { v: view.check.value }));
      } else {
        points -= 2;
        reasons.push(t("يخالفه تقدير السوق ({v})", { v: view.check.value }));
      }
    }
    level = points >= 3 ? "high" : points >= 1 ? "medium" : "low";
  }
  return { level, label: t(ACCURACY_LABELS[level]), reasons, spreadPct };
}

export interface MarketAnswer {
  covers: Component;
  value: number;
  low?: number;
  high?: number;
}

export interface CombinedAnswer {
  covers: Component;
  low: number;
  mid: number;
  high: number;
  n: number;
  agree: boolean;
}

/** Several answers for one item, per covered component: the mean when they agree (or fewer than 3), else the median. */
export function combineAnswers(answers: readonly MarketAnswer[]): CombinedAnswer[] {
  const out: CombinedAnswer[] = [];
  for (const c of COMPONENTS) {
    const mine = answers.filter((a) => a.covers === c && a.value > 0).sort((a, b) => a.value - b.value);
    if (!mine.length) continue;
    const values = mine.map((a) => a.value);
    const n = values.length;
    const agree = values[n - 1] / values[0] <= 1.3;
    const mid = agree || n < 3 ? values.reduce((s, v) => s + v, 0) / n : values[Math.floor((n - 1) / 2)];
    const low = Math.min(...mine.map((a) => (typeof a.low === "number" && a.low > 0 ? a.low : a.value)));
    const high = Math.max(...mine.map((a) => (typeof a.high === "number" && a.high > 0 ? a.high : a.value)));
    out.push({ covers: c, low, mid: roundMoney(mid), high, n, agree });
  }
  return out;
}

export function estimatesAgree(a: number, b: number): boolean {
  return a > 0 && b > 0 && Math.abs(a - b) / Math.max(a, b) <= 0.3;
}

const ALLOWED_LATIN = new Set(["mm", "cm", "led", "pvc", "upvc", "wpc", "hdf", "mdf"]);
// Words that change what an item is: a smart switch, a water heater, a dishwasher, removal, dismantling...
const TELLING_WORDS = ["ذكي", "سخان", "جلي", "ازال", "فك", "صيانه", "تصليح", "مستعمل", "ايجار", "نقل"].map((w) => normalizeText(w));

function latinWords(text: string): string[] {
  return (asciiDigits(text).toLowerCase().match(/[a-z0-9-]+/g) ?? []).filter((w) => w.length >= 3 && /[a-z]/.test(w) && !ALLOWED_LATIN.has(w));
}

function hasWordStarting(words: readonly string[], prefix: string): boolean {
  return words.some((w) => w.startsWith(prefix) || (w.startsWith("ال") && w.slice(2).startsWith(prefix)));
}

/** The price's source text names something the line does not. */
export function isSuspiciousMatch(description: string, sourceText: string): boolean {
  const desc = String(description ?? "");
  const src = String(sourceText ?? "");
  const descLatin = new Set(latinWords(desc));
  if (latinWords(src).some((w) => !descLatin.has(w))) return true;
  const dw = normalizeText(desc).split(" ");
  const sw = normalizeText(src).split(" ");
  if (TELLING_WORDS.some((w) => hasWordStarting(sw, w) && !hasWordStarting(dw, w))) return true;
  return similarity(desc, src) < 0.15;
}

export type CheckFlag = "high" | "low" | "ok" | "partial";

export interface CheckResult {
  line: Line;
  view: MarketView;
  covers: Component;
  mine: number;
  low: number;
  mid: number;
  high: number;
  diffPct: number;
  flag: CheckFlag;
  missing: Component[];
}

export const CHECK_THRESHOLD_PCT = 15;

/** Compares each line's rate with its market price; far ones first, partial ones last. */
export function marketCheck(project: Project, db: Pick<CompanyDb, "prices" | "settings">): CheckResult[] {
  const out: CheckResult[] = [];
  const city = project.city || db.settings.city;
  for (const line of project.lines ?? []) {
    const view = marketViewOf(line, db, city);
    if (!view || !(view.mid > 0)) continue;
    const net = view.entry ? netOfVat(view.entry, db.settings.vatPct) : view.mid;
    const factor = view.entry && view.entry.price > 0 ? net / view.entry.price : 1;
    const mid = roundMoney(net);
    const low = roundMoney(view.low * factor);
    const high = roundMoney(view.high * factor);
    const mine = view.covers === "subcontract" ? rateSum(line) : lineRates(line)[view.covers];
    if (!(mine > 0)) continue;
    const base = { line, view, covers: view.covers, mine, low, mid, high };
    const missing = view.covers === "subcontract" ? missingParts(line) : [];
    if (missing.length) {
      out.push({ ...base, diffPct: 0, flag: "partial", missing });
      continue;
    }
    const diffPct = Math.round(((mine - mid) / mid) * 1000) / 10;
    const flag: CheckFlag =
      mine > high || diffPct > CHECK_THRESHOLD_PCT ? "high" : mine < low || diffPct < -CHECK_THRESHOLD_PCT ? "low" : "ok";
    out.push({ ...base, diffPct, flag, missing: [] });
  }
  const order = out.map((r, i) => ({ r, i }));
  order.sort((a, b) => {
    const pa = a.r.flag === "partial", pb = b.r.flag === "partial";
    if (pa !== pb) return pa ? 1 : -1;
    return Math.abs(b.r.diffPct) - Math.abs(a.r.diffPct) || a.i - b.i;
  });
  return order.map((x) => x.r);
}

export function shortDescription(text: string, max = 90): string {
  const s = String(text ?? "");
  return s.length > max ? s.slice(0, max) + "…" : s;
}

/** A market price record of the library, made from a line's market reference. */
export function marketPriceFromRef(ref: MarketRef, itemId: string, city: string | undefined, id: string, today: Date = new Date()): PriceRecord {
  const p: PriceRecord = {
    id,
    itemId,
    source: "market",
    covers: coversOf(ref.covers),
    price: ref.mid,
    includesVat: false,
    date: ref.date || todayText(today),
    city: ref.city || city || "",
    note: ref.note ?? "",
    range: { low: ref.low, high: ref.high },
    sources: ref.sources ?? 0,
    estimated: ref.estimated === true,
  };
  if (ref.ref) p.ref = true;
  if (ref.models) p.models = { ...ref.models };
  if (ref.currency) p.currency = ref.currency;
  return p;
}

export interface SavedRefs {
  lines: Line[];
  newItems: Item[];
  newPrices: PriceRecord[];
}

/** Saves every line's market reference into the library; the line keeps the item and loses the reference. */
export function saveMarketRefs(
  project: Project,
  db: Pick<CompanyDb, "items" | "prices" | "resources" | "settings">,
  newId: () => string = () => crypto.randomUUID(),
  now: Date = new Date(),
): SavedRefs {
  const city = project.city || db.settings.city;
  const newItems: Item[] = [];
  const newPrices: PriceRecord[] = [];
  const lines = (project.lines ?? []).map((line) => {
    const ref = line.marketRef;
    if (!ref) return line;
    let item = line.itemId ? db.items.find((i) => i.id === line.itemId) : undefined;
    item ??= automaticMatch(line.description ?? "", line.unit ?? "", db, city, now)?.item;
    // Two lines of the same new work share the item made for the first, not two copies of it.
    item ??= newItems.find((n) => sameNormalised(n.name, line.description) && unitsAgree(n.unit, String(line.unit ?? "")));
    if (!item) {
      item = {
        id: newId(),
        code: String(line.code ?? ""),
        division: line.division,
        category: String((line as { category?: unknown }).category ?? ""),
        name: line.description,
        spec: "",
        unit: line.unit,
        createdAt: now.toISOString(),
      };
      newItems.push(item);
    }
    newPrices.push(marketPriceFromRef(ref, item.id, city, newId(), now));
    const next: Line = { ...line, itemId: item.id };
    delete next.marketRef;
    return next;
  });
  return { lines, newItems, newPrices };
}

export interface PriceUpdate {
  itemId: string;
  covers: Component;
  price: number;
  lineIds: string[];
}

export interface NewLibraryItem {
  name: string;
  unit: string;
  division: string;
  code: string;
  rates: Partial<Rates>;
  lineIds: string[];
}

export interface NewPrices {
  updates: PriceUpdate[];
  newItems: NewLibraryItem[];
  count: number;
}

function isMarketSource(id: string | undefined, byId: Map<string, PriceRecord>): boolean {
  return !!id && byId.get(id)?.source === "market";
}

/**
 * After a quotation is issued: the rates the library does not know yet. Rates taken from an
 * analysis or from a market price are not the company's own prices and are not offered.
 */
export function newLibraryPrices(project: Project, db: Pick<CompanyDb, "items" | "prices" | "settings">): NewPrices {
  const empty: NewPrices = { updates: [], newItems: [], count: 0 };
  if (project.isSample) return empty;
  const byId = new Map(db.prices.map((p) => [p.id, p]));
  const vat = db.settings.vatPct;
  const itemsByKey = new Map<string, Item[]>();
  for (const item of db.items) {
    if (item.isSample) continue;
    for (const k of new Set([normalizeText(`${item.name} ${item.spec ?? ""}`), normalizeText(item.name)])) {
      if (!k) continue;
      const list = itemsByKey.get(k);
      if (list) list.push(item);
      else itemsByKey.set(k, [item]);
    }
  }
  const unit = (line: Line) => String(line.unit ?? "");
  const updates = new Map<string, PriceUpdate>();
  const fresh = new Map<string, NewLibraryItem>();
  for (const line of project.lines ?? []) {
    const desc = String(line.description ?? "").trim();
    if (!desc) continue;
    const r = lineRates(line);
    const changed: Component[] = [];
    for (const c of COMPONENTS) {
      if (!(r[c] > 0)) continue;
      const srcId = line.rateSources?.[c];
      // A rate from an analysis is the library's own valuation, not a price entry of its own.
      if (isAnalysisSource(srcId)) continue;
      if (isMarketSource(srcId, byId)) continue;
      const ref = line.marketRef;
      if (ref && coversOf(ref.covers) === c && Math.abs(r[c] - roundMoney(ref.mid)) <= 0.005) continue;
      const src = srcId ? byId.get(srcId) : undefined;
      if (src && roundMoney(netOfVat(src, vat)) === roundMoney(r[c])) continue;
      changed.push(c);
    }
    if (!changed.length) continue;
    // Items of the same name in other units are other items.
    const known =
      (line.itemId ? db.items.find((i) => i.id === line.itemId && !i.isSample) : undefined) ??
      [normalizeText(`${desc} ${line.spec ?? ""}`), normalizeText(desc)]
        .flatMap((k) => itemsByKey.get(k) ?? [])
        .find((i) => unitsAgree(String(i.unit ?? ""), unit(line)));
    if (known && unitsAgree(String(known.unit ?? ""), unit(line))) {
      for (const c of changed) {
        const key = `${known.id}\u0000${c}`;
        const u = updates.get(key);
        if (u) u.lineIds.push(line.id);
        else updates.set(key, { itemId: known.id, covers: c, price: roundMoney(r[c]), lineIds: [line.id] });
      }
      continue;
    }
    const key = `${normalizeText(desc)}\u0000${String(line.unit ?? "").trim()}`;
    let n = fresh.get(key);
    if (!n) fresh.set(key, (n = { name: desc, unit: line.unit, division: line.division, code: String(line.code ?? ""), rates: {}, lineIds: [] }));
    n.lineIds.push(line.id);
    for (const c of changed) if (n.rates[c] === undefined) n.rates[c] = roundMoney(r[c]);
  }
  const newItems = [...fresh.values()];
  const count = updates.size + newItems.reduce((s, n) => s + Object.keys(n.rates).length, 0);
  return { updates: [...updates.values()], newItems, count };
}
