// Editing the current item's shapes straight on the sheet: which handle a press takes (a vertex, an
// edge, or the selection itself) and the shapes as the drag leaves them. Distances are screen pixels
// turned into page points by the zoom.
import type { Meas, Point } from "../document";
import { distToSegment, pointInPoly } from "../items/geometry";
import { isObj, num } from "../items/quantity";
import { deleteVertex, dragEdge, insertVertex, moveSelection, VERTEX_PX, type Segment, type ShapeRef } from "../items/selection";

export const EDGE_PX = 5;
export const EDGE_END_PX = 9;
export const EDGE_MAX_POINTS = 80;
export const EDGE_MIN_PX = 14;
export const EDGE_SNAP_PX = 8;

export type Press =
  | { kind: "vertex"; ref: ShapeRef; vertex: number }
  | { kind: "edge"; ref: ShapeRef; edge: number }
  | { kind: "move"; ids: readonly string[]; refs?: readonly ShapeRef[] };

const isPoint = (p: unknown): p is Point => Array.isArray(p) && num(p[0]) !== null && num(p[1]) !== null;
const pointsOf = (v: unknown): Point[] => (Array.isArray(v) ? v.filter(isPoint) : []);
const keyOf = (list: "areas" | "lines") => (list === "areas" ? "poly" : "pts");

function shapesOf(m: Meas, page: number): { ref: ShapeRef; pts: Point[]; closed: boolean; plain: boolean; ell: boolean }[] {
  const out: { ref: ShapeRef; pts: Point[]; closed: boolean; plain: boolean; ell: boolean }[] = [];
  for (const list of ["areas", "lines"] as const) {
    (Array.isArray(m[list]) ? (m[list] as unknown[]) : []).forEach((s, index) => {
      if (!isObj(s) || s.page !== page) return;
      out.push({ ref: { id: m.id, list, index }, pts: pointsOf(s[keyOf(list)]), closed: list === "areas", plain: !Array.isArray(s.ctrl), ell: s.ell === true });
    });
  }
  return out;
}

/**
 * What a press with the select tool takes: a vertex of the current item within 7 pixels, else an
 * edge within 5 pixels but more than 9 from its ends (plain shapes of at most 80 points), else the
 * whole selection when the press is on one of its shapes. Locked items are not edited.
 */
export function pressAt(meas: readonly Meas[], selected: readonly string[], page: number, p: Point, zoom: number): Press | null {
  const current = meas.find((m) => m.id === selected[selected.length - 1]);
  if (current && current.locked !== true && current.hidden !== true) {
    const shapes = shapesOf(current, page);
    for (const s of shapes) {
      if (s.ell) continue;
      const vertex = s.pts.findIndex((q) => Math.hypot(q[0] - p[0], q[1] - p[1]) <= VERTEX_PX / zoom);
      if (vertex >= 0) return { kind: "vertex", ref: s.ref, vertex };
    }
    for (const s of shapes) {
      if (s.ell || !s.plain || s.pts.length > EDGE_MAX_POINTS) continue;
      const n = s.pts.length;
      for (let i = 0; i + 1 < n + (s.closed ? 1 : 0); i++) {
        const a = s.pts[i]!, b = s.pts[(i + 1) % n]!;
        if (distToSegment(p, a, b) > EDGE_PX / zoom) continue;
        if (Math.min(Math.hypot(p[0] - a[0], p[1] - a[1]), Math.hypot(p[0] - b[0], p[1] - b[1])) <= EDGE_END_PX / zoom) continue;
        return { kind: "edge", ref: s.ref, edge: i };
      }
    }
  }
  const on = meas.some((m) => selected.includes(m.id) && m.locked !== true && m.hidden !== true && (
    shapesOf(m, page).some((s) => (s.closed ? pointInPoly(p[0], p[1], s.pts) : s.pts.some((q, i) => i > 0 && distToSegment(p, s.pts[i - 1]!, q) <= EDGE_PX / zoom)))
    || (Array.isArray(m.hits) && (m.hits as unknown[]).some((h) => isObj(h) && h.page === page && Array.isArray(h.box) && h.box.length === 4
      && p[0] >= Math.min(Number(h.box[0]), Number(h.box[2])) && p[0] <= Math.max(Number(h.box[0]), Number(h.box[2]))
      && p[1] >= Math.min(Number(h.box[1]), Number(h.box[3])) && p[1] <= Math.max(Number(h.box[1]), Number(h.box[3]))))
  ));
  return on ? { kind: "move", ids: selected } : null;
}

function withPoints(meas: readonly Meas[], ref: ShapeRef, pts: Point[]): Meas[] {
  return meas.map((m) => {
    if (m.id !== ref.id || ref.list === "hits") return m;
    const list = (m[ref.list] as unknown[]).map((s, i) => (i === ref.index && isObj(s) ? { ...s, [keyOf(ref.list as "areas" | "lines")]: pts } : s));
    return { ...m, [ref.list]: list };
  });
}

/**
 * The items as a drag from `from` to `to` leaves them, applied to the items as they were when it
 * began. `at` is where a dragged vertex lands (snapped by the caller); `segments` the sheet's lines.
 */
