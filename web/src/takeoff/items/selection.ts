// Selecting and editing shapes on the sheet, as rules over page points: the candidates under a point
// and their cycle, box selection, the selection filter, vertex insertion and deletion, the direction
// of a dragged edge, and moving the selection. The canvas turns screen pixels into page points
// (pixels ÷ zoom) before calling these.
import { textKey, translate } from "../../i18n";
import { polygonArea } from "../../plans/rooms";
import type { Meas, Point } from "../document";
import { distToPath, distToSegment, pointInPoly } from "./geometry";
import { isObj, num } from "./quantity";

export type ShapeList = "areas" | "lines" | "hits";
export interface ShapeRef { id: string; list: ShapeList; index: number }

export const PICK_PX = 6;
export const SAME_POINT_PX = 4;
export const VERTEX_PX = 7;

const isPoint = (p: unknown): p is Point => Array.isArray(p) && num(p[0]) !== null && num(p[1]) !== null;
const pointsOf = (v: unknown): Point[] => (Array.isArray(v) ? v.filter(isPoint) : []);
const selectable = (m: Meas) => m.hidden !== true && m.locked !== true;

const boxOf = (v: unknown): [number, number, number, number] | null =>
  Array.isArray(v) && v.length === 4 && v.every((x) => num(x) !== null) ? (v as [number, number, number, number]) : null;

interface Shape { ref: ShapeRef; order: number; kind: 0 | 1; size: number }

/**
 * The shapes under a point of a sheet, in the order Tab walks them: lines first, then positions and
 * areas by size, smallest first; ties in list order. `tol` is the pick distance in page points.
 */
export function candidatesAt(meas: readonly Meas[], page: number, p: Point, tol: number): ShapeRef[] {
  const found: Shape[] = [];
  let order = 0;
  meas.forEach((m) => {
    if (!selectable(m)) return;
    (["lines", "hits", "areas"] as const).forEach((list) => {
      const arr = Array.isArray(m[list]) ? (m[list] as unknown[]) : [];
      arr.forEach((s, index) => {
        order++;
        if (!isObj(s) || s.page !== page) return;
        const ref = { id: m.id, list, index };
        if (list === "lines") {
          const pts = pointsOf(s.pts);
          if (pts.length >= 2 && distToPath(p, pts, false) <= tol) found.push({ ref, order, kind: 0, size: 0 });
        } else if (list === "hits") {
          const b = boxOf(s.box);
          if (b && p[0] >= Math.min(b[0], b[2]) && p[0] <= Math.max(b[0], b[2]) && p[1] >= Math.min(b[1], b[3]) && p[1] <= Math.max(b[1], b[3])) {
            found.push({ ref, order, kind: 1, size: Math.abs((b[2] - b[0]) * (b[3] - b[1])) });
          }
        } else {
          const poly = pointsOf(s.poly);
          if (poly.length >= 3 && (pointInPoly(p[0], p[1], poly) || distToPath(p, poly, true) <= tol)) {
            found.push({ ref, order, kind: 1, size: Math.abs(polygonArea(poly.map(([x, y]) => ({ x, y })))) });
          }
        }
      });
    });
  });
  return found.sort((a, b) => a.kind - b.kind || a.size - b.size || a.order - b.order).map((s) => s.ref);
}

/** The next (or previous) candidate, wrapping; null with fewer than two. */
export function cycle(cands: readonly ShapeRef[], current: ShapeRef | null, dir: 1 | -1): ShapeRef | null {
  if (cands.length < 2) return null;
  const at = current ? cands.findIndex((c) => c.id === current.id && c.list === current.list && c.index === current.index) : -1;
  return cands[(at + dir + cands.length) % cands.length]!;
}

export type Box = [number, number, number, number];

const inBox = (p: Point, b: Box) => p[0] >= b[0] && p[0] <= b[2] && p[1] >= b[1] && p[1] <= b[3];

