// Pages of the PDF: each paper-space layout with viewports, else each cluster of model space at a standard scale.
import type { Geometry } from "./geometry";
import type { Drawing } from "./parse";

// Refused when nothing is left to draw once the far-away strays are set aside.
export const FAR_AWAY = "لا يمكن رسم هذا الملف: إحداثياته بعيدة جدًا عن نقطة الأصل أو غير صالحة. انقل الرسم قرب نقطة الأصل في برنامج الرسم ثم أعد فتحه.";
const MAX_SIDE = 200_000; // points: about 70 m of paper
export const STANDARD = [1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000];
const PT_PER_M = 72 / 0.0254;

export interface Group { m: number[]; segs: Int32Array | number[]; texts: number[]; clip?: number[]; fills?: number[]; label?: string }
export interface Page {
  width: number; height: number; scale: number;
  m: number[]; // drawing units -> PDF points (y up) of the page's main view
  groups: Group[];
  blocks: number[]; hatches: number[];
  layout: boolean;
}

class Sets {
  p: Int32Array;
  constructor(n: number) {
    this.p = new Int32Array(n);
    for (let i = 0; i < n; i++) this.p[i] = i;
  }
  find(i: number): number {
    while (this.p[i] !== i) { this.p[i] = this.p[this.p[i]]; i = this.p[i]; }
    return i;
  }
  join(a: number, b: number) { const x = this.find(a), y = this.find(b); if (x !== y) this.p[x] = y; }
}

// Grid cells to the first item that marked them: a flat grid where the marked cells fit in one, else open
// addressing over typed arrays, so that a cell key is never a boxed number.
class Cells {
  private xs = new Int32Array(1 << 12);
  private ys = new Int32Array(1 << 12);
  private vs = new Int32Array(1 << 12).fill(-1);
  private used = 0;
  private grid: Int32Array | null = null;
  private gx = 0;
  private gy = 0;
  private gh = 0;

  // Cells x0 to x1 by y0 to y1 are all that will be marked: they get a flat grid when they are few enough.
  constructor(x0: number, y0: number, x1: number, y1: number) {
    const w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w > 0 && h > 0 && w * h <= 1 << 22) {
      this.grid = new Int32Array(w * h).fill(-1);
      this.gx = x0; this.gy = y0; this.gh = h;
    }
  }

  // The item already in the cell; -1 when it was empty, and `t` now marks it.
  mark(cx: number, cy: number, t: number): number {
    const grid = this.grid;
    if (grid) {
      const s = (cx - this.gx) * this.gh + cy - this.gy, v = grid[s];
      if (v < 0) grid[s] = t;
      return v;
    }
    if (this.used * 2 >= this.vs.length) this.grow();
    const mask = this.vs.length - 1;
    for (let s = (Math.imul(cx, 73_856_093) ^ Math.imul(cy, 19_349_663)) & mask; ; s = (s + 1) & mask) {
      const v = this.vs[s];
      if (v < 0) {
        this.xs[s] = cx; this.ys[s] = cy; this.vs[s] = t;
        this.used++;
        return -1;
      }
      if (this.xs[s] === cx && this.ys[s] === cy) return v;
    }
  }

  private grow() {
    const { xs, ys, vs } = this;
    this.xs = new Int32Array(vs.length * 2);
    this.ys = new Int32Array(vs.length * 2);
    this.vs = new Int32Array(vs.length * 2).fill(-1);
    this.used = 0;
    for (let s = 0; s < vs.length; s++) if (vs[s] >= 0) this.mark(xs[s], ys[s], vs[s]);
  }
}

// The lower corner of the box around most of the drawing's items (0.3 % cut at each side).
function realOrigin(box: Float64Array, tops: number): [number, number] {
  const xs = new Float64Array(tops), ys = new Float64Array(tops);
  let k = 0;
  for (let t = 0; t < tops; t++) {
    const o = t * 4;
    const x = (box[o] + box[o + 2]) / 2, y = (box[o + 1] + box[o + 3]) / 2;
    if (Number.isFinite(x) && Number.isFinite(y)) { xs[k] = x; ys[k++] = y; }
  }
  if (!k) return [0, 0];
  return [quantile(xs.subarray(0, k), 0.003), quantile(ys.subarray(0, k), 0.003)];
}

