import { describe, expect, it } from "vitest";
import { BUILT_IN_TYPES } from "../../plans/rooms";
import type { Meas } from "../document";
import { rectPoly } from "../measure/shapes";
import { adoptThickness, wallOpenings } from "./wallMode";
import { closeFromLines, innerFaces, offsetOutline, togglePick } from "./plines";
import { DEFAULT_WALL, deriveFor, lineRoomName, loadRoomOptions, previewKept, replacedShape, writtenAreas } from "./rooms";
import { hitSep, moveSep, newSep, traceSeps } from "./separators";

const M100 = ((25.4 / 72) * 100) / 1000;

describe("room rules", () => {
  const shape = { page: 1, poly: rectPoly([0, 0], [100, 100]) };
  it.each([
    ["the same room traced again", rectPoly([1, 1], [99, 100]), 0],
    ["slightly bigger, centred inside", rectPoly([-0.5, -0.5], [100.5, 100.5]), 0],
    ["much bigger", rectPoly([-10, -10], [110, 110]), -1],
    ["a small room inside", rectPoly([10, 10], [30, 30]), 0],
    ["beside it", rectPoly([150, 0], [250, 100]), -1],
  ])("%s", (_, poly, want) => {
    expect(replacedShape(poly, 1, [shape])).toBe(want);
    expect(replacedShape(poly, 2, [shape])).toBe(-1);
  });

  it("asks to split at several written areas and to choose at one that differs", () => {
    expect(writtenAreas([18.5, 12.0], 30.4)).toEqual({ kind: "split", values: [18.5, 12] });
    expect(writtenAreas([18.5], 18.7)).toEqual({ kind: "choose", value: 18.5 });
    expect(writtenAreas([18.5, 18.5], 18.5)).toBeNull();
    expect(writtenAreas([], 18.5)).toBeNull();
  });

  it("keeps a preview inside the drawing area and below a quarter of the page", () => {
    const main = { x0: 100, y0: 100, x1: 500, y1: 400 };
    expect(previewKept([rectPoly([120, 120], [200, 200])], main, 600, 500)).toBe(true);
    expect(previewKept([rectPoly([85, 120], [200, 200])], main, 600, 500)).toBe(true);
    expect(previewKept([rectPoly([50, 120], [200, 200])], main, 600, 500)).toBe(false);
    expect(previewKept([rectPoly([100, 100], [500, 400])], main, 600, 500)).toBe(false);
  });

  it("makes the derive of new rooms from the options, a room type, or walls only", () => {
    expect(deriveFor(loadRoomOptions(null))).toEqual({ ceil: true, skirt: true, walls: true, h: 3 });
    const bath = BUILT_IN_TYPES.find((t) => t.id === "bath")!;
    expect(deriveFor(loadRoomOptions(null), bath)).toMatchObject({ rt: bath.name, h: bath.h, items: bath.items });
    expect(deriveFor({ ceil: true, skirt: true, walls: true, h: 2.8 }, null, true)).toEqual({ walls: true, ceil: false, skirt: false, h: 2.8, wallsOnly: true });
    const mem = new Map([["brs-tk-room", '{"h":"x","ceil":false}']]);
    expect(loadRoomOptions({ getItem: (k) => mem.get(k) ?? null, setItem: () => undefined })).toEqual({ ceil: false, skirt: true, walls: true, h: 3 });
  });

  it("names a length line after the smallest room holding most of its points", () => {
    const list: Meas[] = [
      { id: "a", kind: "area", name: "FLAT", areas: [{ page: 1, poly: rectPoly([0, 0], [1000, 1000]) }] },
      { id: "b", kind: "area", name: "مساحة 2", areas: [{ page: 1, poly: rectPoly([0, 0], [100, 100]), name: "BATH" }, { page: 1, poly: rectPoly([500, 500], [600, 600]) }] },
    ];
    expect(lineRoomName([[10, 10], [50, 10], [90, 10], [90, 90], [150, 90]], 1, list)).toBe("BATH");
    expect(lineRoomName([[10, 10], [150, 10], [300, 10]], 1, list)).toBe("FLAT");
    expect(lineRoomName([[510, 510], [590, 590]], 1, list)).toBeNull();
    expect(lineRoomName([[10, 10], [50, 10]], 2, list)).toBeNull();
  });
});

