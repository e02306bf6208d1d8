// Plane geometry for the measuring tools: areas and boundaries of unions of polygons, offsets and arcs.
import { pointInPolygon } from "./checks";
import { polygonArea, type Pt } from "./trace";

type Poly = readonly Pt[];

function crossX(a: Pt, b: Pt, c: Pt, d: Pt): number | null {
  const den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
  if (Math.abs(den) < 1e-12) return null;
  const t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
  const s = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
  return t > 0 && t < 1 && s > 0 && s < 1 ? a.x + t * (b.x - a.x) : null;
}

const edgesOf = (p: Poly) => p.map((a, i) => [a, p[(i + 1) % p.length]] as const);

function intervalsAt(p: Poly, x: number): [number, number][] {
  const ys: number[] = [];
  for (const [a, b] of edgesOf(p)) if ((a.x <= x) !== (b.x <= x)) ys.push(a.y + ((x - a.x) / (b.x - a.x)) * (b.y - a.y));
  ys.sort((m, n) => m - n);
  const out: [number, number][] = [];
  for (let i = 0; i + 1 < ys.length; i += 2) out.push([ys[i], ys[i + 1]]);
  return out;
}

function union(iv: [number, number][]): [number, number][] {
  iv.sort((a, b) => a[0] - b[0]);
  const out: [number, number][] = [];
  for (const [a, b] of iv) {
    const last = out[out.length - 1];
    if (last && a <= last[1]) last[1] = Math.max(last[1], b);
    else out.push([a, b]);
  }
  return out;
}

const lengthOf = (iv: [number, number][]) => iv.reduce((s, [a, b]) => s + b - a, 0);

function minus(a: [number, number][], b: [number, number][]): number {
  let total = lengthOf(a);
  for (const [p, q] of a) for (const [r, s] of b) total -= Math.max(0, Math.min(q, s) - Math.max(p, r));
  return total;
}

// Area of the union of `add` less the union of `sub`, slab by slab between every vertex and crossing abscissa.
export function unionArea(add: readonly Poly[], sub: readonly Poly[] = []): number {
  const all = [...add, ...sub];
  const xs = new Set<number>();
  for (const p of all) for (const v of p) xs.add(v.x);
  const edges = all.flatMap(edgesOf);
  for (let i = 0; i < edges.length; i++) {
    for (let j = i + 1; j < edges.length; j++) {
      const x = crossX(edges[i][0], edges[i][1], edges[j][0], edges[j][1]);
      if (x !== null) xs.add(x);
    }
  }
  const sorted = [...xs].sort((a, b) => a - b);
  let area = 0;
  for (let k = 0; k + 1 < sorted.length; k++) {
    const w = sorted[k + 1] - sorted[k];
    if (w <= 0) continue;
    const xm = (sorted[k] + sorted[k + 1]) / 2;
    const A = union(add.flatMap((p) => intervalsAt(p, xm))), B = union(sub.flatMap((p) => intervalsAt(p, xm)));
    area += w * minus(A, B);
  }
  return area;
}

// A polygon counts as covered when at most 0.5 % of it lies outside the others.
export const isCoveredBy = (p: Poly, others: readonly Poly[]) => unionArea([p], others) <= 0.005 * polygonArea(p);

// Boundary length of a union: edges cut at the other polygons' vertices and at crossings; a piece counts when the
// points 1.5 units either side of its middle differ in being inside the union; shared pieces count once.
export function unionPerimeter(polys: readonly Poly[]): number {
  const inside = (x: number, y: number) => polys.some((p) => pointInPolygon(x, y, p));
  const seen = new Set<string>();
  const key = (x: number, y: number) => `${Math.round(x / 1.5)},${Math.round(y / 1.5)}`;
  let total = 0;
  polys.forEach((p, pi) => {
    for (const [a, b] of edgesOf(p)) {
      const dx = b.x - a.x, dy = b.y - a.y, L = Math.hypot(dx, dy);
      if (L < 1e-9) continue;
      const ts = [0, 1];
      polys.forEach((q, qi) => {
        if (qi === pi) return;
        for (const v of q) {
          const t = ((v.x - a.x) * dx + (v.y - a.y) * dy) / (L * L);
          const off = Math.abs((v.x - a.x) * dy - (v.y - a.y) * dx) / L;
          if (t > 0 && t < 1 && off <= 1.5) ts.push(t);
        }
        for (const [c, d] of edgesOf(q)) {
          const den = dx * (d.y - c.y) - dy * (d.x - c.x);
          if (Math.abs(den) < 1e-12) continue;
          const t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
          const s = ((c.x - a.x) * dy - (c.y - a.y) * dx) / den;
          if (t > 0 && t < 1 && s >= 0 && s <= 1) ts.push(t);
        }
      });
      ts.sort((m, n) => m - n);
      for (let k = 0; k + 1 < ts.length; k++) {
        const t0 = ts[k], t1 = ts[k + 1];
        if (t1 - t0 < 1e-9) continue;
        const mx = a.x + dx * (t0 + t1) / 2, my = a.y + dy * (t0 + t1) / 2;
        const nx = (-dy / L) * 1.5, ny = (dx / L) * 1.5;
        if (inside(mx + nx, my + ny) === inside(mx - nx, my - ny)) continue;
        const e0 = key(a.x + dx * t0, a.y + dy * t0), e1 = key(a.x + dx * t1, a.y + dy * t1);
        const k2 = e0 < e1 ? `${e0}|${e1}` : `${e1}|${e0}`;
        if (seen.has(k2)) continue;
        seen.add(k2);
        total += (t1 - t0) * L;
      }
    }
  });
  return total;
}

