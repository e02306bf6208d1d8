// Checks of a traced room against the areas printed inside it, and the doors on its outline.
import type { PrintedArea } from "../scale/areas";
import { circleThrough } from "./analysis";
import type { AnalysisSegment } from "./analysis";
import { pointInPolygon, type Arc, type Pt } from "./trace";

export { pointInPolygon };

const valuesIn = (printed: readonly PrintedArea[], polys: readonly (readonly Pt[])[]) =>
  [...new Set(printed.filter((p) => polys.some((q) => pointInPolygon(p.x, p.y, q))).map((p) => p.v))];

// The one printed value inside the room that plausibly names its area and disagrees with the traced one.
export function printedAreaIn(printed: readonly PrintedArea[], polys: readonly (readonly Pt[])[], area: number): number | null {
  const vs = valuesIn(printed, polys).filter((v) => v >= 0.5 * area && v <= 3 * area && Math.abs(v - area) > 0.05 * area);
  return vs.length === 1 ? vs[0] : null;
}

// Several printed values inside one traced room larger than the biggest of them: the room may be several rooms.
export function splitCandidatesIn(printed: readonly PrintedArea[], polys: readonly (readonly Pt[])[], area: number): number[] | null {
  const vs = valuesIn(printed, polys).sort((a, b) => b - a);
  return vs.length >= 2 && area > 1.1 * vs[0] ? vs : null;
}

// A trace with extra separators is a real split when it is smaller and agrees with a printed value inside it.
export function splitAccepted(original: number, retraced: { area: number; polys: readonly (readonly Pt[])[] }, printed: readonly PrintedArea[]): boolean {
  if (!(retraced.area < 0.98 * original)) return false;
  return valuesIn(printed, retraced.polys).some((v) => Math.abs(v - retraced.area) <= 0.05 * v);
}

function distToPolygon(x: number, y: number, poly: readonly Pt[]): number {
  let best = Infinity;
  for (let i = 0; i < poly.length; i++) {
    const a = poly[i], b = poly[(i + 1) % poly.length];
    const dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const t = l2 ? Math.max(0, Math.min(1, ((x - a.x) * dx + (y - a.y) * dy) / l2)) : 0;
    best = Math.min(best, Math.hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

// Arcs drawn as chains of short straight pieces: consecutive joined pieces of 0.005-0.35 m that fit one circle.
export function arcsFromChains(segs: readonly AnalysisSegment[], u: number): Arc[] {
  const out: Arc[] = [];
  const short = (s: AnalysisSegment) => {
    const l = Math.hypot(s.x1 - s.x0, s.y1 - s.y0) * u;
    return l >= 0.005 && l <= 0.35;
  };
  let i = 0;
  while (i < segs.length) {
    let j = i;
    while (j + 1 < segs.length && short(segs[j]) && short(segs[j + 1]) && Math.hypot(segs[j + 1].x0 - segs[j].x1, segs[j + 1].y0 - segs[j].y1) * u < 0.005) j++;
    if (j - i >= 3) {
      const pts: [number, number][] = [[segs[i].x0, segs[i].y0], ...segs.slice(i, j + 1).map((s) => [s.x1, s.y1] as [number, number])];
      const c = circleThrough(pts[0], pts[pts.length >> 1], pts[pts.length - 1]);
      if (c && pts.every((p) => Math.abs(Math.hypot(p[0] - c.cx, p[1] - c.cy) - c.r) <= 0.03 * c.r)) {
        const a = pts[0], b = pts[pts.length - 1];
        let sweep = 0;
        for (let k = 1; k < pts.length; k++) {
          const t0 = Math.atan2(pts[k - 1][1] - c.cy, pts[k - 1][0] - c.cx), t1 = Math.atan2(pts[k][1] - c.cy, pts[k][0] - c.cx);
          let d = t1 - t0;
          while (d > Math.PI) d -= 2 * Math.PI;
          while (d < -Math.PI) d += 2 * Math.PI;
          sweep += d;
        }
        out.push({ ...c, a, b, deg: Math.abs((sweep * 180) / Math.PI) });
      }
    }
    i = j + 1;
  }
  return out;
}

// Door swings on a room's outline: hinge and one end within 0.25 m of it; the leaf width is the radius.
export function doorsOf(arcs: readonly Arc[], segs: readonly AnalysisSegment[], poly: readonly Pt[], u: number): { w: number; at: [number, number] }[] {
  const near = 0.25 / u;
  const doors: { w: number; at: [number, number]; cx: number; cy: number; r: number }[] = [];
  for (const a of [...arcs, ...arcsFromChains(segs, u)]) {
    const r = a.r * u;
    if (r < 0.45 || r > 1.25 || a.deg < 80 || a.deg > 100) continue;
    if (distToPolygon(a.cx, a.cy, poly) > near) continue;
    if (Math.min(distToPolygon(a.a[0], a.a[1], poly), distToPolygon(a.b[0], a.b[1], poly)) > near) continue;
    if (doors.some((d) => Math.hypot(d.cx - a.cx, d.cy - a.cy) <= 0.3 * d.r)) continue;
    doors.push({ w: Math.round(r * 100) / 100, at: [Math.round(a.cx * 10) / 10, Math.round(a.cy * 10) / 10], cx: a.cx, cy: a.cy, r: a.r });
  }
  return doors.map(({ w, at }) => ({ w, at }));
}
