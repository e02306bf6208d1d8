// Price entries of resources: net of VAT, age, staleness and the price in use.

import type { PriceEntry, Resource, Settings } from "./model";
import { roundMoney } from "./money";
import { normalizeText } from "./external";

export function netOfVat(entry: Pick<PriceEntry, "price" | "includesVat">, vatPct: number): number {
  const price = Number.isFinite(entry.price) ? entry.price : 0;
  return entry.includesVat ? price / (1 + vatPct / 100) : price;
}

const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Calendar days from a "YYYY-MM-DD" date to today's local date; NaN for a date that cannot be read. */
export function priceAgeDays(date: string | undefined, today: Date = new Date()): number {
  const m = DATE_RE.exec(String(date ?? "").trim());
  if (!m) return NaN;
  const then = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  const now = Date.UTC(today.getFullYear(), today.getMonth(), today.getDate());
  return Math.round((now - then) / 86_400_000);
}

export function isStale(entry: Pick<PriceEntry, "date">, days: number, today: Date = new Date()): boolean {
  return priceAgeDays(entry.date, today) > days;
}

export function sameCity(a: string | undefined, b: string | undefined): boolean {
  return normalizeText(a ?? "") === normalizeText(b ?? "");
}

export interface CurrentPrice {
  price: number;
  entry: PriceEntry | null;
  stale: boolean;
}

/** Orders entries: preferred, then the company city, then newest date, then later in the list. */
export function rankEntries<T extends PriceEntry>(entries: readonly T[], city: string | undefined): T[] {
  const cityKey = normalizeText(city ?? "");
  return entries
    .map((e, i) => ({ e, i, local: normalizeText(e.city ?? "") === cityKey }))
    .sort((a, b) => {
      if (!!a.e.preferred !== !!b.e.preferred) return a.e.preferred ? -1 : 1;
      if (a.local !== b.local) return a.local ? -1 : 1;
      const da = String(a.e.date ?? ""), db = String(b.e.date ?? "");
      if (da !== db) return da > db ? -1 : 1;
      return b.i - a.i;
    })
    .map((x) => x.e);
}

export function currentPrice(resource: Pick<Resource, "prices">, settings: Settings, today: Date = new Date()): CurrentPrice {
  const all = resource.prices ?? [];
  if (all.length === 0) return { price: 0, entry: null, stale: false };
  const fresh = all.filter((e) => !isStale(e, settings.staleDays, today));
  const pool = fresh.length ? fresh : all;
  const entry = rankEntries(pool, settings.city)[0];
  return { price: roundMoney(netOfVat(entry, settings.vatPct)), entry, stale: fresh.length === 0 };
}
