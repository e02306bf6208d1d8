import { describe, expect, it } from "vitest";
import { buildDocument, EMBED_LIMIT, emptyState, metresPerPoint, restoreDocument, utf8Length, type DrawingFacts } from "./document";

const drawing: DrawingFacts = {
  pages: [1, 2, 3],
  layers: [{ id: "L1", visible: true }, { id: "L2", visible: false }, { id: "L3", visible: true }],
  page: 2,
};

describe("loading a stored document", () => {
  it("keeps the well-formed fields and drops the rest without a word", () => {
    const text = JSON.stringify({
      v: 1,
      meas: [{ id: "m1", name: "باب", kind: "count", custom: { x: 1 } }, "junk", { name: "no id" }],
      hidden: ["L3", "gone", 7],
      scales: { "1": 100, "2": 1000, "0": 50, "x": 50, "3": 4, "__proto__": 100 },
      places: { bldgs: [{ id: "b" }], cur: { b: "b", f: 1 }, folded: ["g"], order: ["a", 1], mult: { "b|1": 3 } },
      seps: [{ page: 1, a: [0, 0], b: [1, 1] }, { page: 1, a: "x", b: [1, 1] }],
      dims: [{ page: 1, kind: "lin", a: [0, 0], b: [1, 0], c: [0, 1] }, 3],
      chidden: ["s:1", 2], tkeep: ["m1", null],
      views: [{ id: "v1", name: "كل", vf: {}, hiddenL: ["L1"] }, { id: "v2", vf: {} }],
      drop: [2, 9], rots: { "1": 90, "2": "x" }, sorder: ["3", "9", 1, "1", "3"],
    });
    const r = restoreDocument(text, drawing);
    expect(r.state.meas.map((m) => m.id)).toEqual(["m1"]);
    expect(r.state.meas[0]!.custom).toEqual({ x: 1 });
    expect(r.restored).toBe(1);
    expect(r.state.hidden).toEqual(["L3"]);
    expect([...r.state.scales]).toEqual([[1, 100]]);
    expect(r.state.places).toEqual({ bldgs: [{ id: "b" }], cur: { b: "b", f: 1 }, folded: ["g"], order: ["a"], mult: { "b|1": 3 } });
    expect(r.state.seps).toHaveLength(1);
    expect(r.state.dims).toHaveLength(1);
    expect(r.state.chidden).toEqual(["s:1"]);
    expect(r.state.tkeep).toEqual(["m1"]);
    expect(r.state.views).toEqual([{ id: "v1", name: "كل", vf: {}, hiddenL: ["L1"], chid: [] }]);
    expect(r.state.drop).toEqual([2]);
    // The shown page was dropped: the first remaining one is shown.
    expect(r.page).toBe(1);
    expect([...r.state.rots]).toEqual([[1, 90]]);
    expect(r.state.sorder).toEqual(["3", "1"]);
  });

  it("without `hidden` hides what the PDF hides; a drop of every page keeps them all", () => {
    const r = restoreDocument(JSON.stringify({ v: 1, meas: [], drop: [1, 2, 3] }), drawing);
    expect(r.state.hidden).toEqual(["L2"]);
    expect(r.state.drop).toEqual([]);
    expect(r.page).toBe(2);
    expect(r.restored).toBe(0);
  });

  it.each([["not JSON", "{nope"], ["an array", "[1,2]"], ["nothing", null]])("%s loads as an empty document", (_, text) => {
    const r = restoreDocument(text, drawing);
    expect(r.state.meas).toEqual([]);
    expect(r.state.hidden).toEqual(["L2"]);
  });
});

describe("saving the document", () => {
  it("writes only the fields that hold something and reads back the same state", () => {
    const s = emptyState();
    s.meas = [{ id: "m1", kind: "area", areas: [{ page: 1, poly: [[0, 0], [1, 0], [1, 1]] }] }];
    s.scales.set(2, 50);
    s.rots.set(1, 180);
    s.hidden = ["L2"];
    const text = buildDocument(s, { now: 1234, defaultHidden: ["L2"] });
    const doc = JSON.parse(text);
    expect(Object.keys(doc)).toEqual(["v", "meas", "hidden", "scales", "saved_at", "rots"]);
    expect(doc.scales).toEqual({ "2": 50 });
    const back = restoreDocument(text, drawing);
    expect(back.state.meas).toEqual(s.meas);
    expect([...back.state.scales]).toEqual([[2, 50]]);
    s.sorder = ["2", "1", "3"];
    expect(restoreDocument(buildDocument(s, { now: 1 }), drawing).state.sorder).toEqual(["2", "1", "3"]);
  });

  it("keeps an empty `hidden` when the user showed a layer the PDF hides", () => {
    const s = emptyState();
    expect(JSON.parse(buildDocument(s, { now: 1, defaultHidden: ["L2"] })).hidden).toEqual([]);
    expect(JSON.parse(buildDocument(s, { now: 1, defaultHidden: [] })).hidden).toBeUndefined();
  });

  it("carries refused backups newest first while the whole stays within 23 MiB", () => {
    const s = emptyState();
    s.meas = [{ id: "m1" }];
    const big = (n: number) => [{ id: "x", pad: "ب".repeat(n) }];
    // Each of these is about 10 MiB in UTF-8: only two fit.
    const ten = 5 * 1024 * 1024;
    const text = buildDocument(s, { now: 5, memoryBackups: [{ at: 1, meas: big(ten) }, { at: 3, meas: big(ten) }, { at: 2, meas: big(ten) }] });
    expect(utf8Length(text)).toBeLessThanOrEqual(EMBED_LIMIT);
    const doc = JSON.parse(text);
    expect(doc.backups.map((b: { at: number }) => b.at)).toEqual([3, 2]);
    expect(Object.keys(doc).at(-1)).toBe("backups");
  });

  it("measures UTF-8 like the encoder", () => {
    for (const t of ["abc", "حصر", "😀x", "\ud800"]) expect(utf8Length(t)).toBe(new TextEncoder().encode(t).length);
    expect(metresPerPoint(100)).toBeCloseTo(0.035278, 5);
  });
});
