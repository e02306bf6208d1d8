// Finding every copy of a symbol on a page: the template laid on each page line of an anchor's length, turned and
// mirrored, and its lines matched end to end.
import { translate } from "../../i18n";
import type { Segment } from "../vectors/segment";

export type Box4 = [number, number, number, number];
export type Quad = [number, number, number, number, number, number, number, number];
export interface Hit {
  page: number;
  cx: number;
  cy: number;
  box: Box4;
  quad?: Quad;
  weak?: boolean;
  layer?: string;
  legend?: boolean;
  tag?: string;
  score?: number;
}
export interface Seg { x0: number; y0: number; x1: number; y1: number; oc?: string }

export interface MatchHit extends Hit {
  // indices of the page segments it matched
  matched: number[];
}

export const COVERAGE = 0.85;
export const MINIMUM = 0.6;
const GIVE_UP = 0.4;
const MAX_ANCHOR_CANDIDATES = 40_000;

const len = (s: Seg) => Math.hypot(s.x1 - s.x0, s.y1 - s.y0);

// Per segment list: indices sorted by length, and end-point grids per cell size.
interface PageIndex { order: Int32Array; lens: Float64Array; grids: Map<number, Map<string, number[]>> }
const indexes = new WeakMap<readonly Seg[], PageIndex>();

function pageIndex(segs: readonly Seg[]): PageIndex {
  let ix = indexes.get(segs);
  if (ix) return ix;
  const lens = Float64Array.from(segs, len);
  const order = Int32Array.from(segs.map((_, i) => i)).sort((a, b) => lens[a] - lens[b]);
  ix = { order, lens, grids: new Map() };
  indexes.set(segs, ix);
  return ix;
}

function endGrid(segs: readonly Seg[], ix: PageIndex, cell: number): Map<string, number[]> {
  let g = ix.grids.get(cell);
  if (g) return g;
  g = new Map();
  const add = (x: number, y: number, i: number) => {
    const k = `${Math.floor(x / cell)},${Math.floor(y / cell)}`;
    const l = g!.get(k);
    if (l) { if (l[l.length - 1] !== i) l.push(i); } else g!.set(k, [i]);
  };
  segs.forEach((s, i) => { add(s.x0, s.y0, i); add(s.x1, s.y1, i); });
  ix.grids.set(cell, g);
  return g;
}

// Segments by the cells their bounding boxes cover, for "lines near this hit"; very long lines sit in a list of
// their own that every query reads.
interface BoxGrid { cell: number; cells: Map<string, number[]>; long: number[] }
const boxGrids = new WeakMap<readonly Seg[], Map<number, BoxGrid>>();

function boxGrid(segs: readonly Seg[], cell: number): BoxGrid {
  let per = boxGrids.get(segs);
  if (!per) boxGrids.set(segs, (per = new Map()));
  let g = per.get(cell);
  if (g) return g;
  g = { cell, cells: new Map(), long: [] };
  segs.forEach((q, i) => {
    const gx0 = Math.floor(Math.min(q.x0, q.x1) / cell), gx1 = Math.floor(Math.max(q.x0, q.x1) / cell);
    const gy0 = Math.floor(Math.min(q.y0, q.y1) / cell), gy1 = Math.floor(Math.max(q.y0, q.y1) / cell);
    if ((gx1 - gx0 + 1) * (gy1 - gy0 + 1) > 64) { g!.long.push(i); return; }
    for (let gx = gx0; gx <= gx1; gx++) for (let gy = gy0; gy <= gy1; gy++) {
      const k = `${gx},${gy}`;
      const l = g!.cells.get(k);
      if (l) l.push(i); else g!.cells.set(k, [i]);
    }
  });
  per.set(cell, g);
  return g;
}

