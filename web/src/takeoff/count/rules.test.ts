import { describe, expect, it } from "vitest";
import { withLanguage } from "../../i18n";
import type { Hit, SymbolEntry } from "../../plans/symbols";
import { BLOCKS_PREFIX } from "../../plans/dxfpdf/render";
import { readBlockData } from "../../plans/schedules/blocks";
import type { Meas } from "../document";
import { closedRings } from "./sources";
import { templateOf } from "../items/handoff";
import { projectRows } from "../items/project";
import {
  applyMarkerSize, blockCovering, countByNames, counted, excludeInBox, includeAt, lengthPick, libraryToItems, markerSize, parallelRoute, pickArea, pickCount, similarToItems, splitPositions, stairToItem,
} from "./rules";

const hit = (page: number, cx: number, cy: number, extra: Partial<Hit> = {}): Hit => ({ page, cx, cy, box: [cx - 5, cy - 5, cx + 5, cy + 5], ...extra });
const tpl = { page: 1, segs: [[0, 0, 1, 1], [1, 1, 2, 0]] as [number, number, number, number][] };
const NOW = 1_700_000_000_000;

describe("similarity matches as items", () => {
  it("makes one item per tag plus one for untagged copies, all pending with the template", () => {
    const hits = [hit(1, 10, 10, { tag: "D1" }), hit(1, 50, 10, { tag: "D1" }), hit(1, 90, 10, { tag: "D2" }), hit(1, 130, 10), hit(1, 170, 10, { tag: "D2", weak: true })];
    const r = similarToItems([], { hits, label: "DR", template: tpl, scale: 50, now: NOW });
    expect(r.meas.map((m) => [m.name, m.code, counted(m), m.pending, m.tplScale])).toEqual([
      ["D1", "D1", 2, true, 50], ["D2", "D2", 1, true, 50], ["رمز DR", undefined, 1, true, 50],
    ]);
    expect(r.meas[1].off).toEqual([1]);
    expect(new Set(r.meas.map((m) => m.id)).size).toBe(3);
    expect(r.notice).toContain("D2: 1");
  });

  it("names one item by the label or the library entry and adds to the selected item without doubles", () => {
    const one = similarToItems([], { hits: [hit(1, 10, 10), hit(1, 40, 10, { weak: true }), hit(2, 10, 10, { legend: true })], label: "SD", template: tpl, scale: null, now: NOW });
    expect(one.meas).toHaveLength(1);
    expect(one.meas[0]).toMatchObject({ name: "SD", kind: "count", off: [1], pending: true });
    expect(one.meas[0].tplScale).toBeUndefined();
    expect((one.meas[0].hits as unknown[]).length).toBe(2);
    const lib = { id: "symabc", name: "كاشف دخان", division: "elec" } as SymbolEntry;
    expect(similarToItems([], { hits: [hit(1, 10, 10)], template: tpl, scale: 50, lib, now: NOW }).meas[0]).toMatchObject({ name: "كاشف دخان", named: "lib", libId: "symabc", division: "elec" });
    const added = similarToItems(one.meas, { hits: [hit(1, 11, 11), hit(1, 200, 10)], template: tpl, scale: null, addTo: one.meas[0].id, now: NOW });
    expect((added.meas[0].hits as unknown[]).length).toBe(3);
    expect(withLanguage("en", () => similarToItems([], { hits: [], template: tpl, scale: null, now: NOW }).notice)).toMatch(/^No similar symbol found/);
  });

  it("counts an excluded weak position when it is clicked", () => {
    const m = similarToItems([], { hits: [hit(1, 10, 10), hit(1, 40, 10, { weak: true })], template: tpl, scale: null, now: NOW }).meas[0];
    expect(counted(m)).toBe(1);
    const on = includeAt(m, 1);
    expect(counted(on)).toBe(2);
    expect((on.hits as Hit[])[1].weak).toBeUndefined();
  });
});

const sq = (x: number, y: number, s: number) => [x, y, x + s, y, x + s, y + s, x, y + s];
const data = readBlockData({
  Subject: BLOCKS_PREFIX + JSON.stringify({
    n: ["WC", "BASIN"], h: [[1, 0, 0, 0, 10, 10], [1, 0, 100, 0, 110, 10], [2, 0, 0, 0, 10, 10], [1, 1, 50, 50, 60, 60]],
    hn: ["TILE · ANSI37"], hh: [[[1, 0, 1], sq(200, 200, 100)], [[1, 0, 1], sq(400, 200, 50)]],
  }),
})!;

