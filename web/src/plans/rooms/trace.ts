// Tracing the room around clicked points: the page's wall lines rasterised at a cell tied to the drawing scale,
// flooded from the seed with a clearance that stops at door-sized gaps, and turned back into a polygon snapped to
// the drawn lines. The worker and the main-thread fallback both run this module, so both give the same answer.
import { furnitureLines, hatchLines, stairsOf } from "./obstacles";
import { arcAt, arcEdges, endExtensions, openingClosures } from "./closing";

export interface Arc { cx: number; cy: number; r: number; a: [number, number]; b: [number, number]; deg: number }
export interface Pt { x: number; y: number }

// Geometry of one page as the worker receives it (flat arrays, cheap to copy).
export interface PageGeometry {
  xy: ArrayLike<number>;
  w: ArrayLike<number>;
  flags: ArrayLike<number>;
  oc: ArrayLike<number>;
  ocNames: readonly string[];
  cv: ArrayLike<number>;
  arcs: readonly Arc[];
  pw: number;
  ph: number;
}

export const FLAG_WALL = 1, FLAG_SOFT = 2, FLAG_WALL_KNOWN = 4, FLAG_SOFT_KNOWN = 8;

// `holes`: enclosed parts the room goes round (a stair, a column), already taken off the area.
export interface TracedRoom { page: number; scale: number; area: number; perim: number; polys: Pt[][]; holes?: Pt[][]; gap: number }
export type TraceFailure = "leak" | "empty" | "small";
export type TraceResult = TracedRoom | TraceFailure;

export interface TraceInput {
  keep?: ArrayLike<number> | null;
  seps?: readonly (readonly [number, number, number, number])[] | null;
  scale: number;
  n: number;
}

const MAX_CELLS = 2_500_000, MAX_CELLS_CROPPED = 6_000_000;
const GAPS = [0.04, 1, 1.3, 1.6];
const MIN_ROOM_M2 = 1.5;
const SQRT2 = Math.SQRT2;
const LINE_LIMIT = 2_000_000;
// Half the side of the first raster window round a click, in metres.
const WINDOW_M = 6;

export const metresPerPoint = (scale: number) => ((25.4 / 72) * scale) / 1000;
const round2 = (v: number) => Math.round(v * 100) / 100;

// Checks the shape of a page message coming from the page (outside the worker: untrusted).
export function validGeometry(g: unknown): g is PageGeometry {
  const p = g as PageGeometry;
  if (!p || typeof p !== "object") return false;
  const n = p.xy?.length;
  if (typeof n !== "number" || n % 4 || n / 4 > LINE_LIMIT) return false;
  const m = n / 4;
  if (p.w?.length !== m || p.flags?.length !== m || p.oc?.length !== m || p.cv?.length !== m) return false;
  if (!Array.isArray(p.ocNames) || !Array.isArray(p.arcs) || p.arcs.length > LINE_LIMIT) return false;
  return Number.isFinite(p.pw) && Number.isFinite(p.ph) && p.pw > 0 && p.ph > 0 && p.pw < 1e6 && p.ph < 1e6;
}

export interface Line { x0: number; y0: number; x1: number; y1: number; w: number }

const isWall = (g: PageGeometry, i: number) => (g.flags[i] & FLAG_WALL_KNOWN) !== 0 && (g.flags[i] & FLAG_WALL) !== 0;
const isSoft = (g: PageGeometry, i: number) => (g.flags[i] & FLAG_SOFT_KNOWN) !== 0 && (g.flags[i] & FLAG_SOFT) !== 0;

function lineOf(g: PageGeometry, i: number): Line {
  return { x0: g.xy[4 * i], y0: g.xy[4 * i + 1], x1: g.xy[4 * i + 2], y1: g.xy[4 * i + 3], w: g.w[i] };
}

// The three choices of lines, most specific first; `null` when a choice does not apply to the page.
export function lineChoices(g: PageGeometry, input: TraceInput): { lines: Line[]; walls: boolean }[] {
  const m = g.w.length;
  const kept = (i: number) => !input.keep || (input.keep[i] ?? 0) !== 0;
  const seps: Line[] = (input.seps ?? []).map(([x0, y0, x1, y1]) => ({ x0, y0, x1, y1, w: 99 }));
  let wallCount = 0;
  const layers = new Set<number>();
  let layered = 0;
  for (let i = 0; i < m; i++) {
    if (!kept(i)) continue;
    if (isWall(g, i)) wallCount++;
    if (g.oc[i] >= 0 && !isSoft(g, i)) {
      layered++;
      layers.add(g.oc[i]);
    }
  }
  const pick = (f: (i: number) => boolean) => {
    const out: Line[] = [];
    for (let i = 0; i < m; i++) if (kept(i) && f(i)) out.push(lineOf(g, i));
    return out.concat(seps);
  };
  const all = { lines: pick((i) => !isSoft(g, i) && g.w[i] > 0), walls: false };
  if (wallCount >= 30) return [{ lines: pick((i) => isWall(g, i) || (!Number.isFinite(g.w[i]) && g.oc[i] < 0)), walls: true }, all];
  if (layered >= 30 && layers.size >= 2) return [{ lines: pick((i) => g.oc[i] >= 0 && !isSoft(g, i)), walls: false }, all];
  return [all];
}

// The line choices of the last request on each page, kept while the mask and the separators stay the same: the
// next click on a heavy sheet skips building its lines again.
const lastChoices = new WeakMap<PageGeometry, { keep: ArrayLike<number> | null; seps: string; choices: { lines: Line[]; walls: boolean }[] }>();

const sameMask = (a: ArrayLike<number> | null, b: ArrayLike<number> | null) => {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if ((a[i] ?? 0) !== (b[i] ?? 0)) return false;
  return true;
};

function choicesOf(g: PageGeometry, input: TraceInput) {
  const keep = input.keep ?? null, seps = JSON.stringify(input.seps ?? []);
  const last = lastChoices.get(g);
  if (last && last.seps === seps && sameMask(last.keep, keep)) return last.choices;
  const choices = lineChoices(g, input);
  lastChoices.set(g, { keep: keep && Uint8Array.from(keep as ArrayLike<number>), seps, choices });
  return choices;
}

