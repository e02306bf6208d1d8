import { describe, expect, it } from "vitest";
import { lineChoices, metresPerPoint, PageStore, traceRooms, validGeometry, type TracedRoom } from "./trace";
import { furnitureLines } from "./obstacles";
import { at, box, planGeometry, type M } from "./testPlans";

// Two rooms, 4 x 4 m and 3 x 4 m, with a partition at x = 4 and a doorway in it.
const twoRooms = (from: number, to: number): M[] => [...box(0, 0, 7, 4), [4, 0, 4, from], [4, to, 4, 4]];
const trace = (lines: M[], seeds: { x: number; y: number }[], opts = {}) => traceRooms(planGeometry(lines, opts), { scale: 100, n: 3 }, seeds);

// full-page rasters: slower than most unit tests when the whole suite runs at once
describe("room tracing", { timeout: 30_000 }, () => {
  it("closes a 0.9 m door at the 1 m gap and snaps the outline to the wall lines", () => {
    const r = trace(twoRooms(1.5, 2.4), [at(2, 2)]) as TracedRoom;
    expect(r).toMatchObject({ page: 3, scale: 100, gap: 1 });
    expect(r.area).toBeCloseTo(16, 1);
    expect(r.perim).toBeCloseTo(16, 0);
    expect(r.polys).toHaveLength(1);
  });

  it("a 2 m opening leaks at every gap: the smallest gap's result, both rooms together", () => {
    const r = trace(twoRooms(1, 3), [at(2, 2)]) as TracedRoom;
    expect(r.gap).toBe(0.04);
    expect(r.area).toBeGreaterThan(26);
    expect(r.area).toBeLessThan(28.1);
  });

  it("a closed room among others snaps to all four wall lines", () => {
    const lines: M[] = [];
    for (let x = 0; x < 12; x += 4) for (let y = 0; y < 9; y += 3) lines.push(...box(x, y, x + 4, y + 3));
    const r = trace(lines, [at(6, 4.5)]) as TracedRoom;
    expect(r.area).toBeCloseTo(12, 1);
    expect(r.perim).toBeCloseTo(14, 1);
    expect(r.gap).toBe(0.04);
  });

  it("a click outside every closed room is a leak, not the page", () => {
    expect(trace(twoRooms(1.5, 2.4), [at(12, 12)])).toBe("leak");
  });

  it("a closet under 1.5 m² fails as too small", () => {
    expect(trace(box(0, 0, 1, 1), [at(0.5, 0.5)])).toBe("small");
  });

  it("two seeds in adjacent rooms give one outline list with the summed area", () => {
    const lines = twoRooms(1.5, 2.4);
    const a = trace(lines, [at(2, 2)]) as TracedRoom, b = trace(lines, [at(5.5, 2)]) as TracedRoom;
    const both = trace(lines, [at(2, 2), at(5.5, 2)]) as TracedRoom;
    expect(b.area).toBeCloseTo(12, 0);
    expect(both.area).toBeGreaterThan(0.95 * (a.area + b.area));
    expect(both.area).toBeLessThan(1.02 * (a.area + b.area));
  });

  it("with wall-marked lines, the door swing's arc and leaf do not close the doorway", () => {
    // a bathroom 2 x 2.5 m off a hall, door 0.8 m with its leaf drawn open and a swing of chord pieces
    const lines: M[] = [...box(0, 0, 6, 5), [2, 0, 2, 1.2], [2, 2, 2, 2.5], [0, 2.5, 2, 2.5]];
    const walls = planGeometry(lines, { walls: true });
    const extra: M[] = [[2, 1.2, 2.8, 1.2]];
    for (let k = 0; k < 6; k++) {
      const t0 = (k / 6) * (Math.PI / 2), t1 = ((k + 1) / 6) * (Math.PI / 2);
      extra.push([2 + 0.8 * Math.cos(t0), 1.2 + 0.8 * Math.sin(t0), 2 + 0.8 * Math.cos(t1), 1.2 + 0.8 * Math.sin(t1)]);
    }
    const full = planGeometry([...lines, ...extra], { walls: true, arcs: [{ cx: 2, cy: 1.2, r: 0.8, a: [2.8, 1.2], b: [2, 2], deg: 90 }] });
    for (const g of [walls, full]) expect(validGeometry(g)).toBe(true);
    const bath = traceRooms(full, { scale: 100, n: 1 }, [at(1, 1.2)]) as TracedRoom;
    expect(bath.area).toBeCloseTo(5, 0);
    expect(bath.gap).toBe(1);
  });

  it("a door swing drawn only as a chain of short pieces is rebuilt as an arc and kept out of the walls", () => {
    // the bathroom of the test above, its swing given by no arc record: six chord pieces of 0.14 m
    const lines: M[] = [...box(0, 0, 6, 5), [2, 0, 2, 1.2], [2, 2, 2, 2.5], [0, 2.5, 2, 2.5], [2, 1.2, 2.8, 1.2]];
    for (let k = 0; k < 6; k++) {
      const t0 = (k / 6) * (Math.PI / 2), t1 = ((k + 1) / 6) * (Math.PI / 2);
      lines.push([2 + 0.8 * Math.cos(t0), 1.2 + 0.8 * Math.sin(t0), 2 + 0.8 * Math.cos(t1), 1.2 + 0.8 * Math.sin(t1)]);
    }
    const bath = traceRooms(planGeometry(lines, { walls: true }), { scale: 100, n: 1 }, [at(1, 1.2)]) as TracedRoom;
    expect(bath.area).toBeCloseTo(5, 0);
    expect(bath.gap).toBe(1);
  });

  it("a stair inside a hall is left out of the hall's area", () => {
    const hall = box(0, 0, 8, 6);
    // ten treads 1.2 m long, 0.3 m apart, from (2, 1) to (3.2, 3.7)
    const treads: M[] = Array.from({ length: 10 }, (_, k) => [2, 1 + 0.3 * k, 3.2, 1 + 0.3 * k]);
    const plain = trace(hall, [at(6, 3)]) as TracedRoom;
    const withStair = trace([...hall, ...treads], [at(6, 3)]) as TracedRoom;
    expect(plain.area).toBeCloseTo(48, 0);
    expect(plain.area - withStair.area).toBeGreaterThan(1.2 * 2.7 * 0.8);
    expect(plain.area - withStair.area).toBeLessThan(1.2 * 2.7 * 1.6);
  });

  it("a table drawn in thin lines inside a room is neither wall nor hole", () => {
    const g = planGeometry([...box(0, 0, 5, 4), ...box(1.5, 1.5, 3.5, 2.5)]);
    for (let i = 4; i < g.w.length; i++) (g.w as number[])[i] = 0.2;
    const r = traceRooms(g, { scale: 100, n: 1 }, [at(0.7, 0.7)]) as TracedRoom;
    expect(r.area).toBeCloseTo(20, 0);
    expect(r.holes).toBeUndefined();
    // the table's four thin lines are the furniture, the long thin line across the room is not
    const lines = lineChoices(g, { scale: 100, n: 1 })[0].lines;
    const long = { x0: 0, y0: 0, x1: 400, y1: 0, w: 0.2 };
    const found = furnitureLines([...lines, long], 0.03 / metresPerPoint(100), 2.5 / metresPerPoint(100));
    expect([...found].map((l) => lines.indexOf(l)).sort()).toEqual([4, 5, 6, 7]);
  });

  it("hatching inside a room is no wall", () => {
    const room = box(0, 0, 5, 4);
    // diagonal hatch lines every 0.2 m over the right half
    const hatch: M[] = Array.from({ length: 10 }, (_, k) => [2.6 + 0.2 * k, 0.2, 2.6 + 0.2 * k + 1, 1.2]);
    const r = trace([...room, ...hatch], [at(3.5, 0.8)]) as TracedRoom;
    expect(r.area).toBeCloseTo(20, 0);
  });

  it("a hall far larger than the first window round the click is traced whole, alone or beside other rooms", () => {
    // 30 x 18 m, clicked near one corner, with rooms of 4 x 3 m along its side behind a 0.9 m door each
    const hall = box(0, 0, 30, 18);
    const rooms: M[] = [];
    for (let x = 0; x < 28; x += 4) rooms.push(...box(x, 18, x + 4, 21, [[0, x + 1, x + 1.9]]));
    const g = planGeometry([...hall, ...rooms], { size: 1600 });
    const r = traceRooms(g, { scale: 100, n: 1 }, [at(2, 2)]) as TracedRoom;
    expect(r.area).toBeCloseTo(540, 0);
    const small = traceRooms(g, { scale: 100, n: 1 }, [at(6, 19.5)]) as TracedRoom;
    expect(small.area).toBeCloseTo(12, 0);
  });

  it("keeps four pages, dropping the least recently used", () => {
    const s = new PageStore();
    const g = planGeometry(box(0, 0, 4, 4));
    for (const id of ["a", "b", "c", "d"]) s.put(id, g);
    expect(s.use("a")).toBe(g);
    s.put("e", g);
    expect(["a", "b", "c", "d", "e"].map((id) => s.has(id))).toEqual([true, false, true, true, true]);
  });

  it.each([
    ["odd coordinate count", { ...planGeometry(box(0, 0, 4, 4)), xy: [1, 2, 3] }],
    ["widths not one per segment", { ...planGeometry(box(0, 0, 4, 4)), w: [1] }],
    ["no page size", { ...planGeometry(box(0, 0, 4, 4)), pw: Number.NaN }],
    ["not an object", "page"],
  ])("refuses page geometry with %s", (_, g) => {
    expect(validGeometry(g)).toBe(false);
  });
});
