// Dimension figures paired with the dimension lines they label, and the scale they agree on.
import type { PageViewport } from "pdfjs-dist";
import type { TextItem } from "../pdf/text";
import type { Segment } from "../vectors/segment";
import { asciiDigits, COMMON_SCALES, MM_PER_PT, round1 } from "./common";

export interface DimPair {
  v: number;
  L: number;
  x: number;
  y: number;
  m: boolean;
}

export interface DimEstimate {
  scale: number;
  votes: number;
  common: boolean;
  exact?: true;
}

type ToView = Pick<PageViewport, "convertToViewportPoint">;

export function readDimension(raw: string): { v: number; m: boolean } | null {
  const s = asciiDigits(raw.trim().replace(/,/g, ""));
  if (/^\d{1,2}\.\d{1,3}$/.test(s)) {
    const v = Number(s);
    return v >= 0.3 && v <= 60 ? { v, m: true } : null;
  }
  if (/^\d{2,5}$/.test(s)) {
    const v = Number(s);
    return v >= 30 && v <= 60000 ? { v, m: false } : null;
  }
  return null;
}

// A dimension figure placed on the page: centre, height, length and direction of its run.
export interface DimText {
  v: number;
  m: boolean;
  cx: number;
  cy: number;
  j: number;
  w: number;
  horizontal: boolean;
}

export function dimTexts(items: readonly TextItem[], view: ToView): DimText[] {
  const out: DimText[] = [];
  for (const it of items) {
    const d = readDimension(it.s);
    if (!d) continue;
    const [a, b, c, dd, e, f] = it.t;
    const j = Math.hypot(c, dd) || 6;
    const al = Math.hypot(a, b) || 1;
    const cl = Math.hypot(c, dd) || 1;
    const [ox, oy] = view.convertToViewportPoint(e, f);
    const [ex, ey] = view.convertToViewportPoint(e + (a / al) * it.w, f + (b / al) * it.w);
    const [tx, ty] = view.convertToViewportPoint(e + (c / cl) * j, f + (dd / cl) * j);
    const dx = Math.abs(ex - ox), dy = Math.abs(ey - oy);
    const horizontal = dy < 0.1 * dx;
    if (!horizontal && !(dx < 0.1 * dy)) continue;
    out.push({
      v: d.v, m: d.m, j, w: Math.hypot(ex - ox, ey - oy), horizontal,
      cx: (ox + ex) / 2 + (tx - ox) / 2, cy: (oy + ey) / 2 + (ty - oy) / 2,
    });
  }
  return out;
}

interface Line {
  i: number;
  s: Segment;
  // Coordinate across the line (y for horizontal lines) at its middle, and its extent along.
  across: number;
  lo: number;
  hi: number;
  len: number;
}

function linesOf(segs: readonly Segment[], horizontal: boolean): Line[] {
  const out: Line[] = [];
  segs.forEach((s, i) => {
    if (s.c) return;
    const along0 = horizontal ? s.x0 : s.y0, along1 = horizontal ? s.x1 : s.y1;
    const across0 = horizontal ? s.y0 : s.x0, across1 = horizontal ? s.y1 : s.x1;
    if (Math.abs(across1 - across0) > 0.5) return;
    const len = Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
    if (len < 8) return;
    out.push({ i, s, across: (across0 + across1) / 2, lo: Math.min(along0, along1), hi: Math.max(along0, along1), len });
  });
  return out;
}

// Distance from a point to the infinite line through a segment.
function perpendicular(px: number, py: number, s: Segment): number {
  const dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  return Math.abs((px - s.x0) * dy - (py - s.y0) * dx) / Math.hypot(dx, dy);
}

function qualifies(t: DimText, l: Line): number | null {
  if (l.len < 1.1 * t.w) return null;
  const along = t.horizontal ? t.cx : t.cy;
  if (along < l.lo || along > l.hi) return null;
  const d = perpendicular(t.cx, t.cy, l.s);
  if (d > 2 * t.j) return null;
  if (Math.abs(along - (l.lo + l.hi) / 2) > 0.15 * l.len + t.j) return null;
  return d;
}

function pick(t: DimText, lines: readonly Line[], from = 0, to = lines.length): Line | null {
  let best: Line | null = null;
  let bestD = Infinity;
  for (let k = from; k < to; k++) {
    const l = lines[k];
    const d = qualifies(t, l);
    if (d === null) continue;
    if (d < bestD || (d === bestD && best && l.i < best.i)) { bestD = d; best = l; }
  }
  return best;
}