// Arcs drawn as chains of short straight pieces (0.005 to 0.35 m, end to end): the circle through a chain's first,
// middle and last points when every point of the chain lies on it within 5 % of its radius.
export function arcsOfChains(lines: readonly Line[], u: number): Arc[] {
  const short = lines.filter((l) => {
    const len = Math.hypot(l.x1 - l.x0, l.y1 - l.y0) * u;
    return len >= 0.005 && len <= 0.35;
  });
  if (short.length < 3) return [];
  const key = (x: number, y: number) => `${Math.round(x * 4)},${Math.round(y * 4)}`;
  const at = new Map<string, number[]>();
  short.forEach((l, i) => {
    for (const k of [key(l.x0, l.y0), key(l.x1, l.y1)]) {
      const list = at.get(k);
      if (list) list.push(i);
      else at.set(k, [i]);
    }
  });
  const used = new Uint8Array(short.length);
  const arcs: Arc[] = [];
  // the piece beyond point k of piece i, when exactly one other piece meets it there
  const next = (i: number, k: string) => {
    const there = at.get(k) ?? [];
    return there.length === 2 ? there.find((j) => j !== i)! : -1;
  };
  for (let s0 = 0; s0 < short.length; s0++) {
    if (used[s0]) continue;
    // walk to one end of the chain, then collect its points to the other
    let i = s0, from = key(short[s0].x1, short[s0].y1);
    for (let guard = 0; guard < short.length; guard++) {
      const l = short[i];
      const other = key(l.x0, l.y0) === from ? key(l.x1, l.y1) : key(l.x0, l.y0);
      const j = next(i, other);
      if (j < 0 || j === s0) break;
      from = other;
      i = j;
    }
    const pts: Pt[] = [];
    let end = key(short[i].x0, short[i].y0) === from ? { x: short[i].x1, y: short[i].y1 } : { x: short[i].x0, y: short[i].y0 };
    pts.push(end);
    for (let guard = 0; i >= 0 && !used[i] && guard < short.length; guard++) {
      used[i] = 1;
      const l = short[i];
      const k0 = key(end.x, end.y);
      end = key(l.x0, l.y0) === k0 ? { x: l.x1, y: l.y1 } : { x: l.x0, y: l.y0 };
      pts.push(end);
      i = next(i, key(end.x, end.y));
    }
    if (pts.length < 4) continue;
    const a = pts[0], m = pts[pts.length >> 1], b = pts[pts.length - 1];
    const c = circleThrough(a, m, b);
    if (!c || c.r * u < 0.45 || c.r * u > 1.25) continue;
    if (pts.some((p) => Math.abs(Math.hypot(p.x - c.x, p.y - c.y) - c.r) > 0.05 * c.r)) continue;
    const ang = (p: Pt) => Math.atan2(p.y - c.y, p.x - c.x);
    let sweep = Math.abs(ang(b) - ang(a));
    if (sweep > Math.PI) sweep = 2 * Math.PI - sweep;
    arcs.push({ cx: c.x, cy: c.y, r: c.r, a: [a.x, a.y], b: [b.x, b.y], deg: (sweep * 180) / Math.PI });
  }
  return arcs;
}

function circleThrough(a: Pt, b: Pt, c: Pt): { x: number; y: number; r: number } | null {
  const d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  if (Math.abs(d) < 1e-9) return null;
  const a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  const x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  const y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  return { x, y, r: Math.hypot(a.x - x, a.y - y) };
}

// Door swings: arcs of a door's size and opening (drawn, or rebuilt from chains of pieces), and their leaves, come
// out of the wall raster.
function withoutDoorSwings(lines: Line[], drawn: readonly Arc[], u: number): Line[] {
  const rebuilt = arcsOfChains(lines, u);
  const arcs = rebuilt.length ? [...drawn, ...rebuilt] : drawn;
  const doors = arcs.filter((a) => a.r * u >= 0.45 && a.r * u <= 1.25 && a.deg >= 80 && a.deg <= 100);
  if (!doors.length) return lines;
  return lines.filter((l) => {
    for (const a of doors) {
      const d0 = Math.hypot(l.x0 - a.cx, l.y0 - a.cy), d1 = Math.hypot(l.x1 - a.cx, l.y1 - a.cy);
      // a chord piece of the swing itself
      if (Math.abs(d0 - a.r) <= 0.05 * a.r && Math.abs(d1 - a.r) <= 0.05 * a.r && Math.hypot(l.x1 - l.x0, l.y1 - l.y0) < 0.6 * a.r) return false;
      // the leaf: from the hinge out to the swing's end
      const hinge = Math.min(d0, d1), tip = Math.max(d0, d1);
      if (hinge <= 0.08 * a.r && Math.abs(tip - a.r) <= 0.08 * a.r) return false;
    }
    return true;
  });
}

// A raster of the page (or its crop): origin, cell size in points, width and height in cells. A window is a part
// of that raster round the clicks: which of its sides are the raster's border, and the whole raster's cells.
export interface Window { left: boolean; top: boolean; right: boolean; bottom: boolean; cells: number }
export interface Grid { ox: number; oy: number; c: number; W: number; H: number; win?: Window }
const FULL: Window = { left: true, top: true, right: true, bottom: true, cells: 0 };

// Cells a flood keeps from a window side: the distances it tests (the clearance, 1.05 times it once grown back
// by the clearance, and the wall thickening) only see walls that near.
const edgeMargin = (clear: number) => Math.ceil(2.2 * clear) + 4;

