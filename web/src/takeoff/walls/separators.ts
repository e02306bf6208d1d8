// Separator lines between rooms: drawn with two clicks, picked by an end or the line, moved, and
// handed to the room tracing as walls.
import { isPoint, type P } from "../measure/snap";

export interface Sep {
  page: number;
  a: P;
  b: P;
}

export const MIN_SEP_PX = 2;
export const END_PX = 7;
export const LINE_PX = 5.6;

/** The document's separators that are well formed. */
export function sepsOf(raw: readonly Record<string, unknown>[]): (Sep & { at: number })[] {
  const out: (Sep & { at: number })[] = [];
  raw.forEach((s, at) => {
    if (typeof s.page === "number" && isPoint(s.a) && isPoint(s.b)) out.push({ page: s.page, a: [s.a[0], s.a[1]], b: [s.b[0], s.b[1]], at });
  });
  return out;
}

/** A second point closer than 2 screen pixels to the first makes no separator. */
export function newSep(page: number, a: P, b: P, zoom: number): Sep | null {
  return Math.hypot(b[0] - a[0], b[1] - a[1]) * zoom < MIN_SEP_PX ? null : { page, a, b };
}

export type SepPart = "a" | "b" | "whole";

function toSegment(p: P, a: P, b: P): number {
  const dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
  const t = l2 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2)) : 0;
  return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

/** The separator under the pointer: an end within 7 px moves that end, the line within 5.6 px moves it whole. */
export function hitSep(raw: readonly Record<string, unknown>[], page: number, p: P, zoom: number): { at: number; part: SepPart } | null {
  const seps = sepsOf(raw).filter((s) => s.page === page);
  let best: { at: number; part: SepPart; d: number } | null = null;
  for (const s of seps) {
    for (const part of ["a", "b"] as const) {
      const d = Math.hypot(s[part][0] - p[0], s[part][1] - p[1]) * zoom;
      if (d <= END_PX && (!best || best.part === "whole" || d < best.d)) best = { at: s.at, part, d };
    }
  }
  if (best) return { at: best.at, part: best.part };
  for (const s of seps) {
    const d = toSegment(p, s.a, s.b) * zoom;
    if (d <= LINE_PX && (!best || d < best.d)) best = { at: s.at, part: "whole", d };
  }
  return best ? { at: best.at, part: best.part } : null;
}

export function moveSep(raw: readonly Record<string, unknown>[], at: number, part: SepPart, d: P): Record<string, unknown>[] {
  return raw.map((s, i) => {
    if (i !== at || !isPoint(s.a) || !isPoint(s.b)) return s;
    const shift = (q: P): P => [q[0] + d[0], q[1] + d[1]];
    return { ...s, a: part === "b" ? s.a : shift(s.a), b: part === "a" ? s.b : shift(s.b) };
  });
}

/** The separators of a page as the room tracing takes them. */
export function traceSeps(raw: readonly Record<string, unknown>[], page: number): [number, number, number, number][] {
  return sepsOf(raw).filter((s) => s.page === page).map((s) => [s.a[0], s.a[1], s.b[0], s.b[1]]);
}