// The x and the y of both ends of the listed segments.
function segEnds(S: Float64Array, list: Int32Array): [Float64Array, Float64Array] {
  const xs = new Float64Array(list.length * 2), ys = new Float64Array(list.length * 2);
  for (let k = 0; k < list.length; k++) {
    const o = 4 * list[k];
    xs[2 * k] = S[o]; xs[2 * k + 1] = S[o + 2]; ys[2 * k] = S[o + 1]; ys[2 * k + 1] = S[o + 3];
  }
  return [xs, ys];
}

// One cut of the extent being found: the values under its bracket counted, those inside it kept.
class Cut {
  under = 0;
  nk = 0;
  readonly k: number;
  readonly lo: number;
  readonly top: number;
  readonly kept: Float64Array;

  // The k-th smallest of n values, bracketed by a sorted sample of them.
  constructor(sample: Float64Array, n: number, q: number) {
    const m = sample.length;
    this.k = Math.min(n - 1, Math.max(0, Math.floor(q * (n - 1))));
    const r = (this.k / (n - 1)) * (m - 1), spread = 4 * Math.sqrt(m * q * (1 - q)) + 4;
    const li = Math.floor(r - spread), hi = Math.ceil(r + spread);
    this.lo = li < 0 ? -Infinity : sample[li];
    this.top = hi >= m ? Infinity : sample[hi];
    this.kept = new Float64Array(Math.max(8192, n >> 3));
  }

  see(v: number) {
    if (v < this.lo) this.under++;
    else if (v <= this.top) {
      if (this.nk < this.kept.length) this.kept[this.nk] = v;
      this.nk++;
    }
  }

  // The value, or NaN where the bracket missed it or overflowed.
  value(): number {
    const { k, under, nk } = this;
    if (nk > this.kept.length || k < under || k >= under + nk) return NaN;
    return selectRank(this.kept.subarray(0, nk), k - under);
  }
}

// The x and the y of the listed segments' ends at quantiles q0 and q1, as quantile() gives them on the ends
// gathered, found in one pass over the segments: a sample brackets each cut and only the values inside a bracket
// are kept; where one misses, the ends are gathered and partitioned after all.
export function extentCuts(S: Float64Array, list: Int32Array, q0: number, q1: number): [number, number, number, number] {
  const n = list.length * 2, m = 1024;
  if (n < 8192) {
    const [xs, ys] = segEnds(S, list);
    return [quantile(xs, q0), quantile(xs, q1), quantile(ys, q0), quantile(ys, q1)];
  }
  const sx = new Float64Array(m), sy = new Float64Array(m);
  for (let i = 0; i < m; i++) {
    const j = Math.floor((i * (n - 1)) / (m - 1)), o = 4 * list[j >> 1] + 2 * (j & 1);
    sx[i] = S[o];
    sy[i] = S[o + 1];
  }
  sx.sort();
  sy.sort();
  const x0 = new Cut(sx, n, q0), x1 = new Cut(sx, n, q1), y0 = new Cut(sy, n, q0), y1 = new Cut(sy, n, q1);
  for (let k = 0; k < list.length; k++) {
    const o = 4 * list[k];
    const ax = S[o], ay = S[o + 1], bx = S[o + 2], by = S[o + 3];
    x0.see(ax); x0.see(bx); x1.see(ax); x1.see(bx);
    y0.see(ay); y0.see(by); y1.see(ay); y1.see(by);
  }
  const v = [x0.value(), x1.value(), y0.value(), y1.value()] as [number, number, number, number];
  if (v.some(Number.isNaN)) {
    const [xs, ys] = segEnds(S, list);
    const qs = [q0, q1, q0, q1];
    for (let i = 0; i < 4; i++) if (Number.isNaN(v[i])) v[i] = selectRank(i < 2 ? xs : ys, Math.min(n - 1, Math.max(0, Math.floor(qs[i] * (n - 1)))));
  }
  return v;
}

// The k-th smallest of a, found by partitioning in place (the order is lost).
function selectRank(a: Float64Array, k: number): number {
  let lo = 0, hi = a.length - 1;
  while (lo < hi) {
    const pivot = a[(lo + hi) >> 1];
    let i = lo, j = hi;
    while (i <= j) {
      while (a[i] < pivot) i++;
      while (a[j] > pivot) j--;
      if (i <= j) {
        const t = a[i]; a[i] = a[j]; a[j] = t;
        i++; j--;
      }
    }
    if (k <= j) hi = j;
    else if (k >= i) lo = i;
    else break;
  }
  return a[k];
}