function segmentTouchesBox(a: Point, c: Point, b: Box): boolean {
  if (inBox(a, b) || inBox(c, b)) return true;
  const corners: Point[] = [[b[0], b[1]], [b[2], b[1]], [b[2], b[3]], [b[0], b[3]]];
  const cross = (p: Point, q: Point, r: Point) => (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  for (let i = 0; i < 4; i++) {
    const p = corners[i]!, q = corners[(i + 1) % 4]!;
    if (cross(a, c, p) * cross(a, c, q) <= 0 && cross(p, q, a) * cross(p, q, c) <= 0) return true;
  }
  return false;
}

/**
 * A box selection on a sheet: dragged right to left it takes what it touches, left to right what lies
 * wholly inside. Hidden and locked items are left out; positions are taken by their centre.
 */
export function boxSelect(meas: readonly Meas[], page: number, from: Point, to: Point): ShapeRef[] {
  const b: Box = [Math.min(from[0], to[0]), Math.min(from[1], to[1]), Math.max(from[0], to[0]), Math.max(from[1], to[1])];
  const touch = to[0] < from[0];
  const out: ShapeRef[] = [];
  for (const m of meas) {
    if (!selectable(m)) continue;
    (["areas", "lines", "hits"] as const).forEach((list) => {
      const arr = Array.isArray(m[list]) ? (m[list] as unknown[]) : [];
      arr.forEach((s, index) => {
        if (!isObj(s) || s.page !== page) return;
        let take = false;
        if (list === "hits") {
          const cx = num(s.cx), cy = num(s.cy);
          take = cx !== null && cy !== null && inBox([cx, cy], b);
        } else {
          const pts = pointsOf(list === "areas" ? s.poly : s.pts);
          if (pts.length < 2) return;
          if (touch) {
            const closed = list === "areas";
            take = pts.some((p, i) => i + 1 < pts.length + (closed ? 1 : 0) && segmentTouchesBox(p, pts[(i + 1) % pts.length]!, b))
              || (closed && pointInPoly((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, pts));
          } else take = pts.every((p) => inBox(p, b));
        }
        if (take) out.push({ id: m.id, list, index });
      });
    });
  }
  return out;
}

/** What a box selection reports: one item, several items (the batch edit opens), or nothing. */
export function selectionNotice(sel: readonly ShapeRef[]): { notice: string; batch: boolean } | null {
  const items = new Set(sel.map((s) => s.id));
  if (items.size === 0) return null;
  if (items.size === 1) return { notice: translate("كل المحدد من بند واحد: عدّله من بطاقته."), batch: false };
  return { notice: translate("حُدد {n} بنود في القائمة: اكتب الدور أو الرمز أو غيره في «عدّلها معاً» ثم «طبّق».", { n: items.size }), batch: true };
}

/** The selection filter: offered when at least two kinds and two shapes are selected. */
export function selectionKinds(sel: readonly ShapeRef[]): Partial<Record<ShapeList, number>> | null {
  const counts: Partial<Record<ShapeList, number>> = {};
  for (const s of sel) counts[s.list] = (counts[s.list] ?? 0) + 1;
  return Object.keys(counts).length >= 2 && sel.length >= 2 ? counts : null;
}

/** Every shape of the item on the sheet, with the notice naming them. */
export function selectSimilar(m: Meas, page: number): { sel: ShapeRef[]; notice: string } {
  const sel: ShapeRef[] = [];
  for (const list of ["areas", "lines", "hits"] as const) {
    (Array.isArray(m[list]) ? (m[list] as unknown[]) : []).forEach((s, index) => {
      if (isObj(s) && s.page === page) sel.push({ id: m.id, list, index });
    });
  }
  const name = typeof m.name === "string" ? m.name : "";
  return {
    sel,
    notice: `${translate("حُدد كل أشكال «{e}» في هذه اللوحة ({n}).", { e: name, n: sel.length })} ${translate("اسحبها أو انقلها إلى بند أو احذفها معاً.")}`,
  };
}

// ---- Vertices and edges ------------------------------------------------------------------------

/** A point inserted on the nearest edge within `tol`; the new point list and its index. */
export function insertVertex(pts: readonly Point[], p: Point, tol: number, closed: boolean): { pts: Point[]; index: number } | null {
  let best = -1, bestD = Infinity, at: Point = p;
  const n = pts.length;
  for (let i = 0; i + 1 < n + (closed ? 1 : 0); i++) {
    const a = pts[i]!, b = pts[(i + 1) % n]!;
    const d = distToSegment(p, a, b);
    if (d < bestD) {
      bestD = d;
      best = i;
      const dx = b[0] - a[0], dy = b[1] - a[1], len = dx * dx + dy * dy;
      const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len));
      at = [a[0] + t * dx, a[1] + t * dy];
    }
  }
  if (best < 0 || bestD > tol) return null;
  const out = [...pts];
  out.splice(best + 1, 0, at);
  return { pts: out, index: best + 1 };
}

