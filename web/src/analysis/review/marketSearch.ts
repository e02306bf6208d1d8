// The review's market-price search: the included rows that came back without a market price are asked
// of the online estimate the way the pricing screen asks for unpriced lines (batches, two providers
// combined), and each answer becomes the row's market range, which prices its line on acceptance.
import { runEstimates, type EstimateService } from "../../pricing/screen/estimate";
import type { Line, MarketRef } from "../../pricing/model";
import type { MarketRange } from "../model/manifest";
import { DEFAULT_CURRENCY } from "../model/vocab";
import type { ReviewRow } from "./rows";

export const MARKET_SEARCH = "البحث عن سعر السوق";

export const marketTargets = (rows: readonly ReviewRow[]) =>
  rows.filter((r) => r.include && !r.item.proposed.market && r.division !== "design" && r.description.trim() !== "");

function asRange(ref: MarketRef): MarketRange {
  const out: MarketRange = {
    low: ref.low, mid: ref.mid, high: ref.high, currency: ref.currency ?? DEFAULT_CURRENCY, covers: ref.covers, sources: ref.sources ?? 0, estimated: true,
  };
  for (const k of ["date", "city", "note"] as const) if (ref[k]) out[k] = ref[k];
  return out;
}

export interface MarketSearch { rows: ReviewRow[]; asked: number; priced: number; error?: string }

export async function searchMarket(
  service: EstimateService, rows: readonly ReviewRow[], opts: { city: string; lang: "ar" | "en"; errorText: (e: unknown) => string },
): Promise<MarketSearch> {
  const targets = marketTargets(rows);
  // The estimate run reads lines; a row stands in as an unpriced line keyed by the row.
  const lines = targets.map((r): Line => ({ id: r.key, division: r.division, description: r.description, unit: r.unit, spec: r.spec, qty: r.qty ?? 0, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } }));
  const run = await runEstimates(service, lines, opts);
  const next = rows.map((r) => {
    const ref = run.refs.get(r.key);
    return ref && !r.item.proposed.market ? { ...r, item: { ...r.item, proposed: { ...r.item.proposed, market: asRange(ref) } } } : r;
  });
  return { rows: next, asked: targets.length, priced: run.refs.size, ...(run.error ? { error: run.error } : {}) };
}