// The cells of `gr` within `half` cells of the clicks' box, as a raster of its own.
export function windowOf(gr: Grid, seeds: readonly Pt[], half: number): Grid {
  const is = seeds.map((s) => Math.floor((s.x - gr.ox) / gr.c)), js = seeds.map((s) => Math.floor((s.y - gr.oy) / gr.c));
  const i0 = Math.max(0, Math.min(...is) - half), j0 = Math.max(0, Math.min(...js) - half);
  const i1 = Math.min(gr.W, Math.max(...is) + half + 1), j1 = Math.min(gr.H, Math.max(...js) + half + 1);
  if (i0 >= i1 || j0 >= j1) return gr;
  const win = { left: i0 === 0, top: j0 === 0, right: i1 === gr.W, bottom: j1 === gr.H, cells: gr.W * gr.H };
  return { ox: gr.ox + i0 * gr.c, oy: gr.oy + j0 * gr.c, c: gr.c, W: i1 - i0, H: j1 - j0, win };
}

const wholeRaster = (gr: Grid) => !gr.win || (gr.win.left && gr.win.top && gr.win.right && gr.win.bottom);

export function gridFor(box: { x0: number; y0: number; x1: number; y1: number }, u: number, cropped: boolean): Grid {
  let c = Math.max(0.5, (cropped ? 0.039 : 0.025) / u);
  const cap = cropped ? MAX_CELLS_CROPPED : MAX_CELLS;
  const bw = Math.max(1, box.x1 - box.x0), bh = Math.max(1, box.y1 - box.y0);
  while (Math.ceil(bw / c) * Math.ceil(bh / c) > cap) c *= 1.25;
  return { ox: box.x0, oy: box.y0, c, W: Math.ceil(bw / c) + 1, H: Math.ceil(bh / c) + 1 };
}

export function drawLine(gr: Grid, r: Uint8Array, l: Line) {
  const len = Math.hypot(l.x1 - l.x0, l.y1 - l.y0);
  const steps = Math.max(1, Math.ceil((2 * len) / gr.c));
  for (let k = 0; k <= steps; k++) {
    const t = k / steps;
    const i = Math.floor((l.x0 + (l.x1 - l.x0) * t - gr.ox) / gr.c), j = Math.floor((l.y0 + (l.y1 - l.y0) * t - gr.oy) / gr.c);
    if (i >= 0 && j >= 0 && i < gr.W && j < gr.H) r[j * gr.W + i] = 1;
  }
}

// Cells [i0, i1) x [j0, j1) of a raster.
export type Rect = readonly [number, number, number, number];

// Chamfer distance (1 for a side step, √2 for a diagonal) from the cells where `src` is set, within `r` (the whole
// raster by default): a shortest path between two cells of a rectangle stays inside it, so the distances between
// its cells are exact.
export function distanceFrom(W: number, H: number, src: (k: number) => boolean, out: Float32Array, r: Rect = [0, 0, W, H]): Float32Array {
  const BIG = 1e9;
  const [i0, j0, i1, j1] = r;
  for (let j = j0; j < j1; j++) for (let k = j * W + i0, e = j * W + i1; k < e; k++) out[k] = src(k) ? 0 : BIG;
  for (let j = j0; j < j1; j++) {
    for (let i = i0; i < i1; i++) {
      const k = j * W + i;
      let d = out[k];
      if (d === 0) continue;
      if (i > i0) d = Math.min(d, out[k - 1] + 1);
      if (j > j0) {
        d = Math.min(d, out[k - W] + 1);
        if (i > i0) d = Math.min(d, out[k - W - 1] + SQRT2);
        if (i < i1 - 1) d = Math.min(d, out[k - W + 1] + SQRT2);
      }
      out[k] = d;
    }
  }
  for (let j = j1 - 1; j >= j0; j--) {
    for (let i = i1 - 1; i >= i0; i--) {
      const k = j * W + i;
      let d = out[k];
      if (d === 0) continue;
      if (i < i1 - 1) d = Math.min(d, out[k + 1] + 1);
      if (j < j1 - 1) {
        d = Math.min(d, out[k + W] + 1);
        if (i < i1 - 1) d = Math.min(d, out[k + W + 1] + SQRT2);
        if (i > i0) d = Math.min(d, out[k + W - 1] + SQRT2);
      }
      out[k] = d;
    }
  }
  return out;
}

// A box of cells widened by `by` on every side, within the raster.
const widened = (gr: Grid, b: Rect, by: number): Rect => [Math.max(0, b[0] - by), Math.max(0, b[1] - by), Math.min(gr.W, b[2] + by), Math.min(gr.H, b[3] + by)];
const unionRect = (a: Rect, b: Rect): Rect => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];

// One raster prepared for flooding: walls (thickened) and each cell's distance to them.
interface Prepared { gr: Grid; wall: Uint8Array; dist: Float32Array }

function fillPolygon(gr: Grid, r: Uint8Array, poly: readonly Pt[]) {
  const xs = poly.map((p) => p.x), ys = poly.map((p) => p.y);
  const i0 = Math.max(0, Math.floor((Math.min(...xs) - gr.ox) / gr.c)), i1 = Math.min(gr.W - 1, Math.floor((Math.max(...xs) - gr.ox) / gr.c));
  const j0 = Math.max(0, Math.floor((Math.min(...ys) - gr.oy) / gr.c)), j1 = Math.min(gr.H - 1, Math.floor((Math.max(...ys) - gr.oy) / gr.c));
  for (let j = j0; j <= j1; j++) {
    for (let i = i0; i <= i1; i++) if (pointInPolygon(gr.ox + (i + 0.5) * gr.c, gr.oy + (j + 0.5) * gr.c, poly)) r[j * gr.W + i] = 1;
  }
}

