// Gaps the flood would leak through that are no passages: wall ends stopping short of the wall they meet at a
// corner, and doors and windows left open between the two lines of a wall.
import type { Arc, Line, Pt } from "./trace";

const EXTEND_M = 4, MIN_PIECE_M = 0.15;
const OPENING_M: [number, number] = [0.5, 2.5];
const THICK_M: [number, number] = [0.05, 0.45];

interface Dir { ux: number; uy: number; len: number }
const dirOf = (l: Line): Dir => {
  const dx = l.x1 - l.x0, dy = l.y1 - l.y0, len = Math.hypot(dx, dy);
  return { ux: dx / len, uy: dy / len, len };
};

// A bucket grid of lines by the cells their boxes cover.
class LineGrid {
  private cells = new Map<number, number[]>();
  constructor(private readonly lines: readonly Line[], private readonly size: number) {
    lines.forEach((l, i) => {
      for (const k of this.keys(Math.min(l.x0, l.x1), Math.min(l.y0, l.y1), Math.max(l.x0, l.x1), Math.max(l.y0, l.y1))) {
        const b = this.cells.get(k);
        if (b) b.push(i);
        else this.cells.set(k, [i]);
      }
    });
  }
  private *keys(x0: number, y0: number, x1: number, y1: number) {
    const s = this.size;
    for (let j = Math.floor(y0 / s); j <= Math.floor(y1 / s); j++) for (let i = Math.floor(x0 / s); i <= Math.floor(x1 / s); i++) yield j * 1_000_003 + i;
  }
  near(x0: number, y0: number, x1: number, y1: number): Set<number> {
    const out = new Set<number>();
    for (const k of this.keys(Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1))) for (const i of this.cells.get(k) ?? []) out.add(i);
    return out;
  }
  line(i: number) {
    return this.lines[i]!;
  }
}

// Where the ray from (px, py) along (ux, uy) meets the line, as a distance along the ray, or null.
function rayHit(px: number, py: number, ux: number, uy: number, l: Line): { t: number; cross: number } | null {
  const ex = l.x1 - l.x0, ey = l.y1 - l.y0, len = Math.hypot(ex, ey);
  const den = ux * ey - uy * ex;
  if (Math.abs(den) < 1e-9 * len) return null;
  const qx = l.x0 - px, qy = l.y0 - py;
  const t = (qx * ey - qy * ex) / den, s = (qx * uy - qy * ux) / den;
  if (s < -1e-6 || s > 1 + 1e-6) return null;
  return { t, cross: Math.abs(den) / len };
}

// Along the ray: a piece lying on it (the wall goes on past a gap), not a wall met across.
function collinearAhead(px: number, py: number, ux: number, uy: number, l: Line, within: number, tol: number): number | null {
  const off = (x: number, y: number) => Math.abs((x - px) * uy - (y - py) * ux);
  if (off(l.x0, l.y0) > tol || off(l.x1, l.y1) > tol) return null;
  const t = Math.min((l.x0 - px) * ux + (l.y0 - py) * uy, (l.x1 - px) * ux + (l.y1 - py) * uy);
  return t > tol && t <= within ? t : null;
}

/**
 * Each wall end (pieces of at least 0.15 m) carried on to the wall it points at within 4 m, so that a corner
 * left open closes; not where the same wall goes on past a gap (a doorway) before that.
 */
export function endExtensions(lines: readonly Line[], u: number): Line[] {
  const reach = EXTEND_M / u, min = MIN_PIECE_M / u, tol = 0.02 / u;
  const walls = lines.filter((l) => Number.isFinite(l.w) && Math.hypot(l.x1 - l.x0, l.y1 - l.y0) >= min);
  if (walls.length < 2) return [];
  const grid = new LineGrid(walls, 1 / u);
  const out: Line[] = [];
  walls.forEach((l, i) => {
    const d = dirOf(l);
    for (const [px, py, sx] of [[l.x1, l.y1, 1], [l.x0, l.y0, -1]] as const) {
      const ux = d.ux * sx, uy = d.uy * sx;
      let best = Infinity, along = Infinity;
      let touching = false;
      for (const k of grid.near(px, py, px + ux * reach, py + uy * reach)) {
        if (k === i) continue;
        const o = grid.line(k);
        const c = collinearAhead(px, py, ux, uy, o, reach, tol);
        if (c !== null) along = Math.min(along, c);
        const h = rayHit(px, py, ux, uy, o);
        if (!h || h.cross < 0.5) continue;
        if (h.t <= tol) {
          // the end already meets a wall across it
          if (h.t >= -tol) touching = true;
          continue;
        }
        if (h.t <= reach) best = Math.min(best, h.t);
      }
      if (touching || !Number.isFinite(best) || along < best) continue;
      out.push({ x0: px, y0: py, x1: px + ux * best, y1: py + uy * best, w: l.w });
    }
  });
  return out;
}

export interface Gap { x0: number; y0: number; x1: number; y1: number; ux: number; uy: number; w: number }

