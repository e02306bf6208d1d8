import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { dxfOf, room } from "../testing/hostileDrawings";
import { Geometry } from "./geometry";
import { parseDxf } from "./parse";
import { checkUnit, dxfToPdf } from "./render";

const pairs = (...kv: (string | number)[]) => kv.map((v) => `${v}\n`).join("");

async function geometryOf(text: string): Promise<Geometry> {
  const g = new Geometry(await parseDxf(text));
  await g.run();
  return g;
}

describe("the geometry of a drawing", () => {
  // a line from (1, 0) to (2, 0); an extrusion towards negative z draws it mirrored, as the first extrusion says
  it.each([
    ["no extrusion", [], [1, 0, 2, 0]],
    ["towards positive z", [230, 1], [1, 0, 2, 0]],
    ["towards negative z", [230, -1], [-1, 0, -2, 0]],
    ["the first of two counts", [230, -1, 230, 1], [-1, 0, -2, 0]],
    ["an unreadable first one is none", [230, "nan", 230, -1], [1, 0, 2, 0]],
  ])("draws a line with %s", async (_, extrusion, want) => {
    const g = await geometryOf(dxfOf("", pairs(0, "LINE", 8, "A", 10, 1, 20, 0, 11, 2, 21, 0, ...extrusion)));
    expect(g.n).toBe(1);
    expect([...g.segs.subarray(0, 4)]).toEqual(want);
  });

  it("keeps no line ends for a block's line drawn out of range by its insert", async () => {
    const blk = pairs(0, "BLOCK", 8, "0", 2, "P", 70, 0, 10, 0, 20, 0) + pairs(0, "LINE", 8, "0", 10, 0, 20, 0, 11, 10, 21, 0) + pairs(0, "ENDBLK", 8, "0");
    const insert = (scale: number) => pairs(0, "INSERT", 8, "A", 2, "P", 10, 0, 20, 0, 41, scale);
    const g = await geometryOf(dxfOf(blk, pairs(0, "LINE", 8, "A", 10, 0, 20, 0, 11, 4, 21, 0) + insert(1e308) + insert(2)));
    expect(g.n).toBe(2);
    expect(g.lineCount).toBe(2);
    expect([...g.lineEnds.subarray(0, 10)]).toEqual([0, 0, 4, 0, 4, 0, 0, 20, 0, 20]);
  });

  it("keeps each entity's segments with the box around them, an insert's as well as a line's", async () => {
    const blk = pairs(0, "BLOCK", 8, "0", 2, "P", 70, 0, 10, 0, 20, 0) + pairs(0, "LINE", 8, "0", 10, 0, 20, 0, 11, 1, 21, 2) + pairs(0, "ENDBLK", 8, "0");
    const ents = pairs(0, "LINE", 8, "A", 10, 5, 20, 5, 11, 3, 21, 9) + pairs(0, "TEXT", 8, "A", 10, 0, 20, 0, 40, 1, 1, "x") +
      pairs(0, "INSERT", 8, "A", 2, "P", 10, 10, 20, 0, 70, 2, 44, 3);
    const g = await geometryOf(dxfOf(blk, ents));
    expect([...g.items.subarray(0, 3 * g.itemCount)]).toEqual([0, 0, 1, 2, 1, 3]);
    expect([...g.itemBoxes.subarray(0, 4 * g.itemCount)]).toEqual([3, 5, 5, 9, 10, 0, 14, 2]);
  });
});

describe("the unit told by door swings", () => {
  // the cells of line ends as a map of lists, as the check was first written
  function reference(g: Geometry, unitM: number): number {
    const W = g.swings, L = g.lineEnds;
    if (g.swingCount < 3) return unitM;
    const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
    const rs = Array.from({ length: g.swingCount }, (_, s) => W[3 * s + 2]);
    const cell = Math.max(1e-9, median(rs) * 0.15);
    const key = (x: number, y: number) => Math.round(x / cell) * 67_108_864 + Math.round(y / cell);
    const ends = new Map<number, number[]>();
    for (let i = 0; i < g.lineCount; i++) {
      for (const k of [key(L[5 * i], L[5 * i + 1]), key(L[5 * i + 2], L[5 * i + 3])]) ends.set(k, [...(ends.get(k) ?? []), i]);
    }
    const radii = rs.filter((r, s) => {
      const x = W[3 * s], y = W[3 * s + 1], cx = Math.round(x / cell), cy = Math.round(y / cell);
      for (let dx = -1; dx <= 1; dx++) {
        for (let dy = -1; dy <= 1; dy++) {
          for (const i of ends.get((cx + dx) * 67_108_864 + cy + dy) ?? []) {
            const near = Math.min(Math.hypot(L[5 * i] - x, L[5 * i + 1] - y), Math.hypot(L[5 * i + 2] - x, L[5 * i + 3] - y));
            if (near <= r * 0.15 && Math.abs(L[5 * i + 4] - r) <= r * 0.15) return true;
          }
        }
      }
      return false;
    });
    if (radii.length < 3) return unitM;
    const r = median(radii);
    if (r * unitM >= 0.5 && r * unitM <= 1.6) return unitM;
    return [0.001, 0.01, 0.0254, 0.1, 0.3048, 1].reduce((best, u) => (Math.abs(Math.log((r * u) / 0.9)) < Math.abs(Math.log((r * best) / 0.9)) ? u : best), unitM);
  }

  // doors of a leaf and a quarter swing each, some with the leaf a little off or too short, around zero, far out or on
  // cell edges; and lines at huge coordinates whose cells run out of precision
  const door = fc.record({
    x: fc.oneof(fc.double({ min: -50, max: 50, noNaN: true }), fc.constantFrom(0, -0, 1e15, -1e15, 1e300)),
    y: fc.oneof(fc.double({ min: -50, max: 50, noNaN: true }), fc.constantFrom(0, -0, 3e16)),
    r: fc.constantFrom(0.9, 0.8, 900, 850, 36),
    off: fc.constantFrom(0, 0.05, 0.2),
    stretch: fc.constantFrom(1, 1.1, 1.15, 0.85, 1.3),
  });
  it("finds the same unit as a map of line ends would, whatever the doors", async () => {
    await fc.assert(fc.asyncProperty(fc.array(door, { minLength: 3, maxLength: 12 }), async (doors) => {
      const ents = doors.map(({ x, y, r, off, stretch }) =>
        pairs(0, "LINE", 8, "D", 10, x + off * r, 20, y, 11, x + off * r + r * stretch, 21, y) + pairs(0, "ARC", 8, "D", 10, x, 20, y, 40, r, 50, 0, 51, 90)).join("");
      const g = await geometryOf(dxfOf("", ents));
      for (const unit of [0.001, 1]) expect(checkUnit(g, unit)).toBe(reference(g, unit));
    }), { numRuns: 300 });
  });
});

describe("the pages of model space", () => {
  // two rooms 20 m apart are two pages, and so are two rooms 20 km apart, whose cells are too many for one grid
  it.each([["near", 20], ["far", 20_000]])("makes one page per room when they lie %s", async (_, apart) => {
    const r = await dxfToPdf(dxfOf("", room() + room(apart, apart)), null);
    expect(r.scales).toEqual([5, 5]);
  });
});