// Page segments whose bounding boxes meet the box.
function segsNear(page: readonly Seg[], g: BoxGrid, x0: number, y0: number, x1: number, y1: number): Seg[] {
  const seen = new Set<number>();
  const out: Seg[] = [];
  const take = (i: number) => {
    if (seen.has(i)) return;
    seen.add(i);
    const q = page[i];
    if (Math.min(q.x0, q.x1) > x1 || Math.max(q.x0, q.x1) < x0 || Math.min(q.y0, q.y1) > y1 || Math.max(q.y0, q.y1) < y0) return;
    out.push(q);
  };
  for (let gx = Math.floor(x0 / g.cell); gx <= Math.floor(x1 / g.cell); gx++)
    for (let gy = Math.floor(y0 / g.cell); gy <= Math.floor(y1 / g.cell); gy++) for (const i of g.cells.get(`${gx},${gy}`) ?? []) take(i);
  for (const i of g.long) take(i);
  return out;
}

// first index in `order` whose length is at least v
function lowerBound(ix: PageIndex, v: number): number {
  let lo = 0, hi = ix.order.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (ix.lens[ix.order[mid]] < v) lo = mid + 1; else hi = mid;
  }
  return lo;
}

function lengthRange(ix: PageIndex, l: number, m: number): [number, number] {
  return [lowerBound(ix, l - m), lowerBound(ix, l + m + 1e-9)];
}

interface Prepared {
  cx: number; cy: number; u: number; m: number;
  segs: { x0: number; y0: number; x1: number; y1: number; l: number; w: number; oc?: string }[];
  K: number;
  box: { corners: [number, number][]; angle: number };
}

const near = (ax: number, ay: number, bx: number, by: number, m: number) => Math.abs(ax - bx) <= m && Math.abs(ay - by) <= m && Math.hypot(ax - bx, ay - by) <= m;

function distToSeg(px: number, py: number, s: Seg): number {
  const dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const l2 = dx * dx + dy * dy;
  const t = l2 > 0 ? Math.max(0, Math.min(1, ((px - s.x0) * dx + (py - s.y0) * dy) / l2)) : 0;
  return Math.hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// The smallest oriented box of the template (centred), the axis-parallel one unless another is 3 % smaller.
function orientedBox(segs: Prepared["segs"]): Prepared["box"] {
  const pts = segs.flatMap((s) => [[s.x0, s.y0], [s.x1, s.y1]] as [number, number][]);
  const angles = new Set<number>([0]);
  for (const s of segs) {
    let a = (Math.atan2(s.y1 - s.y0, s.x1 - s.x0) * 180) / Math.PI;
    a = ((a % 90) + 90) % 90;
    angles.add(Math.round(a * 2) / 2);
  }
  const boxAt = (deg: number) => {
    const t = (deg * Math.PI) / 180, c = Math.cos(t), s = Math.sin(t);
    let u0 = Infinity, v0 = Infinity, u1 = -Infinity, v1 = -Infinity;
    for (const [x, y] of pts) {
      const u = x * c + y * s, v = -x * s + y * c;
      u0 = Math.min(u0, u); u1 = Math.max(u1, u); v0 = Math.min(v0, v); v1 = Math.max(v1, v);
    }
    return { deg, u0, v0, u1, v1, area: (u1 - u0) * (v1 - v0) };
  };
  const axis = boxAt(0);
  let best = axis;
  for (const a of angles) {
    const b = boxAt(a);
    if (b.area < best.area) best = b;
  }
  if (best !== axis && best.area > 0.97 * axis.area) best = axis;
  const pad = 0.12 * Math.max(best.u1 - best.u0, best.v1 - best.v0);
  const t = (best.deg * Math.PI) / 180, c = Math.cos(t), s = Math.sin(t);
  const corners = ([[best.u0 - pad, best.v0 - pad], [best.u1 + pad, best.v0 - pad], [best.u1 + pad, best.v1 + pad], [best.u0 - pad, best.v1 + pad]] as [number, number][])
    .map(([u, v]) => [u * c - v * s, u * s + v * c] as [number, number]);
  return { corners, angle: t };
}

export function prepareTemplate(template: readonly Seg[]): Prepared | null {
  if (template.length < 2) return null;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of template) {
    x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1); y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1);
  }
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, u = Math.max(x1 - x0, y1 - y0);
  const m = Math.max(0.6, 0.015 * u);
  const kept: Seg[] = [];
  for (const s of template) {
    const dup = kept.some((k) => (near(k.x0, k.y0, s.x0, s.y0, m) && near(k.x1, k.y1, s.x1, s.y1, m)) || (near(k.x0, k.y0, s.x1, s.y1, m) && near(k.x1, k.y1, s.x0, s.y0, m)));
    if (!dup) kept.push(s);
  }
  const segs = kept
    .map((s) => ({ x0: s.x0 - cx, y0: s.y0 - cy, x1: s.x1 - cx, y1: s.y1 - cy, l: len(s), w: Math.max(len(s), m), oc: s.oc }))
    .sort((a, b) => b.l - a.l);
  if (segs.length < 2) return null;
  const K = segs.reduce((t, s) => t + s.w, 0);
  return { cx, cy, u, m, segs, K, box: orientedBox(segs) };
}