describe("separators", () => {
  const seps = [{ page: 1, a: [0, 0], b: [100, 0] }, { page: 2, a: [0, 0], b: [100, 0] }, { page: 1, a: "bad" }] as Record<string, unknown>[];
  it("ignore a second click within 2 px and are picked by an end or the line", () => {
    expect(newSep(1, [0, 0], [1, 0], 1)).toBeNull();
    expect(newSep(1, [0, 0], [1, 0], 3)).toEqual({ page: 1, a: [0, 0], b: [1, 0] });
    expect(hitSep(seps, 1, [96, 3], 1)).toEqual({ at: 0, part: "b" });
    expect(hitSep(seps, 1, [50, 5], 1)).toEqual({ at: 0, part: "whole" });
    expect(hitSep(seps, 1, [50, 6], 1)).toBeNull();
    expect(hitSep(seps, 1, [50, 6], 2)).toBeNull();
    expect(hitSep(seps, 1, [50, 2], 2)).toEqual({ at: 0, part: "whole" });
  });

  it("move by an end or whole and reach the tracing of their page only", () => {
    expect(moveSep(seps, 0, "a", [5, 5])[0]).toEqual({ page: 1, a: [5, 5], b: [100, 0] });
    expect(moveSep(seps, 0, "whole", [5, 5])[0]).toEqual({ page: 1, a: [5, 5], b: [105, 5] });
    expect(traceSeps(seps, 1)).toEqual([[0, 0, 100, 0]]);
  });
});

describe("shapes from picked lines", () => {
  const s = (x0: number, y0: number, x1: number, y1: number) => ({ x0, y0, x1, y1 });
  it("close through the crossings of consecutive sides, picked again to remove", () => {
    const sides = [s(10, 0, 90, 0), s(100, 10, 100, 90), s(90, 100, 10, 100), s(0, 90, 0, 10)];
    expect(closeFromLines(sides)).toEqual([[0, 0], [100, 0], [100, 100], [0, 100]]);
    expect(closeFromLines(sides.slice(0, 2))).toBeNull();
    const t = togglePick(sides, sides[1]!);
    expect(t).toEqual({ picked: [sides[0], sides[2], sides[3]], added: false });
    expect(togglePick(t.picked, sides[1]!).added).toBe(true);
  });

  it("move sides on a wall's outer face to its inner face and offset the outline", () => {
    // Outer faces picked; the inner faces lie 20 points inside, furniture 200 points away is not a face.
    const outer = [s(0, 0, 200, 0), s(200, 0, 200, 200), s(200, 200, 0, 200), s(0, 200, 0, 0)];
    const drawn = [s(20, 20, 180, 20), s(180, 20, 180, 180), s(180, 180, 20, 180), s(20, 180, 20, 20), s(20, 100, 180, 100)];
    expect(innerFaces(outer, drawn, 0.45 / M100).moved).toBe(0);
    const r = innerFaces(outer, drawn, 25);
    expect(r.moved).toBe(4);
    expect(closeFromLines(r.sides)).toEqual([[20, 20], [180, 20], [180, 180], [20, 180]]);
    const out = offsetOutline([[0, 0], [100, 0], [100, 100], [0, 100]], 10 * M100 * 100, M100);
    expect(out[0]![0]).toBeCloseTo(-10, 6);
  });
});

describe("wall mode", () => {
  it("takes a detected thickness that differs by at least 1 cm", () => {
    expect(adoptThickness(DEFAULT_WALL, 25)).toEqual({ ...DEFAULT_WALL, t: 25 });
    expect(adoptThickness(DEFAULT_WALL, 20.4)).toBeNull();
    expect(adoptThickness(DEFAULT_WALL, 4)).toBeNull();
    expect(adoptThickness(DEFAULT_WALL, null)).toBeNull();
  });

  it("finds the doors and windows counted on a wall with their sizes", () => {
    const list: Meas[] = [
      { id: "d", kind: "count", name: "باب خشب", hits: [{ page: 1, cx: 50, cy: 5 }, { page: 1, cx: 50, cy: 40 }, { page: 2, cx: 50, cy: 0 }] },
      { id: "w", kind: "count", name: "W1 نافذة 150x120", hits: [{ page: 1, cx: 80, cy: -3 }], off: [] },
      { id: "x", kind: "count", name: "نقطة إنارة", hits: [{ page: 1, cx: 60, cy: 0 }] },
    ];
    // 20 cm wall at 1:100: reach = 0.4 m = 11.3 points.
    expect(wallOpenings([[0, 0], [100, 0]], 1, 20, M100, list)).toEqual([
      { id: "d", kind: "door", n: 1, w: 0.9, h: 2.1 },
      { id: "w", kind: "window", n: 1, w: 1.5, h: 1.2 },
    ]);
  });
});