describe("picks on a drawing's block index", () => {
  const base = { data, page: 1, near: 8, pages: new Set([1, 2]), name: "مرحاض", now: NOW };
  it("counts every instance of the picked block and says so when all are counted already", () => {
    const first = pickCount([], { ...base, at: { x: 5, y: 5 } })!;
    expect(first.meas[0]).toMatchObject({ name: "مرحاض", blk: "WC", desc: "WC" });
    expect(counted(first.meas[0])).toBe(3);
    expect(first.meas[0].id).toMatch(/b$/);
    const again = pickCount(first.meas, { ...base, at: { x: 104, y: 12 } })!;
    expect(again.changed).toEqual([]);
    expect(withLanguage("en", () => pickCount(first.meas, { ...base, at: { x: 104, y: 12 } })!.notice)).toBe("All instances of the block “WC” are already counted in its item.");
    expect(pickCount([], { ...base, name: " ", at: { x: 5, y: 5 } })!.changed).toEqual([]);
  });

  it("falls back to the hatch under the click, and to nothing", () => {
    const r = pickCount([], { ...base, name: "بلاط", at: { x: 250, y: 250 } })!;
    expect(r.meas[0]).toMatchObject({ blk: "hatch:TILE · ANSI37" });
    expect((r.meas[0].hits as Hit[]).map((h) => [h.cx, h.cy])).toEqual([[250, 250], [425, 225]]);
    expect(pickCount([], { ...base, at: { x: 900, y: 900 } })).toBeNull();
  });

  it("measures an area from a hatch or a closed polyline and asks below 1 m²", () => {
    const fromHatch = pickArea(data, 1, { x: 250, y: 250 }, [], 100);
    // 100 x 100 points at 1:100
    expect(fromHatch.area).toBeCloseTo(12.45, 2);
    const ring = (s: number) => [{ x: 0, y: 0 }, { x: s, y: 0 }, { x: s, y: s }, { x: 0, y: s }, { x: 0, y: 0 }];
    // 0.6 m² at 1:50: side sqrt(0.6) m = 43.9 points
    const small = pickArea(null, 1, { x: 10, y: 10 }, [ring(Math.sqrt(0.6) / ((25.4 / 72) * 50 / 1000))], 50);
    expect(small).toMatchObject({ area: 0.6, ask: true });
    expect(pickArea(null, 1, { x: 500, y: 500 }, [ring(10)], 50).shapes).toEqual([]);
  });

  it("counts ticked block names and hatch types as items", () => {
    const r = countByNames([], data, ["WC", "BASIN"], ["TILE · ANSI37"], new Set([1]), NOW);
    expect(r.meas.map((m) => [m.name, m.kind, m.pending])).toEqual([["WC", "count", true], ["BASIN", "count", true], ["TILE · ANSI37", "area", true]]);
    expect(counted(r.meas[0])).toBe(2);
    expect((r.meas[2].areas as unknown[]).length).toBe(2);
    expect(withLanguage("en", () => countByNames([], data, ["WC"], [], undefined, NOW).notice)).toBe("Counted 1 block types: WC. Give each item its project name and review its positions on the sheet.");
  });
});