// one cell about the size of a symbol: a hit's neighbourhood is a few cells
const gridCell = (p: Prepared) => Math.max(4, Math.round(p.u));

interface Transform { c: number; s: number; mir: boolean; tx: number; ty: number }
const apply = (t: Transform, x: number, y: number): [number, number] => {
  const yy = t.mir ? -y : y;
  return [x * t.c - yy * t.s + t.tx, x * t.s + yy * t.c + t.ty];
};

export interface SearchOptions { coverage?: number; minimum?: number; cancel?: { cancelled: boolean }; pause?: () => Promise<void> | void }

export const SEARCH_CANCELLED = "search_cancelled";

export class SearchCancelled extends Error {
  readonly code = SEARCH_CANCELLED;
  constructor() { super(translate("أُلغي البحث.")); }
}

function* candidates(p: Prepared, page: readonly Seg[]) {
  const ix = pageIndex(page);
  const longest = p.segs[0].l;
  const anchors: Prepared["segs"] = [];
  for (const s of p.segs) {
    if (s.l < 0.3 * longest) break;
    if (anchors.some((a) => Math.abs(a.l - s.l) < 0.05)) continue;
    anchors.push(s);
    if (anchors.length === 4) break;
  }
  const ranked = anchors.map((a) => ({ a, r: lengthRange(ix, a.l, p.m) })).sort((x, y) => x.r[1] - x.r[0] - (y.r[1] - y.r[0]));
  for (let k = 0; k < ranked.length; k++) {
    const { a, r } = ranked[k];
    if (k > 0 && r[1] - r[0] > MAX_ANCHOR_CANDIDATES) continue;
    for (let q = r[0]; q < r[1]; q++) {
      const ps = page[ix.order[q]];
      for (const rev of [false, true]) {
        const px0 = rev ? ps.x1 : ps.x0, py0 = rev ? ps.y1 : ps.y0, px1 = rev ? ps.x0 : ps.x1, py1 = rev ? ps.y0 : ps.y1;
        for (const mir of [false, true]) {
          const ay0 = mir ? -a.y0 : a.y0, ay1 = mir ? -a.y1 : a.y1;
          const th = Math.atan2(py1 - py0, px1 - px0) - Math.atan2(ay1 - ay0, a.x1 - a.x0);
          const c = Math.cos(th), s = Math.sin(th);
          const amx = (a.x0 + a.x1) / 2, amy = (ay0 + ay1) / 2;
          const tx = (px0 + px1) / 2 - (amx * c - amy * s), ty = (py0 + py1) / 2 - (amx * s + amy * c);
          yield { c, s, mir, tx, ty, th } as Transform & { th: number };
        }
      }
    }
  }
}

