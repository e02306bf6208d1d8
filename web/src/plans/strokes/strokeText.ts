// Text that a drawing program exported as line strokes (SHX fonts): short strokes grouped into glyphs, glyphs chained
// into lines of text, and dense word blobs. Runs in the stroke-text worker and, for small pages, on the main thread,
// from this one module so both give the same answer.

import { CellTable } from "../cellTable";

export const MM = 72 / 25.4;
const SHORT = 6 * MM;
const GLYPH_MIN = 0.9 * MM;
const GLYPH_MAX = 7 * MM;
const CELL = 1.5;
const TOUCH = 0.3;
const CHAIN_CELL = 7 * MM;

export interface PackedSegments {
  xy: Float64Array;
  lw: Float32Array;
  d: Uint8Array;
  f: Int32Array;
  col: Uint16Array;
  colors: string[];
}

export interface StrokeLine { x0: number; y0: number; x1: number; y1: number; h: number; vertical: boolean; word?: boolean; idx: Int32Array }
export interface StrokeTextReply { set: Int32Array; words: Int32Array; lines: StrokeLine[] }

function find(p: Int32Array, i: number): number {
  while (p[i] !== i) {
    p[i] = p[p[i]];
    i = p[i];
  }
  return i;
}

function closestDist(px: number, py: number, x0: number, y0: number, x1: number, y1: number): number {
  const dx = x1 - x0, dy = y1 - y0;
  const l2 = dx * dx + dy * dy;
  const t = l2 > 0 ? Math.max(0, Math.min(1, ((px - x0) * dx + (py - y0) * dy) / l2)) : 0;
  return Math.hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

interface Cluster {
  segs: number[];
  x0: number; y0: number; x1: number; y1: number;
  touch: number;
  colour: number;
  weight: number;
  filled: boolean;
  key: string;
}

// The glyph's shape as text: its segments in its box (longer side 1) rounded to quarters, the smallest of 4 turns.
function shapeKey(c: Cluster, xy: Float64Array): string {
  const L = Math.max(c.x1 - c.x0, c.y1 - c.y0) || 1;
  const pts = c.segs.map((i) => [(xy[4 * i] - c.x0) / L, (xy[4 * i + 1] - c.y0) / L, (xy[4 * i + 2] - c.x0) / L, (xy[4 * i + 3] - c.y0) / L]);
  let best: string | null = null;
  let cur = pts;
  for (let r = 0; r < 4; r++) {
    let mx = Infinity, my = Infinity;
    for (const s of cur) { mx = Math.min(mx, s[0], s[2]); my = Math.min(my, s[1], s[3]); }
    const q = (v: number) => Math.round(v * 4) / 4;
    const parts = cur.map((s) => {
      const a = [q(s[0] - mx), q(s[1] - my)], b = [q(s[2] - mx), q(s[3] - my)];
      const [p0, p1] = a[0] < b[0] || (a[0] === b[0] && a[1] <= b[1]) ? [a, b] : [b, a];
      return `${p0[0]},${p0[1]},${p1[0]},${p1[1]}`;
    });
    const key = [...new Set(parts)].sort().join(";");
    if (best === null || key < best) best = key;
    cur = cur.map((s) => [-s[1], s[0], -s[3], s[2]]);
  }
  return best!;
}

// Cells of CELL points round the ends of short strokes (the only places looked at), each listing the segments that
// pass it in index order: an open-addressing table of those cells and the lists packed in one array. Long lines
// are entered only where they pass such a cell, so the table stays the size of the text, not of the sheet.
interface CellIndex { cell: (cx: number, cy: number) => number; start: Int32Array; segs: Int32Array }

// Tiles of TILE x TILE cells: the tiles round short strokes are numbered through a small table, and each has a
// block of ids for its cells, so the cells of one glyph are looked up side by side in memory.
const TILE = 8;

function cellIndex(xy: Float64Array, n: number, short: Uint8Array): CellIndex {
  let shorts = 0;
  for (let i = 0; i < n; i++) shorts += short[i];
  const tiles = new CellTable(shorts / 4);
  for (let i = 0; i < n; i++) {
    if (!short[i]) continue;
    for (let e = 0; e < 2; e++) {
      const cx = Math.floor(xy[4 * i + 2 * e] / CELL), cy = Math.floor(xy[4 * i + 2 * e + 1] / CELL);
      for (let gx = Math.floor((cx - 1) / TILE); gx <= Math.floor((cx + 1) / TILE); gx++) {
        for (let gy = Math.floor((cy - 1) / TILE); gy <= Math.floor((cy + 1) / TILE); gy++) tiles.add(gx, gy);
      }
    }
  }
  const cellOf = (cx: number, cy: number, tile: number) => tile * TILE * TILE + (cx - Math.floor(cx / TILE) * TILE) + TILE * (cy - Math.floor(cy / TILE) * TILE);
  const cells = tiles.count * TILE * TILE;
  const visit = (each: (cell: number, seg: number) => void) => {
    for (let i = 0; i < n; i++) {
      const x0 = xy[4 * i], y0 = xy[4 * i + 1], x1 = xy[4 * i + 2], y1 = xy[4 * i + 3];
      const len = Math.hypot(x1 - x0, y1 - y0);
      const steps = Math.max(1, Math.ceil(len / CELL));
      let lx = NaN, ly = NaN, tx = NaN, ty = NaN, tile = -1;
      for (let k = 0; k <= steps; k++) {
        const t = k / steps;
        const cx = Math.floor((x0 + t * (x1 - x0)) / CELL), cy = Math.floor((y0 + t * (y1 - y0)) / CELL);
        if (cx === lx && cy === ly) continue;
        lx = cx; ly = cy;
        const gx = Math.floor(cx / TILE), gy = Math.floor(cy / TILE);
        if (gx !== tx || gy !== ty) {
          tx = gx; ty = gy;
          tile = tiles.get(gx, gy);
        }
        if (tile >= 0) each(cellOf(cx, cy, tile), i);
      }
    }
  };
  const start = new Int32Array(cells + 1);
  visit((c) => start[c + 1]++);
  for (let c = 0; c < cells; c++) start[c + 1] += start[c];
  const fill = start.slice(0, cells);
  const segs = new Int32Array(start[cells]);
  visit((c, i) => (segs[fill[c]++] = i));
  return {
    cell: (cx, cy) => {
      const tile = tiles.get(Math.floor(cx / TILE), Math.floor(cy / TILE));
      return tile < 0 ? -1 : cellOf(cx, cy, tile);
    },
    start, segs,
  };
}

const cache = new WeakMap<Float64Array, StrokeTextReply>();

export function findStrokeText(p: PackedSegments): StrokeTextReply {
  const hit = cache.get(p.xy);
  if (hit) return hit;
  const out = compute(p);
  cache.set(p.xy, out);
  return out;
}

function compute(p: PackedSegments): StrokeTextReply {
  const { xy, lw, d, f, col } = p;
  const n = Math.floor(xy.length / 4);
  const short = new Uint8Array(n);
  let anyShort = false;
  for (let i = 0; i < n; i++) {
    const w = Math.abs(xy[4 * i + 2] - xy[4 * i]), h = Math.abs(xy[4 * i + 3] - xy[4 * i + 1]);
    if (Math.max(w, h) <= SHORT && !d[i]) { short[i] = 1; anyShort = true; }
  }
  if (!anyShort) return { set: new Int32Array(0), words: new Int32Array(0), lines: [] };

  // spatial hash: each segment in every cell it passes
  const grid = cellIndex(xy, n, short);
  const key = (cx: number, cy: number) => cx * 1_000_003 + cy;

  const parent = new Int32Array(n);
  for (let i = 0; i < n; i++) parent[i] = i;
  const touches = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    if (!short[i]) continue;
    for (const e of [0, 1]) {
      const px = xy[4 * i + 2 * e], py = xy[4 * i + 2 * e + 1];
      const cx = Math.floor(px / CELL), cy = Math.floor(py / CELL);
      for (let gx = cx - 1; gx <= cx + 1; gx++) {
        for (let gy = cy - 1; gy <= cy + 1; gy++) {
          const id = grid.cell(gx, gy);
          if (id < 0) continue;
          for (let q = grid.start[id], e = grid.start[id + 1]; q < e; q++) {
            const j = grid.segs[q];
            if (j === i) continue;
            if (closestDist(px, py, xy[4 * j], xy[4 * j + 1], xy[4 * j + 2], xy[4 * j + 3]) > TOUCH) continue;
            if (short[j]) {
              const a = find(parent, i), b = find(parent, j);
              if (a !== b) parent[a] = b;
            } else touches[i] = 1;
          }
        }
      }
    }
  }

  // clusters in the order of their first segment, found by their root
  const byRoot: Cluster[] = [];
  const clusterAt = new Int32Array(n).fill(-1);
  for (let i = 0; i < n; i++) {
    if (!short[i]) continue;
    const r = find(parent, i);
    let c = clusterAt[r] >= 0 ? byRoot[clusterAt[r]] : undefined;
    if (!c) {
      c = { segs: [], x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity, touch: 0, colour: col[i] ?? 0, weight: Math.round((lw[i] ?? 0.5) * 20), filled: false, key: "" };
      clusterAt[r] = byRoot.length;
      byRoot.push(c);
    }
    c.segs.push(i);
    c.x0 = Math.min(c.x0, xy[4 * i], xy[4 * i + 2]); c.x1 = Math.max(c.x1, xy[4 * i], xy[4 * i + 2]);
    c.y0 = Math.min(c.y0, xy[4 * i + 1], xy[4 * i + 3]); c.y1 = Math.max(c.y1, xy[4 * i + 1], xy[4 * i + 3]);
    if (touches[i]) c.touch++;
    if (f[i]) c.filled = true;
  }

  // marks per segment: 1 text, 2 text in a word blob
  const marked = new Uint8Array(n);
  const lines: StrokeLine[] = [];
  const glyphs: Cluster[] = [];
  const small: Cluster[] = [];
  for (const c of byRoot) {
    if (c.touch > Math.max(2, 0.34 * c.segs.length)) continue;
    const w = c.x1 - c.x0, h = c.y1 - c.y0;
    const s = Math.max(w, h), i = Math.min(w, h);
    if (s >= GLYPH_MIN && s <= GLYPH_MAX) {
      c.key = shapeKey(c, xy);
      glyphs.push(c);
      continue;
    }
    if (i >= GLYPH_MIN && i <= 0.8 * GLYPH_MAX && s >= 1.5 * i && s <= 15 * i && c.segs.length >= 12) {
      const lens = c.segs.map((k) => Math.hypot(xy[4 * k + 2] - xy[4 * k], xy[4 * k + 3] - xy[4 * k + 1])).sort((a, b) => a - b);
      const med = lens.length % 2 ? lens[lens.length >> 1] : (lens[lens.length / 2 - 1] + lens[lens.length / 2]) / 2;
      if (med <= 0.35 * i) {
        for (const k of c.segs) marked[k] = 2;
        lines.push({ x0: c.x0, y0: c.y0, x1: c.x1, y1: c.y1, h: i, vertical: h > w, word: true, idx: Int32Array.from(c.segs) });
        continue;
      }
    }
    if (s < GLYPH_MIN) small.push(c);
  }

  // small marks and glyphs by the chain cells their boxes cover, in the order the marks are taken
  const marks = [...small, ...glyphs];
  const markCells = new Map<number, number[]>();
  marks.forEach((m, k) => {
    for (let gx = Math.floor(m.x0 / CHAIN_CELL); gx <= Math.floor(m.x1 / CHAIN_CELL); gx++) {
      for (let gy = Math.floor(m.y0 / CHAIN_CELL); gy <= Math.floor(m.y1 / CHAIN_CELL); gy++) {
        const kk = key(gx, gy);
        const l = markCells.get(kk);
        if (l) l.push(k); else markCells.set(kk, [k]);
      }
    }
  });
  const marksNear = (x0: number, y0: number, x1: number, y1: number): Cluster[] => {
    const found = new Set<number>();
    for (let gx = Math.floor(x0 / CHAIN_CELL); gx <= Math.floor(x1 / CHAIN_CELL); gx++) {
      for (let gy = Math.floor(y0 / CHAIN_CELL); gy <= Math.floor(y1 / CHAIN_CELL); gy++) for (const k of markCells.get(key(gx, gy)) ?? []) found.add(k);
    }
    return [...found].sort((a, b) => a - b).map((k) => marks[k]);
  };

  const used = new Set<Cluster>();
  for (const vertical of [false, true]) {
    // across = extent across the reading direction, along = extent along it
    const across = (c: Cluster) => (vertical ? c.x1 - c.x0 : c.y1 - c.y0);
    const along = (c: Cluster) => (vertical ? c.y1 - c.y0 : c.x1 - c.x0);
    const lo = (c: Cluster) => (vertical ? c.x0 : c.y0), hi = (c: Cluster) => (vertical ? c.x1 : c.y1);
    const a0 = (c: Cluster) => (vertical ? c.y0 : c.x0), a1 = (c: Cluster) => (vertical ? c.y1 : c.x1);
    const chainable = glyphs.filter((c) => {
      if (used.has(c)) return false;
      const h = across(c);
      return h >= GLYPH_MIN && along(c) <= (c.segs.length >= 8 ? 8 : 1.6) * h;
    });
    const cells = new Map<number, number[]>();
    const cellOf = (c: Cluster): [number, number] => [Math.floor((c.x0 + c.x1) / 2 / CHAIN_CELL), Math.floor((c.y0 + c.y1) / 2 / CHAIN_CELL)];
    chainable.forEach((c, k) => {
      const [cx, cy] = cellOf(c);
      const kk = key(cx, cy);
      const l = cells.get(kk);
      if (l) l.push(k); else cells.set(kk, [k]);
    });
    const par = new Int32Array(chainable.length);
    for (let k = 0; k < par.length; k++) par[k] = k;
    const joins = (a: Cluster, b: Cluster) => {
      if (a.colour !== b.colour || a.weight !== b.weight) return false;
      const ha = across(a), hb = across(b);
      const ratio = Math.max(ha, hb) / Math.min(ha, hb);
      if (ratio > 1.6) return false;
      const hs = Math.min(ha, hb);
      let ref: number;
      if (ratio <= 1.33) {
        const hm = (ha + hb) / 2;
        if (Math.abs(lo(a) - lo(b)) > 0.2 * hm || Math.abs(hi(a) - hi(b)) > 0.2 * hm) return false;
        if (Math.abs((lo(a) + hi(a)) / 2 - (lo(b) + hi(b)) / 2) > 0.3 * hm) return false;
        ref = hm;
      } else {
        if (Math.abs(lo(a) - lo(b)) > 0.15 * hs && Math.abs(hi(a) - hi(b)) > 0.15 * hs) return false;
        ref = hs;
      }
      const [first, second] = a0(a) <= a0(b) ? [a, b] : [b, a];
      const gap = a0(second) - a1(first);
      return gap >= -0.15 * ref && gap <= 0.9 * ref;
    };
    chainable.forEach((c, k) => {
      const [cx, cy] = cellOf(c);
      for (let gx = cx - 1; gx <= cx + 1; gx++) {
        for (let gy = cy - 1; gy <= cy + 1; gy++) {
          for (const j of cells.get(key(gx, gy)) ?? []) {
            if (j <= k || !joins(c, chainable[j])) continue;
            const ra = find(par, k), rb = find(par, j);
            if (ra !== rb) par[ra] = rb;
          }
        }
      }
    });
    const chains = new Map<number, Cluster[]>();
    chainable.forEach((c, k) => {
      const r = find(par, k);
      const l = chains.get(r);
      if (l) l.push(c); else chains.set(r, [c]);
    });
    for (const chain of chains.values()) {
      if (chain.length < 2) continue;
      const keys = new Set(chain.map((c) => c.key));
      if (keys.size < 2 || keys.size < 0.3 * chain.length) continue;
      const filled = chain.filter((c) => c.filled).length;
      if (filled !== 0 && filled !== chain.length) continue;
      const segs: number[] = [];
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity, h = 0;
      for (const c of chain) {
        used.add(c);
        segs.push(...c.segs);
        x0 = Math.min(x0, c.x0); y0 = Math.min(y0, c.y0); x1 = Math.max(x1, c.x1); y1 = Math.max(y1, c.y1);
        h = Math.max(h, across(c));
      }
      // dots and marks beside the line's letters
      const lineLo = vertical ? y0 : x0, lineHi = vertical ? y1 : x1;
      // a mark is within 0.6 of the height of one of the chain's glyphs, so inside the chain's box widened by that
      for (const m of marksNear(x0 - 0.6 * h, y0 - 0.6 * h, x1 + 0.6 * h, y1 + 0.6 * h)) {
        if (used.has(m) || m.colour !== chain[0].colour || across(m) >= 0.6 * h) continue;
        if (a0(m) < lineLo - 0.1 * h || a1(m) > lineHi + 0.1 * h) continue;
        const near = chain.some((g) => {
          const dx = Math.max(0, g.x0 - m.x1, m.x0 - g.x1), dy = Math.max(0, g.y0 - m.y1, m.y0 - g.y1);
          return Math.hypot(dx, dy) < 0.6 * h;
        });
        if (!near) continue;
        used.add(m);
        segs.push(...m.segs);
        x0 = Math.min(x0, m.x0); y0 = Math.min(y0, m.y0); x1 = Math.max(x1, m.x1); y1 = Math.max(y1, m.y1);
      }
      for (const k of segs) marked[k] ||= 1;
      lines.push({ x0, y0, x1, y1, h, vertical, idx: Int32Array.from(segs) });
    }
  }
  const having = (test: (m: number) => boolean) => {
    let count = 0;
    for (let i = 0; i < n; i++) if (test(marked[i])) count++;
    const out = new Int32Array(count);
    for (let i = 0, k = 0; i < n; i++) if (test(marked[i])) out[k++] = i;
    return out;
  };
  return { set: having((m) => m > 0), words: having((m) => m === 2), lines };
}

