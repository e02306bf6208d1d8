// Lines the pricing view adds: a blank line, and a design-service line from a library item.

import { emptyRates, type CompanyDb, type Item, type Line, type Project } from "../model";
import { netOfVat } from "../prices";
import { roundMoney } from "../money";
import { itemPrices } from "../suggest";
import { componentsOf, DEFAULT_DIVISION } from "../../library/library";

const M2 = "م²";

export function newPricingLine(project: Pick<Project, "kind" | "lines">, id: string): Line {
  const last = project.lines[project.lines.length - 1];
  const division = project.kind === "design" ? "design" : last ? last.division : DEFAULT_DIVISION;
  return { id, division, code: "", description: "", unit: M2, qty: 0, rates: emptyRates() };
}

/** The design services of the library. */
export function designServices(db: Pick<CompanyDb, "items">): Item[] {
  return db.items.filter((i) => i.division === "design");
}

/** A design line from a library item: its newest price entry of each component as rate and source. */
export function designLine(item: Item, project: Pick<Project, "builtUpArea">, db: Pick<CompanyDb, "prices" | "settings">, id: string): Line {
  const rates = emptyRates();
  const rateSources: Line["rateSources"] = {};
  for (const c of componentsOf("design")) {
    const newest = itemPrices(db, item.id)
      .filter((p) => p.covers === c && p.source !== "market")
      .sort((a, b) => (String(a.date) === String(b.date) ? 0 : String(a.date) > String(b.date) ? -1 : 1))[0];
    if (!newest) continue;
    rates[c] = roundMoney(netOfVat(newest, db.settings.vatPct));
    rateSources[c] = newest.id;
  }
  const area = project.builtUpArea;
  const qty = item.unit === M2 && typeof area === "number" && area > 0 ? area : 1;
  const description = [item.name, item.spec].filter((s) => typeof s === "string" && s.trim()).join(" - ");
  return { id, division: "design", code: item.code ?? "", description, unit: item.unit, qty, rates, rateSources, itemId: item.id };
}