function tryMatch(p: Prepared, page: readonly Seg[], grid: Map<string, number[]>, cell: number, t: Transform, coverage: number, minimum: number) {
  const m = p.m;
  let mw = 0, mc = 0, lost = 0;
  const used = new Set<number>();
  const unmatched: number[] = [];
  const placed: [number, number, number, number][] = [];
  for (let i = 0; i < p.segs.length; i++) {
    const ts = p.segs[i];
    const [ax, ay] = apply(t, ts.x0, ts.y0), [bx, by] = apply(t, ts.x1, ts.y1);
    placed.push([ax, ay, bx, by]);
    let found = -1;
    const gx0 = Math.floor((ax - m) / cell), gx1 = Math.floor((ax + m) / cell), gy0 = Math.floor((ay - m) / cell), gy1 = Math.floor((ay + m) / cell);
    for (let gx = gx0; gx <= gx1 && found < 0; gx++) {
      for (let gy = gy0; gy <= gy1 && found < 0; gy++) {
        for (const j of grid.get(`${gx},${gy}`) ?? []) {
          if (used.has(j)) continue;
          const q = page[j];
          if ((near(q.x0, q.y0, ax, ay, m) && near(q.x1, q.y1, bx, by, m)) || (near(q.x1, q.y1, ax, ay, m) && near(q.x0, q.y0, bx, by, m))) { found = j; break; }
        }
      }
    }
    if (found >= 0) { used.add(found); mw += ts.w; mc++; }
    else {
      unmatched.push(i);
      lost += ts.w;
      if (lost > GIVE_UP * p.K) return null;
    }
  }
  const n = p.segs.length;
  const passes = () => mw / p.K >= coverage && mc / n + 0.15 >= coverage;
  const [hx, hy] = apply(t, 0, 0);
  if (!passes() && unmatched.length) {
    // lines drawn split or overlapping: the template line lies along page lines near the hit
    const reach = 0.75 * p.u + m;
    const nearby = segsNear(page, boxGrid(page, gridCell(p)), hx - reach, hy - reach, hx + reach, hy + reach);
    let rest = unmatched.reduce((t2, i) => t2 + p.segs[i].w, 0);
    for (const i of unmatched) {
      if (passes() || mw + rest < minimum * p.K) break;
      const [ax, ay, bx, by] = placed[i];
      const mx = (ax + bx) / 2, my = (ay + by) / 2;
      rest -= p.segs[i].w;
      const along = (x: number, y: number) => nearby.some((q) => distToSeg(x, y, q) <= m);
      if (along(ax, ay) && along(bx, by) && along(mx, my)) { mw += p.segs[i].w; mc++; }
    }
  }
  const score = Math.min(mw / p.K, mc / n + 0.15);
  if (score < minimum) return null;
  return { score, used, placed, cx: hx, cy: hy };
}

function hitOf(p: Prepared, page: readonly Seg[], pageNo: number, t: Transform & { th: number }, r: NonNullable<ReturnType<typeof tryMatch>>, coverage: number): MatchHit {
  const m = p.m;
  const corners = p.box.corners.map(([x, y]) => apply(t, x, y));
  const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
  const box: Box4 = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
  // clutter: unrelated lines inside the hit's box
  const b = [box[0] - m, box[1] - m, box[2] + m, box[3] + m];
  const inside = (x: number, y: number) => x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3];
  let all = 0, extra = 0;
  const perLayer = new Map<string, number>();
  const tol = 1.5 * m;
  const alongTemplate = (x: number, y: number) => r.placed.some(([ax, ay, bx, by]) => distToSeg(x, y, { x0: ax, y0: ay, x1: bx, y1: by }) <= tol);
  for (const q of segsNear(page, boxGrid(page, gridCell(p)), b[0], b[1], b[2], b[3])) {
    const l = len(q);
    if (l < m || !inside(q.x0, q.y0) || !inside(q.x1, q.y1)) continue;
    all += l;
    if (alongTemplate(q.x0, q.y0) && alongTemplate(q.x1, q.y1) && alongTemplate((q.x0 + q.x1) / 2, (q.y0 + q.y1) / 2)) {
      const k = q.oc ?? "";
      perLayer.set(k, (perLayer.get(k) ?? 0) + l);
    } else extra += l;
  }
  const cluttered = extra > 0.35 * all && extra > 0.25 * p.K;
  const hit: MatchHit = { page: pageNo, cx: r.cx, cy: r.cy, box, matched: [...r.used], score: r.score };
  const turn = p.box.angle * (t.mir ? -1 : 1) + t.th;
  if (Math.abs(Math.sin(2 * turn)) >= 0.07) hit.quad = corners.flat() as Quad;
  if (r.score < coverage || cluttered) hit.weak = true;
  let layer = "", most = 0;
  for (const [k, v] of perLayer) if (v > most) { most = v; layer = k; }
  if (layer) hit.layer = layer;
  return hit;
}

