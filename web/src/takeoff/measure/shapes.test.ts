import { describe, expect, it } from "vitest";
import { areaQuantity, checkArea, checkLine, circlePoly, circumcircle, distanceReport, lengthQuantity, pointAt, polyArea, rectPoly, subtractedShape, typedRect } from "./shapes";

const M100 = ((25.4 / 72) * 100) / 1000;

describe("shapes of the tools", () => {
  it("builds rectangles and circles, and no circle through points on one line", () => {
    expect(polyArea(rectPoly([10, 10], [40, 30]))).toBe(600);
    expect(polyArea(circlePoly([0, 0], 10))).toBeCloseTo(Math.PI * 100, 1);
    const c = circumcircle([1, 0], [0, 1], [-1, 0]);
    expect(c?.c[0]).toBeCloseTo(0, 9);
    expect(c?.c[1]).toBeCloseTo(0, 9);
    expect(c?.r).toBeCloseTo(1, 9);
    expect(circumcircle([0, 0], [1, 1], [2, 2])).toBeNull();
  });

  it("reports distances in metres and places typed lengths and rectangles", () => {
    expect(distanceReport([0, 0], [3 / M100, 4 / M100], M100)).toEqual({ d: "5.00", dx: "3.00", dy: "4.00" });
    const p = pointAt([0, 0], [0, -20], 2.5, M100)!;
    expect(p[0]).toBeCloseTo(0, 9);
    expect(p[1] * M100).toBeCloseTo(-2.5, 9);
    expect(pointAt([0, 0], [0, 0], 2, M100)).toBeNull();
    const r = typedRect("4x3", [100, 100], [50, 150], M100)!;
    expect((100 - r[0]) * M100).toBeCloseTo(4, 9);
    expect((r[1] - 100) * M100).toBeCloseTo(3, 9);
    expect(typedRect("٤×٣٫٥", [0, 0], [1, 1], M100)![1] * M100).toBeCloseTo(3.5, 9);
    expect(typedRect("4", [0, 0], [1, 1], M100)).toBeNull();
    expect(typedRect("4x-3", [0, 0], [1, 1], M100)).toBeNull();
  });

  it("refuses shapes too small on screen", () => {
    expect(checkArea([[0, 0], [1, 0]], 1)).toBe("few");
    expect(checkArea(rectPoly([0, 0], [5, 5]), 1)).toBe("small");
    expect(checkArea(rectPoly([0, 0], [5, 5]), 2)).toBe("ok");
    expect(checkLine([[0, 0], [3, 0]], 1)).toBe("short");
    expect(checkLine([[0, 0], [3, 0]], 2)).toBe("ok");
    expect(checkLine([[0, 0]], 2)).toBe("few");
  });
});

describe("deductions", () => {
  const room = { page: 1, poly: rectPoly([0, 0], [100, 100]) };
  const hole = { page: 1, poly: rectPoly([10, 10], [30, 30]), sub: true };
  it.each([
    ["inside a shape of the item", rectPoly([40, 40], [60, 60]), [room], false, "inside"],
    ["deduction mode", rectPoly([200, 200], [260, 260]), [room], true, "deduction"],
    ["overlapping the edge", rectPoly([90, 40], [120, 60]), [room], false, null],
    ["almost the whole shape", rectPoly([1, 1], [99, 99]), [room], false, null],
    ["inside a subtracted shape", rectPoly([12, 12], [20, 20]), [room, hole], false, null],
    ["on another sheet", rectPoly([40, 40], [60, 60]), [{ ...room, page: 2 }], false, null],
  ] as const)("%s", (_, poly, shapes, deduction, want) => {
    expect(subtractedShape(poly, 1, shapes, deduction)).toBe(want);
  });

  it("measures an item as its shapes less its subtracted ones, per sheet scale", () => {
    const side = 10 / M100; // 10 m
    const shapes = [
      { page: 1, poly: rectPoly([0, 0], [side, side]) },
      { page: 1, poly: rectPoly([0, 0], [side / 2, side / 2]), sub: true },
      { page: 2, poly: rectPoly([0, 0], [side, side]) },
    ];
    expect(areaQuantity(shapes, (p) => (p === 1 ? 100 : null))).toBeCloseTo(75, 6);
    expect(areaQuantity(shapes, () => 100)).toBeCloseTo(175, 6);
    expect(lengthQuantity([{ page: 1, pts: [[0, 0], [side, 0], [side, side]] }], () => 100)).toBeCloseTo(20, 6);
  });
});