export function dragTo(before: readonly Meas[], press: Press, page: number, from: Point, to: Point, at: Point, zoom: number, segments: readonly Segment[] = []): Meas[] {
  if (press.kind === "move" && press.refs) return moveSelection(before, press.refs, to[0] - from[0], to[1] - from[1]);
  if (press.kind === "move") {
    const sel: ShapeRef[] = [];
    for (const m of before) {
      if (!press.ids.includes(m.id)) continue;
      for (const list of ["areas", "lines", "hits"] as const) {
        (Array.isArray(m[list]) ? (m[list] as unknown[]) : []).forEach((x, index) => {
          if (isObj(x) && x.page === page) sel.push({ id: m.id, list, index });
        });
      }
    }
    return moveSelection(before, sel, to[0] - from[0], to[1] - from[1]);
  }
  const m = before.find((x) => x.id === press.ref.id);
  const s = m && Array.isArray(m[press.ref.list]) ? (m[press.ref.list] as unknown[])[press.ref.index] : undefined;
  if (!isObj(s)) return [...before];
  const pts = pointsOf(s[keyOf(press.ref.list as "areas" | "lines")]);
  if (press.kind === "vertex") return withPoints(before, press.ref, pts.map((q, i) => (i === press.vertex ? at : q)));
  if (press.ref.list === "hits") return [...before];
  return withPoints(before, press.ref, dragEdge(pts, press.edge, [to[0] - from[0], to[1] - from[1]], { min: EDGE_MIN_PX / zoom, snap: EDGE_SNAP_PX / zoom, segments }));
}

/** The sheet's straight lines near an edge, for its snapping. */
export function linesNear(segs: readonly { x0: number; y0: number; x1: number; y1: number }[], a: Point, b: Point, margin: number): Segment[] {
  const x0 = Math.min(a[0], b[0]) - margin, x1 = Math.max(a[0], b[0]) + margin, y0 = Math.min(a[1], b[1]) - margin, y1 = Math.max(a[1], b[1]) + margin;
  return segs.filter((s) => Math.max(s.x0, s.x1) >= x0 && Math.min(s.x0, s.x1) <= x1 && Math.max(s.y0, s.y1) >= y0 && Math.min(s.y0, s.y1) <= y1)
    .map((s) => ({ a: [s.x0, s.y0], b: [s.x1, s.y1] }));
}

/** The two ends of an edge of a shape. */
export function edgeEnds(meas: readonly Meas[], ref: ShapeRef, edge: number): [Point, Point] | null {
  const m = meas.find((x) => x.id === ref.id);
  const s = m && ref.list !== "hits" && Array.isArray(m[ref.list]) ? (m[ref.list] as unknown[])[ref.index] : undefined;
  if (!isObj(s)) return null;
  const pts = pointsOf(s[keyOf(ref.list as "areas" | "lines")]);
  return pts.length >= 2 ? [pts[edge]!, pts[(edge + 1) % pts.length]!] : null;
}

export const INSERT_PX = 6;

/** The vertex handles of the current item on the sheet (ellipses have none). */
export function handlesOf(meas: readonly Meas[], selected: readonly string[], page: number): Point[] {
  const current = meas.find((m) => m.id === selected[selected.length - 1]);
  if (!current || current.hidden === true) return [];
  return shapesOf(current, page).filter((s) => !s.ell).flatMap((s) => s.pts);
}

/** A point put on the current item's nearest edge within 6 pixels; it becomes the selected vertex. */
export function insertAt(meas: readonly Meas[], selected: readonly string[], page: number, p: Point, zoom: number): { meas: Meas[]; vertex: { ref: ShapeRef; vertex: number } } | null {
  const current = meas.find((m) => m.id === selected[selected.length - 1]);
  if (!current || current.locked === true) return null;
  for (const s of shapesOf(current, page)) {
    if (s.ell || !s.plain) continue;
    const r = insertVertex(s.pts, p, INSERT_PX / zoom, s.closed);
    if (r) return { meas: withPoints(meas, s.ref, r.pts), vertex: { ref: s.ref, vertex: r.index } };
  }
  return null;
}

/** Removes a selected vertex, or says why not. */
export function removeVertex(meas: readonly Meas[], v: { ref: ShapeRef; vertex: number }): { meas: Meas[] } | { refused: string } | null {
  const m = meas.find((x) => x.id === v.ref.id);
  const s = m && m.locked !== true && v.ref.list !== "hits" && Array.isArray(m[v.ref.list]) ? (m[v.ref.list] as unknown[])[v.ref.index] : undefined;
  if (!isObj(s)) return null;
  const pts = pointsOf(s[keyOf(v.ref.list as "areas" | "lines")]);
  if (v.vertex < 0 || v.vertex >= pts.length) return null;
  const r = deleteVertex(pts, v.vertex, v.ref.list === "areas");
  return "refused" in r ? r : { meas: withPoints(meas, v.ref, r.pts) };
}

/** With Alt held: the selected shapes on the sheet copied into their own items; the copies are what the drag moves. */
export function copiesForDrag(meas: readonly Meas[], ids: readonly string[], page: number): { meas: Meas[]; refs: ShapeRef[] } {
  const refs: ShapeRef[] = [];
  const out = meas.map((m) => {
    if (!ids.includes(m.id) || m.locked === true) return m;
    const next: Meas = { ...m };
    for (const list of ["areas", "lines", "hits"] as const) {
      if (!Array.isArray(m[list])) continue;
      const arr = m[list] as unknown[];
      const copies = arr.filter((s) => isObj(s) && s.page === page).map((s) => structuredClone(s));
      copies.forEach((_, i) => refs.push({ id: m.id, list, index: arr.length + i }));
      if (copies.length) next[list] = [...arr, ...copies];
    }
    return next;
  });
  return { meas: out, refs };
}