/** Removes a vertex; an area keeps at least 3 points and a line 2. */
export function deleteVertex(pts: readonly Point[], index: number, area: boolean): { pts: Point[] } | { refused: string } {
  const min = area ? 3 : 2;
  if (pts.length <= min) return { refused: area ? translate("لا يقل الشكل عن 3 نقاط.") : translate("لا يقل الخط عن نقطتين.") };
  return { pts: pts.filter((_, i) => i !== index) };
}

export type EdgeDir = "h" | "v" | "d";

/** An edge is horizontal when its vertical extent is below a quarter of its horizontal one. */
export function edgeDirection(a: Point, b: Point): EdgeDir {
  const dx = Math.abs(b[0] - a[0]), dy = Math.abs(b[1] - a[1]);
  if (dy < dx / 4) return "h";
  if (dx < dy / 4) return "v";
  return "d";
}

/** Moves the selected shapes of unlocked items by (dx, dy) page points. */
export function moveSelection(meas: readonly Meas[], sel: readonly ShapeRef[], dx: number, dy: number): Meas[] {
  const shift = (p: Point): Point => [p[0] + dx, p[1] + dy];
  return meas.map((m) => {
    const mine = sel.filter((s) => s.id === m.id);
    if (!mine.length || m.locked === true) return m;
    const next: Meas = { ...m };
    for (const list of ["areas", "lines", "hits"] as const) {
      const idx = new Set(mine.filter((s) => s.list === list).map((s) => s.index));
      if (!idx.size || !Array.isArray(m[list])) continue;
      next[list] = (m[list] as unknown[]).map((s, i) => {
        if (!idx.has(i) || !isObj(s)) return s;
        if (list === "hits") {
          const b = boxOf(s.box);
          return { ...s, cx: (num(s.cx) ?? 0) + dx, cy: (num(s.cy) ?? 0) + dy, ...(b ? { box: [b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy] } : {}) };
        }
        const key = list === "areas" ? "poly" : "pts";
        const moved: Record<string, unknown> = { ...s, [key]: pointsOf(s[key]).map(shift) };
        if (Array.isArray(s.ctrl)) moved.ctrl = pointsOf(s.ctrl).map(shift);
        return moved;
      });
    }
    return next;
  });
}

// ---- Dragging an edge and placing pasted copies ------------------------------------------------

export interface Segment { a: Point; b: Point }

export interface EdgeDrag {
  /** Movements of a horizontal or vertical edge shorter than this (page points) are ignored. */
  min: number;
  /** Snap distance to a drawing line of the same direction (page points). */
  snap: number;
  /** The sheet's drawing lines. */
  segments?: readonly Segment[];
}

const AXIS_EPS = 0.5;

/**
 * Drags edge `i` (from point i to the next) parallel to itself by the part of `delta` across it;
 * a horizontal or vertical edge snaps to the nearest drawing line of its direction that overlaps it.
 */
