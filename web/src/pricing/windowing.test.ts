import { describe, expect, it } from "vitest";
import { rowOffsets, rowWindow } from "./windowing";

describe("rows to render", () => {
  const offsets = rowOffsets(Array.from({ length: 1000 }, (_, i) => (i % 10 === 0 ? 30 : 40)));

  it.each([
    ["top", 0, 400, 0],
    ["middle", 20_000, 400, 0],
    ["bottom", 39_000, 1000, 0],
    ["overscan", 20_000, 400, 8],
  ])("covers the viewport exactly at the %s", (_n, top, view, over) => {
    const w = rowWindow(offsets, top, view, over);
    expect(w.before).toBe(offsets[w.start]);
    expect(w.before + (offsets[w.end] - offsets[w.start]) + w.after).toBe(offsets[1000]);
    expect(offsets[w.start]).toBeLessThanOrEqual(Math.min(top, offsets[1000]));
    expect(offsets[w.end]).toBeGreaterThanOrEqual(Math.min(top + view, offsets[1000]));
    expect(w.end - w.start).toBeLessThan(view / 30 + 2 * over + 3);
  });

  it("renders everything without a viewport, and nothing for no rows", () => {
    expect(rowWindow(offsets, 0, 0)).toEqual({ start: 0, end: 1000, before: 0, after: 0 });
    expect(rowWindow(rowOffsets([]), 0, 500)).toEqual({ start: 0, end: 0, before: 0, after: 0 });
  });
});
