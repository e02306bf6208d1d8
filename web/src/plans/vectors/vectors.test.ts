import { beforeAll, describe, expect, it } from "vitest";
import { makePdf, text } from "../testing/pdfFixtures";
import { usePackagePdfjs } from "../testing/nodePdfjs";
import { openPdf } from "../pdf/document";
import { drawingClusters, segmentsInBox } from "./clusters";
import { lineRunAtPoint } from "./lineRun";
import { layerStats, pageSegments, segmentsPerLayer, setHiddenLayers, setRemovedSegments, styleGroups, visibleSegments } from "./page";
import { arabicNormal, isAnnotationLayer, layerRoles } from "./roles";
import type { LayerStats, Segment } from "./segment";

beforeAll(usePackagePdfjs);

const H = 842;
const open = async (content: string, extra: Parameters<typeof makePdf>[1] = {}, forms?: { content: string; matrix?: number[] }[]) =>
  openPdf(await makePdf([{ content, forms }], extra));

describe("page segments", () => {
  it("turns a rectangle into four sides in viewport units and drops zero-length lines", async () => {
    const doc = await open("100 100 50 20 re S 10 10 m 10.01 10.02 l S");
    const segs = await pageSegments(doc, 1);
    expect(segs).toHaveLength(4);
    expect(segs[0]).toMatchObject({ x0: 100, y0: H - 100, x1: 150, y1: H - 100, lw: 1 });
    expect(segs.every((s) => !s.d && !s.col && s.f === undefined)).toBe(true);
  });

  it("turns the line work of a rotated sheet with the sheet", async () => {
    const doc = await openPdf(await makePdf([{ size: [600, 400], rotate: 90, content: "10 20 m 110 20 l S" }]));
    const [s] = await pageSegments(doc, 1);
    // Rotated a quarter turn clockwise: user x runs down the viewport, user y runs right.
    expect([s.x0, s.y0, s.x1, s.y1]).toEqual([20, 10, 20, 110]);
  });

  it.each([
    ["[12 3 2 3] 0 d", true, true],
    ["[3 3] 0 d", true, false],
    ["[] 0 d", false, false],
  ])("dash %s gives d=%s dd=%s", async (dash, d, dd) => {
    const [s] = await pageSegments(await open(`${dash} 0 0 m 100 0 l S`), 1);
    expect(!!s.d).toBe(d);
    expect(!!s.dd).toBe(dd);
  });

  it("keeps colour, scaled width, curves, fill numbers, form transforms and layers", async () => {
    const doc = await open(
      "q 2 0 0 2 0 0 cm 1 0 0 RG 0.5 w 10 10 m 20 10 l S Q " +
      "0 0 1 rg 50 50 m 60 50 l 60 60 l h f 70 70 m 80 70 l 80 80 l h f " +
      "/OC /L0 BDC 0 0 m 10 20 20 20 30 0 c S /X0 Do EMC",
      { layers: [{ name: "A-WALL" }] },
      [{ content: "0 0 m 10 0 l S", matrix: [1, 0, 0, 1, 300, 300] }],
    );
    const segs = await pageSegments(doc, 1);
    expect(segs[0]).toMatchObject({ x0: 20, y0: H - 20, x1: 40, col: "#ff0000", lw: 1 });
    expect(segs.slice(1, 4).map((s) => s.f)).toEqual([1, 1, 1]);
    expect(segs.slice(4, 7).map((s) => s.f)).toEqual([2, 2, 2]);
    const curve = segs[7];
    expect(curve.c).toEqual([10, H - 20, 20, H - 20]);
    expect(curve.oc).toBeDefined();
    expect(segs[8]).toMatchObject({ x0: 300, y0: H - 300, x1: 310, oc: curve.oc });
    expect(await segmentsPerLayer(doc, 1)).toEqual(new Map([[curve.oc!, 2]]));
  });

  it("hides layers and removed segments from the visible set at once, and brings them back", async () => {
    const doc = await open("/OC /L0 BDC 0 0 m 10 0 l S EMC /OC /L1 BDC 0 50 m 10 50 l S 0 60 m 10 60 l S EMC",
      { layers: [{ name: "A" }, { name: "B" }] });
    const all = await pageSegments(doc, 1);
    const ocB = all[1].oc!;
    setHiddenLayers(doc, [ocB]);
    expect(await visibleSegments(doc, 1)).toEqual([all[0]]);
    expect((await styleGroups(doc, 1)).map((g) => g.n)).toEqual([1]);
    setHiddenLayers(doc, []);
    expect(await visibleSegments(doc, 1)).toHaveLength(3);
    setRemovedSegments(doc, 1, new Set([all[2]]));
    expect(await visibleSegments(doc, 1)).toEqual([all[0], all[1]]);
    setRemovedSegments(doc, 1, null);
    expect(await visibleSegments(doc, 1)).toHaveLength(3);
  });

  it("counts glyphs and digits per layer", async () => {
    const doc = await open(`/OC /L0 BDC ${text("3000", 10, 10)}${text("AB", 10, 30)} EMC`, { layers: [{ name: "DIM" }] });
    const [st] = [...(await layerStats(doc, 1)).values()];
    expect(st).toEqual({ segs: 0, glyphs: 6, digits: 4 });
  });
});

