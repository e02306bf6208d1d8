// Page parts: when fewer than four pages are chosen, the spare images of a request split the largest floor
// plans, each cut placed where it crosses the fewest short drawing lines.
import type { PageImage } from "./bodies";

export interface Segment { x0: number; y0: number; x1: number; y1: number }
export interface PageForParts {
  page: number;
  title: string;
  kind: string;
  floorPlan: boolean;
  width: number; // page size in points
  height: number;
  crop?: { x0: number; y0: number; x1: number; y1: number }; // page fractions
  segments?: readonly Segment[];
}

export const IMAGES_PER_REQUEST = 4;
export const OVERLAP = 0.06;

const cropOf = (p: PageForParts) => p.crop ?? { x0: 0, y0: 0, x1: 1, y1: 1 };
const cropArea = (p: PageForParts) => {
  const c = cropOf(p);
  return (c.x1 - c.x0) * p.width * (c.y1 - c.y0) * p.height;
};

// How many parts each chosen page is cut into.
export function partCounts(pages: readonly PageForParts[]): Map<number, number> {
  const out = new Map(pages.map((p) => [p.page, 1]));
  let spare = IMAGES_PER_REQUEST - pages.length;
  if (spare <= 0) return out;
  const plans = pages.filter((p) => p.floorPlan).sort((a, b) => cropArea(b) - cropArea(a));
  for (const p of plans) {
    const n = spare >= 3 ? 4 : spare >= 1 ? 2 : 1;
    if (n === 1) break;
    out.set(p.page, n);
    spare -= n - 1;
  }
  return out;
}

const usable = (s: Segment) => {
  const len = Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
  return len >= 4 && len <= 120;
};

// The cut between lo and hi (points) along one axis that crosses the fewest segments, within a sixth of
// the extent around the middle; ties go to the one nearest the middle.
export function bestCut(lo: number, hi: number, segs: readonly Segment[], vertical: boolean, spanLo: number, spanHi: number): number {
  const mid = (lo + hi) / 2;
  const reach = (hi - lo) / 6;
  const lines = segs.filter(usable).map((s) => (vertical
    ? { a: Math.min(s.x0, s.x1), b: Math.max(s.x0, s.x1), c: Math.min(s.y0, s.y1), d: Math.max(s.y0, s.y1) }
    : { a: Math.min(s.y0, s.y1), b: Math.max(s.y0, s.y1), c: Math.min(s.x0, s.x1), d: Math.max(s.x0, s.x1) }))
    .filter((l) => l.d >= spanLo && l.c <= spanHi);
  let best = mid, fewest = Infinity;
  const steps = Math.floor(reach);
  for (let k = 0; k <= steps; k++) {
    for (const at of k === 0 ? [mid] : [mid - k, mid + k]) {
      const n = lines.filter((l) => l.a < at && at < l.b).length;
      if (n < fewest) {
        fewest = n;
        best = at;
      }
    }
  }
  return best;
}

// The parts of one page as crops in page fractions, numbered from 1 (right before left, top before bottom).
export function splitPage(p: PageForParts, parts: number): NonNullable<PageImage["part"]>[] {
  const c = cropOf(p);
  const X0 = c.x0 * p.width, X1 = c.x1 * p.width, Y0 = c.y0 * p.height, Y1 = c.y1 * p.height;
  const w = X1 - X0, h = Y1 - Y0;
  const segs = p.segments ?? [];
  const cutX = parts === 4 || w >= h ? bestCut(X0, X1, segs, true, Y0, Y1) : null;
  const cutY = parts === 4 || h > w ? bestCut(Y0, Y1, segs, false, X0, X1) : null;
  // Each side of a cut reaches past it by half of 6 % of the half-size.
  const ox = (w / 2) * OVERLAP / 2, oy = (h / 2) * OVERLAP / 2;
  const cols: { lo: number; hi: number; pos: string }[] = cutX === null
    ? [{ lo: X0, hi: X1, pos: "" }]
    : [{ lo: Math.max(X0, cutX - ox), hi: X1, pos: "right" }, { lo: X0, hi: Math.min(X1, cutX + ox), pos: "left" }];
  const rows: { lo: number; hi: number; pos: string }[] = cutY === null
    ? [{ lo: Y0, hi: Y1, pos: "" }]
    : [{ lo: Y0, hi: Math.min(Y1, cutY + oy), pos: "top" }, { lo: Math.max(Y0, cutY - oy), hi: Y1, pos: "bottom" }];
  const out: NonNullable<PageImage["part"]>[] = [];
  const of = cols.length * rows.length;
  for (const r of rows) {
    for (const col of cols) {
      out.push({
        index: out.length + 1, of,
        position: [r.pos, col.pos].filter(Boolean).join("-"),
        crop: { x: col.lo / p.width, y: r.lo / p.height, w: (col.hi - col.lo) / p.width, h: (r.hi - r.lo) / p.height },
      });
    }
  }
  return out;
}

// Every image of the request: the whole page or its parts, in page order.
export function pageImages(pages: readonly PageForParts[]): PageImage[] {
  const counts = partCounts(pages);
  return [...pages].sort((a, b) => a.page - b.page).flatMap((p) => {
    const n = counts.get(p.page) ?? 1;
    const base = { page: p.page, title: p.title, kind: p.kind };
    return n === 1 ? [base] : splitPage(p, n).map((part) => ({ ...base, part }));
  });
}