export interface StrokeSeg { x0: number; y0: number; x1: number; y1: number; lw?: number; d?: boolean; f?: number; col?: string }

// Segments packed as the worker receives them (transferable arrays and a colour table).
export function packSegments(segs: readonly StrokeSeg[]): PackedSegments {
  const n = segs.length;
  const xy = new Float64Array(4 * n), lw = new Float32Array(n), d = new Uint8Array(n), f = new Int32Array(n), col = new Uint16Array(n);
  const colors = ["#000000"];
  const colourIdx = new Map<string, number>([["#000000", 0]]);
  segs.forEach((s, i) => {
    xy[4 * i] = s.x0; xy[4 * i + 1] = s.y0; xy[4 * i + 2] = s.x1; xy[4 * i + 3] = s.y1;
    lw[i] = typeof s.lw === "number" && Number.isFinite(s.lw) ? s.lw : 0.5;
    d[i] = s.d ? 1 : 0;
    f[i] = typeof s.f === "number" ? s.f : 0;
    const c = s.col ?? "#000000";
    let k = colourIdx.get(c);
    if (k === undefined) {
      k = colors.length < 65535 ? colors.length : 0;
      if (k) { colors.push(c); colourIdx.set(c, k); }
    }
    col[i] = k;
  });
  return { xy, lw, d, f, col, colors };
}
