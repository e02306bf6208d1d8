// Small plans drawn in metres for the tests, turned into page geometry at a scale (1:100 by default).
import { FLAG_WALL, FLAG_WALL_KNOWN, type Arc, type PageGeometry } from "./trace";
import type { AnalysisVectors } from "./analysis";

export type M = [number, number, number, number];

export function planGeometry(lines: readonly M[], opts: { scale?: number; walls?: boolean; arcs?: Arc[]; size?: number } = {}): PageGeometry {
  const k = 1000 / ((25.4 / 72) * (opts.scale ?? 100));
  const off = 50;
  const xy: number[] = [];
  for (const [a, b, c, d] of lines) xy.push(off + a * k, off + b * k, off + c * k, off + d * k);
  const n = lines.length;
  const size = opts.size ?? 500;
  return {
    xy, w: Array(n).fill(0.7), flags: Array(n).fill(opts.walls ? FLAG_WALL | FLAG_WALL_KNOWN : 0), oc: Array(n).fill(-1), ocNames: [],
    cv: Array(n).fill(0), arcs: (opts.arcs ?? []).map((a) => ({ ...a, cx: off + a.cx * k, cy: off + a.cy * k, r: a.r * k, a: [off + a.a[0] * k, off + a.a[1] * k], b: [off + a.b[0] * k, off + a.b[1] * k] })),
    pw: size, ph: size,
  };
}

// Page point of a spot given in metres on the plan.
export function at(x: number, y: number, scale = 100) {
  const k = 1000 / ((25.4 / 72) * scale);
  return { x: 50 + x * k, y: 50 + y * k };
}

// A rectangle of walls with optional gaps: each gap [side, from, to] along side 0 top, 1 right, 2 bottom, 3 left.
export function box(x0: number, y0: number, x1: number, y1: number, gaps: [number, number, number][] = []): M[] {
  const sides: M[] = [[x0, y0, x1, y0], [x1, y0, x1, y1], [x0, y1, x1, y1], [x0, y0, x0, y1]];
  const out: M[] = [];
  sides.forEach((s, i) => {
    const horiz = s[1] === s[3];
    const lo = horiz ? s[0] : s[1], hi = horiz ? s[2] : s[3];
    const cuts = gaps.filter((g) => g[0] === i).map((g) => [g[1], g[2]]).sort((a, b) => a[0] - b[0]);
    let from = lo;
    for (const [a, b] of [...cuts, [hi, hi]]) {
      if (a > from) out.push(horiz ? [from, s[1], a, s[1]] : [s[0], from, s[0], a]);
      from = Math.max(from, b);
    }
  });
  return out;
}

// The same plan as room-analysis vectors (every line a wall candidate of width 0.7).
export function planAnalysis(lines: readonly M[], opts: { scale?: number; arcs?: Arc[]; size?: number } = {}): AnalysisVectors {
  const g = planGeometry(lines, opts);
  const segs = lines.map((_, i) => ({ x0: +g.xy[4 * i], y0: +g.xy[4 * i + 1], x1: +g.xy[4 * i + 2], y1: +g.xy[4 * i + 3], w: 0.7, soft: false, wl: false, oc: null, cv: 0 }));
  return { segs, arcs: [...g.arcs], pw: g.pw, ph: g.ph, src: [] };
}

// A room with walls 0.2 m thick drawn as two lines each.
export function thickBox(x0: number, y0: number, x1: number, y1: number): M[] {
  return [...box(x0, y0, x1, y1), ...box(x0 - 0.2, y0 - 0.2, x1 + 0.2, y1 + 0.2)];
}
