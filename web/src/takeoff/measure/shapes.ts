// The geometry of the drawing tools: rectangles, circles, typed lengths, and the checks a finished
// shape passes before it becomes part of an item. Page points throughout.
import { isCoveredBy, unionArea } from "../../plans/rooms";
import { readNumber } from "./scale";
import type { P } from "./snap";

export const CIRCLE_POINTS = 360;
export const MIN_AREA_PX = 6;
export const MIN_LINE_PX = 4;
export const INSIDE_SHARE = 0.95;

export function rectPoly(a: P, b: P): P[] {
  return [[a[0], a[1]], [b[0], a[1]], [b[0], b[1]], [a[0], b[1]]];
}

export function circlePoly(c: P, r: number, n = CIRCLE_POINTS): P[] {
  const out: P[] = [];
  for (let i = 0; i < n; i++) {
    const t = (2 * Math.PI * i) / n;
    out.push([c[0] + r * Math.cos(t), c[1] + r * Math.sin(t)]);
  }
  return out;
}

/** The circle through three points, or null when they lie on one line. */
export function circumcircle(a: P, b: P, c: P): { c: P; r: number } | null {
  const d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  const scale = Math.max(Math.hypot(b[0] - a[0], b[1] - a[1]), Math.hypot(c[0] - a[0], c[1] - a[1]), 1e-9);
  if (Math.abs(d) <= 1e-9 * scale * scale) return null;
  const a2 = a[0] ** 2 + a[1] ** 2, b2 = b[0] ** 2 + b[1] ** 2, c2 = c[0] ** 2 + c[1] ** 2;
  const x = (a2 * (b[1] - c[1]) + b2 * (c[1] - a[1]) + c2 * (a[1] - b[1])) / d;
  const y = (a2 * (c[0] - b[0]) + b2 * (a[0] - c[0]) + c2 * (b[0] - a[0])) / d;
  return { c: [x, y], r: Math.hypot(a[0] - x, a[1] - y) };
}

export function polyArea(poly: readonly P[]): number {
  let s = 0;
  for (let i = 0; i < poly.length; i++) {
    const a = poly[i]!, b = poly[(i + 1) % poly.length]!;
    s += a[0] * b[1] - b[0] * a[1];
  }
  return Math.abs(s) / 2;
}

export function pathLength(pts: readonly P[]): number {
  let s = 0;
  for (let i = 1; i < pts.length; i++) s += Math.hypot(pts[i]![0] - pts[i - 1]![0], pts[i]![1] - pts[i - 1]![1]);
  return s;
}

export const dist = (a: P, b: P) => Math.hypot(b[0] - a[0], b[1] - a[1]);

/** The distance tool's report in metres: the whole, across and up, 2 decimals. */
export function distanceReport(a: P, b: P, metresPerPoint: number): { d: string; dx: string; dy: string } {
  const f = (v: number) => (v * metresPerPoint).toFixed(2);
  return { d: f(dist(a, b)), dx: f(Math.abs(b[0] - a[0])), dy: f(Math.abs(b[1] - a[1])) };
}

/** The point `metres` from `from` towards `toward`. */
export function pointAt(from: P, toward: P, metres: number, metresPerPoint: number): P | null {
  const d = dist(from, toward);
  if (!(d > 0) || !(metres > 0) || !(metresPerPoint > 0)) return null;
  const k = metres / metresPerPoint / d;
  return [from[0] + (toward[0] - from[0]) * k, from[1] + (toward[1] - from[1]) * k];
}

/** A typed rectangle: width and height in metres from the start corner, on the cursor's side. */
export function typedRect(text: string, start: P, cursor: P, metresPerPoint: number): P | null {
  const parts = text.split(/\s*[x×*,X]\s*/);
  if (parts.length !== 2 || !(metresPerPoint > 0)) return null;
  const w = readNumber(parts[0]!), h = readNumber(parts[1]!);
  if (w === null || h === null || !(w > 0) || !(h > 0)) return null;
  const sx = cursor[0] >= start[0] ? 1 : -1, sy = cursor[1] >= start[1] ? 1 : -1;
  return [start[0] + (sx * w) / metresPerPoint, start[1] + (sy * h) / metresPerPoint];
}

export type AreaCheck = "few" | "small" | "ok";

/** Fewer than 3 points add nothing; a shape smaller than a 6-pixel square is refused. */
export function checkArea(poly: readonly P[], zoom: number): AreaCheck {
  if (poly.length < 3) return "few";
  const side = MIN_AREA_PX / zoom;
  return polyArea(poly) < side * side ? "small" : "ok";
}

export function checkLine(pts: readonly P[], zoom: number): "few" | "short" | "ok" {
  if (pts.length < 2) return "few";
  return pathLength(pts) < MIN_LINE_PX / zoom ? "short" : "ok";
}

export interface PageShape {
  page: number;
  poly: P[];
  sub?: boolean;
}

const toPts = (p: readonly P[]) => p.map(([x, y]) => ({ x, y }));

/**
 * Whether a new shape of an item is taken off it rather than added: in deduction mode always;
 * otherwise when it lies inside one of the item's shapes on the sheet (within 0.5 % of its own
 * area), is smaller than 0.95 of that shape, and lies in none of the item's subtracted shapes.
 */
export function subtractedShape(poly: readonly P[], page: number, shapes: readonly PageShape[], deduction: boolean): "deduction" | "inside" | null {
  if (deduction) return "deduction";
  const mine = toPts(poly);
  const own = polyArea(poly);
  const onPage = shapes.filter((s) => s.page === page && Array.isArray(s.poly) && s.poly.length >= 3);
  if (onPage.some((s) => s.sub && isCoveredBy(mine, [toPts(s.poly)]))) return null;
  const host = onPage.some((s) => !s.sub && own < INSIDE_SHARE * polyArea(s.poly) && isCoveredBy(mine, [toPts(s.poly)]));
  return host ? "inside" : null;
}

/** An area item's shapes in square metres: the union of its shapes less its subtracted ones, per sheet. */
export function areaQuantity(shapes: readonly PageShape[], scaleOf: (page: number) => number | null): number {
  let total = 0;
  const pages = new Set(shapes.map((s) => s.page));
  for (const page of pages) {
    const scale = scaleOf(page);
    if (!scale) continue;
    const m = ((25.4 / 72) * scale) / 1000;
    const on = shapes.filter((s) => s.page === page && Array.isArray(s.poly) && s.poly.length >= 3);
    const area = unionArea(on.filter((s) => !s.sub).map((s) => toPts(s.poly)), on.filter((s) => s.sub).map((s) => toPts(s.poly)));
    total += area * m * m;
  }
  return total;
}

export function lengthQuantity(lines: readonly { page: number; pts: P[] }[], scaleOf: (page: number) => number | null): number {
  let total = 0;
  for (const l of lines) {
    const scale = scaleOf(l.page);
    if (!scale || !Array.isArray(l.pts)) continue;
    total += pathLength(l.pts) * ((25.4 / 72) * scale) / 1000;
  }
  return total;
}

/** Whether a point lies inside a polygon (even-odd). */
export const pointIn = (p: readonly [number, number], poly: readonly (readonly [number, number])[]) => {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i]!, [xj, yj] = poly[j]!;
    if ((yi > p[1]) !== (yj > p[1]) && p[0] < ((xj - xi) * (p[1] - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
};
