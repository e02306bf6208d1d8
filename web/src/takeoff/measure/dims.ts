// Dimensions drawn on the sheet: linear (start, end, then where its line sits), angles (vertex, then
// a point on each arm) and arc lengths (start, a point on the arc, end). Stored in the document's `dims`.
import { circumcircle, dist } from "./shapes";
import { isPoint, orthoPoint, type P } from "./snap";

export type DimKind = "lin" | "ang" | "arc";

export interface Dim {
  page: number;
  kind: DimKind;
  a: P;
  b: P;
  c?: P;
}

export const MIN_STEP_PX = 2;
export const OFFSET_PX = 3;
export const LABEL_PX = 10;

export function dimsOf(raw: readonly Record<string, unknown>[]): (Dim & { at: number })[] {
  const out: (Dim & { at: number })[] = [];
  raw.forEach((d, at) => {
    const kind = d.kind === "ang" || d.kind === "arc" ? d.kind : d.kind === "lin" ? "lin" : null;
    if (!kind || typeof d.page !== "number" || !isPoint(d.a) || !isPoint(d.b)) return;
    const dim: Dim & { at: number } = { page: d.page, kind, a: [d.a[0], d.a[1]], b: [d.b[0], d.b[1]], at };
    if (isPoint(d.c)) dim.c = [d.c[0], d.c[1]];
    out.push(dim);
  });
  return out;
}

/** A point closer than 2 screen pixels to the previous one is ignored. */
export const tooClose = (prev: P | undefined, p: P, zoom: number) => !!prev && dist(prev, p) * zoom < MIN_STEP_PX;


/** A finished dimension: ortho makes a linear one horizontal or vertical; its line's offset is kept above 3 pixels only. */
export function makeDim(page: number, kind: DimKind, pts: readonly P[], zoom: number, ortho: boolean): Dim | null {
  if (pts.length < 3) return null;
  const [a, b0, c] = pts as [P, P, P];
  if (kind !== "lin") {
    if (kind === "arc" && !circumcircle(a, b0, c)) return null;
    return { page, kind, a, b: b0, c };
  }
  const b = ortho ? orthoPoint(b0, a) : b0;
  if (dist(a, b) * zoom < MIN_STEP_PX) return null;
  const d: Dim = { page, kind, a, b };
  if (offsetOf(d, c) * zoom > OFFSET_PX) d.c = c;
  return d;
}

function offsetOf(d: Dim, p: P): number {
  const L = dist(d.a, d.b);
  if (L === 0) return 0;
  return Math.abs((d.b[0] - d.a[0]) * (p[1] - d.a[1]) - (d.b[1] - d.a[1]) * (p[0] - d.a[0])) / L;
}

/** The dimension line of a linear dimension: the measured pair moved to where its line was placed. */
export function dimLine(d: Dim): [P, P] {
  if (d.kind !== "lin" || !d.c) return [d.a, d.b];
  const L = dist(d.a, d.b) || 1;
  const nx = -(d.b[1] - d.a[1]) / L, ny = (d.b[0] - d.a[0]) / L;
  const off = (d.c[0] - d.a[0]) * nx + (d.c[1] - d.a[1]) * ny;
  return [[d.a[0] + nx * off, d.a[1] + ny * off], [d.b[0] + nx * off, d.b[1] + ny * off]];
}

function sweep(c: P, a: P, via: P, b: P): number {
  const ang = (q: P) => Math.atan2(q[1] - c[1], q[0] - c[0]);
  const norm = (v: number) => ((v % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
  const ab = norm(ang(b) - ang(a));
  return norm(ang(via) - ang(a)) <= ab ? ab : 2 * Math.PI - ab;
}

/** The dimension's text: metres with 2 decimals, or degrees with one. */
export function dimText(d: Dim, metresPerPoint: number | null): string | null {
  if (d.kind === "ang") {
    if (!d.c) return null;
    const u = Math.atan2(d.b[1] - d.a[1], d.b[0] - d.a[0]), v = Math.atan2(d.c[1] - d.a[1], d.c[0] - d.a[0]);
    let deg = Math.abs(((v - u) * 180) / Math.PI) % 360;
    if (deg > 180) deg = 360 - deg;
    return `${deg.toFixed(1)}°`;
  }
  if (!metresPerPoint) return null;
  if (d.kind === "arc") {
    if (!d.c) return null;
    const circle = circumcircle(d.a, d.b, d.c);
    if (!circle) return null;
    return (circle.r * sweep(circle.c, d.a, d.b, d.c) * metresPerPoint).toFixed(2);
  }
  return (dist(d.a, d.b) * metresPerPoint).toFixed(2);
}

/** Where the dimension's text sits. */
export function labelAt(d: Dim): P {
  if (d.kind === "lin") {
    const [p, q] = dimLine(d);
    return [(p[0] + q[0]) / 2, (p[1] + q[1]) / 2];
  }
  return d.kind === "arc" ? d.b : d.a;
}

/**
 * The turn in degrees, in page space, of a dimension's text: along its line (when it has one) and kept
 * upright on screen, where the sheet is turned by `rot`; without a line it reads across the screen.
 */
export function textAngle(line: readonly [P, P] | null, rot: number): number {
  if (!line) return norm180(-rot);
  const [a, b] = line;
  let screen = (Math.atan2(b[1] - a[1], b[0] - a[0]) * 180) / Math.PI + rot;
  screen = norm180(screen);
  if (screen >= 90) screen -= 180;
  else if (screen < -90) screen += 180;
  return norm180(screen - rot);
}

const norm180 = (deg: number): number => {
  const d = ((deg % 360) + 360) % 360;
  const r = d > 180 ? d - 360 : d;
  return Math.round(r * 1000) / 1000 || 0;
};

/** The dimension whose text lies within 10 screen pixels of the point. */
export function dimAtLabel(raw: readonly Record<string, unknown>[], page: number, p: P, zoom: number): number | null {
  let best: number | null = null, bd = LABEL_PX;
  for (const d of dimsOf(raw)) {
    if (d.page !== page) continue;
    const e = dist(labelAt(d), p) * zoom;
    if (e <= bd) { bd = e; best = d.at; }
  }
  return best;
}
