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

/** Copies on their way to another drawing of the project: the items, where their shapes were and at what scale. */
export interface HandedCopy {
  meas: Meas[];
  ids: string[];
  page: number;
  centre: P;
  scale: number | null;
  floor: string;
  /** The drawing they come from, as shown. */
  from: string;
}

/** The selected items' shapes and positions on a sheet, ready to hand to another drawing; null when none lie there. */
export function handOver(meas: readonly Meas[], ids: readonly string[], page: number, scale: number | null, floor: string, from: string): HandedCopy | null {
  const on = (s: unknown): s is Record<string, unknown> => typeof s === "object" && s !== null && (s as { page?: unknown }).page === page;
  const pts: P[] = [];
  const picked = meas.filter((m) => ids.includes(m.id));
  for (const m of picked) {
    for (const a of Array.isArray(m.areas) ? m.areas.filter(on) : []) pts.push(...((a.poly as P[]) ?? []));
    for (const l of Array.isArray(m.lines) ? m.lines.filter(on) : []) pts.push(...((l.pts as P[]) ?? []));
    for (const h of Array.isArray(m.hits) ? m.hits.filter(on) : []) pts.push([Number(h.cx), Number(h.cy)]);
  }
  const ok = pts.filter((p) => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1]));
  if (!ok.length) return null;
  const xs = ok.map((p) => p[0]), ys = ok.map((p) => p[1]);
  const centre: P = [(Math.min(...xs) + Math.max(...xs)) / 2, (Math.min(...ys) + Math.max(...ys)) / 2];
  return { meas: picked.map((m) => ({ ...m })), ids: picked.map((m) => m.id), page, centre, scale, floor, from };
}

/**
 * The handed copies pasted on a sheet as new items, centred at `at`: turned to the sheet's scale when both
 * scales are known, else point for point.
 */
export function pasteHanded(meas: readonly Meas[], c: HandedCopy, to: { page: number; at: P; scale: number | null }, now: number): { meas: Meas[]; ids: string[] } {
  const both = c.scale !== null && to.scale !== null;
  const from: SheetGeom = { page: c.page, width: 2 * c.centre[0], height: 2 * c.centre[1], scale: both ? c.scale : 1 };
  const dest: SheetGeom = { page: to.page, width: 2 * to.at[0], height: 2 * to.at[1], scale: both ? to.scale : 1 };
  const r = copyToSheet(c.meas, c.ids, from, dest, now, c.floor);
  const made = new Set(r.ids);
  const copies = r.meas.filter((m) => made.has(m.id));
  // Ids made fresh against this drawing's own items too.
  const list = [...meas];
  const ids: string[] = [];
  for (const m of copies) {
    const id = list.some((x) => x.id === m.id) ? freshId([...list, ...copies], now) : m.id;
    list.push({ ...m, id });
    ids.push(id);
  }
  return { meas: list, ids };
}
