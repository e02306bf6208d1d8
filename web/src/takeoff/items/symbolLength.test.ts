import { describe, expect, it } from "vitest";
import type { Segment } from "../../plans/vectors";
import type { Meas } from "../document";
import { convert, scaleLookup } from "./quantity";
import { symbolLengths, symbolSpan } from "./symbolLength";

const seg = (x0: number, y0: number, x1: number, y1: number): Segment => ({ x0, y0, x1, y1, lw: 1 });
// At 1:100 a metre is 72 / 25.4 × 10 points.
const M = (72 / 25.4) * 10;

describe("the length of a counted symbol from its lines", () => {
  // A strip light of 36 × 4 points drawn as a closed outline, counted by a click on it.
  const strip = [seg(0, 0, 36, 0), seg(36, 0, 36, 4), seg(36, 4, 0, 4), seg(0, 4, 0, 0)];
  const wall = Array.from({ length: 80 }, (_, i) => seg(-200 + i * 5, 10, -195 + i * 5, 10));
  it.each([
    ["the outline under a click, joined end to end", [16, 0, 24, 8], strip, 36],
    ["a symbol touching a long run of wall lines keeps only the lines under the click", [16, 0, 24, 8], [...strip, seg(0, 4, 0, 10), ...wall], 36],
    ["no line under the position: the box's longer side", [100, 100, 112, 130], strip, 30],
  ] as const)("%s", (_what, box, segs, span) => {
    expect(symbolSpan(box, segs)).toBeCloseTo(span, 6);
  });

  it("bills a strip light counted twice by the metres of its lines, waiting while a sheet is read", () => {
    const m: Meas = { id: "a", kind: "count", bill: "length", hits: [
      { page: 1, cx: 0, cy: 0, box: [-4, -2, 4, 6] }, { page: 1, cx: 0, cy: 0, box: [96, -2, 104, 6] }, { page: 2, cx: 0, cy: 0, box: [0, 0, 9, 9] },
    ], off: [] };
    const scaleOf = scaleLookup(new Map([[1, 100]]));
    const lines = (p: number) => (p === 1 ? [seg(0, 2, 1.2 * M, 2), seg(100, 2, 100 + 0.6 * M, 2)] : null);
    // Page 2 has no scale: it counts 0 and never waits.
    expect(symbolLengths(m, scaleOf, lines)).toEqual([expect.closeTo(1.2, 6), expect.closeTo(0.6, 6), 0]);
    expect(symbolLengths(m, scaleLookup(new Map([[1, 100], [2, 100]])), lines)).toBeNull();
    const c = convert(m, "length", { scaleOf, symbolLengths: (x, s) => symbolLengths(x, s, lines) });
    expect(c).toEqual({ qty: 1.8, note: "مجموع أطوال 3 مواضع من الرسم" });
  });
});
