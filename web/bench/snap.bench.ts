// Snapping the pointer on a sheet of 200,000 lines: through the grid of the sheet's lines, beside
// looking at every line. Goal: the grid at least 20x faster; both give the same snap point.

import { bench, describe } from "vitest";
import { SegmentIndex, snapPoint, DEFAULT_OSNAP, type P, type SnapSeg } from "../src/takeoff/measure/snap";

// A dense plan: short wall pieces on a 5-point grid over a 2,000 x 1,500 point sheet, and some long lines.
const segs: SnapSeg[] = [];
for (let i = 0; segs.length < 199_900; i++) {
  const x = (i * 37) % 2000, y = ((i * 53) % 1500) + (i % 7) * 0.3;
  segs.push(i % 2 ? { x0: x, y0: y, x1: x + 4, y1: y } : { x0: x, y0: y, x1: x, y1: y + 4 });
}
for (let i = 0; i < 100; i++) segs.push({ x0: 0, y0: i * 15, x1: 2000, y1: i * 15 + 1 });
const index = new SegmentIndex(segs);
const cursors: P[] = Array.from({ length: 200 }, (_, i) => [(i * 97) % 2000, (i * 61) % 1500]);
const zoom = 2;

for (const c of cursors.slice(0, 20)) {
  const a = snapPoint({ cursor: c, segments: index.near(c, 8 / zoom), zoom, kinds: DEFAULT_OSNAP });
  const b = snapPoint({ cursor: c, segments: segs, zoom, kinds: DEFAULT_OSNAP });
  if (JSON.stringify(a) !== JSON.stringify(b)) throw new Error("the grid and the scan snap differently");
}

describe("snap 200 pointer positions on a sheet of 200,000 lines", () => {
  bench("through the grid", () => {
    for (const c of cursors) snapPoint({ cursor: c, segments: index.near(c, 8 / zoom), zoom, kinds: DEFAULT_OSNAP });
  }, { time: 0, iterations: 5, warmupIterations: 1 });
  bench("every line (baseline)", () => {
    for (const c of cursors) snapPoint({ cursor: c, segments: segs, zoom, kinds: DEFAULT_OSNAP });
  }, { time: 0, iterations: 2, warmupIterations: 0, warmupTime: 0 });
});
