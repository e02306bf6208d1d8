// A stair flight from its tread lines inside a box: parallel lines at a steady spacing.
import { median } from "./codes";

export type Line = [number, number, number, number];
export interface StairBox { x0: number; y0: number; x1: number; y1: number }
export interface StairResult { steps: number; going: number; width: number; lines: Line[] }

interface Seg { x0: number; y0: number; x1: number; y1: number }

const ANGLE_TOL = (2.5 * Math.PI) / 180;

export function readStair(segs: readonly Seg[], box: StairBox): StairResult | null {
  const small = Math.min(box.x1 - box.x0, box.y1 - box.y0);
  if (!(small > 0)) return null;
  const pad = 0.02 * small;
  const inside = (x: number, y: number) => x >= box.x0 - pad && x <= box.x1 + pad && y >= box.y0 - pad && y <= box.y1 + pad;
  const lines = segs
    .filter((s) => inside(s.x0, s.y0) && inside(s.x1, s.y1) && Math.hypot(s.x1 - s.x0, s.y1 - s.y0) >= 0.15 * small)
    .map((s) => {
      let a = Math.atan2(s.y1 - s.y0, s.x1 - s.x0);
      if (a < 0) a += Math.PI;
      if (a >= Math.PI) a -= Math.PI;
      return { s, a, len: Math.hypot(s.x1 - s.x0, s.y1 - s.y0) };
    });
  let best: StairResult | null = null;
  const tried = new Set<number>();
  for (const l of lines) {
    const key = Math.round(l.a / ANGLE_TOL);
    if (tried.has(key)) continue;
    tried.add(key);
    const dirDiff = (a: number) => {
      const d = Math.abs(a - l.a);
      return Math.min(d, Math.PI - d);
    };
    const group = lines.filter((o) => dirDiff(o.a) <= ANGLE_TOL);
    if (group.length < 3) continue;
    const ml = median(group.map((g) => g.len));
    const treads = group.filter((g) => g.len >= 0.6 * ml);
    const nx = -Math.sin(l.a), ny = Math.cos(l.a);
    const proj = treads
      .map((g) => ({ g, p: ((g.s.x0 + g.s.x1) / 2) * nx + ((g.s.y0 + g.s.y1) / 2) * ny }))
      .sort((a, b) => a.p - b.p);
    // lines drawn twice (or split) at one place are one tread
    const merged: { p: number; gs: typeof treads }[] = [];
    for (const q of proj) {
      const last = merged[merged.length - 1];
      if (last && q.p - last.p <= 0.04 * ml) last.gs.push(q.g);
      else merged.push({ p: q.p, gs: [q.g] });
    }
    if (merged.length < 3) continue;
    const gaps = merged.slice(1).map((m, i) => m.p - merged[i].p);
    const g = median(gaps);
    if (!(g > 0) || ml < 1.8 * g) continue;
    let steps = 0;
    for (const d of gaps) if (d >= 0.75 * g && d <= 1.3 * g) steps++;
    if (steps < 2) continue;
    if (!best || steps > best.steps) {
      const used = merged.flatMap((m) => m.gs.map((x) => [x.s.x0, x.s.y0, x.s.x1, x.s.y1] as Line));
      best = { steps, going: g, width: ml, lines: used };
    }
  }
  return best;
}
