import { describe, expect, it } from "vitest";
import type { TextRun } from "../pdf/text";
import { mainDrawingArea } from "./mainArea";
import { tagScheduleRegions } from "./schedules";
import type { Segment } from "./segment";

// A run of height 4 whose box starts at (x, y) (box 1.5 heights tall).
const run = (s: string, x: number, y: number, w = 10): TextRun => ({ s, fk: "F|4", box: { x0: x, y0: y, x1: x + w, y1: y + 6 } });

describe("tag schedule regions", () => {
  it("frames a column of tags with the texts on its rows, and not tags spread over a plan", () => {
    const table = ["D1", "D2", "D3", "W1"].flatMap((t, i) => [run(t, 500, 100 + i * 10), run("90x210", 520, 100 + i * 10, 20), run("wood", 548, 100 + i * 10)]);
    const plan = [run("D1", 50, 300), run("D2", 200, 420), run("W1", 120, 600)];
    const regions = tagScheduleRegions([...table, ...plan]);
    expect(regions).toHaveLength(1);
    const [r] = regions;
    expect(r.x0).toBeCloseTo(480);
    expect(r.x1).toBeCloseTo(598);
    expect([r.y0, r.y1]).toEqual([93, 143]);
  });

  it("needs three distinct tags at even spacing", () => {
    expect(tagScheduleRegions([run("D1", 0, 0), run("D1", 0, 10), run("D1", 0, 20), run("D1", 0, 30)])).toEqual([]);
    expect(tagScheduleRegions([run("D1", 0, 0), run("D2", 0, 10), run("D3", 0, 40)])).toEqual([]);
  });
});

describe("main drawing area", () => {
  const W = 1190, H = 842;
  const box = (x0: number, y0: number, x1: number, y1: number): Segment[] => [
    { x0, y0, x1, y1: y0, lw: 1 }, { x0: x1, y0, x1, y1, lw: 1 }, { x0: x1, y0: y1, x1: x0, y1, lw: 1 }, { x0, y0: y1, x1: x0, y1: y0, lw: 1 },
  ];
  const hatch = (x0: number, y0: number, x1: number, y1: number, step: number): Segment[] => {
    const out: Segment[] = [];
    for (let y = y0; y <= y1; y += step) out.push({ x0, y0: y, x1, y1: y, lw: 1 });
    return out;
  };

  it("frames the plan without the border and the title-block strip", () => {
    const border = box(10, 10, W - 10, H - 10);
    const titleBlock = hatch(1020, 40, 1170, 800, 12);
    const plan = hatch(100, 100, 500, 600, 15);
    const a = mainDrawingArea([...border, ...titleBlock, ...plan], W, H)!;
    expect(a.x0).toBeLessThanOrEqual(100);
    expect(a.x0).toBeGreaterThan(60);
    expect(a.x1).toBeGreaterThanOrEqual(500);
    expect(a.x1).toBeLessThan(560);
    expect(a.y0).toBeLessThanOrEqual(100);
    expect(a.y1).toBeGreaterThanOrEqual(600);
  });

  it("gives nothing for an almost empty sheet or a sheet filled edge to edge", () => {
    expect(mainDrawingArea(box(100, 100, 110, 110), W, H)).toBeNull();
    expect(mainDrawingArea([...hatch(40, 40, 560, 800, 12), ...hatch(600, 40, 1150, 800, 12)], W, H)).toBeNull();
  });
});
