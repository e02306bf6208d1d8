import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { copiesForDrag, dragTo, handlesOf, insertAt, linesNear, pressAt, removeVertex } from "./direct";

const sq: Meas = { id: "sq", kind: "area", areas: [{ page: 1, poly: [[0, 0], [100, 0], [100, 100], [0, 100]] }, { page: 2, poly: [[0, 0], [10, 0], [10, 10]] }] };
const ln: Meas = { id: "ln", kind: "length", lines: [{ page: 1, pts: [[200, 0], [300, 0]] }] };
const arc: Meas = { id: "arc", kind: "area", areas: [{ page: 1, poly: [[400, 0], [500, 0], [500, 100]], ctrl: [[450, -20]] }] };
const ell: Meas = { id: "ell", kind: "area", areas: [{ page: 1, poly: [[600, 0], [700, 0], [700, 100], [600, 100]], ell: true }] };
const lock: Meas = { ...sq, id: "lock", locked: true };
const pos: Meas = { id: "pos", kind: "count", hits: [{ page: 1, cx: 50, cy: 300, box: [45, 295, 55, 305] }] };
const all = [sq, ln, arc, ell, lock, pos];

describe("what a press on the sheet takes", () => {
  it.each([
    // selected, point, zoom, expected
    [["sq"], [3, 4], 1, { kind: "vertex", ref: { id: "sq", list: "areas", index: 0 }, vertex: 0 }],
    [["sq"], [50, 3], 1, { kind: "edge", ref: { id: "sq", list: "areas", index: 0 }, edge: 0 }],
    [["sq"], [0, 50], 1, { kind: "edge", ref: { id: "sq", list: "areas", index: 0 }, edge: 3 }],
    // near an end but outside the vertex handle: neither vertex nor edge, the selection moves
    [["sq"], [8, 2], 1, { kind: "move", ids: ["sq"] }],
    // zoomed out, 7 pixels reach further in page points
    [["sq"], [18, 18], 0.25, { kind: "vertex", ref: { id: "sq", list: "areas", index: 0 }, vertex: 0 }],
    [["ln"], [250, 2], 1, { kind: "edge", ref: { id: "ln", list: "lines", index: 0 }, edge: 0 }],
    [["sq"], [50, 50], 1, { kind: "move", ids: ["sq"] }],
    [["pos"], [52, 301], 1, { kind: "move", ids: ["pos"] }],
    // an arc's sides and an ellipse are not dragged by their edges; an ellipse's points not either
    [["arc"], [450, 2], 1, { kind: "move", ids: ["arc"] }],
    [["ell"], [600, 0], 1, { kind: "move", ids: ["ell"] }],
    [["lock"], [0, 0], 1, null],
    [[], [50, 50], 1, null],
    [["ln"], [50, 50], 1, null],
  ] as const)("%j at %j (zoom %s)", (sel, p, zoom, want) => {
    expect(pressAt(all, sel, 1, [p[0], p[1]], zoom)).toEqual(want);
  });
});

