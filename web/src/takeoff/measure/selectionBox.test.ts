import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { selectionPoints, type Selection } from "./selectionBox";

const hit = (page: number, cx: number, cy: number) => ({ page, cx, cy, box: [cx - 5, cy - 5, cx + 5, cy + 5] });
const meas: Meas[] = [
  { id: "a", kind: "area", areas: [{ page: 1, poly: [[0, 0], [10, 0], [10, 10]] }] },
  { id: "c", kind: "count", hits: [hit(1, 100, 100), hit(1, 200, 100), hit(2, 50, 50), hit(1, 300, 100)], off: [3] },
];
const dims = [{ page: 1, kind: "lin", a: [400, 0], b: [400, 60], c: [420, 30] }];
const seps = [{ page: 1, a: [500, 0], b: [520, 0] }];
const none: Selection = { ids: [], positions: [], dim: null, sep: null };

describe("the box Shift+Z zooms to", () => {
  it.each<[string, Partial<Selection>, number[][]]>([
    ["an area's outline", { ids: ["a"] }, [[0, 0], [10, 0], [10, 10]]],
    ["a count item's counted positions on the sheet, not the excluded one", { ids: ["c"] }, [[95, 95], [105, 105], [195, 95], [205, 105]]],
    ["only the picked positions of an item", { ids: ["c"], positions: [{ id: "c", index: 1 }] }, [[195, 95], [205, 105]]],
    ["a dimension with its line", { dim: 0 }, [[400, 0], [400, 60], [420, 30], [420, 0], [420, 60]]],
    ["a separator line", { sep: 0 }, [[500, 0], [520, 0]]],
  ])("%s", (_name, sel, pts) => {
    expect(selectionPoints(meas, dims, seps, 1, { ...none, ...sel })).toEqual(pts);
  });
});
