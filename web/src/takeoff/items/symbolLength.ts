// The length of each counted symbol read from the drawing lines it is made of: a strip light or a
// curb unit counted by its symbol is billed by the metres its lines span on the sheet.
import type { Segment } from "../../plans/vectors";
import type { Meas } from "../document";
import { countedHits, type ScaleOf } from "./quantity";

// The symbol is the lines under the counted position and those joined to them end to end, looked for
// within this many times the position's half-size; a cluster that grows past MAX_LINES is the
// drawing around it (a wall the symbol touches), and only the lines under the position count.
const WINDOW = 40;
const MAX_LINES = 60;

function distTo(x: number, y: number, s: Segment): number {
  const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
  const t = l2 ? Math.max(0, Math.min(1, ((x - s.x0) * dx + (y - s.y0) * dy) / l2)) : 0;
  return Math.hypot(x - s.x0 - t * dx, y - s.y0 - t * dy);
}

function spanOf(segs: readonly Segment[]): number {
  let lx = Infinity, ly = Infinity, hx = -Infinity, hy = -Infinity;
  for (const s of segs) {
    lx = Math.min(lx, s.x0, s.x1);
    hx = Math.max(hx, s.x0, s.x1);
    ly = Math.min(ly, s.y0, s.y1);
    hy = Math.max(hy, s.y0, s.y1);
  }
  return Math.max(hx - lx, hy - ly);
}

/** The span in page points of the symbol's lines at a counted position: the longer side of their bounds, else the box's own. */
export function symbolSpan(box: readonly [number, number, number, number], segments: readonly Segment[]): number {
  const x0 = Math.min(box[0], box[2]), x1 = Math.max(box[0], box[2]), y0 = Math.min(box[1], box[3]), y1 = Math.max(box[1], box[3]);
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = Math.max(1, (x1 - x0) / 2, (y1 - y0) / 2);
  const reach = r * WINDOW;
  const near = segments.filter((s) => Math.abs(s.x0 - cx) <= reach && Math.abs(s.x1 - cx) <= reach && Math.abs(s.y0 - cy) <= reach && Math.abs(s.y1 - cy) <= reach);
  const seeds = near.filter((s) => distTo(cx, cy, s) <= r);
  if (!seeds.length) return Math.max(x1 - x0, y1 - y0);
  const tol = Math.max(0.5, r / 10);
  const joined = new Set(seeds);
  const ends = seeds.flatMap((s) => [[s.x0, s.y0], [s.x1, s.y1]]);
  for (let i = 0; i < ends.length; i++) {
    const [ex, ey] = ends[i]!;
    for (const s of near) {
      if (joined.has(s)) continue;
      if (Math.hypot(s.x0 - ex!, s.y0 - ey!) > tol && Math.hypot(s.x1 - ex!, s.y1 - ey!) > tol) continue;
      joined.add(s);
      if (joined.size > MAX_LINES) return spanOf(seeds);
      ends.push([s.x0, s.y0], [s.x1, s.y1]);
    }
  }
  return spanOf([...joined]);
}

/**
 * The length in metres of each counted position of the item, or null while a sheet's lines are not
 * read yet (`linesOf` answers null and reads them). Positions on a sheet without a scale count 0.
 */
export function symbolLengths(m: Meas, scaleOf: ScaleOf, linesOf: (page: number) => readonly Segment[] | null): number[] | null {
  const out: number[] = [];
  let waiting = false;
  for (const h of countedHits(m)) {
    const mpp = scaleOf(h.page);
    if (mpp === null) {
      out.push(0);
      continue;
    }
    const segs = linesOf(h.page);
    if (!segs) {
      waiting = true;
      continue;
    }
    out.push(symbolSpan(h.box, segs) * mpp);
  }
  return waiting ? null : out;
}
