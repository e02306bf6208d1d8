// The count tool's click: a new position of the current count item, or, near one of its positions,
// taking that position away (its exclusions renumbered with it).
import type { Meas } from "../document";
import type { P } from "./snap";

export const MARKER_FACTORS: Record<string, number> = { s: 0.6, m: 1, l: 1.6 };
export const MIN_REMOVE_PX = 8;

interface Hit {
  page: number;
  cx: number;
  cy: number;
  box: [number, number, number, number];
  [field: string]: unknown;
}

const hitsOf = (m: Meas): Hit[] => (Array.isArray(m.hits) ? (m.hits as Hit[]) : []);

/** The marker size of a position in page points: its symbol box times the item's marker size. */
function markerSize(m: Meas, h: Hit): number {
  const f = MARKER_FACTORS[typeof m.mks === "string" ? m.mks : "m"] ?? 1;
  const box = Array.isArray(h.box) && h.box.length === 4 ? Math.max(h.box[2] - h.box[0], h.box[3] - h.box[1]) : 0;
  return box * f;
}

/** The item after a click: the position within 1.5 marker sizes (at least 8 px) removed, else a new one added. */
export function countClick(m: Meas, page: number, p: P, zoom: number, boxHalf: number): { item: Meas; added: boolean } {
  const hits = hitsOf(m);
  let at = -1, best = Infinity;
  hits.forEach((h, i) => {
    if (h.page !== page || typeof h.cx !== "number" || typeof h.cy !== "number") return;
    const d = Math.hypot(h.cx - p[0], h.cy - p[1]);
    const reach = Math.max(1.5 * markerSize(m, h), MIN_REMOVE_PX / zoom);
    if (d <= reach && d < best) { best = d; at = i; }
  });
  if (at >= 0) {
    const off = (Array.isArray(m.off) ? m.off : []).filter((i): i is number => typeof i === "number" && i !== at).map((i) => (i > at ? i - 1 : i));
    const next: Meas = { ...m, hits: hits.filter((_, i) => i !== at) };
    if (off.length) next.off = off;
    else delete next.off;
    return { item: next, added: false };
  }
  const hit: Hit = { page, cx: p[0], cy: p[1], box: [p[0] - boxHalf, p[1] - boxHalf, p[0] + boxHalf, p[1] + boxHalf] };
  return { item: { ...m, hits: [...hits, hit] }, added: true };
}