export function pointInPolygon(x: number, y: number, poly: readonly Pt[]): boolean {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const a = poly[i], b = poly[j];
    if ((a.y > y) !== (b.y > y) && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

function prepare(gr: Grid, lines: readonly Line[], above: number, solids: readonly (readonly Pt[])[] = []): Prepared {
  const n = gr.W * gr.H;
  const raw = new Uint8Array(n);
  for (const l of lines) if (!(l.w <= above)) drawLine(gr, raw, l);
  for (const s of solids) fillPolygon(gr, raw, s);
  const dist = distanceFrom(gr.W, gr.H, (k) => raw[k] === 1, new Float32Array(n));
  const wall = new Uint8Array(n);
  for (let k = 0; k < n; k++) if (dist[k] <= 1.5) wall[k] = 1;
  distanceFrom(gr.W, gr.H, (k) => wall[k] === 1, dist);
  return { gr, wall, dist };
}

// Cells flooded from the seed with distance above the clearance; null when no cell is clear. Reaching the
// raster's border is a leak; coming near a side of the window that is not the border runs out of the window
// ("out"): walls beyond it are unknown there.
function flood(p: Prepared, seed: Pt, clear: number, region: Uint8Array, stack: Int32Array, box: Int32Array): number | "leak" | "out" | null {
  const { gr, dist } = p;
  const win = gr.win ?? FULL;
  const e = edgeMargin(clear);
  const lo = win.left ? 0 : e, hi = win.right ? gr.W - 1 : gr.W - 1 - e, top0 = win.top ? 0 : e, bot = win.bottom ? gr.H - 1 : gr.H - 1 - e;
  const si = Math.floor((seed.x - gr.ox) / gr.c), sj = Math.floor((seed.y - gr.oy) / gr.c);
  let start = -1, best = Infinity;
  const R = Math.max(3, Math.ceil(clear * 2));
  for (let dj = -R; dj <= R; dj++) {
    for (let di = -R; di <= R; di++) {
      const i = si + di, j = sj + dj;
      if (i < 0 || j < 0 || i >= gr.W || j >= gr.H) continue;
      const k = j * gr.W + i;
      const d2 = di * di + dj * dj;
      if (dist[k] > clear && d2 < best && clearPath(p, si, sj, i, j)) {
        best = d2;
        start = k;
      }
    }
  }
  if (start < 0) return null;
  region.fill(0);
  const limit = 0.35 * (gr.win?.cells ?? gr.W * gr.H);
  let top = 0, count = 0;
  stack[top++] = start;
  region[start] = 1;
  let bi0 = gr.W, bj0 = gr.H, bi1 = -1, bj1 = -1;
  while (top) {
    const k = stack[--top];
    count++;
    if (count > limit) return "leak";
    const i = k % gr.W, j = (k / gr.W) | 0;
    if (i < bi0) bi0 = i;
    if (i > bi1) bi1 = i;
    if (j < bj0) bj0 = j;
    if (j > bj1) bj1 = j;
    if (i <= lo || j <= top0 || i >= hi || j >= bot) {
      if ((i === 0 && win.left) || (j === 0 && win.top) || (i === gr.W - 1 && win.right) || (j === gr.H - 1 && win.bottom)) return "leak";
      if (i < lo || j < top0 || i > hi || j > bot) return "out";
    }
    for (const q of [k - 1, k + 1, k - gr.W, k + gr.W]) {
      if (!region[q] && dist[q] > clear) {
        region[q] = 1;
        stack[top++] = q;
      }
    }
  }
  box[0] = bi0; box[1] = bj0; box[2] = bi1 + 1; box[3] = bj1 + 1;
  return count;
}

// The seed must reach its start cell without crossing a wall, or a click beside a wall floods the next room.
function clearPath(p: Prepared, i0: number, j0: number, i1: number, j1: number): boolean {
  const steps = Math.max(Math.abs(i1 - i0), Math.abs(j1 - j0));
  for (let s = 0; s <= steps; s++) {
    const i = Math.round(i0 + ((i1 - i0) * s) / (steps || 1)), j = Math.round(j0 + ((j1 - j0) * s) / (steps || 1));
    if (i < 0 || j < 0 || i >= p.gr.W || j >= p.gr.H) return false;
    if (p.wall[j * p.gr.W + i] && !(s === 0 && steps === 0)) return false;
  }
  return true;
}

// Grows the flood back towards the walls and into the corners it could not reach; `r` holds every cell it may
// reach (the flood's box widened by the clearance and the corner fill).
function regionToRoom(p: Prepared, region: Uint8Array, clear: number, scratch: Float32Array, r: Rect): number {
  const { gr, wall, dist } = p;
  const W = gr.W;
  const [i0, j0, i1, j1] = r;
  if (clear > 0) {
    const fromRegion = distanceFrom(W, gr.H, (k) => region[k] === 1, scratch, r);
    for (let j = j0; j < j1; j++) {
      for (let k = j * W + i0, e = j * W + i1; k < e; k++) {
        if (region[k] || wall[k] || fromRegion[k] > clear + 0.5) continue;
        // grown cells far from every wall lie past a doorway, in the next room
        if (clear > 1 && dist[k] > 1.05 * clear) continue;
        region[k] = 2;
      }
    }
  }
  const near = distanceFrom(W, gr.H, (k) => region[k] !== 0, scratch, r);
  let count = 0;
  for (let j = j0; j < j1; j++) {
    for (let k = j * W + i0, e = j * W + i1; k < e; k++) {
      if (!region[k] && !wall[k] && near[k] <= 1.6) region[k] = 3;
      if (region[k]) {
        region[k] = 1;
        count++;
      }
    }
  }
  return count;
}

interface Flooded { gap: number; cells: Uint8Array; count: number; p: Prepared; rect: Rect }

// "out": the seed's room runs out of the window at every gap; a wider window is needed.
function traceSeed(preps: readonly Prepared[], seed: Pt, u: number): Flooded | TraceFailure | "out" {
  const gr = preps[0].gr;
  const cellM2 = (gr.c * u) ** 2;
  const n = gr.W * gr.H;
  const region = new Uint8Array(n), stack = new Int32Array(n + 4), scratch = new Float32Array(n), box = new Int32Array(4);
  const results: Flooded[] = [];
  let leaked = false, out = false;
  for (const gap of GAPS) {
    const clear = gap / 2 / (gr.c * u);
    let best: Flooded | null = null;
    for (const p of preps) {
      const f = flood(p, seed, clear, region, stack, box);
      if (f === "leak") {
        leaked = true;
        continue;
      }
      // a flood that runs out of the window round a room found at a narrower gap has escaped through a door
      if (f === "out") {
        out = true;
        continue;
      }
      if (f === null) continue;
      const rect = widened(gr, [box[0], box[1], box[2], box[3]], Math.ceil(clear + 0.5) + 3);
      const count = regionToRoom(p, region, clear, scratch, rect);
      if (count * cellM2 < 0.3) continue;
      if (!best || count > best.count) best = { gap, cells: region.slice(), count, p, rect };
    }
    if (best) results.push(best);
  }
  if (!results.length) return out ? "out" : leaked ? "leak" : "empty";
  const big = results.filter((r) => r.count * cellM2 >= MIN_ROOM_M2);
  const pool = big.length ? big : results;
  for (let i = 0; i < pool.length - 1; i++) if (pool[i].count <= 1.5 * pool[i + 1].count) return pool[i];
  return pool[pool.length - 1];
}

// Holes inside the united room that are neither wall nor reach the border of `r` (a box round the room):
// furniture outlines and the like.
function fillPockets(p: Prepared, room: Uint8Array, roomCount: number, cellM2: number, r: Rect) {
  const { gr, wall } = p;
  const [i0, j0, i1, j1] = r;
  const seen = new Uint8Array(gr.W * gr.H);
  const stack: number[] = [];
  for (let j = j0; j < j1; j++) {
    for (let k0 = j * gr.W + i0, e = j * gr.W + i1; k0 < e; k0++) {
      if (seen[k0] || room[k0] || wall[k0]) continue;
      const cells: number[] = [];
      let border = false;
      stack.push(k0);
      seen[k0] = 1;
      while (stack.length) {
        const k = stack.pop()!;
        cells.push(k);
        const i = k % gr.W, jj = (k / gr.W) | 0;
        if (i === i0 || jj === j0 || i === i1 - 1 || jj === j1 - 1) border = true;
        for (const q of [i > i0 ? k - 1 : -1, i < i1 - 1 ? k + 1 : -1, jj > j0 ? k - gr.W : -1, jj < j1 - 1 ? k + gr.W : -1]) {
          if (q >= 0 && !seen[q] && !room[q] && !wall[q]) {
            seen[q] = 1;
            stack.push(q);
          }
        }
      }
      const a = cells.length * cellM2;
      if (!border && cells.length < roomCount / 3 && a >= 0.24) for (const k of cells) room[k] = 1;
    }
  }
}

// Erosion then dilation by the same chamfer radius; `r` must hold the cells with a free frame round them.
export function opening(gr: Grid, cells: Uint8Array, radius: number, r: Rect = [0, 0, gr.W, gr.H]) {
  const n = gr.W * gr.H;
  const [i0, j0, i1, j1] = r;
  const d = distanceFrom(gr.W, gr.H, (k) => !cells[k], new Float32Array(n), r);
  const core = new Uint8Array(n);
  for (let j = j0; j < j1; j++) for (let k = j * gr.W + i0, e = j * gr.W + i1; k < e; k++) core[k] = d[k] > radius ? 1 : 0;
  distanceFrom(gr.W, gr.H, (k) => core[k] === 1, d, r);
  for (let j = j0; j < j1; j++) for (let k = j * gr.W + i0, e = j * gr.W + i1; k < e; k++) cells[k] = cells[k] && d[k] <= radius ? 1 : 0;
}

// Outer boundary of the component holding cell `start`, along cell edges, corners only.
export function traceOutline(W: number, H: number, cells: Uint8Array, start: number): [number, number][] {
  const at = (i: number, j: number) => i >= 0 && j >= 0 && i < W && j < H && cells[j * W + i] === 1;
  // the topmost-leftmost cell of the component has a free cell above it
  let i = start % W, j = (start / W) | 0;
  while (at(i, j - 1)) j--;
  // walk with the region on the right hand, directions 0 E, 1 S, 2 W, 3 N, from the top-left corner going east
  const DX = [1, 0, -1, 0], DY = [0, 1, 0, -1];
  let x = i, y = j, dir = 0;
  const sx = x, sy = y;
  const pts: [number, number][] = [];
  // the cells on the right and left of the edge leaving (x, y) in direction d
  const right = (px: number, py: number, d: number) => [at(px, py), at(px - 1, py), at(px - 1, py - 1), at(px, py - 1)][d];
  const left = (px: number, py: number, d: number) => [at(px, py - 1), at(px, py), at(px - 1, py), at(px - 1, py - 1)][d];
  let guard = 4 * W * H + 8;
  do {
    // prefer turning right, then straight, then left
    const order = [(dir + 3) % 4, dir, (dir + 1) % 4, (dir + 2) % 4];
    let moved = false;
    for (const d of order) {
      if (right(x, y, d) && !left(x, y, d)) {
        if (d !== dir || !pts.length) pts.push([x, y]);
        dir = d;
        x += DX[d];
        y += DY[d];
        moved = true;
        break;
      }
    }
    if (!moved || --guard < 0) break;
  } while (x !== sx || y !== sy);
  if (pts.length > 1 && pts[0][0] === sx && pts[0][1] === sy && dir === 0 && pts.length) {
    // the start corner is a corner only if the last edge comes from the north
    const last = pts[pts.length - 1];
    if (last[1] === sy) pts.shift();
  }
  return pts;
}

export function simplifyClosed(pts: readonly Pt[], tol: number): Pt[] {
  if (pts.length <= 4) return pts.slice();
  // split at the point farthest from the first, simplify both halves as open chains
  let far = 0, fd = -1;
  for (let k = 1; k < pts.length; k++) {
    const d = Math.hypot(pts[k].x - pts[0].x, pts[k].y - pts[0].y);
    if (d > fd) { fd = d; far = k; }
  }
  const a = dp(pts.slice(0, far + 1), tol), b = dp([...pts.slice(far), pts[0]], tol);
  return [...a.slice(0, -1), ...b.slice(0, -1)];
}

function dp(pts: readonly Pt[], tol: number): Pt[] {
  if (pts.length < 3) return pts.slice();
  const keep = new Uint8Array(pts.length);
  keep[0] = keep[pts.length - 1] = 1;
  const st: [number, number][] = [[0, pts.length - 1]];
  while (st.length) {
    const [s, e] = st.pop()!;
    const ax = pts[s].x, ay = pts[s].y, dx = pts[e].x - ax, dy = pts[e].y - ay;
    const L = Math.hypot(dx, dy) || 1;
    let m = -1, md = tol;
    for (let k = s + 1; k < e; k++) {
      const d = Math.abs((pts[k].x - ax) * dy - (pts[k].y - ay) * dx) / L;
      if (d > md) { md = d; m = k; }
    }
    if (m >= 0) {
      keep[m] = 1;
      st.push([s, m], [m, e]);
    }
  }
  return pts.filter((_, k) => keep[k]);
}

export function polygonArea(poly: readonly Pt[]): number {
  let a = 0;
  for (let k = 0; k < poly.length; k++) {
    const p = poly[k], q = poly[(k + 1) % poly.length];
    a += p.x * q.y - q.x * p.y;
  }
  return Math.abs(a) / 2;
}

export function polygonPerimeter(poly: readonly Pt[]): number {
  let s = 0;
  for (let k = 0; k < poly.length; k++) {
    const p = poly[k], q = poly[(k + 1) % poly.length];
    s += Math.hypot(q.x - p.x, q.y - p.y);
  }
  return s;
}

// Edges of at least `minLen` move onto a drawn line running parallel within `tol`; corners are re-intersected.
export function snapToLines(poly: readonly Pt[], lines: readonly Line[], minLen: number, tol: number, maxRun = 0, fixed?: (p: Pt, q: Pt) => boolean): Pt[] {
  const n = poly.length;
  if (n < 3) return poly.slice();
  const edges = poly.map((p, k) => {
    const q = poly[(k + 1) % n];
    // an edge along a curved wall stays where it is, and is not cut away as a rounded corner
    return { px: p.x, py: p.y, dx: q.x - p.x, dy: q.y - p.y, snapped: fixed?.(p, q) ?? false };
  });
  for (const e of edges) {
    const L = Math.hypot(e.dx, e.dy);
    if (L < minLen || e.snapped) continue;
    const ux = e.dx / L, uy = e.dy / L;
    let best = tol + 1e-9, along: Line | null = null;
    for (const l of lines) {
      const lx = l.x1 - l.x0, ly = l.y1 - l.y0, ll = Math.hypot(lx, ly);
      if (ll < 1e-6 || Math.abs(ux * ly - uy * lx) / ll > 0.0175) continue;
      // offset measured at the edge's middle: the ends sit on corners the raster rounded
      const d = (l.x0 - e.px - e.dx / 2) * -uy + (l.y0 - e.py - e.dy / 2) * ux;
      if (Math.abs(d) > best) continue;
      const t0 = (l.x0 - e.px) * ux + (l.y0 - e.py) * uy, t1 = (l.x1 - e.px) * ux + (l.y1 - e.py) * uy;
      const overlap = Math.min(L, Math.max(t0, t1)) - Math.max(0, Math.min(t0, t1));
      if (overlap < 0.5 * L) continue;
      best = Math.abs(d);
      along = l;
    }
    if (along) {
      // onto the drawn line: its position and its direction
      const lx = along.x1 - along.x0, ly = along.y1 - along.y0, ll = Math.hypot(lx, ly);
      const sgn = lx * ux + ly * uy >= 0 ? 1 : -1;
      const t = ((e.px - along.x0) * lx + (e.py - along.y0) * ly) / (ll * ll);
      e.px = along.x0 + t * lx;
      e.py = along.y0 + t * ly;
      e.dx = ((sgn * lx) / ll) * L;
      e.dy = ((sgn * ly) / ll) * L;
      e.snapped = true;
    }
  }
  // unsnapped runs between snapped edges (corners the flood rounded, bumps into doorways) give way to the
  // neighbours' crossing, or to one straight edge when the neighbours lie on one line
  const len = (e: (typeof edges)[0]) => Math.hypot(e.dx, e.dy);
  const parallel = (a: (typeof edges)[0], b: (typeof edges)[0]) => Math.abs(a.dx * b.dy - a.dy * b.dx) <= 0.1 * len(a) * len(b);
  for (let changed = true; changed && edges.length > 3; ) {
    changed = false;
    for (let k = 0; k < edges.length && edges.length > 3; k++) {
      const N = edges.length;
      if (edges[k].snapped || !edges[(k + N - 1) % N].snapped) continue;
      let j = k, run = 0;
      while (j < k + N && !edges[j % N].snapped) run += len(edges[j++ % N]);
      const a = edges[(k + N - 1) % N], b = edges[j % N];
      if (!b.snapped || run > maxRun || j - k >= N - 2) continue;
      const idx = Array.from({ length: j - k }, (_, q) => (k + q) % N);
      if (parallel(a, b)) {
        const off = Math.abs((b.px - a.px) * a.dy - (b.py - a.py) * a.dx) / len(a);
        if (off > tol || a === b) continue;
        // one straight edge from a's start to b's end
        const ex = b.px + b.dx, ey = b.py + b.dy;
        a.dx = ex - a.px;
        a.dy = ey - a.py;
        idx.push(j % N);
      }
      for (const q of idx.sort((x, y) => y - x)) edges.splice(q, 1);
      changed = true;
      break;
    }
  }
  const out: Pt[] = [];
  const m = edges.length;
  for (let k = 0; k < m; k++) {
    const a = edges[(k + m - 1) % m], b = edges[k];
    const den = a.dx * b.dy - a.dy * b.dx;
    if ((a.snapped || b.snapped) && Math.abs(den) > 1e-9 * Math.hypot(a.dx, a.dy) * Math.hypot(b.dx, b.dy) * 1e3) {
      const t = ((b.px - a.px) * b.dy - (b.py - a.py) * b.dx) / den;
      out.push({ x: a.px + a.dx * t, y: a.py + a.dy * t });
    } else out.push({ x: b.px, y: b.py });
  }
  return out.filter((p, k) => {
    const q = out[(k + 1) % out.length];
    return Math.hypot(q.x - p.x, q.y - p.y) > 1e-6;
  });
}

// Clears the 4-connected component of `mask` holding `start`; answers its cell count.
export function takeComponent(gr: Grid, mask: Uint8Array, start: number): number {
  const n = gr.W * gr.H;
  let count = 0;
  const st = [start];
  mask[start] = 0;
  while (st.length) {
    const k = st.pop()!;
    count++;
    const i = k % gr.W;
    for (const q of [i > 0 ? k - 1 : -1, i < gr.W - 1 ? k + 1 : -1, k - gr.W, k + gr.W]) if (q >= 0 && q < n && mask[q]) { mask[q] = 0; st.push(q); }
  }
  return count;
}

// Enclosed pieces of floor the room goes round (stairs, columns): their outlines, to take off the area. `r` holds
// the room with a free frame round it.
function holesOf(gr: Grid, cells: Uint8Array, u: number, r: Rect): Pt[][] {
  const n = gr.W * gr.H;
  const [i0, j0, i1, j1] = r;
  const outer = new Uint8Array(n);
  const st: number[] = [];
  for (let i = i0; i < i1; i++) st.push(j0 * gr.W + i, (j1 - 1) * gr.W + i);
  for (let j = j0; j < j1; j++) st.push(j * gr.W + i0, j * gr.W + i1 - 1);
  while (st.length) {
    const k = st.pop()!;
    if (outer[k] || cells[k]) continue;
    outer[k] = 1;
    const i = k % gr.W, j = (k / gr.W) | 0;
    if (i > i0) st.push(k - 1);
    if (i < i1 - 1) st.push(k + 1);
    if (j > j0) st.push(k - gr.W);
    if (j < j1 - 1) st.push(k + gr.W);
  }
  const hole = new Uint8Array(n);
  for (let j = j0; j < j1; j++) for (let k = j * gr.W + i0, e = j * gr.W + i1; k < e; k++) hole[k] = !cells[k] && !outer[k] ? 1 : 0;
  const out: Pt[][] = [];
  for (let k0 = hole.indexOf(1); k0 >= 0 && out.length < 20; k0 = hole.indexOf(1, k0 + 1)) {
    const ring = traceOutline(gr.W, gr.H, hole, k0);
    const count = takeComponent(gr, hole, k0);
    if (count * (gr.c * u) ** 2 < 0.24 || ring.length < 3) continue;
    out.push(simplifyClosed(ring.map(([x, y]) => ({ x: gr.ox + x * gr.c, y: gr.oy + y * gr.c })), Math.max(1.5 * gr.c, 0.04 / u)));
  }
  return out;
}

function outlines(p: Prepared, cells: Uint8Array, lines: readonly Line[], arcs: readonly Arc[], u: number, r: Rect): { polys: Pt[][]; holes: Pt[][] } {
  const { gr } = p;
  const m = gr.c * u;
  const radius = Math.max(2, 0.12 / m);
  const frame = widened(gr, r, Math.ceil(radius) + 2);
  opening(gr, cells, radius, frame);
  const holes = holesOf(gr, cells, u, frame);
  const polys: Pt[][] = [];
  const work = cells;
  for (let count = 0; count < 20; count++) {
    const start = work.indexOf(1);
    if (start < 0) break;
    const ring = traceOutline(gr.W, gr.H, work, start);
    // take the whole component out before the next outline
    takeComponent(gr, work, start);
    if (ring.length < 3) continue;
    const pts = ring.map(([x, y]) => ({ x: gr.ox + x * gr.c, y: gr.oy + y * gr.c }));
    const simple = simplifyClosed(pts, Math.max(1.5 * gr.c, 0.04 / u));
    // half a cell more: the raster knows a line's position only to the cell it falls in
    const arcTol = Math.max(3 * gr.c, 0.08 / u);
    const onArc = arcs.length ? arcAt(arcs, u, arcTol) : null;
    const alongArc = onArc ? (p: Pt, q: Pt) => { const a = onArc(p); return !!a && onArc(q) === a; } : undefined;
    const snapped = snapToLines(simple, lines, 0.3 / u, Math.max(2.5 * gr.c, 0.06 / u) + 0.5 * gr.c, 2 / u, alongArc);
    polys.push(onArc ? arcEdges(snapped, arcs, u, arcTol) : snapped);
  }
  return { polys, holes };
}

function toRoom(polys: Pt[][], holes: Pt[][], u: number, input: TraceInput, gap: number): TraceResult {
  const area = (polys.reduce((a, q) => a + polygonArea(q), 0) - holes.reduce((a, q) => a + polygonArea(q), 0)) * u * u;
  if (area < MIN_ROOM_M2) return "small";
  const perim = polys.reduce((a, q) => a + polygonPerimeter(q), 0) * u;
  return { page: input.n, scale: input.scale, area: round2(area), perim: round2(perim), polys, ...(holes.length ? { holes } : {}), gap };
}

// What the rasters take from all the lines of a choice, not only those in the window: the stroke widths present
// and the widest of them.
interface Widths { widths: number[]; widest: number }

function widthsOf(lines: readonly Line[]): Widths {
  const set = new Set<number>();
  let widest = 0;
  for (const l of lines) {
    if (!Number.isFinite(l.w) || l.w >= 99) continue;
    set.add(Math.round(l.w * 100) / 100);
    widest = Math.max(widest, l.w);
  }
  return { widths: [...set].sort((a, b) => a - b), widest };
}

function prepared(all: Line[], gr: Grid, u: number, ws: Widths): Prepared[] {
  // hatching and furniture are no walls; stairs are solid, whatever their treads' widths
  const hatch = hatchLines(all);
  const furniture = furnitureLines(all, 0.03 / u, 2.5 / u, ws.widest);
  const walls = hatch.size || furniture.size ? all.filter((l) => !hatch.has(l) && !furniture.has(l)) : all;
  const runs = stairsOf(walls, u);
  const treads = new Set(runs.flatMap((r) => r.lines));
  // treads end in the air: they are filled, not carried on to the walls
  const open = treads.size ? walls.filter((l) => !treads.has(l)) : walls;
  const closures = [...openingClosures(open, u), ...endExtensions(open, u)];
  const lines = closures.length ? [...walls, ...closures] : walls;
  const stairs = runs.map((r) => r.box);
  const widths = ws.widths.filter((w) => lines.some((l) => Number.isFinite(l.w) && l.w < 99 && Math.round(l.w * 100) / 100 === w));
  const thresholds = [-Infinity, ...widths.slice(0, 4)];
  // the widest width leaves nothing of the walls drawn thinner; a threshold over every line is no raster
  return thresholds.filter((t) => lines.some((l) => !(l.w <= t))).map((t) => prepare(gr, lines, t, stairs));
}

// Lines that reach into a raster (with a margin of a few cells), and arcs near it.
function linesIn(lines: readonly Line[], gr: Grid): Line[] {
  if (wholeRaster(gr)) return lines as Line[];
  const pad = 3 * gr.c;
  const x0 = gr.ox - pad, y0 = gr.oy - pad, x1 = gr.ox + gr.W * gr.c + pad, y1 = gr.oy + gr.H * gr.c + pad;
  const out: Line[] = [];
  for (const l of lines) {
    if (Math.max(l.x0, l.x1) < x0 || Math.min(l.x0, l.x1) > x1 || Math.max(l.y0, l.y1) < y0 || Math.min(l.y0, l.y1) > y1) continue;
    out.push(l);
  }
  return out;
}

function arcsIn(arcs: readonly Arc[], gr: Grid): readonly Arc[] {
  if (wholeRaster(gr)) return arcs;
  const x0 = gr.ox, y0 = gr.oy, x1 = gr.ox + gr.W * gr.c, y1 = gr.oy + gr.H * gr.c;
  return arcs.filter((a) => a.cx + a.r >= x0 && a.cx - a.r <= x1 && a.cy + a.r >= y0 && a.cy - a.r <= y1);
}

function boxOfLines(lines: readonly Line[], seeds: readonly Pt[], pad: number) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const l of lines) {
    x0 = Math.min(x0, l.x0, l.x1); x1 = Math.max(x1, l.x0, l.x1);
    y0 = Math.min(y0, l.y0, l.y1); y1 = Math.max(y1, l.y0, l.y1);
  }
  for (const s of seeds) {
    x0 = Math.min(x0, s.x); x1 = Math.max(x1, s.x);
    y0 = Math.min(y0, s.y); y1 = Math.max(y1, s.y);
  }
  return { x0: x0 - pad, y0: y0 - pad, x1: x1 + pad, y1: y1 + pad };
}