describe("the shapes as a drag leaves them", () => {
  it("moves a vertex to where it lands, keeping the others", () => {
    const r = dragTo(all, { kind: "vertex", ref: { id: "sq", list: "areas", index: 0 }, vertex: 2 }, 1, [100, 100], [130, 120], [130, 120], 1);
    expect(r.find((m) => m.id === "sq")!.areas).toEqual([{ page: 1, poly: [[0, 0], [100, 0], [130, 120], [0, 100]] }, (sq.areas as unknown[])[1]]);
    expect(r.find((m) => m.id === "ln")).toBe(ln);
  });

  it("drags an edge parallel to itself, ignores a small movement, snaps to a drawing line", () => {
    const press = { kind: "edge", ref: { id: "sq", list: "areas", index: 0 }, edge: 2 } as const;
    const poly = (r: Meas[]) => (r.find((m) => m.id === "sq")!.areas as { poly: unknown }[])[0]!.poly;
    // the bottom edge 30 down, the sideways part of the movement dropped
    expect(poly(dragTo(all, press, 1, [50, 100], [70, 130], [70, 130], 1))).toEqual([[0, 0], [100, 0], [100, 130], [0, 130]]);
    // under 14 pixels across a horizontal edge: nothing
    expect(poly(dragTo(all, press, 1, [50, 100], [50, 110], [50, 110], 1))).toEqual([[0, 0], [100, 0], [100, 100], [0, 100]]);
    // a drawing line at y = 136, overlapping the edge, within 8 pixels of where it lands
    const segs = linesNear([{ x0: -50, y0: 136, x1: 60, y1: 136 }, { x0: 900, y0: 131, x1: 950, y1: 131 }], [0, 100], [100, 100], 60);
    expect(segs).toHaveLength(1);
    expect(poly(dragTo(all, press, 1, [50, 100], [50, 130], [50, 130], 1, segs))).toEqual([[0, 0], [100, 0], [100, 136], [0, 136]]);
  });

  it("moves the selection on this sheet only, and leaves locked items", () => {
    const r = dragTo(all, { kind: "move", ids: ["sq", "pos", "lock"] }, 1, [0, 0], [10, 5], [10, 5], 1);
    const sqr = r.find((m) => m.id === "sq")!.areas as { poly: unknown }[];
    expect(sqr[0]!.poly).toEqual([[10, 5], [110, 5], [110, 105], [10, 105]]);
    expect(sqr[1]!.poly).toEqual([[0, 0], [10, 0], [10, 10]]);
    expect(r.find((m) => m.id === "pos")!.hits).toEqual([{ page: 1, cx: 60, cy: 305, box: [55, 300, 65, 310] }]);
    expect(r.find((m) => m.id === "lock")).toBe(lock);
  });
});

describe("points of the current item", () => {
  it("shows its handles, puts a point on the nearest edge, removes one down to the minimum", () => {
    expect(handlesOf(all, ["sq"], 1)).toEqual([[0, 0], [100, 0], [100, 100], [0, 100]]);
    expect(handlesOf(all, ["ell"], 1)).toEqual([]);
    expect(insertAt(all, ["sq"], 1, [50, 20], 1)).toBeNull();
    const r = insertAt(all, ["sq"], 1, [50, 104], 1)!;
    expect(r.vertex).toEqual({ ref: { id: "sq", list: "areas", index: 0 }, vertex: 3 });
    expect((r.meas.find((m) => m.id === "sq")!.areas as { poly: unknown }[])[0]!.poly).toEqual([[0, 0], [100, 0], [100, 100], [50, 100], [0, 100]]);
    expect(insertAt(all, ["lock"], 1, [50, 100], 1)).toBeNull();
    const back = removeVertex(r.meas, r.vertex) as { meas: Meas[] };
    expect(back.meas.find((m) => m.id === "sq")).toEqual(sq);
    const tri: Meas = { id: "tri", kind: "area", areas: [{ page: 1, poly: [[0, 0], [10, 0], [10, 10]] }] };
    expect(removeVertex([tri], { ref: { id: "tri", list: "areas", index: 0 }, vertex: 1 })).toEqual({ refused: "لا يقل الشكل عن 3 نقاط." });
    expect(removeVertex([ln], { ref: { id: "ln", list: "lines", index: 0 }, vertex: 0 })).toEqual({ refused: "لا يقل الخط عن نقطتين." });
  });
});

describe("dragging with Alt", () => {
  it("copies the selected shapes of this sheet into their items and moves only the copies", () => {
    const c = copiesForDrag(all, ["sq", "pos", "lock"], 1);
    expect(c.refs).toEqual([{ id: "sq", list: "areas", index: 2 }, { id: "pos", list: "hits", index: 1 }]);
    const r = dragTo(c.meas, { kind: "move", ids: ["sq", "pos"], refs: c.refs }, 1, [0, 0], [200, 0], [200, 0], 1);
    const areas = r.find((m) => m.id === "sq")!.areas as { page: number; poly: unknown }[];
    expect(areas.map((a) => a.poly)).toEqual([(sq.areas as { poly: unknown }[])[0]!.poly, (sq.areas as { poly: unknown }[])[1]!.poly, [[200, 0], [300, 0], [300, 100], [200, 100]]]);
    expect((r.find((m) => m.id === "pos")!.hits as { cx: number }[]).map((h) => h.cx)).toEqual([50, 250]);
    expect(r.find((m) => m.id === "lock")).toBe(lock);
  });
});
