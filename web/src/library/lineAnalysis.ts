// "حلّل السعر" from the pricing screen: the analysis editor works on the line's library item, or
// on a new item made from the line; "استعمل التحليل" then sets the line's rates from it.

import { COMPONENTS, type CompanyDb, type Item, type Line } from "../pricing/model";
import { valueAnalysis } from "../pricing/analysis";
import { analysisSourceId, lineRates } from "../pricing/line";
import { divisionId } from "../pricing/external";

/** The item the editor opens: the line's library item, else a new one from the line. */
export function itemForLine(line: Line, db: Pick<CompanyDb, "items">, newId: () => string = () => crypto.randomUUID(), now: Date = new Date()): { item: Item; isNew: boolean } {
  const had = line.itemId ? db.items.find((i) => i.id === line.itemId) : undefined;
  if (had) return { item: had, isNew: false };
  return {
    isNew: true,
    item: {
      id: newId(), code: line.code ?? "", division: divisionId(line.division), category: "", name: String(line.description ?? "").trim(),
      spec: "", unit: line.unit || "م²", createdAt: now.toISOString(),
    },
  };
}

/** The line with the analysis rates of every kind whose total is above 0, each with its analysis source id. */
export function applyAnalysisToLine(line: Line, item: Item, db: Pick<CompanyDb, "resources" | "settings">, today: Date = new Date()): Line {
  const { totals } = valueAnalysis(item.analysis ?? [], db, today);
  const rates = lineRates(line);
  const rateSources = { ...(line.rateSources ?? {}) };
  const next: Line = { ...line, itemId: item.id };
  for (const c of COMPONENTS) {
    if (!(totals[c] > 0)) continue;
    rates[c] = totals[c];
    rateSources[c] = analysisSourceId(item.id, c, totals[c]);
    if (c === "materials") delete next.materialCalc;
    if (c === "labor") delete next.laborCalc;
  }
  next.rates = rates;
  next.rateSources = rateSources;
  return next;
}
