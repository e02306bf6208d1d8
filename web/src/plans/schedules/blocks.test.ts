import { describe, expect, it } from "vitest";
import { BLOCKS_PREFIX } from "../dxfpdf/render";
import { blockKinds, blockPositions, hatchOutlines, hatchTypes, readBlockData, withoutLayers } from "./blocks";

const sq = (x: number, y: number, s: number) => [x, y, x + s, y, x + s, y + s, x, y + s];
const record = {
  n: ["DOOR-90", "GRID_BUBBLE", "FRAME"],
  // page, kind, box
  h: [[1, 0, 10, 10, 20, 20], [1, 0, 40, 10, 50, 20], [2, 0, 10, 10, 20, 20], [1, 1, 0, 0, 5, 5], [1, 2, 0, 0, 500, 10], [1, 0, 40, 10, 50, 20]],
  hi: [1, 2, 3, 4, 5, 2],
  hl: ["A-DOOR", "A-DOOR", "A-DOOR", "S-GRID", "0", "A-DOOR"],
  hn: ["A-FLOR · ANSI31", "A-ANNO · SOLID", "A-FLOR · SOLID"],
  // a 100 x 100 point square with a 50 x 50 hole, and an overlapping second one
  hh: [[[1, 0, 1, 1], sq(0, 0, 100), sq(25, 25, 50)], [[1, 0, 1], sq(50, 0, 100)], [[1, 1, 1], sq(0, 0, 10)], [[2, 2, 1], sq(0, 0, 72)]],
  hhi: [10, 11, 12, 13],
};
const info = (rec: unknown, kw = "brs-cad-scale=100,50 brs-cad-map=0") => ({ Subject: BLOCKS_PREFIX + JSON.stringify(rec), Keywords: kw });

describe("block data of a drawing's PDF", () => {
  it("refuses missing prefix, bad JSON and missing lists", () => {
    expect(readBlockData({ Subject: "x" })).toBeNull();
    expect(readBlockData({ Subject: BLOCKS_PREFIX + "{bad" })).toBeNull();
    expect(readBlockData(info({ n: [] }))).toBeNull();
    expect(readBlockData(info([]))).toBeNull();
    expect(readBlockData(null)).toBeNull();
  });

  it("counts a source block once and keeps lists only of the right length", () => {
    const d = readBlockData(info(record))!;
    expect(d.items).toHaveLength(5);
    expect(d.scales).toEqual(new Map([[1, 100], [2, 50]]));
    expect(blockPositions(d, "DOOR-90")).toEqual([
      { page: 1, cx: 15, cy: 15, box: [10, 10, 20, 20] }, { page: 1, cx: 45, cy: 15, box: [40, 10, 50, 20] }, { page: 2, cx: 15, cy: 15, box: [10, 10, 20, 20] },
    ]);
    expect(blockPositions(d, "DOOR-90", new Set([2]))).toHaveLength(1);
    const short = readBlockData(info({ ...record, hi: [1], hl: ["x"] }))!;
    expect(short.items).toHaveLength(6);
    expect(short.items[0].layer).toBeUndefined();
  });

  it("hides annotation and page-wide kinds and marks kinds repeated on sheets", () => {
    const d = readBlockData(info(record))!;
    const kinds = blockKinds(d, 1, { w: 600, h: 400 });
    expect(kinds.map((k) => [k.name, k.count, k.hidden])).toEqual([["DOOR-90", 3, false], ["GRID_BUBBLE", 1, true], ["FRAME", 1, true]]);
    expect(kinds[0].repeated).toBe(false);
    const same = readBlockData(info({ n: ["WC"], h: [[1, 0, 0, 0, 1, 1], [2, 0, 0, 0, 1, 1]] }))!;
    expect(blockKinds(same, 1, { w: 600, h: 400 })[0].repeated).toBe(true);
    expect(blockKinds(d, 1, { w: 600, h: 400 }, new Set(["A-DOOR"])).map((k) => k.name)).toEqual(["GRID_BUBBLE", "FRAME"]);
  });

  it("unites outer loops minus holes for the area of a hatch type", () => {
    const d = readBlockData(info(record))!;
    const types = hatchTypes(d);
    const flor = types.find((t) => t.name === "A-FLOR · ANSI31")!;
    // (100x100 ∪ 100x100 shifted 50) − 50x50 hole = 15000 − 2500 = 12500 pt²; at 1:100 one point is 0.035278 m
    const m = (25.4 / 72) * 100 / 1000;
    expect(flor.perPage.get(1)).toBeCloseTo(12500 * m * m, 1);
    expect(flor.hidden).toBe(false);
    expect(types.find((t) => t.name === "A-ANNO · SOLID")).toMatchObject({ hidden: true, solid: true, label: "A-ANNO" });
    expect(types.find((t) => t.name === "A-FLOR · SOLID")!.total).toBeCloseTo(((72 * 25.4) / 72 * 50 / 1000) ** 2, 2);
    expect(hatchOutlines(d, "A-FLOR · ANSI31").map((o) => o.hole)).toEqual([false, true, false]);
    expect(hatchTypes(d, new Set(["A-FLOR"])).map((t) => t.name)).toEqual(["A-ANNO · SOLID"]);
    const less = withoutLayers(d, new Set(["A-FLOR", "A-DOOR"]));
    expect([less.items.length, less.hatches.length]).toEqual([2, 1]);
    expect(withoutLayers(d, new Set())).toBe(d);
  });
});
