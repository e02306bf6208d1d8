// A small price library for the suggestion and market tests.

import type { CompanyDb, Item, PriceRecord, Resource } from "./model";
import { SETTINGS } from "./testLines";

export const TODAY = new Date(2026, 11, 31, 12);

export function item(id: string, name: string, unit = "م²", more: Partial<Item> = {}): Item {
  return { id, code: "", division: "finishes", category: "", name, spec: "", unit, ...more };
}

let seq = 0;

export function price(itemId: string, covers: PriceRecord["covers"], value: number, more: Partial<PriceRecord> = {}): PriceRecord {
  seq++;
  return { id: `p${seq}`, itemId, source: "supplier", covers, price: value, includesVat: false, date: "2026-12-01", city: "الرياض", ...more };
}

export function market(itemId: string, covers: PriceRecord["covers"], value: number, more: Partial<PriceRecord> = {}): PriceRecord {
  return price(itemId, covers, value, { source: "market", ...more });
}

export function db(items: Item[], prices: PriceRecord[], resources: Resource[] = []): CompanyDb {
  return { version: 1, settings: { ...SETTINGS }, items, prices, resources, projects: [] };
}

/** A stored company tree (as the store loads it) holding the given projects. */
export function storedCompany(projects: Partial<import("./model").Project>[]) {
  return {
    version: 1,
    settings: { companyName: "ش", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 8, contingencyPct: 3, profitPct: 10, staleDays: 90 },
    parties: [],
    items: [],
    prices: [],
    projects: projects.map((p, i) => ({ id: `p${i + 1}`, name: `مشروع ${i + 1}`, overheadPct: null, contingencyPct: null, profitPct: null, lines: [], ...p })),
  };
}