// The polygon moved outwards by d (inwards when negative); sharp corners whose miter would move more than 4|d| are cut.
export function offsetPolygon(p: Poly, d: number): Pt[] {
  const n = p.length;
  if (n < 3 || d === 0) return p.map((q) => ({ ...q }));
  let longest = 0, li = 0;
  for (let i = 0; i < n; i++) {
    const L = Math.hypot(p[(i + 1) % n].x - p[i].x, p[(i + 1) % n].y - p[i].y);
    if (L > longest) { longest = L; li = i; }
  }
  // which normal points out: test a point 1 % of the longest edge to its left
  const a = p[li], b = p[(li + 1) % n];
  const lx = -(b.y - a.y) / longest, ly = (b.x - a.x) / longest;
  const probe = { x: (a.x + b.x) / 2 + lx * 0.01 * longest, y: (a.y + b.y) / 2 + ly * 0.01 * longest };
  const side = pointInPolygon(probe.x, probe.y, p) ? -1 : 1;
  const lines = p.map((q, i) => {
    const r = p[(i + 1) % n], L = Math.hypot(r.x - q.x, r.y - q.y) || 1;
    const nx = (-(r.y - q.y) / L) * side * d, ny = ((r.x - q.x) / L) * side * d;
    return { x: q.x + nx, y: q.y + ny, dx: r.x - q.x, dy: r.y - q.y, nx, ny };
  });
  const out: Pt[] = [];
  for (let i = 0; i < n; i++) {
    const e0 = lines[(i + n - 1) % n], e1 = lines[i];
    const den = e0.dx * e1.dy - e0.dy * e1.dx;
    const corner = p[i];
    if (Math.abs(den) < 1e-12) {
      out.push({ x: corner.x + e1.nx, y: corner.y + e1.ny });
      continue;
    }
    const t = ((e1.x - e0.x) * e1.dy - (e1.y - e0.y) * e1.dx) / den;
    const m = { x: e0.x + e0.dx * t, y: e0.y + e0.dy * t };
    if (Math.hypot(m.x - corner.x, m.y - corner.y) > 4 * Math.abs(d)) {
      out.push({ x: corner.x + e0.nx, y: corner.y + e0.ny }, { x: corner.x + e1.nx, y: corner.y + e1.ny });
    } else out.push(m);
  }
  return out;
}

