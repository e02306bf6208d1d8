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
  const crossing = byCrossings(lines.map((l) => l.s), small);
  if (crossing && (!best || crossing.steps > best.steps)) return crossing;
  return best;
}

// Treads found where they cross a long line of the flight (its walking line or a stringer): the crossing points
// along that line at a steady spacing.
function byCrossings(segs: readonly Seg[], small: number): StairResult | null {
  let best: StairResult | null = null;
  for (const a of segs) {
    const la = Math.hypot(a.x1 - a.x0, a.y1 - a.y0);
    if (la < 3 * 0.15 * small) continue;
    const ux = (a.x1 - a.x0) / la, uy = (a.y1 - a.y0) / la;
    const hits: { t: number; s: Seg }[] = [];
    for (const b of segs) {
      if (b === a) continue;
      const dx = b.x1 - b.x0, dy = b.y1 - b.y0;
      const den = (a.x1 - a.x0) * dy - (a.y1 - a.y0) * dx;
      if (Math.abs(den) < 1e-9) continue;
      const t = ((b.x0 - a.x0) * dy - (b.y0 - a.y0) * dx) / den;
      const u = ((b.x0 - a.x0) * (a.y1 - a.y0) - (b.y0 - a.y0) * (a.x1 - a.x0)) / den;
      // a proper crossing, not a line that only touches the end of the other
      if (t <= 0.001 || t >= 0.999 || u <= 0.05 || u >= 0.95) continue;
      // treads cross nearly square to the line
      if (Math.abs(dx * ux + dy * uy) / Math.hypot(dx, dy) > Math.sin((30 * Math.PI) / 180)) continue;
      hits.push({ t: t * la, s: b });
    }
    if (hits.length < 3) continue;
    hits.sort((p, q) => p.t - q.t);
    const gaps = hits.slice(1).map((h, i) => h.t - hits[i].t);
    const g = median(gaps);
    if (!(g > 0)) continue;
    let steps = 0;
    for (const d of gaps) if (d >= 0.75 * g && d <= 1.3 * g) steps++;
    if (steps < 2 || (best && steps <= best.steps)) continue;
    const width = median(hits.map((h) => Math.hypot(h.s.x1 - h.s.x0, h.s.y1 - h.s.y0)));
    if (width < 1.8 * g) continue;
    best = { steps, going: g, width, lines: hits.map((h) => [h.s.x0, h.s.y0, h.s.x1, h.s.y1] as Line) };
  }
  return best;
}

export interface CurvedStair { steps: number; going: number; width: number; radius: number; lines: Line[] }

// A curved flight: tread lines that all point at one centre. The going is measured on the middle radius.
export function readCurvedStair(segs: readonly Seg[], box: StairBox): CurvedStair | null {
  const small = Math.min(box.x1 - box.x0, box.y1 - box.y0);
  if (!(small > 0)) return null;
  const pad = 0.02 * small;
  const inside = (x: number, y: number) => x >= box.x0 - pad && x <= box.x1 + pad && y >= box.y0 - pad && y <= box.y1 + pad;
  const lines = segs.filter((s) => inside(s.x0, s.y0) && inside(s.x1, s.y1) && Math.hypot(s.x1 - s.x0, s.y1 - s.y0) >= 0.15 * small);
  if (lines.length < 4) return null;
  // centre: the median of the crossings of neighbouring line extensions
  const cross = (a: Seg, b: Seg): [number, number] | null => {
    const d1x = a.x1 - a.x0, d1y = a.y1 - a.y0, d2x = b.x1 - b.x0, d2y = b.y1 - b.y0;
    const den = d1x * d2y - d1y * d2x;
    if (Math.abs(den) < 1e-9 * Math.hypot(d1x, d1y) * Math.hypot(d2x, d2y) + 1e-12) return null;
    const t = ((b.x0 - a.x0) * d2y - (b.y0 - a.y0) * d2x) / den;
    return [a.x0 + t * d1x, a.y0 + t * d1y];
  };
  const pts: [number, number][] = [];
  for (let i = 0; i < lines.length; i++) for (let j = i + 1; j < lines.length; j++) { const p = cross(lines[i], lines[j]); if (p) pts.push(p); }
  if (pts.length < 3) return null;
  const cx = median(pts.map((p) => p[0])), cy = median(pts.map((p) => p[1]));
  const radial = lines.filter((s) => {
    const l = Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
    const off = Math.abs((s.x1 - s.x0) * (cy - s.y0) - (s.y1 - s.y0) * (cx - s.x0)) / l;
    return off <= 0.05 * l;
  });
  if (radial.length < 4 || radial.length < 0.8 * lines.length) return null;
  const ends = radial.map((s) => {
    const r0 = Math.hypot(s.x0 - cx, s.y0 - cy), r1 = Math.hypot(s.x1 - cx, s.y1 - cy);
    return { inner: Math.min(r0, r1), outer: Math.max(r0, r1), a: Math.atan2((s.y0 + s.y1) / 2 - cy, (s.x0 + s.x1) / 2 - cx) };
  });
  const angles = ends.map((e) => e.a).sort((a, b) => a - b);
  const steps0 = angles.slice(1).map((a, i) => a - angles[i]);
  // the flight must not be parallel lines (a centre far away) nor a full circle of spokes
  const spread = angles[angles.length - 1] - angles[0];
  if (spread > 1.9 * Math.PI || spread < 0.2) return null;
  const step = median(steps0);
  if (!(step > 0) || steps0.some((s) => s < 0.5 * step || s > 1.6 * step)) return null;
  const inner = median(ends.map((e) => e.inner)), outer = median(ends.map((e) => e.outer));
  if (outer - inner < 0.5 * inner && inner > 3 * (outer - inner)) return null;
  const radius = (inner + outer) / 2;
  return { steps: radial.length - 1, going: step * radius, width: outer - inner, radius, lines: radial.map((s) => [s.x0, s.y0, s.x1, s.y1] as Line) };
}

// Texts that lie inside one of the schedule regions (the tables found on the sheet).
export function textsInRegions<T extends { x: number; y: number }>(texts: readonly T[], regions: readonly StairBox[]): T[] {
  return texts.filter((t) => regions.some((r) => t.x >= r.x0 && t.x <= r.x1 && t.y >= r.y0 && t.y <= r.y1));
}
