import { describe, expect, it } from "vitest";
import { asciiDigits, elementCode, type SheetText } from "./codes";
import { guessUnit, readDimensionSchedule } from "./dimensions";
import { readOpeningSchedule } from "./openings";
import { readCurvedStair, readStair, textsInRegions } from "./stair";

const T = (s: string, x: number, y: number, h = 3, r?: number): SheetText => (r === undefined ? { s, x, y, h } : { s, x, y, h, r });

describe("element codes and digits", () => {
  it.each([
    ["F-01", "F1"], ["f_1", "F1"], ["C.12a", "C12A"], ["GB 003", "GB3"], ["ف1", null], ["F١٢", "F12"], ["ABCD1", null], ["F1234", null], ["F0", "F0"],
  ])("%s -> %s", (s, code) => expect(elementCode(s)).toBe(code));
  it("reads Arabic-Indic digits and the Arabic decimal point", () => expect(asciiDigits("١٢٫٥ ۳۴")).toBe("12.5 34"));
});

describe("dimension schedule", () => {
  it("takes the unit from the header and each header's number", () => {
    const texts = [
      T("MARK", 10, 10), T("L (mm)", 40, 10), T("B", 70, 10), T("D", 100, 10), T("NO.", 130, 10),
      T("F-01", 10, 20), T("1500", 40, 20), T("1500", 70, 20), T("600", 100, 20), T("4", 130, 20), T("قاعدة منفصلة", 160, 20),
      T("F2", 11, 30), T("1800", 40, 30.5), T("1800", 70, 30), T("600", 100, 30), T("2", 130, 30),
      T("F1", 10, 40), T("900", 40, 40), T("900", 70, 40),
    ];
    const r = readDimensionSchedule(texts);
    expect(r.unit).toBe("mm");
    expect(r.unitFrom).toBe("header");
    expect(r.rows).toEqual([
      { code: "F1", raw: "1500 1500 600", l: 1.5, w: 1.5, d: 0.6, desc: "قاعدة منفصلة" },
      { code: "F2", raw: "1800 1800 600", l: 1.8, w: 1.8, d: 0.6, desc: "" },
    ]);
  });

  it("reads a cell of joined numbers and skips bars, rows without two numbers", () => {
    const texts = [
      T("C1", 10, 10), T("40x60", 40, 10), T("8Ø16", 70, 10),
      T("C2", 10, 20), T("50×50", 40, 20), T("T12@200", 70, 20),
      T("C3", 10, 30), T("12Ø16", 40, 30),
    ];
    const r = readDimensionSchedule(texts);
    expect(r.unit).toBe("cm");
    expect(r.rows.map((x) => [x.code, x.l, x.w, x.d])).toEqual([["C1", 0.4, 0.6, 0], ["C2", 0.5, 0.5, 0]]);
  });

  it.each([
    [[120, 150, 60], "cm"], [[1200, 600], "mm"], [[1.2, 0.6], "m"], [[150, 200, 600], "mm"], [[120, 155], "cm"],
  ] as [number[], string][])("guesses %j as %s", (v, u) => expect(guessUnit(v)).toBe(u));

  it("uses the three numbers nearest the code without headers", () => {
    const r = readDimensionSchedule([T("F1", 10, 10), T("120", 30, 10), T("150", 50, 10), T("60", 70, 10), T("F2", 10, 20), T("100", 30, 20), T("100", 50, 20)]);
    expect(r.unitFrom).toBe("guess");
    expect(r.rows[0]).toMatchObject({ code: "F1", l: 1.2, w: 1.5, d: 0.6 });
    expect(r.rows[1]).toMatchObject({ code: "F2", l: 1, w: 1, d: 0 });
  });
});

describe("opening schedule", () => {
  it("reads widths (horizontal) and heights (vertical) under each tag with labels", () => {
    const texts = [
      T("D1", 100, 10, 5), T("D2", 200, 10, 5), T("W1", 300, 10, 5),
      T("900", 100, 60), T("2100", 80, 50, 3, 90), T("800", 200, 60), T("2100", 180, 50, 3, 90), T("1500", 300, 60), T("1200", 280, 50, 3, 270),
      T("DESCRIPTION", 20, 80), T("باب خشب", 100, 80), T("باب حمام", 200, 80), T("نافذة ألمنيوم", 300, 80),
      T("QTY", 20, 90), T("4", 100, 90), T("6", 200, 90), T("10", 300, 90),
    ];
    expect(readOpeningSchedule(texts)).toEqual([
      { code: "D1", w: 0.9, h: 2.1, desc: "باب خشب", qty: 4 },
      { code: "D2", w: 0.8, h: 2.1, desc: "باب حمام", qty: 6 },
      { code: "W1", w: 1.5, h: 1.2, desc: "نافذة ألمنيوم", qty: 10 },
    ]);
  });
  it("needs two tags and ignores small codes", () => {
    expect(readOpeningSchedule([T("D1", 100, 10, 5), T("900", 100, 60)])).toEqual([]);
    expect(readOpeningSchedule([T("D1", 100, 10, 5), T("X2", 200, 10, 2), T("900", 100, 60), T("800", 200, 60)])).toEqual([]);
  });
});