/** Breaks in wall lines: from a line's end to the next piece on the same line 0.5 to 2.5 m further on. */
export function wallGaps(lines: readonly Line[], u: number, range: readonly [number, number] = OPENING_M): Gap[] {
  const min = MIN_PIECE_M / u, tol = 0.03 / u;
  const walls = lines.filter((l) => Number.isFinite(l.w) && Math.hypot(l.x1 - l.x0, l.y1 - l.y0) >= min);
  if (walls.length < 2) return [];
  const grid = new LineGrid(walls, 1 / u);
  const gaps: Gap[] = [];
  walls.forEach((l, i) => {
    const d = dirOf(l);
    for (const [px, py, sx] of [[l.x1, l.y1, 1], [l.x0, l.y0, -1]] as const) {
      const ux = d.ux * sx, uy = d.uy * sx;
      const far = range[1] / u;
      let next: number | null = null;
      for (const k of grid.near(px, py, px + ux * far, py + uy * far)) {
        if (k === i) continue;
        const t = collinearAhead(px, py, ux, uy, grid.line(k), far, tol);
        if (t !== null && (next === null || t < next)) next = t;
      }
      if (next === null || next < range[0] / u) continue;
      // each gap once, from the end with the smaller coordinates
      if (ux < -1e-9 || (Math.abs(ux) <= 1e-9 && uy < 0)) continue;
      gaps.push({ x0: px, y0: py, x1: px + ux * next, y1: py + uy * next, ux, uy, w: l.w });
    }
  });
  return gaps;
}

/**
 * Doors and windows in a wall of two lines: where both lines of the wall break off at the same place and go on
 * 0.5 to 2.5 m further, each line's gap is drawn shut.
 */
export function openingClosures(lines: readonly Line[], u: number): Line[] {
  const tol = 0.03 / u;
  const gaps = wallGaps(lines, u);
  if (gaps.length < 2) return [];
  const out: Line[] = [];
  const gapGrid = new LineGrid(gaps, 1 / u);
  const [thin, thick] = [THICK_M[0] / u, THICK_M[1] / u];
  gaps.forEach((g, i) => {
    const len = Math.hypot(g.x1 - g.x0, g.y1 - g.y0);
    const paired = [...gapGrid.near(g.x0 - thick, g.y0 - thick, g.x1 + thick, g.y1 + thick)].some((k) => {
      if (k === i) return false;
      const o = gaps[k]!;
      if (Math.abs(o.ux * g.uy - o.uy * g.ux) > 0.035) return false;
      const off = Math.abs((o.x0 - g.x0) * g.uy - (o.y0 - g.y0) * g.ux);
      if (off < thin || off > thick) return false;
      // the other gap spans the same stretch of the wall
      const a = (o.x0 - g.x0) * g.ux + (o.y0 - g.y0) * g.uy, b = (o.x1 - g.x0) * g.ux + (o.y1 - g.y0) * g.uy;
      const lo = Math.min(a, b), hi = Math.max(a, b);
      return Math.abs(lo) <= Math.max(tol, off) + tol && Math.abs(hi - len) <= Math.max(tol, off) + tol;
    });
    if (paired) out.push({ x0: g.x0, y0: g.y0, x1: g.x1, y1: g.y1, w: g.w });
  });
  return out;
}

const isDoorSwing = (a: Arc, u: number) => a.r * u >= 0.45 && a.r * u <= 1.25 && a.deg >= 80 && a.deg <= 100;

/** Which drawn arc (a curved wall, not a door swing) a point of an outline lies on, within the tolerance. */
export function arcAt(arcs: readonly Arc[], u: number, tol: number): (p: Pt) => Arc | undefined {
  const walls = arcs.filter((a) => !isDoorSwing(a, u) && a.r > tol);
  const turn = (x: number) => ((x % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
  // within the sweep from a to b, whichever way round gives its opening; a half circle could lie either way
  const within = (a: Arc, t: number) => {
    const s = Math.atan2(a.a[1] - a.cy, a.a[0] - a.cx), e = turn(Math.atan2(a.b[1] - a.cy, a.b[0] - a.cx) - s);
    const sweep = (a.deg * Math.PI) / 180, ccw = Math.abs(e - sweep), cw = Math.abs(2 * Math.PI - e - sweep);
    if (Math.abs(ccw - cw) < 0.1) return true;
    const d = turn(t - s);
    return ccw < cw ? d <= e + 0.02 || d >= 2 * Math.PI - 0.02 : d >= e - 0.02 || d <= 0.02;
  };
  return (p) => walls.find((a) => Math.abs(Math.hypot(p.x - a.cx, p.y - a.cy) - a.r) <= tol && within(a, Math.atan2(p.y - a.cy, p.x - a.cx)));
}

/** Outline edges that run along a drawn arc (a curved wall) follow the arc, in steps of 5 degrees. */
export function arcEdges(poly: readonly Pt[], arcs: readonly Arc[], u: number, tol: number): Pt[] {
  const onArc = arcAt(arcs, u, tol);
  const out: Pt[] = [];
  for (let i = 0; i < poly.length; i++) {
    const p = poly[i]!, q = poly[(i + 1) % poly.length]!;
    out.push(p);
    const a = onArc(p);
    if (!a || onArc(q) !== a) continue;
    const t0 = Math.atan2(p.y - a.cy, p.x - a.cx);
    let dt = Math.atan2(q.y - a.cy, q.x - a.cx) - t0;
    if (dt > Math.PI) dt -= 2 * Math.PI;
    if (dt < -Math.PI) dt += 2 * Math.PI;
    const n = Math.ceil(Math.abs(dt) / ((5 * Math.PI) / 180));
    for (let k = 1; k < n; k++) {
      const t = t0 + (dt * k) / n;
      out.push({ x: a.cx + a.r * Math.cos(t), y: a.cy + a.r * Math.sin(t) });
    }
  }
  return out;
}
