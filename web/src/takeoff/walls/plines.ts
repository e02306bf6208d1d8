// A shape closed from drawing lines picked one by one: consecutive sides meet at their crossing,
// and sides picked on a wall's outer face, a window or an axis can move to the wall's inner face.
import { offsetPolygon } from "../../plans/rooms";
import type { P, SnapSeg } from "../measure/snap";
import { polyArea } from "../measure/shapes";

export type Side = SnapSeg;

const same = (a: Side, b: Side) => a.x0 === b.x0 && a.y0 === b.y0 && a.x1 === b.x1 && a.y1 === b.y1;

/** Picking a line adds it; picking a picked line removes it. */
export function togglePick(picked: readonly Side[], line: Side): { picked: Side[]; added: boolean } {
  const at = picked.findIndex((s) => same(s, line));
  if (at >= 0) return { picked: picked.filter((_, i) => i !== at), added: false };
  return { picked: [...picked, line], added: true };
}

export const isFirstPick = (picked: readonly Side[], line: Side) => picked.length > 0 && same(picked[0]!, line);

const lenOf = (s: Side) => Math.hypot(s.x1 - s.x0, s.y1 - s.y0);

function meet(a: Side, b: Side): P {
  const rx = a.x1 - a.x0, ry = a.y1 - a.y0, sx = b.x1 - b.x0, sy = b.y1 - b.y0;
  const den = rx * sy - ry * sx;
  const reach = 10 * Math.max(lenOf(a), lenOf(b));
  if (Math.abs(den) > 1e-12) {
    const t = ((b.x0 - a.x0) * sy - (b.y0 - a.y0) * sx) / den;
    const p: P = [a.x0 + t * rx, a.y0 + t * ry];
    const far = (s: Side) => Math.min(Math.hypot(p[0] - s.x0, p[1] - s.y0), Math.hypot(p[0] - s.x1, p[1] - s.y1));
    if (far(a) <= reach && far(b) <= reach) return p;
  }
  // Parallel or far apart: halfway between their nearest ends.
  const ends = (s: Side): P[] => [[s.x0, s.y0], [s.x1, s.y1]];
  let best: [P, P] = [ends(a)[0]!, ends(b)[0]!];
  let bd = Infinity;
  for (const p of ends(a)) for (const q of ends(b)) {
    const d = Math.hypot(p[0] - q[0], p[1] - q[1]);
    if (d < bd) { bd = d; best = [p, q]; }
  }
  return [(best[0][0] + best[1][0]) / 2, (best[0][1] + best[1][1]) / 2];
}

/** The closed outline through the crossings of consecutive picked lines (the last meets the first). */
export function closeFromLines(sides: readonly Side[]): P[] | null {
  if (sides.length < 3) return null;
  const poly = sides.map((s, i) => meet(sides[(i + sides.length - 1) % sides.length]!, s));
  return polyArea(poly) > 0 ? poly : null;
}

/**
 * Sides moved to the wall's inner face: the farthest drawn line parallel to a side, towards the
 * inside of the shape, within the largest wall thickness and covering 40 % of the side.
 */
export function innerFaces(sides: readonly Side[], segments: readonly SnapSeg[], maxWall: number): { sides: Side[]; moved: number } {
  const poly = closeFromLines(sides);
  if (!poly) return { sides: [...sides], moved: 0 };
  const cx = poly.reduce((s, p) => s + p[0], 0) / poly.length, cy = poly.reduce((s, p) => s + p[1], 0) / poly.length;
  let moved = 0;
  const out = sides.map((s) => {
    const L = lenOf(s);
    if (L <= 0) return s;
    const ux = (s.x1 - s.x0) / L, uy = (s.y1 - s.y0) / L;
    const inward = Math.sign(-(cx - s.x0) * uy + (cy - s.y0) * ux) || 1;
    let best = 0;
    for (const o of segments) {
      const ol = lenOf(o);
      if (ol <= 0 || Math.abs(ux * (o.y1 - o.y0) - uy * (o.x1 - o.x0)) / ol > 0.035) continue;
      const off = -(o.x0 - s.x0) * uy + (o.y0 - s.y0) * ux;
      if (Math.sign(off) !== inward || Math.abs(off) > maxWall || Math.abs(off) < 1e-6) continue;
      const t0 = (o.x0 - s.x0) * ux + (o.y0 - s.y0) * uy, t1 = (o.x1 - s.x0) * ux + (o.y1 - s.y0) * uy;
      const cover = Math.min(L, Math.max(t0, t1)) - Math.max(0, Math.min(t0, t1));
      if (cover >= 0.4 * L && Math.abs(off) > Math.abs(best)) best = off;
    }
    if (best === 0) return s;
    moved++;
    const nx = -uy * best, ny = ux * best;
    return { ...s, x0: s.x0 + nx, y0: s.y0 + ny, x1: s.x1 + nx, y1: s.y1 + ny };
  });
  return { sides: out, moved };
}

/** The closed outline moved outwards (positive centimetres) or inwards (negative). */
export function offsetOutline(poly: readonly P[], cm: number, metresPerPoint: number): P[] {
  if (!(metresPerPoint > 0) || cm === 0) return poly.map((p) => [p[0], p[1]]);
  return offsetPolygon(poly.map(([x, y]) => ({ x, y })), cm / 100 / metresPerPoint).map((p) => [p.x, p.y]);
}
