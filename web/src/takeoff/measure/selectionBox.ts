// The box Shift+Z zooms to: every shape of the selected items on the sheet, their counted positions,
// the positions picked by an outline, and the selected dimension or separator line.
import type { Meas } from "../document";
import { areasOf, countedHits, hitsOf, linesOf } from "../items/quantity";
import { dimsOf, dimLine } from "./dims";
import { sepsOf } from "../walls/separators";
import type { P } from "./snap";

export interface Selection {
  ids: readonly string[];
  positions: readonly { id: string; index: number }[];
  dim: number | null;
  sep: number | null;
}

export function selectionPoints(meas: readonly Meas[], dims: readonly Record<string, unknown>[], seps: readonly Record<string, unknown>[], page: number, sel: Selection): P[] {
  const pts: P[] = [];
  const corners = (b: readonly number[]) => pts.push([b[0]!, b[1]!], [b[2]!, b[3]!]);
  for (const x of meas) {
    if (!sel.ids.includes(x.id)) continue;
    for (const s of areasOf(x)) if (s.page === page) pts.push(...s.poly);
    for (const s of linesOf(x)) if (s.page === page) pts.push(...s.pts);
    // An item some of whose positions are picked shows those positions only.
    if (!sel.positions.some((q) => q.id === x.id)) for (const h of countedHits(x)) if (h.page === page) corners(h.box);
  }
  for (const { id, index } of sel.positions) {
    const x = meas.find((m) => m.id === id);
    const h = x && Array.isArray(x.hits) ? hitsOf({ id, hits: [x.hits[index]] })[0] : undefined;
    if (h && h.page === page) corners(h.box);
  }
  const d = sel.dim === null ? undefined : dimsOf(dims).find((x) => x.at === sel.dim);
  if (d && d.page === page) pts.push(d.a, d.b, ...(d.c ? [d.c] : []), ...dimLine(d));
  const s = sel.sep === null ? undefined : sepsOf(seps).find((x) => x.at === sel.sep);
  if (s && s.page === page) pts.push(s.a, s.b);
  return pts;
}
