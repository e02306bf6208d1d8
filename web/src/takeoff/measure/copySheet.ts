// Copying the selected shapes and counted positions to another sheet of the drawing: each item's
// shapes on this sheet become a new item with the same name and settings on the other sheet, placed
// by the two sheets' sizes and, when both have one, their scales (so that a room keeps its size).
import type { Meas } from "../document";
import { freshId } from "./items";
import type { P } from "./snap";

export interface SheetGeom { page: number; width: number; height: number; scale: number | null }

/** The map of a point of one sheet to the other: about the centres, by the scales or the sizes. */
export function sheetMap(from: SheetGeom, to: SheetGeom): (p: P) => P {
  const k = from.scale && to.scale ? from.scale / to.scale : Math.min(to.width / from.width, to.height / from.height);
  return (p) => [to.width / 2 + (p[0] - from.width / 2) * k, to.height / 2 + (p[1] - from.height / 2) * k];
}

export interface Copied { meas: Meas[]; ids: string[]; shapes: number; spots: number }

export function copyToSheet(meas: readonly Meas[], ids: readonly string[], from: SheetGeom, to: SheetGeom, now: number, floor: string): Copied {
  const f = sheetMap(from, to);
  const k = from.scale && to.scale ? from.scale / to.scale : Math.min(to.width / from.width, to.height / from.height);
  const out = [...meas];
  const made: string[] = [];
  let shapes = 0, spots = 0;
  for (const id of ids) {
    const m = meas.find((x) => x.id === id);
    if (!m) continue;
    const on = (s: unknown): s is { page: number } => typeof s === "object" && s !== null && (s as { page?: unknown }).page === from.page;
    const areas = Array.isArray(m.areas) ? m.areas.filter(on).map((s) => ({ ...s, page: to.page, poly: (s as unknown as { poly: P[] }).poly.map(f) })) : [];
    const lines = Array.isArray(m.lines) ? m.lines.filter(on).map((s) => ({ ...s, page: to.page, pts: (s as unknown as { pts: P[] }).pts.map(f) })) : [];
    const off = new Set(Array.isArray(m.off) ? m.off : []);
    const hits = Array.isArray(m.hits) ? m.hits.flatMap((h, i) => {
      if (!on(h) || off.has(i)) return [];
      const x = h as unknown as { cx: number; cy: number; box?: number[] };
      const [cx, cy] = f([x.cx, x.cy]);
      const box = Array.isArray(x.box) && x.box.length === 4 ? [cx - ((x.box[2]! - x.box[0]!) * k) / 2, cy - ((x.box[3]! - x.box[1]!) * k) / 2, cx + ((x.box[2]! - x.box[0]!) * k) / 2, cy + ((x.box[3]! - x.box[1]!) * k) / 2] : undefined;
      const { quad: _q, ...rest } = h as unknown as Record<string, unknown>;
      return [{ ...rest, page: to.page, cx, cy, ...(box ? { box } : {}) }];
    }) : [];
    if (!areas.length && !lines.length && !hits.length) continue;
    const { off: _off, areas: _a, lines: _l, hits: _h, ...base } = m;
    const copy: Meas = { ...base, id: freshId(out, now) };
    if (areas.length) copy.areas = areas;
    if (lines.length) copy.lines = lines;
    if (hits.length) copy.hits = hits;
    if (floor) copy.floor = floor;
    out.push(copy);
    made.push(copy.id);
    shapes += areas.length + lines.length;
    spots += hits.length;
  }
  return { meas: out, ids: made, shapes, spots };
}
