import { describe, expect, it } from "vitest";
import { arcsFromChains, doorsOf, printedAreaIn, splitAccepted, splitCandidatesIn } from "./checks";
import type { AnalysisSegment } from "./analysis";

const square = [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }, { x: 0, y: 100 }];
const p = (v: number, x = 50, y = 50) => ({ v, x, y });

describe("printed-area checks", () => {
  it.each([
    ["one value that disagrees", [p(14)], 12, 14],
    ["a value that agrees within 5 %", [p(12.3)], 12, null],
    ["a value outside 0.5-3 x", [p(40)], 12, null],
    ["two different values", [p(14), p(15, 20, 20)], 12, null],
    ["the same value twice", [p(14), p(14, 20, 20)], 12, 14],
    ["a value outside the room", [p(14, 150, 50)], 12, null],
  ])("%s", (_, printed, area, want) => {
    expect(printedAreaIn(printed, [square], area)).toBe(want);
  });

  it("offers a split when the room holds two printed areas and is bigger than both", () => {
    expect(splitCandidatesIn([p(8), p(12, 20, 20)], [square], 21)).toEqual([12, 8]);
    expect(splitCandidatesIn([p(8), p(12, 20, 20)], [square], 13)).toBeNull();
    expect(splitCandidatesIn([p(8)], [square], 21)).toBeNull();
    expect(splitAccepted(21, { area: 12.2, polys: [square] }, [p(12)])).toBe(true);
    expect(splitAccepted(21, { area: 20.8, polys: [square] }, [p(20.8)])).toBe(false);
    expect(splitAccepted(21, { area: 10, polys: [square] }, [p(12)])).toBe(false);
  });
});

describe("doors of a room", () => {
  const u = 0.01; // a page unit is 1 cm
  const seg = (x0: number, y0: number, x1: number, y1: number): AnalysisSegment => ({ x0, y0, x1, y1, w: 0.5, soft: false, wl: false, oc: null, cv: 0 });
  // a quarter circle of radius 90 (0.9 m) hinged at (100, 20), drawn as 12 straight pieces
  const chain = Array.from({ length: 12 }, (_, k) => {
    const t0 = (k / 12) * (Math.PI / 2), t1 = ((k + 1) / 12) * (Math.PI / 2);
    return seg(100 + 90 * Math.cos(t0 + Math.PI / 2), 20 + 90 * Math.sin(t0 + Math.PI / 2), 100 + 90 * Math.cos(t1 + Math.PI / 2), 20 + 90 * Math.sin(t1 + Math.PI / 2));
  });
  it("rebuilds a swing drawn in pieces and reports it once, with its width and hinge", () => {
    const arcs = arcsFromChains(chain, u);
    expect(arcs).toHaveLength(1);
    expect(arcs[0].deg).toBeCloseTo(90, 0);
    const doors = doorsOf(arcs, chain, square, u);
    expect(doors).toEqual([{ w: 0.9, at: [100, 20] }]);
  });
  it("leaves swings away from the outline", () => {
    expect(doorsOf([], chain, square.map((q) => ({ x: q.x + 300, y: q.y })), u)).toEqual([]);
  });
});
