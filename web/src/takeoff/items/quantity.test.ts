import { describe, expect, it } from "vitest";
import type { Meas, Point } from "../document";
import { convert, measure, openingKind, openingSizeOf, scaleLookup, sizeInText, type Unit } from "./quantity";

// One point is one centimetre: quantities read as plain metres.
const cm = () => 0.01;
const rect = (x: number, y: number, w: number, h: number): Point[] => [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];
const hits = (n: number) => Array.from({ length: n }, (_, i) => ({ page: 1, cx: i * 10, cy: 0, box: [i * 10 - 1, -1, i * 10 + 1, 1] }));

describe("measured quantity", () => {
  it.each<[string, Meas, number]>([
    ["count less the excluded positions", { id: "a", kind: "count", hits: hits(12), off: [0, 5] }, 10],
    ["excluded indices out of range or repeated do not count", { id: "a", kind: "count", hits: hits(3), off: [1, 1, 9, -1, "2"] }, 2],
    ["union of overlapping areas counts the overlap once", { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 200, 100) }, { page: 1, poly: rect(100, 0, 200, 100) }] }, 3],
    ["a subtracted shape is taken off", { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 400, 300) }, { page: 1, poly: rect(0, 0, 100, 100), sub: true }] }, 11],
    ["a printed area replaces the drawn one", { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 400, 300), printed: 13.5 }, { page: 1, poly: rect(500, 0, 100, 100) }] }, 14.5],
    ["polyline lengths", { id: "a", kind: "length", lines: [{ page: 1, pts: [[0, 0], [300, 0], [300, 400]] }, { page: 1, pts: [[0, 0], [0, 150]] }] }, 8.5],
    ["malformed shapes are skipped", { id: "a", kind: "length", lines: [{ page: 1, pts: [[0, 0]] }, { page: "1", pts: [[0, 0], [1, 1]] }, null, { page: 1, pts: [[0, 0], [100, 0]] }] }, 1],
  ])("%s", (_, m, qty) => {
    expect(measure(m, cm).qty).toBe(qty);
  });

  it("shapes on a sheet without a scale do not count and are reported", () => {
    const m: Meas = { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 100, 100) }, { page: 2, poly: rect(0, 0, 100, 100) }] };
    const r = measure(m, (p) => (p === 1 ? 0.01 : null));
    expect(r).toMatchObject({ qty: 1, unscaled: true, pages: [1, 2], shapes: 2, perimeter: 4 });
  });

  it("a written area replaces the area but not the perimeter", () => {
    const m: Meas = { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 400, 300), printed: 13.5 }, { page: 1, poly: rect(0, 0, 100, 100), sub: true }] };
    expect(measure(m, cm)).toMatchObject({ qty: 13.5, perimeter: 14 });
  });

  it("takes the scale denominator of each page", () => {
    const m: Meas = { id: "a", kind: "length", lines: [{ page: 1, pts: [[0, 0], [72, 0]] }] };
    // 72 points are one inch: 25.4 mm at 1:100 is 2.54 m.
    expect(measure(m, scaleLookup(new Map([[1, 100]]))).qty).toBe(2.54);
  });
});