// Length of the arc of radius r from a to b around the centre, the short way or through `via`.
export function arcLength(c: Pt, r: number, a: Pt, b: Pt, via?: Pt): number {
  const ang = (q: Pt) => Math.atan2(q.y - c.y, q.x - c.x);
  const norm = (v: number) => ((v % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
  const ab = norm(ang(b) - ang(a));
  if (!via) return r * Math.min(ab, 2 * Math.PI - ab);
  return r * (norm(ang(via) - ang(a)) <= ab ? ab : 2 * Math.PI - ab);
}

export interface Seg { x0: number; y0: number; x1: number; y1: number }
export interface WallSnap { x: number; y: number; thickness: number; corner: boolean; centre?: Seg }

interface Wall { centre: Seg; thickness: number; at: Pt; dist: number; ux: number; uy: number }

// The wall a point lies in, from pairs of parallel lines between `minT` and `maxT` apart: the point moved onto
// the wall's centre line, or onto the crossing of two walls' centre lines at a corner.
export function wallCentreSnap(p: Pt, segs: readonly Seg[], a: number, minT: number, maxT: number): WallSnap | null {
  const walls: Wall[] = [];
  for (const s of segs) {
    const dx = s.x1 - s.x0, dy = s.y1 - s.y0, L = Math.hypot(dx, dy);
    if (L < 1e-9) continue;
    const ux = dx / L, uy = dy / L;
    const along = (p.x - s.x0) * ux + (p.y - s.y0) * uy, across = -(p.x - s.x0) * uy + (p.y - s.y0) * ux;
    const margin = maxT + a;
    if (Math.abs(across) > margin || along < -margin || along > L + margin) continue;
    for (const o of segs) {
      if (o === s) continue;
      const ox = o.x1 - o.x0, oy = o.y1 - o.y0, OL = Math.hypot(ox, oy);
      if (OL < 1e-9 || Math.abs(ux * oy - uy * ox) / OL > 0.035) continue;
      const off = -(o.x0 - s.x0) * uy + (o.y0 - s.y0) * ux;
      const t = Math.abs(off);
      if (t < minT || t > maxT) continue;
      // on the point's side of the first line, or the point on that line
      if (Math.sign(off) !== Math.sign(across) && Math.abs(across) > a) continue;
      const t0 = (o.x0 - s.x0) * ux + (o.y0 - s.y0) * uy, t1 = (o.x1 - s.x0) * ux + (o.y1 - s.y0) * uy;
      const lo = Math.max(0, Math.min(t0, t1)), hi = Math.min(L, Math.max(t0, t1));
      if (hi - lo < Math.max(a, t) || along < lo - a || along > hi + a) continue;
      const h = off / 2;
      const c0 = { x: s.x0 - uy * h + ux * lo, y: s.y0 + ux * h + uy * lo }, c1 = { x: s.x0 - uy * h + ux * hi, y: s.y0 + ux * h + uy * hi };
      const at = { x: s.x0 + ux * along - uy * h, y: s.y0 + uy * along + ux * h };
      walls.push({ centre: { x0: c0.x, y0: c0.y, x1: c1.x, y1: c1.y }, thickness: t, at, dist: Math.abs(across - h), ux, uy });
    }
  }
  if (!walls.length) return null;
  // a corner: two walls crossing, their centre lines meeting near the point
  let corner: WallSnap | null = null, cornerD = Infinity;
  for (let i = 0; i < walls.length; i++) {
    for (let j = i + 1; j < walls.length; j++) {
      const w1 = walls[i], w2 = walls[j];
      const cr = w1.ux * w2.uy - w1.uy * w2.ux;
      if (Math.abs(cr) < 0.34) continue;
      const t = ((w2.at.x - w1.at.x) * w2.uy - (w2.at.y - w1.at.y) * w2.ux) / cr;
      const q = { x: w1.at.x + w1.ux * t, y: w1.at.y + w1.uy * t };
      const d = Math.hypot(q.x - p.x, q.y - p.y), th = Math.max(w1.thickness, w2.thickness);
      if (d <= th + a && d < cornerD) { cornerD = d; corner = { ...q, thickness: th, corner: true }; }
    }
  }
  if (corner) return corner;
  const best = walls.reduce((b, w) => (w.dist + 0.01 * w.thickness < b.dist + 0.01 * b.thickness ? w : b));
  return { x: best.at.x, y: best.at.y, thickness: best.thickness, corner: false, centre: best.centre };
}

const SIZE_TEXT = /(?<!\d)(\d{2,4})\s*[xX×*]\s*(\d{2,4})(?!\d)\s*(mm|cm|مم|سم)?/u;

// A size written beside a line ("60x60", "20×40 cm"): in millimetres, when exactly one is found near the line.
export function sizeBesideLine(texts: readonly { s: string; x: number; y: number }[], line: Seg, near: number, expectedWidth?: number): [number, number] | null {
  const found: [number, number][] = [];
  for (const t of texts) {
    const dx = line.x1 - line.x0, dy = line.y1 - line.y0, l2 = dx * dx + dy * dy || 1;
    const k = Math.max(0, Math.min(1, ((t.x - line.x0) * dx + (t.y - line.y0) * dy) / l2));
    if (Math.hypot(t.x - line.x0 - k * dx, t.y - line.y0 - k * dy) > near) continue;
    const m = SIZE_TEXT.exec(t.s);
    if (!m) continue;
    let a = Number(m[1]), b = Number(m[2]);
    const unit = m[3];
    if (unit === "cm" || unit === "سم") { a *= 10; b *= 10; }
    else if (!unit && (a < 100 || b < 100)) continue;
    if (expectedWidth !== undefined && ![a, b].some((v) => Math.abs(v - expectedWidth) <= 0.1 * expectedWidth)) continue;
    found.push([a, b]);
  }
  return found.length === 1 ? found[0] : null;
}

export interface WallPairs { pieces: Seg[]; length: number; width: number; paired: number }

/**
 * The walls of a plan drawn as two lines, from one picked line: the width is the smallest offset of parallel
 * lines covering half of the picked piece; every pair of pieces at 0.92-1.08 of that width gives its centre
 * piece. `paired` is twice the centre length over the length of all pieces.
 */
export function wallPairs(segs: readonly Seg[], at: Pt, minW: number, maxW: number): WallPairs | null {
  const len = (s: Seg) => Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
  const pieces = segs.filter((s) => len(s) > 0.3);
  if (!pieces.length) return null;
  const distTo = (s: Seg, p: Pt) => {
    const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
    const t = Math.max(0, Math.min(1, ((p.x - s.x0) * dx + (p.y - s.y0) * dy) / l2));
    return Math.hypot(p.x - s.x0 - t * dx, p.y - s.y0 - t * dy);
  };
  let base = pieces[0]!;
  for (const s of pieces) if (distTo(s, at) < distTo(base, at)) base = s;
  // the other piece as seen along this one: its offset and the stretch of this one it runs beside
  const beside = (a: Seg, b: Seg) => {
    const la = len(a), ux = (a.x1 - a.x0) / la, uy = (a.y1 - a.y0) / la;
    const lb = len(b), vx = (b.x1 - b.x0) / lb, vy = (b.y1 - b.y0) / lb;
    if (Math.abs(ux * vy - uy * vx) > 0.035) return null;
    const off = (b.x0 - a.x0) * -uy + (b.y0 - a.y0) * ux;
    const t0 = (b.x0 - a.x0) * ux + (b.y0 - a.y0) * uy, t1 = (b.x1 - a.x0) * ux + (b.y1 - a.y0) * uy;
    const lo = Math.max(0, Math.min(t0, t1)), hi = Math.min(la, Math.max(t0, t1));
    return hi > lo ? { off, lo, hi, ux, uy } : null;
  };
  // offsets grouped on a quarter unit: how much of the picked piece each covers
  const cover = new Map<number, { off: number; spans: [number, number][] }>();
  for (const s of pieces) {
    if (s === base) continue;
    const b = beside(base, s);
    if (!b || Math.abs(b.off) < minW || Math.abs(b.off) > maxW) continue;
    const k = Math.round(Math.abs(b.off) * 4);
    const g = cover.get(k) ?? { off: Math.abs(b.off), spans: [] };
    g.spans.push([b.lo, b.hi]);
    cover.set(k, g);
  }
  const covered = (spans: [number, number][]) => {
    let total = 0, end = -Infinity;
    for (const [lo, hi] of [...spans].sort((p, q) => p[0] - q[0])) {
      if (hi <= end) continue;
      total += hi - Math.max(lo, end);
      end = hi;
    }
    return total;
  };
  const width = [...cover.values()].filter((g) => covered(g.spans) >= len(base) / 2).map((g) => g.off).sort((p, q) => p - q)[0];
  if (width === undefined) return null;
  // pieces indexed on a grid of cells twice the width across, so that partners are looked for nearby only
  const cell = Math.max(2 * width, 1);
  const grid = new Map<string, number[]>();
  pieces.forEach((s, i) => {
    for (let gx = Math.floor(Math.min(s.x0, s.x1) / cell); gx <= Math.floor(Math.max(s.x0, s.x1) / cell); gx++) {
      for (let gy = Math.floor(Math.min(s.y0, s.y1) / cell); gy <= Math.floor(Math.max(s.y0, s.y1) / cell); gy++) {
        const key = `${gx},${gy}`;
        const list = grid.get(key);
        if (list) list.push(i);
        else grid.set(key, [i]);
      }
    }
  });
  const out: Seg[] = [];
  let total = 0;
  pieces.forEach((a, i) => {
    total += len(a);
    const near = new Set<number>();
    for (let gx = Math.floor(Math.min(a.x0, a.x1) / cell) - 1; gx <= Math.floor(Math.max(a.x0, a.x1) / cell) + 1; gx++) {
      for (let gy = Math.floor(Math.min(a.y0, a.y1) / cell) - 1; gy <= Math.floor(Math.max(a.y0, a.y1) / cell) + 1; gy++) for (const j of grid.get(`${gx},${gy}`) ?? []) near.add(j);
    }
    for (const j of near) {
      // each pair once
      if (j <= i) continue;
      const b = beside(a, pieces[j]!);
      if (!b) continue;
      const off = Math.abs(b.off);
      if (off < 0.92 * width || off > 1.08 * width) continue;
      const h = b.off / 2;
      const nx = -b.uy * h, ny = b.ux * h;
      out.push({ x0: a.x0 + b.ux * b.lo + nx, y0: a.y0 + b.uy * b.lo + ny, x1: a.x0 + b.ux * b.hi + nx, y1: a.y0 + b.uy * b.hi + ny });
    }
  });
  if (!out.length) return null;
  const length = out.reduce((s, p) => s + len(p), 0);
  return { pieces: out, length, width, paired: total ? Math.min(1, (2 * length) / total) : 0 };
}
