// The price check before a quotation goes out: the checklist, the lines far from the company
// library's price, and the price per square metre by division.

import { COMPONENTS, type CompanyDb, type Component, type Item, type Line, type Project } from "../model";
import { directUnitCost, effectiveRates, isPendingLine, lineRates, lineStatus, markupFactor } from "../line";
import { projectTotals } from "../totals";
import { automaticMatch, libraryRates } from "../suggest";
import { divisionId } from "../external";

export const DEVIATION_LIMIT = 0.25;

type Db = Pick<CompanyDb, "items" | "prices" | "resources" | "settings">;

export interface Checklist {
  unpriced: number;
  pending: number;
  partial: number;
}

export function checklistOf(project: Project, db: Db): Checklist {
  const t = projectTotals(project, db.settings);
  return { unpriced: t.unpricedLines, pending: t.pendingQtyLines, partial: t.partialLines };
}

export interface Deviation {
  line: Line;
  item: Item;
  components: Component[];
  mine: number;
  library: number;
  /** Signed whole percent. */
  pct: number;
  ratio: number;
}

export interface LibraryComparison {
  /** Lines that had something to compare with. */
  compared: number;
  listed: Deviation[];
}

/** Priced lines against their item's library rates (or an automatic match's), beyond a quarter listed. */
export function libraryComparison(project: Project, db: Db, today: Date = new Date()): LibraryComparison {
  const city = project.city || db.settings.city;
  const items = new Map(db.items.map((i) => [i.id, i]));
  let compared = 0;
  const listed: Deviation[] = [];
  for (const line of project.lines ?? []) {
    if (lineStatus(line) === "unpriced") continue;
    const item = (line.itemId ? items.get(line.itemId) : undefined) ?? automaticMatch(line.description ?? "", line.unit ?? "", db, city, today)?.item;
    if (!item) continue;
    const lib = libraryRates(item, db, city, today);
    if (!lib.used) continue;
    const mine = lineRates(line);
    const components = COMPONENTS.filter((c) => mine[c] > 0 && lib.rates[c] > 0);
    if (!components.length) continue;
    compared++;
    if (components.every((c) => line.rateSources?.[c] === lib.rateSources[c])) continue;
    const a = components.reduce((s, c) => s + mine[c], 0);
    const b = components.reduce((s, c) => s + lib.rates[c], 0);
    const ratio = (a - b) / b;
    if (Math.abs(ratio) > DEVIATION_LIMIT) listed.push({ line, item, components, mine: a, library: b, pct: Math.round(ratio * 100), ratio });
  }
  listed.sort((x, y) => Math.abs(y.ratio) - Math.abs(x.ratio));
  return { compared, listed };
}

export interface PerM2 {
  id: string;
  value: number;
  /** Whole percent of the total. */
  share: number;
}

/** Selling value per m² of built-up area by division; null without an area. */
export function perM2ByDivision(project: Project, db: Db): PerM2[] | null {
  const area = project.builtUpArea;
  if (!(typeof area === "number" && area > 0)) return null;
  const markup = markupFactor(effectiveRates(project, db.settings));
  const sums = new Map<string, number>();
  for (const line of project.lines ?? []) {
    if (isPendingLine(line)) continue;
    const id = divisionId(line.division);
    sums.set(id, (sums.get(id) ?? 0) + (directUnitCost(line) * line.qty * markup) / area);
  }
  const total = [...sums.values()].reduce((s, v) => s + v, 0);
  return [...sums].filter(([, v]) => v > 0).map(([id, value]) => ({ id, value, share: total > 0 ? Math.round((value / total) * 100) : 0 }));
}
