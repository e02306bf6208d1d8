// Scale from a dimension the user knows: two picked points and the written length in millimetres.
import { COMMON_SCALES, MM_PER_PT, round1 } from "./common";
import type { Pt } from "../vectors/geometry";

export function measuredDistance(a: Pt, b: Pt): number {
  const dx = Math.abs(b.x - a.x), dy = Math.abs(b.y - a.y);
  if (dy <= 0.05 * dx) return dx;
  if (dx <= 0.05 * dy) return dy;
  return Math.hypot(dx, dy);
}

export function knownDimensionScale(a: Pt, b: Pt, written: string): number | null {
  const t = written.trim();
  if (!/^[\d.,]+$/.test(t)) return null;
  const mm = Number(t.replace(/,/g, ""));
  const d = measuredDistance(a, b);
  if (!Number.isFinite(mm) || mm <= 0 || d <= 0) return null;
  const n = mm / (d * MM_PER_PT);
  if (n < 5 || n > 500) return null;
  return COMMON_SCALES.find((c) => Math.abs(n - c) <= 0.01 * c) ?? round1(n);
}

// The nearest end point within `radius` screen pixels (Manhattan), else the click itself.
export function snapToEnd(points: readonly Pt[], click: Pt, pxPerUnit: number, radius = 8): Pt {
  let best: Pt = click;
  let bestD = radius;
  for (const p of points) {
    const d = (Math.abs(p.x - click.x) + Math.abs(p.y - click.y)) * pxPerUnit;
    if (d <= bestD) { bestD = d; best = p; }
  }
  return best;
}
