// Pricing's place in the program: the rules the company store applies when it prices, and the
// project page with its quantity step. Imported once at start.

import { setPricingRules, type PricingRules } from "../data/pricingRules";
import { registerPage } from "../shell/pages";
import { libraryRates, priceUnpricedLines } from "./suggest";
import { marketPriceFromRef, saveMarketRefs } from "./market";
import type { CompanyDb, Item, MarketRef, Project } from "./model";
import { ProjectPage } from "./ProjectPage";
import { setProjectHooks } from "./projectHooks";
import { QuotePanel } from "../quote/issue/QuotePanel";
import { ProfitDialog } from "./review/ProfitDialog";
import "../plans/formula/TemplatesPage";

// The stored tree and pricing's records are the same JSON; pricing reads a few fields more loosely.
type Stored = Parameters<PricingRules["libraryRates"]>[1];
const asPricing = (db: Stored) => db as unknown as CompanyDb;

export const PRICING_RULES: PricingRules = {
  libraryRates: (item, db, city) => libraryRates(item as unknown as Item, asPricing(db), city),
  priceUnpricedLines: (lines, db, city) =>
    priceUnpricedLines(lines as unknown as Project["lines"], asPricing(db), city) as unknown as ReturnType<PricingRules["priceUnpricedLines"]>,
  marketPriceFromRef: (ref, itemId, city, id) =>
    marketPriceFromRef(ref as unknown as MarketRef, itemId, city, id) as unknown as ReturnType<PricingRules["marketPriceFromRef"]>,
  saveMarketRefs: (project, db) =>
    saveMarketRefs(project as unknown as Project, asPricing(db)) as unknown as ReturnType<PricingRules["saveMarketRefs"]>,
};

setPricingRules(PRICING_RULES);
registerPage("project", ProjectPage);
setProjectHooks({ QuotePanel, ProfitDialog });
