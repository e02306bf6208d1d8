import { describe, expect, it } from "vitest";
import { arcLength, isCoveredBy, offsetPolygon, sizeBesideLine, unionArea, unionPerimeter, wallCentreSnap, wallPairs } from "./geometry";
import { polygonArea, type Pt } from "./trace";

const rect = (x0: number, y0: number, x1: number, y1: number): Pt[] => [{ x: x0, y: y0 }, { x: x1, y: y0 }, { x: x1, y: y1 }, { x: x0, y: y1 }];

describe("plane geometry", () => {
  it.each([
    ["two overlapping squares", [rect(0, 0, 10, 10), rect(5, 5, 15, 15)], [], 175],
    ["a square less a hole", [rect(0, 0, 10, 10)], [rect(2, 2, 4, 4)], 96],
    ["a triangle and a square crossing it", [[{ x: 0, y: 0 }, { x: 20, y: 0 }, { x: 10, y: 20 }], rect(5, 5, 15, 8)], [], 200],
    ["a cut larger than the shape", [rect(0, 0, 4, 4)], [rect(-1, -1, 5, 5)], 0],
  ])("area of %s", (_, add, sub, want) => {
    expect(unionArea(add, sub)).toBeCloseTo(want, 6);
  });

  it("a polygon is covered when at most 0.5 % of it sticks out", () => {
    expect(isCoveredBy(rect(0, 0, 10, 10), [rect(0, 0, 10, 9.96)])).toBe(true);
    expect(isCoveredBy(rect(0, 0, 10, 10), [rect(0, 0, 10, 9.9)])).toBe(false);
  });

  it.each([
    ["two squares side by side count their shared edge not at all", [rect(0, 0, 10, 10), rect(10, 0, 20, 10)], 60],
    ["overlapping squares", [rect(0, 0, 10, 10), rect(5, 5, 15, 15)], 60],
    ["a square inside another", [rect(0, 0, 30, 30), rect(10, 10, 20, 20)], 120],
  ])("boundary of %s", (_, polys, want) => {
    expect(unionPerimeter(polys)).toBeCloseTo(want, 6);
  });

  it("offsets outwards and inwards whatever the winding, and cuts a needle corner", () => {
    for (const p of [rect(0, 0, 10, 10), rect(0, 0, 10, 10).reverse()]) {
      expect(polygonArea(offsetPolygon(p, 1))).toBeCloseTo(144, 6);
      expect(polygonArea(offsetPolygon(p, -1))).toBeCloseTo(64, 6);
    }
    const needle = [{ x: 0, y: 0 }, { x: 100, y: 2 }, { x: 0, y: 4 }];
    const out = offsetPolygon(needle, 1);
    expect(out).toHaveLength(4);
    for (const q of out) expect(Math.hypot(q.x - 100, q.y - 2)).toBeLessThan(110);
  });

  it("measures arcs the short way or through a point", () => {
    const c = { x: 0, y: 0 };
    expect(arcLength(c, 2, { x: 2, y: 0 }, { x: 0, y: 2 })).toBeCloseTo(Math.PI, 6);
    expect(arcLength(c, 2, { x: 2, y: 0 }, { x: 0, y: 2 }, { x: -2, y: 0 })).toBeCloseTo(3 * Math.PI, 6);
  });
});

describe("wall snaps and written sizes", () => {
  // a wall 20 thick along y = 0..20 from x = 0 to 200, and one along x = 180..200 going down to y = 200
  const segs = [
    { x0: 0, y0: 0, x1: 200, y1: 0 }, { x0: 0, y0: 20, x1: 180, y1: 20 },
    { x0: 200, y0: 0, x1: 200, y1: 200 }, { x0: 180, y0: 20, x1: 180, y1: 200 },
  ];
  it("moves a point inside a wall onto its centre line", () => {
    const s = wallCentreSnap({ x: 80, y: 6 }, segs, 2, 5, 40)!;
    expect(s).toMatchObject({ x: 80, y: 10, thickness: 20, corner: false });
  });
  it("snaps to the crossing of two walls near a corner", () => {
    const s = wallCentreSnap({ x: 179, y: 18.5 }, segs, 2, 5, 40)!;
    expect(s.corner).toBe(true);
    expect(s.x).toBeCloseTo(190, 6);
    expect(s.y).toBeCloseTo(10, 6);
  });
  it("finds no wall far from any pair", () => {
    expect(wallCentreSnap({ x: 80, y: 120 }, segs, 2, 5, 40)).toBeNull();
  });
  it.each([
    [[{ s: "60x60", x: 50, y: 5 }], null],
    [[{ s: "600x600", x: 50, y: 5 }], [600, 600]],
    [[{ s: "20×40 سم", x: 50, y: 5 }], [200, 400]],
    [[{ s: "600x600", x: 50, y: 5 }, { s: "300x300", x: 60, y: 5 }], null],
    [[{ s: "600x600", x: 50, y: 90 }], null],
  ])("size beside a line: %j", (texts, want) => {
    expect(sizeBesideLine(texts, { x0: 0, y0: 0, x1: 100, y1: 0 }, 10)).toEqual(want);
  });
  it("needs one side near the expected width when one is given", () => {
    const texts = [{ s: "200x600", x: 50, y: 5 }];
    expect(sizeBesideLine(texts, { x0: 0, y0: 0, x1: 100, y1: 0 }, 10, 210)).toEqual([200, 600]);
    expect(sizeBesideLine(texts, { x0: 0, y0: 0, x1: 100, y1: 0 }, 10, 300)).toBeNull();
  });
});

describe("wall pairs from a picked line", () => {
  // two walls 20 units thick drawn as two lines each: 200 long and 100 long, and a stray line
  const segs = [
    { x0: 0, y0: 0, x1: 200, y1: 0 }, { x0: 0, y0: 20, x1: 200, y1: 20 },
    { x0: 300, y0: 0, x1: 300, y1: 100 }, { x0: 320, y0: 0, x1: 320, y1: 100 },
    { x0: 0, y0: 200, x1: 50, y1: 260 },
  ];
  it("takes the width from the picked wall and gives every wall of that width its centre line once", () => {
    const r = wallPairs(segs, { x: 100, y: 2 }, 5, 40)!;
    expect(r.width).toBeCloseTo(20);
    expect(r.pieces).toHaveLength(2);
    expect(r.length).toBeCloseTo(300);
    expect(r.pieces[0]).toMatchObject({ y0: 10, y1: 10 });
    expect(r.paired).toBeCloseTo(600 / (600 + Math.hypot(50, 60)), 3);
  });
  it("finds nothing without a parallel line in the allowed range", () => {
    expect(wallPairs(segs, { x: 100, y: 2 }, 25, 40)).toBeNull();
  });
});