export function dragEdge(pts: readonly Point[], i: number, delta: Point, opts: EdgeDrag): Point[] {
  const n = pts.length;
  const a = pts[i]!, b = pts[(i + 1) % n]!;
  const dir = edgeDirection(a, b);
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
  if (len === 0) return [...pts];
  // The unit normal of the edge.
  const nx = -(b[1] - a[1]) / len, ny = (b[0] - a[0]) / len;
  let across = delta[0] * nx + delta[1] * ny;
  if (dir !== "d" && Math.abs(across) < opts.min) return [...pts];
  if (dir !== "d" && opts.segments) {
    const horizontal = dir === "h";
    const at = horizontal ? (a[1] + b[1]) / 2 + across * ny : (a[0] + b[0]) / 2 + across * nx;
    const lo = horizontal ? Math.min(a[0], b[0]) : Math.min(a[1], b[1]);
    const hi = horizontal ? Math.max(a[0], b[0]) : Math.max(a[1], b[1]);
    let best: number | null = null;
    for (const s of opts.segments) {
      const straight = horizontal ? Math.abs(s.a[1] - s.b[1]) <= AXIS_EPS : Math.abs(s.a[0] - s.b[0]) <= AXIS_EPS;
      if (!straight) continue;
      const pos = horizontal ? (s.a[1] + s.b[1]) / 2 : (s.a[0] + s.b[0]) / 2;
      const slo = horizontal ? Math.min(s.a[0], s.b[0]) : Math.min(s.a[1], s.b[1]);
      const shi = horizontal ? Math.max(s.a[0], s.b[0]) : Math.max(s.a[1], s.b[1]);
      if (shi < lo || slo > hi || Math.abs(pos - at) > opts.snap) continue;
      if (best === null || Math.abs(pos - at) < Math.abs(best - at)) best = pos;
    }
    if (best !== null) {
      const from = horizontal ? (a[1] + b[1]) / 2 : (a[0] + b[0]) / 2;
      across = (best - from) / (horizontal ? ny : nx);
    }
  }
  const out = [...pts];
  out[i] = [a[0] + across * nx, a[1] + across * ny];
  out[(i + 1) % n] = [b[0] + across * nx, b[1] + across * ny];
  return out;
}

export const COPIED_NOTICE = textKey("نُسخ الشكل. Ctrl+V للصقه بنداً جديداً، أو Ctrl+Shift+V لإضافته لنفس البند.");
export const PASTING_NOTICE = textKey("لصق بند جديد: حرّك المؤشر وانقر لوضع النسخة، وكرر النقر لنسخ أخرى. Esc للإنهاء.");
export const TURN_HINT = textKey("R يدوّرها 90°، وM يعكسها مرآة.");

export type Turn = 0 | 90 | 180 | 270;

/** R turns a pasted copy by 90°, Shift+R by 270°; M mirrors it. */
export function nextPlacement(p: { turn: Turn; mirror: boolean }, key: string, shift: boolean): { turn: Turn; mirror: boolean } | null {
  if (key.toLowerCase() === "r") return { ...p, turn: (((p.turn + (shift ? 270 : 90)) % 360) as Turn) };
  if (key.toLowerCase() === "m") return { ...p, mirror: !p.mirror };
  return null;
}

/** A copy of a shape's points centred on `at`, mirrored and then turned about its centre. */
export function placeCopy(pts: readonly Point[], at: Point, p: { turn: Turn; mirror: boolean }): Point[] {
  const xs = pts.map((q) => q[0]), ys = pts.map((q) => q[1]);
  const cx = (Math.min(...xs) + Math.max(...xs)) / 2, cy = (Math.min(...ys) + Math.max(...ys)) / 2;
  const turn = (x: number, y: number): Point => {
    switch (p.turn) {
      case 90: return [-y, x];
      case 180: return [-x, -y];
      case 270: return [y, -x];
      default: return [x, y];
    }
  };
  return pts.map(([x, y]) => {
    const [tx, ty] = turn(p.mirror ? cx - x : x - cx, y - cy);
    return [at[0] + tx, at[1] + ty];
  });
}
