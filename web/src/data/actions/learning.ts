// What saving a project or a line teaches the library: aliases of items and
// accepted market prices.

import { type CompanyDb, hasPositiveRate, type Line, type Project } from "../model";
import { pricing } from "../pricingRules";
import { normalise, stripCodes } from "../text";
import { round2 } from "./common";

export const ALIAS_LIMIT = 40;

/**
 * Each priced line linked to an item teaches the item its description. The alias
 * is the code-stripped text, the same form the matcher looks aliases up by.
 */
export function learnAliases(db: CompanyDb, lines: readonly Line[]): CompanyDb {
  let items: CompanyDb["items"] | null = null;
  for (const line of lines) {
    if (!line.itemId || !hasPositiveRate(line)) continue;
    const at = db.items.findIndex((i) => i.id === line.itemId);
    if (at < 0) continue;
    const alias = stripCodes(line.description ?? "");
    const item = (items ?? db.items)[at]!;
    const aliases = Array.isArray(item.aliases) ? item.aliases : [];
    if (!alias || alias === normalise(item.name ?? "") || aliases.includes(alias)) continue;
    items ??= [...db.items];
    items[at] = { ...item, aliases: [...aliases, alias].slice(-ALIAS_LIMIT) };
  }
  return items ? { ...db, items } : db;
}

/** A pending market reference whose rate the user kept at the reference's middle price. */
export function acceptsMarketPrice(line: Line): boolean {
  const ref = line.marketRef;
  if (!ref || ref.pending !== true || typeof ref.mid !== "number") return false;
  const rate = line.rates?.[ref.covers];
  return typeof rate === "number" && Math.abs(rate - round2(ref.mid)) <= 0.005;
}

/** Records the accepted market prices of a project's lines in the library. */
export function acceptMarketPrices(db: CompanyDb, project: Project, only?: string): { db: CompanyDb; project: Project } {
  const accepted = project.lines.filter((l) => (only === undefined || l.id === only) && acceptsMarketPrice(l));
  if (accepted.length === 0) return { db, project };
  const saved = pricing().saveMarketRefs({ ...project, lines: accepted }, db);
  const byId = new Map<string, Line>();
  saved.lines.forEach((l, i) => {
    const covers = accepted[i]!.marketRef!.covers;
    const price = saved.newPrices[i];
    byId.set(l.id, price ? { ...l, rateSources: { ...(l.rateSources ?? {}), [covers]: price.id } } : l);
  });
  return {
    db: { ...db, items: [...db.items, ...saved.newItems], prices: [...db.prices, ...saved.newPrices] },
    project: { ...project, lines: project.lines.map((l) => byId.get(l.id) ?? l) },
  };
}