// The value at quantile q, as a sorted copy would hold it at floor(q * (n - 1)); `a` may be reordered. A sample
// brackets the value, one pass counts the values under the bracket and keeps those in it, and only those are
// partitioned; where the bracket misses, the whole array is.
export function quantile(a: Float64Array, q: number): number {
  const n = a.length;
  const k = Math.min(n - 1, Math.max(0, Math.floor(q * (n - 1))));
  if (n < 8192) return selectRank(a, k);
  const m = 1024, sample = new Float64Array(m);
  for (let i = 0; i < m; i++) sample[i] = a[Math.floor((i * (n - 1)) / (m - 1))];
  sample.sort();
  const r = (k / (n - 1)) * (m - 1), spread = 4 * Math.sqrt(m * q * (1 - q)) + 4;
  const li = Math.floor(r - spread), hi = Math.ceil(r + spread);
  const lo = li < 0 ? -Infinity : sample[li], top = hi >= m ? Infinity : sample[hi];
  const kept = new Float64Array(Math.max(8192, n >> 3));
  let under = 0, nk = 0;
  for (let i = 0; i < n; i++) {
    const v = a[i];
    if (v < lo) under++;
    else if (v <= top) {
      if (nk === kept.length) return selectRank(a, k);
      kept[nk++] = v;
    }
  }
  if (k < under || k >= under + nk) return selectRank(a, k);
  return selectRank(kept.subarray(0, nk), k - under);
}

// The box of each model-space item around its segments and text points; NaN for an item with neither.
function itemBoxes(g: Geometry, tops: number): Float64Array {
  const box = new Float64Array(tops * 4).fill(NaN);
  // paper-space line work of layouts is numbered after the model's entities and is not among the items
  const runs = g.items, B = g.itemBoxes;
  for (let k = 0; k < g.itemCount; k++) {
    const o = runs[3 * k] * 4, b = 4 * k;
    const x0 = B[b], y0 = B[b + 1], x1 = B[b + 2], y1 = B[b + 3];
    if (Number.isNaN(box[o])) { box[o] = x0; box[o + 1] = y0; box[o + 2] = x1; box[o + 3] = y1; continue; }
    if (x0 < box[o]) box[o] = x0; if (x1 > box[o + 2]) box[o + 2] = x1;
    if (y0 < box[o + 1]) box[o + 1] = y0; if (y1 > box[o + 3]) box[o + 3] = y1;
  }
  for (const t of g.texts) {
    if (t.top >= tops) continue;
    const o = t.top * 4, x = t.x, y = t.y;
    if (Number.isNaN(box[o])) { box[o] = box[o + 2] = x; box[o + 1] = box[o + 3] = y; continue; }
    if (x < box[o]) box[o] = x; if (x > box[o + 2]) box[o + 2] = x;
    if (y < box[o + 1]) box[o + 1] = y; if (y > box[o + 3]) box[o + 3] = y;
  }
  return box;
}

// The grid cells each of items t0 to t1 covers with its box grown by half the gap, as x0, y0, x1, y1 in `cr`; an
// item without a box covers none, one too far or too long for the grid is a stray and covers none.
function cellRanges(box: Float64Array, t0: number, t1: number, ox: number, oy: number, gap: number, cr: Int32Array, stray: Uint8Array) {
  const cell = gap, FAR = 2 ** 25, LONG = 8192;
  for (let t = t0; t < t1; t++) {
    const o = t * 4;
    cr[o] = 1; cr[o + 1] = 1; cr[o + 2] = 0; cr[o + 3] = 0;
    if (Number.isNaN(box[o])) continue;
    const x0 = Math.floor((box[o] - gap / 2 - ox) / cell), x1 = Math.floor((box[o + 2] + gap / 2 - ox) / cell);
    const y0 = Math.floor((box[o + 1] - gap / 2 - oy) / cell), y1 = Math.floor((box[o + 3] + gap / 2 - oy) / cell);
    // beyond 2^36 cells from zero a number no longer tells points a millimetre apart
    const reach = Math.max(Math.abs(box[o]), Math.abs(box[o + 1]), Math.abs(box[o + 2]), Math.abs(box[o + 3]));
    if (!(reach < cell * 2 ** 36) || !(Math.abs(x0) < FAR && Math.abs(x1) < FAR && Math.abs(y0) < FAR && Math.abs(y1) < FAR) || x1 - x0 > LONG || y1 - y0 > LONG) {
      stray[t] = 1;
      continue;
    }
    cr[o] = x0; cr[o + 1] = y0; cr[o + 2] = x1; cr[o + 3] = y1; // all under 2^25 in size
  }
}

