import { describe, expect, it } from "vitest";
import { analysisOf, cubicArc, layerKind, mergeArcs, packVectors } from "./analysis";
import { FLAG_SOFT, FLAG_WALL, validGeometry } from "./trace";
import type { PageVectors, Segment } from "../vectors/segment";

const vectors = (segments: Segment[]): PageVectors => ({ segments, strokes: [], stats: new Map(), width: 600, height: 400 });

describe("room-analysis vectors", () => {
  it.each([
    ["A-WALL", "wall"], ["جدران خارجية", "wall"], ["墙体", "wall"], ["A-GLAZ-Curtain", "wall"],
    ["A-DIMS", "soft"], ["محاور", "soft"], ["标注", "soft"], ["A-FURN", "soft"], ["Defpoints", "soft"],
    ["WALL-FURNITURE", "soft"], ["Kitchen Block", "soft"], ["0", null], ["A-DOOR", null],
  ])("layer %s is %s", (name, kind) => {
    expect(layerKind(name)).toBe(kind);
  });

  it("weighs strokes and fills by layer, colour and dash, and ignores colour and fills in a CAD PDF", () => {
    const segs: Segment[] = [
      { x0: 0, y0: 0, x1: 10, y1: 0, lw: 0.3, oc: "w" },
      { x0: 0, y0: 0, x1: 10, y1: 0, lw: 0.3, oc: "d" },
      { x0: 0, y0: 0, x1: 10, y1: 0, lw: 0.5, col: "#ff0000" },
      { x0: 0, y0: 0, x1: 10, y1: 0, lw: 0.5, d: true },
      { x0: 0, y0: 0, x1: 10, y1: 0, lw: 0.5, col: "#dddddd" },
      { x0: 0, y0: 0, x1: 10, y1: 0, lw: 0.5, f: 1 },
    ];
    const names = new Map([["w", "A-WALL"], ["d", "A-DIMS"]]);
    const a = analysisOf(vectors(segs), names, false);
    expect(a.segs.map((s) => [s.w, s.soft, s.wl])).toEqual([
      [0.7, false, true], [0, true, false], [0, false, false], [0, true, false], [0.5, true, false], [Infinity, false, false],
    ]);
    const cad = analysisOf(vectors(segs), names, true);
    expect(cad.segs.map((s) => s.w)).toEqual([0.7, 0, 0.5, 0, 0.5]);
    const packed = packVectors(a);
    expect(validGeometry(packed)).toBe(true);
    expect(Array.from(packed.flags).map((f) => [f & FLAG_WALL, f & FLAG_SOFT])).toEqual([[1, 0], [0, 2], [0, 0], [0, 2], [0, 2], [0, 0]]);
    expect(Array.from(packed.oc)).toEqual([0, 1, -1, -1, -1, -1]);
  });

  it("flattens a door swing's quarter circle, records it as an arc and leaves a gentle curve as one piece", () => {
    const k = 0.5523 * 30;
    const swing: Segment = { x0: 130, y0: 100, x1: 100, y1: 130, lw: 0.3, c: [130, 100 + k, 100 + k, 130] };
    const flat: Segment = { x0: 0, y0: 0, x1: 100, y1: 0, lw: 0.3, c: [30, 0.2, 60, 0.2] };
    const a = analysisOf(vectors([swing, flat]), new Map(), false);
    expect(a.arcs).toHaveLength(1);
    expect(a.arcs[0].r).toBeCloseTo(30, 0);
    expect(a.arcs[0].deg).toBeCloseTo(90, 0);
    expect(a.segs.filter((s) => s.cv === 1).length).toBeGreaterThan(4);
    expect(a.segs.filter((s) => s.cv === 2)).toHaveLength(1);
    // a cubic that is no arc
    expect(cubicArc([0, 0], [50, 80], [50, -80], [100, 0])).toBeNull();
    // two halves of one swing merge
    const [h1] = mergeArcs([{ cx: 0, cy: 0, r: 10, a: [10, 0], b: [7.07, 7.07], deg: 45 }, { cx: 0, cy: 0, r: 10, a: [7.07, 7.07], b: [0, 10], deg: 45 }]);
    expect(h1.deg).toBe(90);
  });
});
