// The benchmark sheets of a room click: a grid of 4 x 3 m rooms with a 0.9 m door each, at 1:100, filling an A3
// sheet in 450 lines, or an A0 sheet with its walls drawn in pieces to 300,000 segments.
import { at, box, planGeometry, type M } from "../testPlans";
import type { PageGeometry, Pt } from "../trace";

const MM = 72 / 25.4;
const SIZES = { A3: [420, 297], A0: [1189, 841] } as const;

export function benchSheet(size: keyof typeof SIZES): PageGeometry {
  const [wmm, hmm] = SIZES[size];
  const wm = wmm / 10 - 2, hm = hmm / 10 - 2;
  const lines: M[] = [];
  for (let x = 0; x + 4 <= wm; x += 4) for (let y = 0; y + 3 <= hm; y += 3) lines.push(...box(x, y, x + 4, y + 3, [[0, x + 1, x + 1.9]]));
  let drawn = lines;
  if (size === "A0") {
    const total = lines.reduce((a, [x0, y0, x1, y1]) => a + Math.hypot(x1 - x0, y1 - y0), 0);
    const piece = total / 300_000;
    drawn = [];
    for (const [x0, y0, x1, y1] of lines) {
      const n = Math.max(1, Math.round(Math.hypot(x1 - x0, y1 - y0) / piece));
      for (let k = 0; k < n; k++) drawn.push([x0 + ((x1 - x0) * k) / n, y0 + ((y1 - y0) * k) / n, x0 + ((x1 - x0) * (k + 1)) / n, y0 + ((y1 - y0) * (k + 1)) / n]);
    }
  }
  // packed as the page packs a sheet's vectors for the worker
  const g = planGeometry(drawn);
  return {
    ...g, xy: Float64Array.from(g.xy), w: Float64Array.from(g.w), flags: Uint8Array.from(g.flags), oc: Int32Array.from(g.oc), cv: Int32Array.from(g.cv),
    pw: wmm * MM, ph: hmm * MM,
  };
}

// Clicks in the middle of `n` different rooms that both sheets hold.
export function sheetClicks(n: number): Pt[] {
  return Array.from({ length: n }, (_, k) => at(2 + 4 * (1 + (k % 8)), 1.5 + 3 * (1 + ((3 * k) % 7))));
}