// Items t0 to t1 mark the cells they cover; an item joins the one that marked a cell before it. Plain loops here:
// inside the async walk they run several times slower.
function markCells(cr: Int32Array, t0: number, t1: number, sets: Sets, cells: Cells) {
  for (let t = t0; t < t1; t++) {
    const o = t * 4;
    const x0 = cr[o], y0 = cr[o + 1], x1 = cr[o + 2], y1 = cr[o + 3];
    const many = (x1 - x0 + 1) * (y1 - y0 + 1) > 40_000;
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        if (many && cx !== x0 && cx !== x1 && cy !== y0 && cy !== y1) { cy = y1 - 1; continue; }
        const other = cells.mark(cx, cy, t);
        if (other >= 0) sets.join(t, other);
      }
    }
  }
}

// The cells all items cover together, as x0, y0, x1, y1.
function cellExtent(cr: Int32Array): [number, number, number, number] {
  let x0 = 2 ** 30, y0 = 2 ** 30, x1 = -(2 ** 30), y1 = -(2 ** 30);
  for (let o = 0; o < cr.length; o += 4) {
    if (cr[o] > cr[o + 2]) continue;
    if (cr[o] < x0) x0 = cr[o]; if (cr[o + 2] > x1) x1 = cr[o + 2];
    if (cr[o + 1] < y0) y0 = cr[o + 1]; if (cr[o + 3] > y1) y1 = cr[o + 3];
  }
  return [x0, y0, x1, y1];
}

interface Listed { segs: Int32Array; n: number }

// Each item's segments (item, first, end in `runs`) counted for its cluster, or listed in it when `fill`.
function listSegs(runs: Int32Array, get: (t: number) => Listed, fill: boolean) {
  for (let r = 0; r < runs.length; r += 3) {
    const c = get(runs[r]), i0 = runs[r + 1], i1 = runs[r + 2];
    if (!fill) { c.n += i1 - i0; continue; }
    const out = c.segs;
    let k = c.n;
    for (let i = i0; i < i1; i++) out[k++] = i;
    c.n = k;
  }
}

export async function clusterPages(d: Drawing, g: Geometry, unitM: number, pause?: () => Promise<void>): Promise<Page[]> {
  const tops = d.entities.length;
  const runs = g.items.subarray(0, g.itemCount * 3);
  const box = itemBoxes(g, tops);
  // boxes closer than 2.5 m join: each box, grown by half the gap, marks the grid cells it covers. The grid starts at
  // the drawing's real extent (most of its items), so far-away strays neither blow it up nor lose its precision; a
  // box too far or too long for the grid stays a cluster of its own.
  const gap = 2.5 / unitM;
  const sets = new Sets(tops);
  const [ox, oy] = realOrigin(box, tops);
  const stray = new Uint8Array(tops);
  const cr = new Int32Array(tops * 4);
  for (let t = 0; t < tops; t += 0x4000) {
    if (t) await pause?.();
    cellRanges(box, t, Math.min(tops, t + 0x4000), ox, oy, gap, cr, stray);
  }
  const [cx0, cy0, cx1, cy1] = cellExtent(cr);
  const cells = new Cells(cx0, cy0, cx1, cy1);
  for (let t = 0; t < tops; t += 0x1000) {
    if (t) await pause?.();
    markCells(cr, t, Math.min(tops, t + 0x1000), sets, cells);
  }
  await pause?.();
  interface C { root: number; segs: Int32Array; n: number; texts: number[]; roots: Set<number>; x0: number; y0: number; x1: number; y1: number }
  const byRoot = new Map<number, C>();
  const get = (t: number) => {
    const r = sets.find(t);
    let c = byRoot.get(r);
    if (!c) byRoot.set(r, (c = { root: r, segs: NONE, n: 0, texts: [], roots: new Set([r]), x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity }));
    return c;
  };
  // the segments of one item come one after the other: each cluster's are counted, then listed
  for (let pass = 0; pass < 2; pass++) {
    listSegs(runs, get, pass === 1);
    if (!pass) for (const c of byRoot.values()) { c.segs = new Int32Array(c.n); c.n = 0; }
  }
  g.texts.forEach((t, i) => t.top < tops && get(t.top).texts.push(i));
  // an item belongs to the cluster of its root; one without a box to none
  const rootOf = new Int32Array(tops).fill(-1);
  for (let t = 0; t < tops; t++) {
    const o = t * 4;
    if (Number.isNaN(box[o])) continue;
    const c = get(t);
    rootOf[t] = c.root;
    c.x0 = Math.min(c.x0, box[o]); c.y0 = Math.min(c.y0, box[o + 1]); c.x1 = Math.max(c.x1, box[o + 2]); c.y1 = Math.max(c.y1, box[o + 3]);
  }
  await pause?.();
  const side = 3 / unitM;
  let kept = [...byRoot.values()].filter((c) => c.segs.length >= 40 && Math.max(c.x1 - c.x0, c.y1 - c.y0) >= side);
  // a drawing too small for any cluster is still one page
  if (!kept.length) {
    const all = [...byRoot.values()].filter((c) => (c.segs.length || c.texts.length) && !stray[c.root]);
    if (!all.length) {
      if (stray.some((v) => v)) throw { code: "far_away", message: FAR_AWAY };
      return [];
    }
    kept = [all.reduce((a, c) => ({ ...a, segs: Int32Array.from([...a.segs, ...c.segs]), texts: a.texts.concat(c.texts), roots: new Set([...a.roots, ...c.roots]),
      x0: Math.min(a.x0, c.x0), y0: Math.min(a.y0, c.y0), x1: Math.max(a.x1, c.x1), y1: Math.max(a.y1, c.y1) }))];
  }
  kept = kept.sort((a, b) => b.segs.length - a.segs.length).slice(0, 80);
  // top to bottom in bands, then left to right
  kept.sort((a, b) => b.y1 - a.y1);
  const bands: C[][] = [];
  for (const c of kept) {
    const band = bands[bands.length - 1];
    if (band && (c.y0 + c.y1) / 2 >= Math.min(...band.map((x) => x.y0))) band.push(c);
    else bands.push([c]);
  }
  const ordered = bands.flatMap((b) => b.sort((u, v) => u.x0 - v.x0));

  const pages: Page[] = [];
  for (const c of ordered) {
    await pause?.();
    const page = await clusterPage(g, c, (t) => t >= 0 && t < tops && c.roots.has(rootOf[t]), unitM, pause);
    // a stray too far or too long for any sheet is left out
    if (page.width <= MAX_SIDE && page.height <= MAX_SIDE) pages.push(page);
  }
  if (!pages.length) throw { code: "far_away", message: FAR_AWAY };
  return pages;
}

