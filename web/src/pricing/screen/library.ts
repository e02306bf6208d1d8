// The library the pricing screen proposes from: the company's, without its sample items unless the
// project is itself sample data. The filtered list is kept while the library's item count stays.

import type { CompanyDb, Item, Project } from "../model";

let cache: { source: readonly Item[]; count: number; sample: boolean; items: Item[] } | null = null;

export function pricingLibrary(db: Pick<CompanyDb, "items">, project: Pick<Project, "isSample"> | undefined): Item[] {
  const sample = project?.isSample === true;
  const items = db.items ?? [];
  if (sample) return items as Item[];
  if (cache && cache.count === items.length && cache.sample === sample && cache.source === items) return cache.items;
  const kept = items.filter((i) => i.isSample !== true);
  cache = { source: items, count: items.length, sample, items: kept };
  return kept;
}
