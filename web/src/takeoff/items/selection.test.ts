import { describe, expect, it } from "vitest";
import type { Meas, Point } from "../document";
import { boxSelect, candidatesAt, cycle, deleteVertex, dragEdge, edgeDirection, insertVertex, moveSelection, nextPlacement, placeCopy, selectionKinds, selectionNotice, selectSimilar } from "./selection";

const rect = (x: number, y: number, w: number, h: number): Point[] => [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];
const meas: Meas[] = [
  { id: "big", kind: "area", name: "صالة", areas: [{ page: 1, poly: rect(0, 0, 100, 100) }] },
  { id: "small", kind: "area", name: "خزانة", areas: [{ page: 1, poly: rect(40, 40, 20, 20) }] },
  { id: "wall", kind: "length", name: "جدار", lines: [{ page: 1, pts: [[0, 50], [100, 50]] }] },
  { id: "pts", kind: "count", name: "إنارة", hits: [{ page: 1, cx: 50, cy: 50, box: [45, 45, 55, 55] }, { page: 2, cx: 50, cy: 50, box: [45, 45, 55, 55] }] },
  { id: "locked", kind: "area", locked: true, areas: [{ page: 1, poly: rect(0, 0, 100, 100) }] },
  { id: "hidden", kind: "area", hidden: true, areas: [{ page: 1, poly: rect(0, 0, 100, 100) }] },
];

describe("shapes under a point", () => {
  it("lines first, then by size, smallest first; hidden and locked items never", () => {
    expect(candidatesAt(meas, 1, [50, 51], 6).map((c) => c.id)).toEqual(["wall", "pts", "small", "big"]);
    expect(candidatesAt(meas, 1, [90, 10], 6).map((c) => c.id)).toEqual(["big"]);
    expect(candidatesAt(meas, 1, [103, 10], 6).map((c) => c.id)).toEqual(["big"]);
    expect(candidatesAt(meas, 2, [50, 50], 6).map((c) => [c.id, c.index])).toEqual([["pts", 1]]);
  });

  it("Tab walks the candidates and wraps; Shift+Tab goes back", () => {
    const c = candidatesAt(meas, 1, [50, 51], 6);
    expect(cycle(c, c[3]!, 1)).toEqual(c[0]);
    expect(cycle(c, c[0]!, -1)).toEqual(c[3]);
    expect(cycle(c.slice(0, 1), null, 1)).toBeNull();
  });
});

describe("box selection", () => {
  it("left to right takes what lies inside, right to left what it touches", () => {
    expect(boxSelect(meas, 1, [30, 30], [70, 70]).map((s) => s.id)).toEqual(["small", "pts"]);
    expect(boxSelect(meas, 1, [70, 30], [30, 70]).map((s) => s.id)).toEqual(["big", "small", "wall", "pts"]);
  });

  it("reports one item or several, and offers the filter for mixed kinds", () => {
    const sel = boxSelect(meas, 1, [70, 30], [30, 70]);
    expect(selectionNotice(sel)).toMatchObject({ batch: true });
    expect(selectionNotice(sel.filter((s) => s.id === "big"))).toEqual({ notice: "كل المحدد من بند واحد: عدّله من بطاقته.", batch: false });
    expect(selectionKinds(sel)).toEqual({ areas: 2, lines: 1, hits: 1 });
    expect(selectionKinds(sel.filter((s) => s.list === "areas"))).toBeNull();
    expect(selectSimilar(meas[3]!, 1).sel).toEqual([{ id: "pts", list: "hits", index: 0 }]);
  });
});

describe("editing shapes", () => {
  it("inserts a point on the nearest edge and refuses to go below the minimum", () => {
    const r = insertVertex(rect(0, 0, 100, 100), [50, 2], 6, true);
    expect(r).toEqual({ pts: [[0, 0], [50, 0], [100, 0], [100, 100], [0, 100]], index: 1 });
    expect(insertVertex(rect(0, 0, 100, 100), [50, 50], 6, true)).toBeNull();
    expect(deleteVertex(rect(0, 0, 1, 1), 0, true)).toEqual({ pts: [[1, 0], [1, 1], [0, 1]] });
    expect(deleteVertex(rect(0, 0, 1, 1).slice(0, 3), 0, true)).toEqual({ refused: "لا يقل الشكل عن 3 نقاط." });
    expect(deleteVertex([[0, 0], [1, 1]], 0, false)).toHaveProperty("refused");
  });

  it.each<[Point, Point, string]>([[[0, 0], [100, 20], "h"], [[0, 0], [20, 100], "v"], [[0, 0], [100, 30], "d"]])("edge %j-%j is %s", (a, b, d) => {
    expect(edgeDirection(a, b)).toBe(d);
  });

  it("moves the selected shapes of unlocked items", () => {
    const sel = [{ id: "pts", list: "hits" as const, index: 0 }, { id: "wall", list: "lines" as const, index: 0 }, { id: "locked", list: "areas" as const, index: 0 }];
    const out = moveSelection(meas, sel, 10, -5);
    expect((out[3]!.hits as { cx: number; box: number[] }[])[0]).toMatchObject({ cx: 60, cy: 45, box: [55, 40, 65, 50] });
    expect((out[3]!.hits as { cx: number }[])[1]!.cx).toBe(50);
    expect((out[2]!.lines as { pts: Point[] }[])[0]!.pts).toEqual([[10, 45], [110, 45]]);
    expect(out[4]).toBe(meas[4]);
  });
});

describe("dragging edges and placing copies", () => {
  const sq = rect(0, 0, 100, 100);
  it("moves a horizontal edge across itself, ignores small movements and snaps to a drawing line", () => {
    expect(dragEdge(sq, 0, [30, -20], { min: 14, snap: 8 })).toEqual([[0, -20], [100, -20], [100, 100], [0, 100]]);
    expect(dragEdge(sq, 0, [0, -10], { min: 14, snap: 8 })).toEqual(sq);
    const segments = [{ a: [-50, -25] as Point, b: [60, -25.3] as Point }, { a: [500, -18] as Point, b: [600, -18] as Point }];
    expect(dragEdge(sq, 0, [0, -20], { min: 14, snap: 8, segments })[0]![1]).toBeCloseTo(-25.15, 5);
    const right = dragEdge(sq, 1, [-40, 5], { min: 14, snap: 8 });
    expect(right[1]).toEqual([60, 0]);
    expect(right[2]).toEqual([60, 100]);
  });

  it("R turns by 90°, Shift+R by 270°, M mirrors; the copy is centred on the cursor", () => {
    expect(nextPlacement({ turn: 0, mirror: false }, "r", false)).toEqual({ turn: 90, mirror: false });
    expect(nextPlacement({ turn: 90, mirror: false }, "R", true)).toEqual({ turn: 0, mirror: false });
    expect(nextPlacement({ turn: 0, mirror: false }, "m", false)).toEqual({ turn: 0, mirror: true });
    expect(nextPlacement({ turn: 0, mirror: false }, "x", false)).toBeNull();
    const l: Point[] = [[0, 0], [20, 0], [20, 10]];
    expect(placeCopy(l, [100, 100], { turn: 0, mirror: false })).toEqual([[90, 95], [110, 95], [110, 105]]);
    expect(placeCopy(l, [0, 0], { turn: 90, mirror: false })).toEqual([[5, -10], [5, 10], [-5, 10]]);
    expect(placeCopy(l, [0, 0], { turn: 0, mirror: true })).toEqual([[10, -5], [-10, -5], [-10, 5]]);
  });
});
