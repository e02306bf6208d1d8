import { describe, expect, it } from "vitest";
import { autoRoomsOf, sheetFrameOf } from "./auto";
import { at, box, planAnalysis, thickBox, type M } from "./testPlans";

const label = (s: string, x: number, y: number) => ({ s, ...at(x, y) });

describe("automatic rooms", { timeout: 30_000 }, () => {
  it("closes a bathroom at its door swing, finds the hall apart, and drops a 1 m strip", async () => {
    // a 6 x 5 m flat: bath 2 x 2.5 m in a corner with a 0.8 m door, hinged at (2, 1.2), leaf drawn open into the hall
    const lines: M[] = [...thickBox(0, 0, 6, 5), [2, 0, 2, 1.2], [2, 2, 2, 2.5], [0, 2.5, 2, 2.5], [2, 1.2, 2.8, 1.2],
      // a 1 m wide strip along the right side, closed at both ends
      [5, 0, 5, 5]];
    const arcs = [{ cx: 2, cy: 1.2, r: 0.8, a: [2.8, 1.2] as [number, number], b: [2, 2] as [number, number], deg: 90 }];
    const r = await autoRoomsOf(planAnalysis(lines, { arcs }), [label("حمام", 1, 1.2), label("HALL", 3.5, 3.5), label("2.50", 1, 1.6)], 100, 2);
    const byLabel = new Map(r.rooms.map((x) => [x.labels.join(" "), x]));
    expect(byLabel.get("حمام")?.area).toBeCloseTo(5, 0);
    const hall = byLabel.get("HALL")!;
    expect(hall.area).toBeGreaterThan(19);
    expect(hall.area).toBeLessThan(20.1);
    expect(r.rooms).toHaveLength(2);
    expect(r.rooms.map((x) => x.id)).toEqual(r.rooms.map((_, i) => `R${i + 1}`));
    const bath = byLabel.get("حمام")!;
    expect(r.roomAt(at(1, 1).x, at(1, 1).y)).toBe(bath.id);
    expect(r.page).toBe(2);
  });

  it("keeps a room whose outside lies just beyond its line walls only when it holds a name", async () => {
    const lines = box(0, 0, 4, 3);
    expect((await autoRoomsOf(planAnalysis(lines), [], 100, 1)).rooms).toHaveLength(0);
    const named = await autoRoomsOf(planAnalysis(lines), [label("STORE", 2, 1.5)], 100, 1);
    expect(named.rooms).toHaveLength(1);
    expect(named.rooms[0].area).toBeCloseTo(12, 0);
  });

  it("a table drawn inside a room joins the room instead of becoming one", async () => {
    const lines: M[] = [...thickBox(0, 0, 5, 4), ...box(1.5, 1.5, 3.5, 2.5)];
    const r = await autoRoomsOf(planAnalysis(lines), [label("OFFICE", 0.8, 0.8)], 100, 1);
    expect(r.rooms).toHaveLength(1);
    expect(r.rooms[0].area).toBeGreaterThan(19.3);
    expect(r.rooms[0].labels).toEqual(["OFFICE"]);
  });

  it("finds the drawing area inside a sheet border, and nothing without one", () => {
    const size = 842;
    const seg = (x0: number, y0: number, x1: number, y1: number) => ({ x0, y0, x1, y1, w: 1, soft: false, wl: false, oc: null, cv: 0 });
    const border = [seg(20, 20, 822, 20), seg(20, 822, 822, 822), seg(20, 20, 20, 822), seg(822, 20, 822, 822), seg(700, 20, 700, 822)];
    const f = sheetFrameOf(border, size, size)!;
    expect(f.x0).toBeCloseTo(20 / size, 3);
    expect(f.x1).toBeCloseTo(700 / size, 3);
    expect(f.y0).toBeCloseTo(20 / size, 3);
    expect(sheetFrameOf([seg(0, 100, 100, 100)], size, size)).toBeNull();
  });
});
