import { describe, expect, it } from "vitest";
import { pageImages, partCounts, splitPage, type PageForParts } from "./tiles";

const page = (n: number, floorPlan: boolean, width = 1000, height = 600, extra: Partial<PageForParts> = {}): PageForParts =>
  ({ page: n, title: `لوحة ${n}`, kind: "مسقط", floorPlan, width, height, ...extra });

describe("page parts", () => {
  it.each([
    [[page(1, true)], { 1: 4 }],
    [[page(1, true, 500, 500), page(2, true, 1000, 1000)], { 1: 2, 2: 2 }],
    [[page(1, true, 500, 500), page(2, true, 1000, 1000), page(3, false)], { 1: 1, 2: 2, 3: 1 }],
    [[page(1, false), page(2, false)], { 1: 1, 2: 1 }],
    [[1, 2, 3, 4].map((n) => page(n, true)), { 1: 1, 2: 1, 3: 1, 4: 1 }],
  ])("%#: spare images go to the largest floor plans", (pages, want) => {
    expect(Object.fromEntries(partCounts(pages))).toEqual(want);
  });

  it("a wide page is cut upright where the fewest short lines cross, with the overlap on both sides", () => {
    // short lines across the middle (480-520); a long one there is not counted
    const segments = [...Array.from({ length: 5 }, (_, i) => ({ x0: 480, y0: 100 + i * 50, x1: 520, y1: 100 + i * 50 })), { x0: 0, y0: 50, x1: 1000, y1: 50 }];
    const parts = splitPage(page(1, true, 1000, 600, { segments }), 2);
    expect(parts.map((p) => [p.index, p.of, p.position])).toEqual([[1, 2, "right"], [2, 2, "left"]]);
    // the cut at 480 (nearest clean place to the middle); each side reaches 15 points past it
    expect(parts[0]!.crop.x).toBeCloseTo(465 / 1000, 6);
    expect(parts[0]!.crop.x + parts[0]!.crop.w).toBeCloseTo(1, 6);
    expect(parts[1]!.crop.w).toBeCloseTo(495 / 1000, 6);
    const tall = splitPage(page(1, true, 600, 1000), 2);
    expect(tall.map((p) => p.position)).toEqual(["top", "bottom"]);
    expect(tall[0]!.crop.h).toBeCloseTo(515 / 1000, 6);
  });

  it("four parts cut both ways within the crop and are numbered right to left, top to bottom", () => {
    const parts = splitPage(page(1, true, 1000, 1000, { crop: { x0: 0.2, y0: 0.2, x1: 0.6, y1: 0.6 } }), 4);
    expect(parts.map((p) => p.position)).toEqual(["top-right", "top-left", "bottom-right", "bottom-left"]);
    for (const p of parts) {
      expect(p.crop.x).toBeGreaterThanOrEqual(0.2 - 1e-9);
      expect(p.crop.x + p.crop.w).toBeLessThanOrEqual(0.6 + 1e-9);
      expect(p.of).toBe(4);
    }
    const images = pageImages([page(2, false), page(1, true)]);
    expect(images.map((i) => [i.page, i.part?.index ?? 0])).toEqual([[1, 1], [1, 2], [2, 0]]);
  });
});