// One seed or several: several give one room of the united cells (or a list per seed when they do not meet).
export function traceRooms(g: PageGeometry, input: TraceInput, seeds: readonly Pt[]): TraceResult {
  if (!(input.scale > 0) || !seeds.length) return "empty";
  const u = metresPerPoint(input.scale);
  const choices = choicesOf(g, input);
  let failure: TraceFailure = "empty";
  let united: { p: Prepared; cells: Uint8Array; gap: number; lines: Line[]; found: number; rect: Rect } | null = null;
  for (const choice of choices) {
    if (!choice.lines.length) continue;
    const cropped = choice.walls;
    const box = cropped ? boxOfLines(choice.lines, seeds, 2 / u) : { x0: 0, y0: 0, x1: g.pw, y1: g.ph };
    const whole = gridFor(box, u, cropped);
    const ws = widthsOf(choice.lines);
    // The raster round the clicks first, wider while a room runs out of it: a click costs its room, not the sheet.
    let half = Math.ceil(WINDOW_M / (whole.c * u));
    let found: Flooded[] = [], lines: Line[] = [], any = false, failed: TraceFailure[] = [];
    for (;;) {
      const gr = windowOf(whole, seeds, half);
      lines = withoutDoorSwings(linesIn(choice.lines, gr), arcsIn(g.arcs, gr), u);
      const preps = lines.length ? prepared(lines, gr, u, ws) : [];
      any = preps.length > 0;
      found = [];
      failed = [];
      // no wall in the window: whether the click is in a room or outside, only a wider one tells
      let out = !preps.length;
      for (const s of seeds) {
        const r = preps.length ? traceSeed(preps, s, u) : "empty";
        if (r === "out") out = true;
        else if (typeof r === "string") failed.push(r);
        else found.push(r);
      }
      if (!out || wholeRaster(gr)) break;
      half *= 2;
    }
    if (!any) continue;
    for (const r of failed) if (failure !== "leak") failure = r;
    if (found.length && (!united || found.length > united.found)) {
      const cells = new Uint8Array(found[0].p.gr.W * found[0].p.gr.H);
      for (const f of found) for (let k = 0; k < cells.length; k++) if (f.cells[k]) cells[k] = 1;
      united = { p: found[0].p, cells, gap: Math.max(...found.map((f) => f.gap)), lines, found: found.length, rect: found.map((f) => f.rect).reduce(unionRect) };
    }
    // seeds still without a room try the next, wider choice of lines
    if (found.length === seeds.length) break;
  }
  if (!united) return failure;
  const { p, cells, gap, lines, rect } = united;
  const cellM2 = (p.gr.c * u) ** 2;
  let count = 0;
  for (let k = 0; k < cells.length; k++) count += cells[k];
  if (seeds.length > 1) fillPockets(p, cells, count, cellM2, widened(p.gr, rect, 1));
  const { polys, holes } = outlines(p, cells, lines, arcsIn(g.arcs, p.gr), u, rect);
  if (!polys.length) return "empty";
  return toRoom(polys, holes, u, input, gap);
}

// The geometry of up to four pages, the least recently used dropped first.
export class PageStore {
  private pages = new Map<string, PageGeometry>();
  constructor(private readonly limit = 4) {}
  put(id: string, g: PageGeometry) {
    this.pages.delete(id);
    this.pages.set(id, g);
    while (this.pages.size > this.limit) this.pages.delete(this.pages.keys().next().value as string);
  }
  use(id: string): PageGeometry | undefined {
    const g = this.pages.get(id);
    if (g) {
      this.pages.delete(id);
      this.pages.set(id, g);
    }
    return g;
  }
  has(id: string) {
    return this.pages.has(id);
  }
}