const NONE = new Int32Array(0);

interface Cluster { segs: Int32Array; texts: number[]; x0: number; y0: number; x1: number; y1: number }

async function clusterPage(g: Geometry, c: Cluster, holds: (top: number) => boolean, unitM: number, pause?: () => Promise<void>): Promise<Page> {
  {
    let { x0, y0, x1, y1 } = c;
    let clip = false;
    if (c.segs.length > 200) {
      const [qx0, qx1, qy0, qy1] = extentCuts(g.segs, c.segs, 0.003, 0.997);
      await pause?.();
      const mx = (qx1 - qx0) * 0.02, my = (qy1 - qy0) * 0.02;
      const t = [qx0 - mx, qy0 - my, qx1 + mx, qy1 + my];
      if (t[0] > x0 || t[1] > y0 || t[2] < x1 || t[3] < y1) {
        [x0, y0, x1, y1] = [Math.max(x0, t[0]), Math.max(y0, t[1]), Math.min(x1, t[2]), Math.min(y1, t[3])];
        clip = true;
      }
    }
    const ext = Math.max(x1 - x0, y1 - y0, 1e-9) * unitM;
    const scale = STANDARD.find((s) => ext / s <= 1.15) ?? 10000;
    const k = (unitM / scale) * PT_PER_M;
    const margin = 36;
    const width = Math.max(72, (x1 - x0) * k + 2 * margin), height = Math.max(72, (y1 - y0) * k + 2 * margin);
    const m = [k, 0, 0, k, margin - x0 * k, margin - y0 * k];
    const inPage = (x: number, y: number) => x >= x0 && x <= x1 && y >= y0 && y <= y1;
    const blocks = g.blocks.map((b, i) => (holds(b.src) ? i : -1)).filter((i) => i >= 0);
    const hatches = g.hatches.map((h, i) => {
      if (!holds(h.src)) return -1;
      const l = h.loops[0];
      let sx = 0, sy = 0;
      for (let j = 0; j < l.length; j += 2) { sx += l[j]; sy += l[j + 1]; }
      return inPage((2 * sx) / l.length, (2 * sy) / l.length) ? i : -1;
    }).filter((i) => i >= 0);
    return {
      width, height, scale, m,
      groups: [{ m, segs: c.segs, texts: c.texts, clip: clip ? [margin, margin, width - margin, height - margin] : undefined }],
      blocks, hatches, layout: false,
    };
  }
}
