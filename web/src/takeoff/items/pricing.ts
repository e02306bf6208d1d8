// The price-library link of an item: the library items it may link to, the unit price the pricing
// engine gives a linked item, the estimate on its card and the estimated cost of the drawing.
import type { CompanyDb, Item } from "../../data/model";
import { pricing } from "../../data/pricingRules";
import { unitsAgree } from "../../data/units";
import type { Meas } from "../document";
import { isObj, kindOf, str } from "./quantity";
import type { QtyRow } from "./rows";

/** The sum of the library item's rates for the city, or null when the library gives none. */
export function unitPrice(item: Item, db: CompanyDb, city: string | undefined): number | null {
  const r = pricing().libraryRates(item, db, city);
  if (!r.used) return null;
  const sum = Object.values(r.rates).reduce((s, v) => s + (Number.isFinite(v) ? v : 0), 0);
  return sum;
}

export const libraryItem = (db: CompanyDb, id: unknown): Item | undefined => (typeof id === "string" && id ? db.items.find((i) => i.id === id) : undefined);

/** Library items whose unit is the item's unit. */
export function linkChoices(db: CompanyDb, unit: string): Item[] {
  return db.items.filter((i) => unitsAgree(i.unit, unit));
}

/** Links the item; it takes the library item's division when it has none. */
export function linkTo(m: Meas, item: Item): Meas {
  const next: Meas = { ...m, itemId: item.id };
  if (!str(m.division) && item.division) next.division = item.division;
  return next;
}

export function unlink(m: Meas): Meas {
  const { itemId: _, ...rest } = m;
  return rest as Meas;
}

/** Whether the card offers a library link: rooms take theirs from their room type. */
export const linkable = (m: Meas): boolean => !(kindOf(m) === "area" && isObj(m.derive));

export interface CostSummary { linked: number; items: number; cost: number }

/** The estimated cost of the rows linked to library items that have prices. */
export function estimatedCost(meas: readonly Meas[], rows: readonly QtyRow[], db: CompanyDb, city: string | undefined): CostSummary {
  const prices = new Map<string, number | null>();
  let cost = 0;
  for (const r of rows) {
    if (r.ref || !r.itemId) continue;
    if (!prices.has(r.itemId)) {
      const item = libraryItem(db, r.itemId);
      prices.set(r.itemId, item ? unitPrice(item, db, city) : null);
    }
    cost += (prices.get(r.itemId) ?? 0) * r.qty;
  }
  const items = meas.filter((m) => m.pending !== true && linkable(m));
  return { linked: items.filter((m) => libraryItem(db, m.itemId)).length, items: items.length, cost: Math.round(cost * 100) / 100 };
}