describe("library, stairs and edits of counted positions", () => {
  it("skips library entries counted before and holds back other disciplines", () => {
    const sym = (id: string, division: string) => ({ id, name: id, division } as SymbolEntry);
    const held: Meas[] = [{ id: "m1", kind: "count", libId: "a" }];
    const r = libraryToItems(held, [{ sym: sym("a", "elec"), hits: [hit(1, 0, 0)] }, { sym: sym("b", "elec"), hits: [hit(1, 0, 0)] }, { sym: sym("c", "plumb"), hits: [hit(1, 0, 0)] }], "elec", NOW);
    expect(r.meas.map((m) => m.libId)).toEqual(["a", "b"]);
    expect(withLanguage("en", () => libraryToItems(held, [{ sym: sym("c", "plumb"), hits: [] }], "elec", NOW).notice)).toContain("1 symbol from other disciplines were not added");
  });

  it("adds a stair to the matching stair item or makes a new one", () => {
    // 1:50: one point is 1.76 cm; going 17 points = 30 cm, width 68 points = 1.2 m
    const stair = { steps: 10, going: 17, width: 68, lines: [] };
    const first = stairToItem([], stair, [0, 0, 70, 200], 1, 50, NOW);
    expect(first.meas[0]).toMatchObject({ qt: "stair", tv: { w: 1.2, n: 10, g: 30 } });
    const second = stairToItem(first.meas, { ...stair, going: 17.2 }, [100, 0, 170, 200], 2, 50, NOW + 1);
    expect(second.meas).toHaveLength(1);
    expect(counted(second.meas[0])).toBe(2);
    expect(stairToItem(first.meas, { ...stair, steps: 12 }, [100, 0, 170, 200], 2, 50, NOW + 1).meas).toHaveLength(2);
  });

  it("a stair read from the drawing gives its treads, risers and nosings as rows, and so does one stored under its former type", () => {
    // 1:50: 18 steps of 30 cm over 1.2 m; the riser of the template's 16 cm
    const stair = { steps: 18, going: 17, width: 68, lines: [] };
    const made = stairToItem([], stair, [0, 0, 70, 200], 1, 50, NOW).meas[0]!;
    const scaleOf = () => 50;
    for (const m of [made, { ...made, qt: "stairs" }]) {
      const rows = projectRows([m], { scaleOf, mult: () => 1, template: (qt) => templateOf(qt, undefined) });
      const q = (name: string) => rows.find((r) => r.name.includes(name))?.qty;
      expect([q("تكسية النوائم"), q("تكسية القوائم"), q("حواف الدرجات")]).toEqual([6.48, 3.46, 21.6]);
    }
  });

  it("excludes positions inside a box from the selected item or from all", () => {
    const a: Meas = { id: "a", name: "A", kind: "count", hits: [hit(1, 10, 10), hit(1, 100, 100), hit(2, 10, 10)], off: [] };
    const b: Meas = { id: "b", name: "B", kind: "count", hits: [hit(1, 12, 12)], off: [] };
    const all = excludeInBox([a, b], null, [0, 0, 20, 20], 1);
    expect(all.meas.map((m) => m.off)).toEqual([[0], [0]]);
    expect(excludeInBox([a, b], "b", [0, 0, 20, 20], 1).meas[0]).toBe(a);
    expect(withLanguage("en", () => excludeInBox([a], null, [500, 500, 600, 600], 1).notice)).toBe("No counted places inside the selection.");
    // malformed stored positions are left alone, and the others keep their indices
    const odd: Meas = { id: "c", name: "C", kind: "count", hits: [null, { page: 1 }, hit(1, 10, 10)], off: [] };
    expect(excludeInBox([odd], null, [0, 0, 20, 20], 1).meas[0].off).toEqual([2]);
    expect(markerSize(odd, () => 50).size).toBe(18);
  });

  it("reads and sets the marker size of positions at the sheet scale", () => {
    const scaleOf = (p: number) => (p === 1 ? 50 : null);
    const item: Meas = { id: "a", kind: "count", hits: [hit(1, 10, 10), { ...hit(1, 50, 50), box: [40, 40, 60, 60], quad: [1, 2, 3, 4, 5, 6, 7, 8] }, hit(2, 0, 0)] };
    expect(markerSize(item, scaleOf)).toEqual({ size: 27, mixed: true });
    const set = applyMarkerSize(item, 30, scaleOf)!;
    const hs = set.hits as Hit[];
    expect(hs[1].quad).toBeUndefined();
    expect(hs[1].box[2] - hs[1].box[0]).toBeCloseTo(30 / 100 / ((25.4 / 72) * 50 / 1000));
    expect(hs[2]).toEqual(hit(2, 0, 0));
    expect(markerSize(set, scaleOf)).toEqual({ size: 30, mixed: false });
    expect(applyMarkerSize(set, 30, scaleOf)).toBeNull();
    expect(applyMarkerSize(item, 3, scaleOf)).toBeNull();
    expect(applyMarkerSize(item, 33, scaleOf)).toBeNull();
  });

  it("splits chosen positions into a new item and keeps the exclusions with their positions", () => {
    const item: Meas = { id: "a", name: "فيش", kind: "count", division: "elec", hits: [hit(1, 0, 0), hit(1, 10, 0), hit(1, 20, 0), hit(1, 30, 0)], off: [1, 3] };
    const r = splitPositions([item], "a", [1, 2], NOW)!;
    expect(r.meas[0]).toMatchObject({ hits: [hit(1, 0, 0), hit(1, 30, 0)], off: [1] });
    expect(r.meas[1]).toMatchObject({ kind: "count", division: "elec", hits: [hit(1, 10, 0), hit(1, 20, 0)], off: [0] });
    expect(splitPositions([item], "a", [0, 1, 2, 3], NOW)).toBeNull();
    expect(splitPositions([item], "zz", [1], NOW)).toBeNull();
  });
});