describe("quantity in another unit", () => {
  const line3: Meas = { id: "l", kind: "length", lines: [{ page: 1, pts: [[0, 0], [300, 0]] }] };
  it.each<[string, Meas, Unit, number, RegExp | string]>([
    ["pieces every 0.6 m on a 3 m line", { ...line3, pc: { l: 0.6 } }, "count", 5, /0.6/],
    ["points every 0.6 m with both ends", { ...line3, pc: { l: 0.6, pts: true } }, "count", 6, /الطرفان/],
    ["pieces on a short line are at least one", { ...line3, pc: { l: 10 } }, "count", 1, /خط واحد/],
    ["lines of one group are one run", { id: "g", kind: "length", pc: { l: 1 }, lines: [{ page: 1, pts: [[0, 0], [150, 0]], g: 1 }, { page: 1, pts: [[0, 0], [150, 0]], g: 1 }] }, "count", 3, /خط واحد/],
    ["number of lines without a spacing", { ...line3, lines: [...(line3.lines as unknown[]), { page: 1, pts: [[0, 0], [10, 0]] }] }, "count", 2, ""],
    ["length to area", { ...line3, pc: { w: 2.5 } }, "area", 7.5, ""],
    ["length to volume", { ...line3, pc: { w: 0.2, h: 0.5 } }, "vol", 0.3, /الطول 3 م × 0.2 × 0.5 م/],
    ["count to length", { id: "c", kind: "count", hits: hits(4), pc: { l: 1.5 } }, "length", 6, /4 × طول القطعة 1.5 م/],
    ["count to area", { id: "c", kind: "count", hits: hits(4), pc: { l: 1.5, w: 2 } }, "area", 12, ""],
    ["count to volume", { id: "c", kind: "count", hits: hits(2), pc: { l: 1, w: 2, h: 0.5 } }, "vol", 2, ""],
    ["area to count", { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 100, 100) }, { page: 1, poly: rect(200, 0, 100, 100) }, { page: 1, poly: rect(0, 0, 10, 10), sub: true }] }, "count", 2, /عدد الأشكال/],
    ["area to length is the perimeter", { id: "a", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 400, 300) }] }, "length", 14, ""],
    ["area to length by the longest side", { id: "a", kind: "area", pc: { side: "long" }, areas: [{ page: 1, poly: rect(0, 0, 400, 300) }, { page: 1, poly: rect(500, 0, 100, 200) }] }, "length", 6, ""],
    ["area to volume, thickness in cm in the note", { id: "a", kind: "area", pc: { h: 0.15 }, areas: [{ page: 1, poly: rect(0, 0, 400, 300) }] }, "vol", 1.8, /السماكة 15 سم/],
  ])("%s", (_, m, to, qty, note) => {
    const c = convert(m, to, { scaleOf: cm });
    expect(c?.qty).toBe(qty);
    if (note) expect(c?.note).toMatch(note);
  });

  it("a count without a piece length sums the estimated symbol lengths", () => {
    const m: Meas = { id: "c", kind: "count", hits: hits(3) };
    const c = convert(m, "length", { scaleOf: cm, symbolLengths: () => [1.2, 0.8, Number.NaN] });
    expect(c?.qty).toBe(2);
    expect(c?.note).toMatch(/^مجموع أطوال 3 .* من الرسم$/);
  });
});

describe("doors, windows and their sizes", () => {
  it.each<[Partial<Meas>, "door" | "window" | null]>([
    [{ name: "باب خشب" }, "door"],
    [{ name: "D3" }, "door"],
    [{ name: "شباك ألمنيوم" }, "window"],
    [{ name: "W2" }, "window"],
    [{ name: "واجهة زجاج" }, "window"],
    [{ name: "xyz", el: "window" }, "window"],
    [{ name: "باب", el: "sink" }, null],
    [{ name: "AD1" }, null],
  ])("%j", (m, kind) => {
    expect(openingKind({ id: "x", kind: "count", ...m })).toBe(kind);
  });

  it.each<[string, Partial<Meas>, { w: number; h: number; dflt: boolean }]>([
    ["written in cm", { name: "باب 90×210" }, { w: 0.9, h: 2.1, dflt: false }],
    ["written in metres in the description", { name: "W1", desc: "نافذة 1.2x1.5" }, { w: 1.2, h: 1.5, dflt: false }],
    ["type values in cm", { name: "D1", qt: "dw", tv: { w: 100, h: 220 } }, { w: 1, h: 2.2, dflt: false }],
    ["the schedule fills default type values", { name: "D7", code: "d7", qt: "dw", tv: { w: 90, h: 210 } }, { w: 0.8, h: 2.2, dflt: false }],
    ["default window", { name: "شباك" }, { w: 1.2, h: 1.5, dflt: true }],
    ["default door", { name: "باب" }, { w: 0.9, h: 2.1, dflt: true }],
  ])("%s", (_, m, size) => {
    expect(openingSizeOf({ id: "x", kind: "count", ...m }, [{ code: "D7", w: 80, h: 220 }])).toEqual(size);
  });

  it("refuses sizes beyond 10 m", () => {
    expect(sizeInText("1200×20")).toBeNull();
    expect(sizeInText("0×2")).toBeNull();
  });
});
