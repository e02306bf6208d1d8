// The shape being drawn: its points with how many each click added, so that Backspace takes back
// exactly the points of the last click.
import type { P } from "./snap";

export interface DrawState {
  points: P[];
  clicks: number[];
}

export const EMPTY_DRAW: DrawState = { points: [], clicks: [] };

export function addClick(s: DrawState, pts: readonly P[]): DrawState {
  if (pts.length === 0) return s;
  return { points: [...s.points, ...pts], clicks: [...s.clicks, pts.length] };
}

export function undoClick(s: DrawState): DrawState {
  const n = s.clicks[s.clicks.length - 1];
  if (n === undefined) return s;
  return { points: s.points.slice(0, s.points.length - n), clicks: s.clicks.slice(0, -1) };
}

export const lastPoint = (s: DrawState): P | null => s.points[s.points.length - 1] ?? null;

/** A click on the first vertex of a polygon of at least 3 points closes it. */
export function closesPolygon(s: DrawState, p: P, zoom: number, px = 8): boolean {
  const first = s.points[0];
  return s.points.length >= 3 && !!first && Math.hypot(first[0] - p[0], first[1] - p[1]) * zoom <= px;
}