describe("length elements picked from lines", () => {
  // 1:50, one point is 1.7639 cm
  const mPt = (25.4 / 72) * 50 / 1000;
  it("finds a route of two parallel lines with its width and takes the size written beside it", () => {
    const w = 0.3 / mPt;
    const segs = [{ x0: 0, y0: 100, x1: 400, y1: 100 }, { x0: 20, y0: 100 + w, x1: 380, y1: 100 + w }, { x0: 0, y0: 300, x1: 400, y1: 300 }];
    const route = parallelRoute(segs, { x: 200, y: 101 }, 4, 50)!;
    expect(route.width).toBe(0.3);
    expect(route.pts.map((p) => p.map((v) => Math.round(v)))).toEqual([[20, Math.round(100 + w / 2)], [380, Math.round(100 + w / 2)]]);
    // lines 3.5 m apart are no route
    expect(parallelRoute([segs[0], { x0: 0, y0: 100 + 3.5 / mPt, x1: 400, y1: 100 + 3.5 / mPt }], { x: 200, y: 100 }, 4, 50)).toBeNull();
    const r = lengthPick([], { page: 1, name: "مجرى هواء 300×200", scale: 50, route, sizeBeside: [400, 250], now: NOW });
    expect(r.meas[0]).toMatchObject({ kind: "length", name: "مجرى هواء 400×250", w: 0.3 });
    expect(withLanguage("en", () => lengthPick([], { page: 1, name: "Duct 300x200", scale: 50, route, sizeBeside: [400, 250], now: NOW }).notice)).toContain("The size 400×250 comes from the text written next to it.");
  });

  it("measures the connected network and groups its lines", () => {
    const network: [number, number][][] = [[[0, 0], [100, 0]], [[100, 0], [100, 50], [150, 50]]];
    const r = lengthPick([], { page: 2, name: "كابل", scale: 50, network, now: NOW });
    const lines = r.meas[0].lines as { g: string; page: number }[];
    expect(lines).toHaveLength(2);
    expect(new Set(lines.map((l) => l.g)).size).toBe(1);
    expect(withLanguage("en", () => lengthPick([], { page: 2, name: "Cable", scale: 50, network, now: NOW }).notice))
      .toBe(`Connected network length measured from the drawing file: ${Math.round(200 * mPt * 100) / 100} m (2 runs). Remove any parts of the item you don’t need.`);
    expect(lengthPick([], { page: 2, name: "", scale: 50, network, now: NOW }).changed).toEqual([]);
  });
});

describe("curved stairs", () => {
  it("reports a curved flight with its risers", () => {
    const r = withLanguage("en", () => stairToItem([], { steps: 8, going: 17, width: 68, lines: [] }, [0, 0, 70, 200], 1, 50, NOW, true));
    expect(r.notice).toMatch(/^Curved stair read: 8 treads \(9 risers\), width 1\.2 m, going 30 cm/);
    expect(r.meas[0].tv).toEqual({ w: 1.2, n: 8, g: 30 });
  });
});

describe("the block under a template", () => {
  it("is the instance holding most of the template's lines", () => {
    const tplLines = [{ x0: 1, y0: 1, x1: 9, y1: 1 }, { x0: 1, y0: 1, x1: 1, y1: 9 }, { x0: 2, y0: 2, x1: 8, y1: 8 }, { x0: 30, y0: 30, x1: 31, y1: 31 }, { x0: 3, y0: 3, x1: 4, y1: 4 }];
    expect(blockCovering(data, 1, tplLines, 1)).toEqual({ block: "WC" });
    expect(blockCovering(data, 1, tplLines.slice(3, 4), 1)).toBeNull();
  });
});

describe("closed shapes of a sheet", () => {
  it("joins a stroked path into a ring and leaves open paths out", () => {
    const seg = (x0: number, y0: number, x1: number, y1: number) => ({ x0, y0, x1, y1, lw: 1 });
    const segs = [seg(0, 0, 10, 0), seg(10, 0, 10, 10), seg(10, 10, 0, 10), seg(0, 10, 0, 0), seg(50, 50, 60, 50), seg(60, 50, 60, 60)];
    expect(closedRings(segs, [{ from: 0, to: 4 }, { from: 4, to: 6 }]).map((r) => r.length)).toEqual([5]);
  });
});
