import { expect, it } from "vitest";
import type { Meas } from "../document";
import { countClick } from "./count";

it("adds a position, and a click near one removes it and renumbers the exclusions", () => {
  let m: Meas = { id: "c", kind: "count", hits: [] };
  m = countClick(m, 1, [100, 100], 1, 5).item;
  m = countClick(m, 1, [200, 100], 1, 5).item;
  m = countClick(m, 1, [300, 100], 1, 5).item;
  expect((m.hits as unknown[]).length).toBe(3);
  m = { ...m, off: [0, 2] };
  // Within 1.5 marker sizes (box 10 → 15 points) of the second position.
  const r = countClick(m, 1, [212, 104], 1, 5);
  expect(r.added).toBe(false);
  expect((r.item.hits as { cx: number }[]).map((h) => h.cx)).toEqual([100, 300]);
  expect(r.item.off).toEqual([0, 1]);
  // A large marker reaches farther; on another sheet nothing is removed.
  expect(countClick({ ...m, mks: "l" }, 1, [220, 100], 1, 5).added).toBe(false);
  expect(countClick(m, 1, [220, 100], 1, 5).added).toBe(true);
  expect(countClick(m, 2, [200, 100], 1, 5).added).toBe(true);
  // The 8-pixel floor counts on screen: zoomed out, a tiny marker still removes from 8 px.
  const tiny: Meas = { id: "t", kind: "count", hits: [{ page: 1, cx: 0, cy: 0, box: [0, 0, 0, 0] }] };
  expect(countClick(tiny, 1, [30, 0], 0.25, 1).added).toBe(false);
});
