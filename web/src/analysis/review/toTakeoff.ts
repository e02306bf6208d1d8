// Accepted rows with marks on a drawing become take-off measurements of that drawing: each carries
// its analysis key, description, unit, division, marks and the quantity the analysis proposed.
import { resultsToMeas, type PageSize, type ResultRow, type ResultShape } from "../../takeoff/events";
import type { Meas } from "../../takeoff/document";
import type { Mark } from "../model/manifest";
import type { ReviewRow } from "./rows";

function shapeOf(m: Mark): ResultShape | null {
  const [a, b] = m.points;
  if (!a) return null;
  if (m.kind === "point") return { page: m.page, pt: a };
  if (m.kind === "box") return b ? { page: m.page, box: [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])] } : null;
  if (m.kind === "polygon") return { page: m.page, poly: m.points };
  return { page: m.page, line: m.points };
}

const shapesIn = (m: Meas) => ["areas", "lines", "hits"].some((k) => Array.isArray(m[k]) && (m[k] as unknown[]).length > 0);

/** The included rows whose marks can be measured, as measurements; `keys` names the rows they came from. */
export function measuredRows(
  rows: readonly ReviewRow[], prefix: string, pageSize: (page: number) => PageSize | null, now: number,
): { meas: Meas[]; keys: Set<string> } {
  const byAiKey = new Map<string, string>();
  const asked: ResultRow[] = [];
  for (const r of rows) {
    if (!r.include || r.item.marks.length === 0) continue;
    const aiKey = `${prefix}:${r.key}`;
    byAiKey.set(aiKey, r.key);
    const row: ResultRow = {
      aiKey, name: r.description, unit: r.unit,
      shapes: r.item.marks.map(shapeOf).filter((s): s is ResultShape => s !== null),
    };
    if (typeof r.qty === "number") row.qty = r.qty;
    if (r.division) row.division = r.division;
    asked.push(row);
  }
  const meas = resultsToMeas(asked, pageSize, [], now).filter(shapesIn);
  return { meas, keys: new Set(meas.map((m) => byAiKey.get(String(m.aiKey))!)) };
}
