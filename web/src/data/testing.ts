// Stand-ins for tests of the data modules: a backend that records its saves.

import type { Backend } from "./backends";
import type { CompanyDb, Item, Line, Price, Project } from "./model";
import { RATE_KEYS, zeroRates } from "./model";
import type { PricingRules } from "./pricingRules";

export interface MemoryBackend extends Backend {
  stored: string | null;
  saves: string[];
  /** When set, the next saves reject with this value (until cleared). */
  failWith: unknown;
  /** When set, saves wait for this promise before answering. */
  hold: Promise<void> | null;
}

export function memoryBackend(stored: unknown = null): MemoryBackend {
  const b: MemoryBackend = {
    label: "ذاكرة الاختبار",
    encrypted: false,
    stored: stored === null ? null : typeof stored === "string" ? stored : JSON.stringify(stored),
    saves: [],
    failWith: undefined,
    hold: null,
    async load() {
      return b.stored === null ? null : JSON.parse(b.stored);
    },
    async save(json) {
      const fail = b.failWith;
      if (b.hold) await b.hold;
      if (fail !== undefined) throw fail;
      b.saves.push(json);
      b.stored = json;
    },
  };
  return b;
}

/** A small company: settings seeded, no samples. */
export function emptyCompany(extra: Partial<CompanyDb> = {}): CompanyDb {
  return {
    version: 1,
    settings: { companyName: "ش", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 8, contingencyPct: 3, profitPct: 10, staleDays: 90, designSeeded: true },
    parties: [],
    items: [],
    prices: [],
    projects: [],
    ...extra,
  };
}

export function line(id: string, fields: Partial<Line> = {}): Line {
  return { id, division: "structural", code: "", description: "بند " + id, unit: "م³", qty: 1, rates: zeroRates(), ...fields };
}

export function project(id: string, lines: Line[], fields: Partial<Project> = {}): Project {
  return { id, name: "مشروع " + id, overheadPct: null, contingencyPct: null, profitPct: null, lines, ...fields };
}

/** Library prices of an item, one per component, without staleness or VAT rules. */
export const simplePricing: PricingRules = {
  libraryRates(item, db) {
    const rates = zeroRates();
    const rateSources: Partial<Record<(typeof RATE_KEYS)[number], string>> = {};
    let used = false;
    for (const p of db.prices) {
      if (p.itemId !== item.id || p.source === "market" || rateSources[p.covers]) continue;
      rates[p.covers] = p.price;
      rateSources[p.covers] = p.id;
      used = true;
    }
    return { rates, rateSources, used };
  },
  priceUnpricedLines(lines, db, city) {
    let priced = 0;
    const out = lines.map((l) => {
      if (RATE_KEYS.some((k) => l.rates[k] !== 0)) return l;
      const item = db.items.find((i) => i.id === l.itemId);
      const lib = item && simplePricing.libraryRates(item, db, city);
      if (!lib?.used) return l;
      priced++;
      return { ...l, rates: lib.rates, rateSources: lib.rateSources };
    });
    return { lines: out, priced };
  },
  marketPriceFromRef(ref, itemId, city, id): Price {
    return { id, itemId, source: "market", covers: ref.covers, price: ref.mid, includesVat: false, date: ref.date ?? "", city: ref.city || city || "", note: ref.note ?? "" };
  },
  saveMarketRefs(p, db) {
    const newItems: Item[] = [];
    const newPrices: Price[] = [];
    const lines = p.lines.map((l) => {
      if (!l.marketRef) return l;
      let itemId = l.itemId;
      if (!itemId || !db.items.some((i) => i.id === itemId)) {
        itemId = "item-" + l.id;
        newItems.push({ id: itemId, code: l.code, division: l.division, category: "", name: l.description, spec: "", unit: l.unit });
      }
      newPrices.push(simplePricing.marketPriceFromRef(l.marketRef, itemId, p.city, "price-" + l.id));
      const next = { ...l, itemId };
      delete next.marketRef;
      return next;
    });
    return { lines, newItems, newPrices };
  },
};
