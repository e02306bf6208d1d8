import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Meas, Point } from "../document";
import { projectRows } from "./project";
import { itemRows } from "./rows";

const rect = (x: number, w: number, h: number): Point[] => [[x, 0], [x + w, 0], [x + w, h], [x, h]];
const ctx = { scaleOf: () => 0.01, mult: () => 1 };

// Items of a few kinds with shared descriptions, finishes, places and codes, so that rows merge.
const itemArb = fc.record({
  kind: fc.constantFrom("count", "area", "length"),
  n: fc.integer({ min: 1, max: 6 }),
  size: fc.integer({ min: 50, max: 900 }),
  desc: fc.constantFrom("", "بلاط", "دهان"),
  floor: fc.constantFrom("", "1", "2"),
  room: fc.boolean(),
  code: fc.constantFrom("", "A", "B"),
  rebar: fc.boolean(),
});

type ItemX = typeof itemArb extends fc.Arbitrary<infer T> ? T : never;

function toMeas(x: ItemX, i: number): Meas {
  const m: Meas = { id: `m${i}`, name: `بند ${i % 3}`, kind: x.kind as Meas["kind"], division: "d" };
  if (x.desc) m.desc = x.desc;
  if (x.floor) m.floor = x.floor;
  if (x.code) m.code = x.code;
  if (x.kind === "count") {
    m.hits = Array.from({ length: x.n }, (_, k) => ({ page: 1, cx: k * 10, cy: 0, box: [0, 0, 1, 1] }));
    if (x.rebar) {
      m.name = "قاعدة";
      m.size = { l: 1, w: 1, d: x.size / 1000, items: [{ name: "خرسانة", basis: "vol" }] };
    }
  } else if (x.kind === "area") {
    m.areas = Array.from({ length: x.n }, (_, k) => ({ page: 1, poly: rect(k * 1000, x.size, 100) }));
    if (x.room) m.derive = { floor: "بورسلان", walls: true, h: 3 };
  } else {
    m.lines = Array.from({ length: x.n }, (_, k) => ({ page: 1, pts: [[0, k * 10], [x.size, k * 10]] }));
  }
  return m;
}

describe("merging rows", () => {
  it("keeps every quantity: per unit, the project rows sum to the items' own rows", () => {
    fc.assert(fc.property(fc.array(itemArb, { minLength: 1, maxLength: 12 }), (xs) => {
      const meas = xs.map(toMeas);
      const raw = meas.flatMap((m) => itemRows(m, { ...ctx, all: meas }));
      const rows = projectRows(meas, ctx);
      const total = (list: { unit: string; qty: number }[]) => {
        const t = new Map<string, number>();
        for (const r of list) t.set(r.unit, (t.get(r.unit) ?? 0) + r.qty);
        return t;
      };
      const a = total(rows), b = total(raw);
      expect([...a.keys()].sort()).toEqual([...b.keys()].sort());
      // Each merged sum is rounded once more: at most half a hundredth per row apart.
      for (const [u, q] of a) expect(Math.abs(q - b.get(u)!)).toBeLessThanOrEqual(0.005 * raw.length + 1e-9);
      expect(new Set(rows.map((r) => r.id)).size).toBe(rows.length);
    }), { numRuns: 150 });
  });
});
