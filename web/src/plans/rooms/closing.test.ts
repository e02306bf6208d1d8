import { describe, expect, it } from "vitest";
import { traceRooms, type TracedRoom } from "./trace";
import { at, box, planGeometry, type M } from "./testPlans";

const trace = (lines: M[], x: number, y: number) => traceRooms(planGeometry(lines), { scale: 100, n: 1 }, [at(x, y)]);

describe("gaps that are no passages", { timeout: 30_000 }, () => {
  it.each<[string, M[], number]>([
    // the top wall stops 2 m short of the right wall it points at: wider than any door gap the flood closes
    ["a wall end stopping short of the corner", [[1, 1, 4, 1], [6, 1, 6, 5], [1, 5, 6, 5], [1, 1, 1, 5]], 20],
    // a 2.2 m opening through both lines of a 0.2 m wall, with its jambs
    ["an opening through both lines of a wall", [...box(1, 1, 6, 5, [[0, 2, 4.2]]), ...box(0.8, 0.8, 6.2, 5.2, [[0, 2, 4.2]]), [2, 0.8, 2, 1], [4.2, 0.8, 4.2, 1]], 20],
  ])("%s is closed and the room traced whole", (_name, lines, area) => {
    const r = trace(lines, 3.5, 3) as TracedRoom;
    expect(typeof r).toBe("object");
    expect(r.area).toBeCloseTo(area, 0);
  });

  it("an outline edge along a drawn curved wall follows the arc", () => {
    // a bay: the right side is a half circle of 2 m radius, drawn as an arc and as its 24 chord pieces
    const lines: M[] = [[5, 1, 1, 1], [1, 1, 1, 5], [1, 5, 5, 5]];
    for (let k = 0; k < 24; k++) {
      const t0 = -Math.PI / 2 + (k / 24) * Math.PI, t1 = -Math.PI / 2 + ((k + 1) / 24) * Math.PI;
      lines.push([5 + 2 * Math.cos(t0), 3 + 2 * Math.sin(t0), 5 + 2 * Math.cos(t1), 3 + 2 * Math.sin(t1)]);
    }
    const arcs = [{ cx: 5, cy: 3, r: 2, a: [5, 1] as [number, number], b: [5, 5] as [number, number], deg: 180 }];
    const r = traceRooms(planGeometry(lines, { arcs }), { scale: 100, n: 1 }, [at(3, 3)]) as TracedRoom;
    expect(r.area).toBeCloseTo(16 + 2 * Math.PI, 0);
    const c = at(5, 3), rad = at(7, 3).x - c.x;
    const onArc = r.polys[0]!.filter((p) => p.x > c.x + 1 && Math.abs(Math.hypot(p.x - c.x, p.y - c.y) - rad) < 0.02 * rad);
    // 180 degrees in steps of at most 5
    expect(onArc.length).toBeGreaterThanOrEqual(34);
  });

  it("an opening in one line of a wall, or a wall going on past a wide gap, stays open", () => {
    // a 2.2 m gap in a single-line wall: the rooms on both sides are one region
    const lines: M[] = [...box(1, 1, 9, 5), [5, 1, 5, 2], [5, 4.2, 5, 5]];
    const r = trace(lines, 3, 3) as TracedRoom;
    expect(r.area).toBeGreaterThan(30);
  });
});
