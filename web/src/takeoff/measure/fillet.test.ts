import { expect, it } from "vitest";
import { filletPolygon } from "./fillet";
import { polyArea, rectPoly } from "./shapes";

it("rounds the corners that fit the radius and counts those too short", () => {
  // A 100 x 100 square with radius 10: each corner loses (1 - π/4) r² of area.
  const sq = filletPolygon(rectPoly([0, 0], [100, 100]), 10);
  expect([sq.rounded, sq.short]).toEqual([4, 0]);
  expect(polyArea(sq.poly)).toBeCloseTo(10000 - 4 * (1 - Math.PI / 4) * 100, 0);
  expect(sq.ctrl).toHaveLength(8);
  expect(Object.keys(sq.arcs)).toEqual(["0", "2", "4", "6"]);
  const mid = sq.arcs["0"]!;
  expect(Math.hypot(mid[0] - 10, mid[1] - 10)).toBeCloseTo(10, 6);
  // A 100 x 12 strip: the radius 10 needs tangents of 10, more than half of the short sides.
  const strip = filletPolygon(rectPoly([0, 0], [100, 12]), 10);
  expect([strip.rounded, strip.short]).toEqual([0, 4]);
  expect(strip.poly).toHaveLength(4);
  expect(filletPolygon(rectPoly([0, 0], [10, 10]), 0).rounded).toBe(0);
});