const pairOf = (t: DimText, l: Line): DimPair => ({ v: t.v, L: l.len, x: t.cx, y: t.cy, m: t.m });

// Every figure against every line; the reference the index must agree with.
export function pairDimsAllPairs(texts: readonly DimText[], segs: readonly Segment[]): DimPair[] {
  const h = linesOf(segs, true), v = linesOf(segs, false);
  const out: DimPair[] = [];
  for (const t of texts) {
    const l = pick(t, t.horizontal ? h : v);
    if (l) out.push(pairOf(t, l));
  }
  return out;
}

// Lines sorted by their across coordinate; a figure looks only at lines within reach of it. A line
// bends at most 0.5 across, so a window of 2j + 0.5 around the figure holds every qualifying line.
function sortedLines(lines: Line[]): { lines: Line[]; keys: Float64Array } {
  lines.sort((a, b) => a.across - b.across || a.i - b.i);
  return { lines, keys: Float64Array.from(lines.map((l) => l.across)) };
}

function lowerBound(keys: Float64Array, v: number): number {
  let lo = 0, hi = keys.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (keys[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function pairDims(texts: readonly DimText[], segs: readonly Segment[]): DimPair[] {
  const h = sortedLines(linesOf(segs, true)), v = sortedLines(linesOf(segs, false));
  const out: DimPair[] = [];
  for (const t of texts) {
    const reach = 2 * t.j + 0.5;
    const across = t.horizontal ? t.cy : t.cx;
    const ix = t.horizontal ? h : v;
    const l = pick(t, ix.lines, lowerBound(ix.keys, across - reach), lowerBound(ix.keys, across + reach + 1e-9));
    if (l) out.push(pairOf(t, l));
  }
  return out;
}

interface Reading {
  r: number;
  v: number;
}

function estimate(readings: Reading[]): DimEstimate | null {
  if (readings.length < 3) return null;
  const distinct = (rs: Reading[]) => new Set(rs.map((x) => x.v)).size;
  let best: DimEstimate | null = null;
  for (const c of COMMON_SCALES) {
    const votes = distinct(readings.filter((x) => Math.abs(x.r - c) <= 0.01 * c));
    if (votes >= 3 && (!best || votes > best.votes)) best = { scale: c, votes, common: true };
  }
  if (best) return best;
  let cluster: Reading[] = [];
  let clusterVotes = 0;
  for (const a of readings) {
    const near = readings.filter((x) => Math.abs(x.r - a.r) <= 0.03 * a.r);
    const n = distinct(near);
    if (n > clusterVotes) { cluster = near; clusterVotes = n; }
  }
  if (clusterVotes < 3) return null;
  const mean = cluster.reduce((s, x) => s + x.r, 0) / cluster.length;
  const tight = distinct(readings.filter((x) => Math.abs(x.r - mean) <= 0.01 * mean));
  if (tight >= 8) return { scale: round1(mean), votes: tight, common: false, exact: true };
  const c = COMMON_SCALES.find((s) => Math.abs(mean - s) <= 0.04 * s);
  return c !== undefined ? { scale: c, votes: clusterVotes, common: true } : { scale: round1(mean), votes: clusterVotes, common: false };
}

function better(a: DimEstimate | null, b: DimEstimate | null): DimEstimate | null {
  if (!a || !b) return a ?? b;
  if (a.common !== b.common) return a.common ? a : b;
  if (a.votes !== b.votes) return a.votes > b.votes ? a : b;
  const da = Math.abs(Math.log(a.scale / 75)), db = Math.abs(Math.log(b.scale / 75));
  return db < da ? b : a;
}

export function scaleFromPairs(pairs: readonly DimPair[]): DimEstimate | null {
  const seen = new Set<string>();
  const unique = pairs.filter((p) => {
    const k = `${p.v}|${round1(p.L)}`;
    if (seen.has(k)) return false;
    seen.add(k);
    return true;
  });
  const ratio = (p: DimPair) => p.v / (p.L * MM_PER_PT);
  const mm = unique.map((p) => ({ v: p.v, r: p.m ? ratio(p) * 1000 : ratio(p) }));
  const cm = unique.map((p) => ({ v: p.v, r: p.m ? ratio(p) * 1000 : ratio(p) * 10 }));
  return better(estimate(mm), estimate(cm));
}