// The hits of one page search, with their centres on a grid and the page segments each one matched, so that a
// new hit finds the one it repeats without looking at every other.
class HitSet {
  readonly hits: MatchHit[] = [];
  private cells = new Map<string, MatchHit[]>();
  private owner = new Map<number, MatchHit>();
  constructor(private readonly u: number) {}

  private key(x: number, y: number) {
    const c = Math.max(this.u * 0.5, 1e-6);
    return [Math.floor(x / c), Math.floor(y / c)];
  }

  add(h: MatchHit) {
    const [kx, ky] = this.key(h.cx, h.cy);
    let same: MatchHit | undefined;
    for (let gx = kx - 1; gx <= kx + 1 && !same; gx++)
      for (let gy = ky - 1; gy <= ky + 1 && !same; gy++)
        same = this.cells.get(`${gx},${gy}`)?.find((o) => o.page === h.page && Math.hypot(o.cx - h.cx, o.cy - h.cy) < 0.5 * this.u);
    if (!same) {
      const shared = new Map<MatchHit, number>();
      for (const j of h.matched) {
        const o = this.owner.get(j);
        if (o) shared.set(o, (shared.get(o) ?? 0) + 1);
      }
      for (const [o, n] of shared) if (n >= Math.max(1, 0.3 * Math.min(o.matched.length, h.matched.length))) { same = o; break; }
    }
    if (same) {
      // an earlier weak hit becomes strong when a strong one is found at its place
      if (same.weak && !h.weak) {
        same.score = h.score;
        delete same.weak;
      }
      return;
    }
    this.hits.push(h);
    const k = `${kx},${ky}`;
    const l = this.cells.get(k);
    if (l) l.push(h); else this.cells.set(k, [h]);
    for (const j of h.matched) if (!this.owner.has(j)) this.owner.set(j, h);
  }
}


// Every copy of the template on one page; yields to the event loop every 64 candidates.
export async function searchPage(template: readonly Seg[], page: readonly Seg[], pageNo: number, opts: SearchOptions = {}): Promise<MatchHit[]> {
  const p = prepareTemplate(template);
  if (!p) return [];
  const coverage = opts.coverage ?? COVERAGE, minimum = opts.minimum ?? MINIMUM;
  const cell = Math.max(2, Math.round(16 * p.m) / 4);
  const grid = endGrid(page, pageIndex(page), cell);
  const hits = new HitSet(p.u);
  let n = 0;
  for (const t of candidates(p, page)) {
    if ((++n & 63) === 0) {
      if (opts.pause) await opts.pause();
      else await new Promise((r) => setTimeout(r, 0));
      if (opts.cancel?.cancelled) throw new SearchCancelled();
    }
    const r = tryMatch(p, page, grid, cell, t, coverage, minimum);
    if (r) hits.add(hitOf(p, page, pageNo, t, r, coverage));
  }
  if (opts.cancel?.cancelled) throw new SearchCancelled();
  return hits.hits;
}

// The same search without yielding, for matching library entries.
export function searchPageSync(template: readonly Seg[], page: readonly Seg[], pageNo: number, coverage = COVERAGE, minimum = MINIMUM): MatchHit[] {
  const p = prepareTemplate(template);
  if (!p) return [];
  const cell = Math.max(2, Math.round(16 * p.m) / 4);
  const grid = endGrid(page, pageIndex(page), cell);
  const hits = new HitSet(p.u);
  for (const t of candidates(p, page)) {
    const r = tryMatch(p, page, grid, cell, t, coverage, minimum);
    if (r) hits.add(hitOf(p, page, pageNo, t, r, coverage));
  }
  return hits.hits;
}

export type { Segment };