describe("layer roles", () => {
  const tickLayer = (oc: string, n: number): Segment[] =>
    Array.from({ length: n }, (_, i) => ({ x0: i * 10, y0: 0, x1: i * 10 + 2, y1: 2, lw: 1, oc }));
  const frame: Segment[] = [{ x0: 0, y0: 0, x1: 1000, y1: 0, lw: 1 }, { x0: 0, y0: 0, x1: 0, y1: 700, lw: 1 }];
  const st = (segs: number, glyphs: number, digits: number): LayerStats => ({ segs, glyphs, digits });

  it("reads roles from names and, for plain names, from what the layer holds", () => {
    const segs = [...frame, ...tickLayer("2", 20), ...tickLayer("5", 20)];
    const stats = new Map([
      ["1", st(10, 0, 0)], ["2", st(20, 40, 36)], ["3", st(5, 30, 2)], ["4", st(3, 0, 0)], ["5", st(20, 40, 36)],
      ["6", st(4, 0, 0)], ["7", st(4, 0, 0)], ["8", st(0, 0, 0)],
    ]);
    const names = new Map([
      ["1", "A-ANNO-DIMS"], ["2", "Layer 7"], ["3", "Layer 9"], ["4", "S-GRID"], ["5", "ابواب"], ["6", "A-ANNO-TEXT"],
      ["7", "HATCH-TEXT"], ["8", "محاور"],
    ]);
    expect(layerRoles(segs, stats, names)).toEqual(new Map([
      ["1", "dimension"], ["2", "dimension"], ["3", "text"], ["4", "grid"], ["6", "text"], ["7", "hatch"],
    ]));
  });

  it("normalises Arabic and marks annotation layers", () => {
    expect(arabicNormal("أبوابُ الـمدخل ى ة")).toBe("ابواب المدخل ي ه");
    expect([isAnnotationLayer("A-ANNO-DIMS"), isAnnotationLayer("إطار اللوحة"), isAnnotationLayer("A-WALL")]).toEqual([true, true, false]);
  });
});

describe("drawing clusters", () => {
  const square = (x: number, y: number, s: number, n = 1): Segment[] => {
    const out: Segment[] = [];
    for (let k = 0; k < n; k++) {
      const d = (k * s) / (n * 2);
      out.push({ x0: x + d, y0: y + d, x1: x + s - d, y1: y + d, lw: 1 }, { x0: x + s - d, y0: y + d, x1: x + s - d, y1: y + s - d, lw: 1 },
        { x0: x + s - d, y0: y + s - d, x1: x + d, y1: y + s - d, lw: 1 }, { x0: x + d, y0: y + s - d, x1: x + d, y1: y + d, lw: 1 });
    }
    return out;
  };

  it("separates a plan and two details far apart", () => {
    const plan = square(0, 0, 500);
    const c = drawingClusters([...plan, ...square(700, 0, 150), ...square(700, 300, 150), { x0: 0, y0: 600, x1: 0.5, y1: 600.4, lw: 1 }]);
    expect(c.map((g) => g.length)).toEqual([4, 4, 4]);
    expect(c[0]).toEqual(plan);
  });

  it("keeps a sheet of 5,000 segments as one cluster", () => {
    const many = Array.from({ length: 5000 }, (_, i) => ({ x0: (i % 100) * 20, y0: Math.floor(i / 100) * 20, x1: (i % 100) * 20 + 5, y1: Math.floor(i / 100) * 20, lw: 1 }));
    expect(drawingClusters(many)).toEqual([many]);
  });

  it("finds the segments in a box widened by half a unit", () => {
    const s = square(0, 0, 10);
    expect(segmentsInBox(s, { x0: 0.4, y0: -0.4, x1: 10.5, y1: 10 })).toHaveLength(4);
    expect(segmentsInBox(s, { x0: 0.6, y0: 0, x1: 10, y1: 10 })).toHaveLength(1);
  });
});

describe("line run", () => {
  it("follows one style through shared ends and leaves legend samples out", async () => {
    const pipe = "1 0 0 RG 2 w 100 700 m 200 700 l S 200 700 m 200 600 l S 200 600 m 300 600 l S";
    const other = "0 0 1 RG 2 w 200 700 m 260 760 l S";
    const legend = text("LEGEND:", 600, 700) + "1 0 0 RG 2 w 620 680 m 660 680 l S";
    const branch = "1 0 0 RG 2 w 200 600 m 200 500 l S";
    const doc = await open(pipe + " " + other + " " + legend + " " + branch);
    const run = (await lineRunAtPoint(doc, 1, { x: 150, y: H - 701 }, 5))!;
    expect(run.count).toBe(4);
    const flat = run.runs.map((r) => r.map((p) => `${p.x},${H - p.y}`).join(" "));
    // At the branch the run goes straight on, the least turn; the side leg is a run of its own in the network.
    expect(flat[run.at]).toBe("100,700 200,700 200,600 200,500");
    expect(flat).toContain("200,600 300,600");
    expect(run.net).toHaveLength(2);
    expect(flat.join(" ")).not.toContain("620,680");
    expect(await lineRunAtPoint(doc, 1, { x: 400, y: 400 }, 5)).toBeNull();
  });
});
