// Copying a selected shape and placing the copy: shapes kept around their centre, turned by quarter
// turns and mirrored while they are placed, then set down at the pointer.
import type { Meas } from "../document";
import { areasOf, freshId, linesOf, type AreaShape, type LineShape } from "./items";
import type { P } from "./snap";

export interface Clip {
  item: Meas;
  areas: AreaShape[];
  lines: LineShape[];
  centre: P;
}

/** The item's shapes on a sheet, with their centre, or null when it has none there. */
export function copyShapes(item: Meas, page: number): Clip | null {
  const areas = areasOf(item).filter((s) => s.page === page && Array.isArray(s.poly));
  const lines = linesOf(item).filter((s) => s.page === page && Array.isArray(s.pts));
  const pts = [...areas.flatMap((s) => s.poly), ...lines.flatMap((s) => s.pts)];
  if (!pts.length) return null;
  const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
  return { item, areas, lines, centre: [(Math.min(...xs) + Math.max(...xs)) / 2, (Math.min(...ys) + Math.max(...ys)) / 2] };
}

export interface Placing {
  /** Quarter turns clockwise on the page. */
  turns: number;
  mirror: boolean;
}

/** A point of the clip placed with its centre at `at`. */
export function placePoint(clip: Clip, how: Placing, at: P): (p: P) => P {
  return (p) => {
    let x = p[0] - clip.centre[0], y = p[1] - clip.centre[1];
    if (how.mirror) x = -x;
    for (let i = 0; i < ((how.turns % 4) + 4) % 4; i++) [x, y] = [-y, x];
    return [at[0] + x, at[1] + y];
  };
}

/** The list with the placed copy: as a new item, or added to the copied item. */
export function pasteInto(list: readonly Meas[], clip: Clip, how: Placing, at: P, page: number, same: boolean, now: number): { meas: Meas[]; id: string } {
  const f = placePoint(clip, how, at);
  const areas = clip.areas.map((s) => ({ ...s, page, poly: s.poly.map(f), ctrl: undefined, arcs: undefined, lbl: undefined })).map(clean);
  const lines = clip.lines.map((s) => ({ ...s, page, pts: s.pts.map(f), ctrl: undefined, arcs: undefined })).map(clean);
  const src = list.find((m) => m.id === clip.item.id);
  if (same && src) {
    const next: Meas = { ...src };
    if (areas.length) next.areas = [...areasOf(src), ...areas];
    if (lines.length) next.lines = [...linesOf(src), ...lines];
    return { meas: list.map((m) => (m.id === src.id ? next : m)), id: src.id };
  }
  const { hits: _h, off: _o, aiKey: _a, locked: _l, pending: _p, ...rest } = clip.item;
  const copy: Meas = { ...rest, id: freshId(list, now) };
  if (areas.length) copy.areas = areas;
  else delete copy.areas;
  if (lines.length) copy.lines = lines;
  else delete copy.lines;
  return { meas: [...list, copy], id: copy.id };
}

function clean<T extends Record<string, unknown>>(s: T): T {
  const out = { ...s };
  for (const k of Object.keys(out)) if (out[k] === undefined) delete out[k];
  return out;
}
