// The pricing rules some store actions apply (library prices of an item, the
// automatic match, market prices into the library). They belong to the pricing
// module, which builds on this store; it registers them here at start.

import type { CompanyDb, Item, Line, MarketRef, Price, Project, RateKey, Rates } from "./model";

export interface ItemRates {
  rates: Rates;
  rateSources: Partial<Record<RateKey, string>>;
  /** Whether any library price or analysis was used. */
  used: boolean;
}

export interface PricingRules {
  /** The library rates of an item for a project city. */
  libraryRates(item: Item, db: CompanyDb, city: string | undefined): ItemRates;
  /** Every line without rates priced from its item's library, or from an automatic match (which becomes its item). */
  priceUnpricedLines(lines: readonly Line[], db: CompanyDb, city: string | undefined): { lines: Line[]; priced: number };
  /** A market price record of the library made from a line's market reference. */
  marketPriceFromRef(ref: MarketRef, itemId: string, city: string | undefined, id: string): Price;
  /**
   * Saves every line's market reference into the library: one new price per line
   * that carries a reference, in line order; the line keeps the item and loses the reference.
   */
  saveMarketRefs(project: Project, db: CompanyDb): { lines: Line[]; newItems: Item[]; newPrices: Price[] };
}

// Reached only by actions that price; a store used without the pricing module is a wiring fault.
const MISSING = "pricing rules were not registered with the company store";

let rules: PricingRules | null = null;

export function setPricingRules(next: PricingRules | null): void {
  rules = next;
}

export function pricing(): PricingRules {
  if (!rules) throw new Error(MISSING);
  return rules;
}