describe("stair", () => {
  const treads = (n: number, g: number, w: number, vertical = false) =>
    Array.from({ length: n }, (_, i) => (vertical ? { x0: 10 + i * g, y0: 10, x1: 10 + i * g, y1: 10 + w } : { x0: 10, y0: 10 + i * g, x1: 10 + w, y1: 10 + i * g }));
  it("counts treads at a steady spacing", () => {
    const segs = [...treads(11, 8, 40), { x0: 10, y0: 10, x1: 10, y1: 90 }, { x0: 0, y0: 0, x1: 500, y1: 0 }];
    const r = readStair(segs, { x0: 5, y0: 5, x1: 55, y1: 95 })!;
    expect(r.steps).toBe(10);
    expect(r.going).toBeCloseTo(8);
    expect(r.width).toBeCloseTo(40);
    expect(r.lines).toHaveLength(11);
  });
  it("merges doubled lines, finds a turned flight, and refuses noise", () => {
    const doubled = [...treads(6, 10, 50, true), ...treads(6, 10, 50, true).map((s) => ({ ...s, x0: s.x0 + 0.2, x1: s.x1 + 0.2 }))];
    expect(readStair(doubled, { x0: 0, y0: 0, x1: 70, y1: 70 })?.steps).toBe(5);
    // too short for their spacing: not treads
    expect(readStair(treads(6, 30, 40), { x0: 0, y0: 0, x1: 200, y1: 200 })).toBeNull();
    expect(readStair([], { x0: 0, y0: 0, x1: 10, y1: 10 })).toBeNull();
  });
  it("counts treads of different lengths where they cross the walking line", () => {
    // treads of a winding flight: crossing the centre line square, lengths too uneven for the parallel method
    const lens = [20, 44, 30, 46, 24, 42, 28, 40];
    const segs = lens.map((l, i) => ({ x0: 50 - l / 2, y0: 10 + i * 10, x1: 50 + l / 2, y1: 10 + i * 10 }));
    segs.push({ x0: 50, y0: 5, x1: 50, y1: 90 });
    const r = readStair(segs, { x0: 0, y0: 0, x1: 100, y1: 100 })!;
    expect(r.steps).toBe(7);
    expect(r.going).toBeCloseTo(10);
  });
});

describe("curved stairs and schedule regions", () => {
  it("reads a curved flight from lines pointing at one centre, and not a straight one", () => {
    const segs = Array.from({ length: 9 }, (_, i) => {
      const a = (i * 15 * Math.PI) / 180;
      return { x0: 100 + 40 * Math.cos(a), y0: 100 + 40 * Math.sin(a), x1: 100 + 100 * Math.cos(a), y1: 100 + 100 * Math.sin(a) };
    });
    const r = readCurvedStair(segs, { x0: 0, y0: 90, x1: 210, y1: 210 })!;
    expect(r.steps).toBe(8);
    expect(r.width).toBeCloseTo(60);
    expect(r.going).toBeCloseTo(70 * (15 * Math.PI) / 180);
    const straight = Array.from({ length: 8 }, (_, i) => ({ x0: 10, y0: 10 + i * 8, x1: 50, y1: 10 + i * 8 }));
    expect(readCurvedStair(straight, { x0: 5, y0: 5, x1: 55, y1: 80 })).toBeNull();
  });
  it("keeps the texts inside schedule regions", () => {
    expect(textsInRegions([T("F1", 5, 5), T("F2", 50, 50)], [{ x0: 0, y0: 0, x1: 10, y1: 10 }]).map((t) => t.s)).toEqual(["F1"]);
  });
});

describe("opening schedule with the tags under the elevations", () => {
  it("reads the sizes standing above the tags when the labels are below", () => {
    const texts = [
      T("1000", 100, 20), T("2200", 80, 30, 3, 90), T("1200", 200, 20), T("1500", 180, 30, 3, 90),
      T("D-01", 100, 60, 5), T("W-01", 200, 60, 5),
      T("TYPE", 20, 80), T("باب رئيسي", 100, 80), T("نافذة", 200, 80),
    ];
    expect(readOpeningSchedule(texts)).toEqual([
      { code: "D1", w: 1, h: 2.2, desc: "باب رئيسي", qty: 0 },
      { code: "W1", w: 1.2, h: 1.5, desc: "نافذة", qty: 0 },
    ]);
  });
});
