// Which rows of a long table to render: those in view and a margin around them, between two
// spacers that stand for the rest. Heights are measured once a row was drawn, else estimated.

export interface RowWindow {
  start: number;
  end: number; // exclusive
  before: number; // px above the first rendered row
  after: number; // px below the last one
}

/** Offsets of each row's top; offsets[n] is the total height. */
export function rowOffsets(heights: readonly number[]): Float64Array {
  const out = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i++) out[i + 1] = out[i] + heights[i];
  return out;
}

function firstBelow(offsets: Float64Array, y: number): number {
  // The row whose bottom edge lies below y.
  let lo = 0;
  let hi = offsets.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** With no viewport height (not laid out) every row is rendered. */
export function rowWindow(offsets: Float64Array, scrollTop: number, viewport: number, overscan = 8): RowWindow {
  const n = offsets.length - 1;
  if (!(viewport > 0) || n === 0) return { start: 0, end: n, before: 0, after: 0 };
  const start = Math.max(0, firstBelow(offsets, Math.max(0, scrollTop)) - overscan);
  const end = Math.min(n, firstBelow(offsets, scrollTop + viewport) + 1 + overscan);
  return { start, end, before: offsets[start], after: offsets[n] - offsets[end] };
}
