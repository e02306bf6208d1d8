// Pricing's place in the program: the rules the company store applies when it prices, and the
// project page with its quantity step. Imported once at start.

import { setPricingRules, type PricingRules } from "../data/pricingRules";
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";
import { libraryRates, priceUnpricedLines } from "./suggest";
import { marketPriceFromRef, saveMarketRefs } from "./market";
import type { CompanyDb, Item, MarketRef, Project } from "./model";
import { setProjectHooks } from "./projectHooks";
import "../plans/formula/register";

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
// The project page is loaded on first use, with the quotation step and the profitability dialog it shows.
registerPage("project", lazyPage(() =>
  Promise.all([import("./ProjectPage"), import("../quote/issue/QuotePanel"), import("./review/ProfitDialog")]).then(([page, quote, profit]) => {
    setProjectHooks({ QuotePanel: quote.QuotePanel, ProfitDialog: profit.ProfitDialog });
    return page.ProjectPage;
  })));
