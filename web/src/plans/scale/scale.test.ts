import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { makePdf, text } from "../testing/pdfFixtures";
import { usePackagePdfjs } from "../testing/nodePdfjs";
import { openPdf } from "../pdf/document";
import type { Segment } from "../vectors/segment";
import { areaRatioCheck, readPrintedArea } from "./areas";
import { CONFIRMED_KEY, confirmedScale, storeConfirmed } from "./confirmed";
import { pairDims, pairDimsAllPairs, readDimension, scaleFromPairs, type DimText } from "./dims";
import { scaleFromText } from "./fromText";
import { knownDimensionScale, snapToEnd } from "./knownDimension";
import {
  dimPairs, doorRadii, markerScale, pageSig, printedAreas, resolveScale, scaleConfirmed, scaleConflicts, setScaleOverride,
} from "./resolve";
import { fnv1a } from "./signature";

beforeAll(usePackagePdfjs);

class MemoryStorage {
  data = new Map<string, string>();
  getItem(k: string) { return this.data.get(k) ?? null; }
  setItem(k: string, v: string) { this.data.set(k, String(v)); }
  removeItem(k: string) { this.data.delete(k); }
}
let store: MemoryStorage;
beforeEach(() => {
  store = new MemoryStorage();
  vi.stubGlobal("localStorage", store);
});
afterEach(() => void vi.unstubAllGlobals());

const PT = 72 / 25.4;

// Horizontal dimension lines with their figures above them: `values` in millimetres at 1:scale.
function dimensions(values: number[], scale: number, x = 60, y = 780): string {
  return values.map((v, i) => {
    const len = (v / scale) * PT;
    const yy = y - i * 30;
    const w = String(v).length * 5.56;
    return `${x} ${yy} m ${x + len} ${yy} l S ` + text(String(v), x + len / 2 - w / 2, yy + 2);
  }).join("");
}

// Door swings of radius r millimetres on paper: arc from the leaf's tip round to the wall.
function doors(radiusMm: number, n: number): string {
  const r = radiusMm * PT, k = 0.5523 * r;
  return Array.from({ length: n }, (_, i) => {
    const cx = 700 + i * 120, cy = 200;
    return `${cx} ${cy} m ${cx} ${cy + r} l S ${cx + r} ${cy} m ${cx + r} ${cy + k} ${cx + k} ${cy + r} ${cx} ${cy + r} c S `;
  }).join("");
}

const twelve = [3000, 4500, 3600, 1200, 2400, 5100, 900, 1500, 2700, 3300, 4200, 600];

it.each([
  [["SCALE 1:100", "SLOPE 1:50"], 100],
  [["1:1000"], null],
  [["Section 1:20", "1:20", "1 : 50", "1:50", "1:50"], 50],
  [["مقياس الرسم 1:200", "detail 1:5"], 200],
  [["Ramp 1:12", "1:25"], 25],
  [["SCALE 1:2000", "1:75"], 75],
  [["1:4", "A1:100"], null],
])("scaleFromText(%j) = %s", (strings, want) => {
  expect(scaleFromText(strings)).toBe(want);
});

it.each([
  ["3000", { v: 3000, m: false }], ["3,000", { v: 3000, m: false }], ["٣٠٠٠", { v: 3000, m: false }],
  ["3.25", { v: 3.25, m: true }], ["٣٫٢٥", { v: 3.25, m: true }], ["0.2", null], ["25", null], ["70000", null],
  ["3.2500", null], ["A1", null],
])("readDimension(%s)", (s, want) => {
  expect(readDimension(s)).toEqual(want);
});

describe("scale detection on drawn sheets", () => {
  it("reads twelve figures at 1:50 as scale 50 with 12 votes, confirmed by the notes", async () => {
    const doc = await openPdf(await makePdf([{ content: dimensions(twelve, 50) + text("SCALE 1:50", 900, 60) }]));
    const pairs = await dimPairs(doc, 1);
    expect(pairs).toHaveLength(12);
    const r = await resolveScale(doc, 1);
    expect(r).toMatchObject({ scale: 50, text: 50, source: "text", conflict: false, level: "dims", dims: { scale: 50, votes: 12, common: true } });
    expect(scaleConfirmed(r)).toBe(true);
  });

  it.each([
    [6, { scale: 50, source: "dims", conflict: true, level: "dims" }],
    [4, { scale: 100, source: "text", conflict: true, level: "unconfirmed" }],
  ])("with notes at 1:100 and %i figures at 1:50", async (n, want) => {
    const doc = await openPdf(await makePdf([{ content: dimensions(twelve.slice(0, n), 50) + text("SCALE 1:100", 900, 60) }]));
    expect(await resolveScale(doc, 1)).toMatchObject(want);
  });

  it("lets doors of 60 cm at the dimension scale take away the confirmation", async () => {
    const doc = await openPdf(await makePdf([{ content: dimensions(twelve, 50) + doors(12, 3) }]));
    expect(await doorRadii(doc, 1)).toHaveLength(3);
    const r = await resolveScale(doc, 1);
    expect(r).toMatchObject({ scale: 50, source: "dims", level: "unconfirmed", conflict: true, doors: { count: 3, widthCm: 60, ok: false } });
    const c = await scaleConflicts(doc, 1, 100);
    expect(c.dims).toBe(50);
    expect(c.notes.map((x) => x.params)).toEqual([{ n: 12, d: 50 }, { n: 3, w: 120 }]);
    expect((await scaleConflicts(doc, 1, 50)).notes).toHaveLength(1);
  });

  it("takes the renderer's marker unless the page is listed as unsure", async () => {
    const bytes = await makePdf([{ content: text("SCALE 1:100", 100, 100) }, { content: text("SCALE 1:100", 100, 100) }],
      { keywords: "brs-cad-scale=25,40 brs-cad-unsure=2" });
    const doc = await openPdf(bytes);
    expect(await resolveScale(doc, 1)).toMatchObject({ scale: 25, level: "fixed", source: "fixed" });
    expect(await resolveScale(doc, 2)).toMatchObject({ scale: 100, source: "text", level: "unconfirmed" });
    expect(markerScale("brs-cad-scale=1,0,x", 2)).toBeNull();
    expect(markerScale("nothing", 1)).toBeNull();
  });

  it("remembers a scale the user set across openings of the same drawing", async () => {
    const bytes = await makePdf([{ content: text("SCALE 1:100", 100, 100) + "0 0 m 100 0 l S" }]);
    const first = await openPdf(bytes);
    await setScaleOverride(first, 1, 75);
    expect(await resolveScale(first, 1)).toMatchObject({ scale: 75, level: "fixed", text: 100 });
    const again = await openPdf(bytes);
    expect(await resolveScale(again, 1)).toMatchObject({ scale: 75, level: "fixed" });
    await setScaleOverride(again, 1, 1000);
    expect(await resolveScale(again, 1)).toMatchObject({ scale: 100, level: "unconfirmed" });
    expect(await resolveScale(await openPdf(bytes), 1)).toMatchObject({ scale: 100 });
  });

  it("signs a page by size, text and line work", async () => {
    const doc = await openPdf(await makePdf([{ size: [600, 400], content: text("A", 10, 10) + "0 0 m 10 0 l S" }]));
    expect(await pageSig(doc, 1)).toMatch(/^600x400:1:[0-9a-z]+:1:[0-9a-z]+$/);
    expect(fnv1a("")).toBe(2166136261);
    expect(fnv1a("a")).toBe(0xe40c292c);
  });

  it("reads printed room areas, joining a number and its unit written apart", async () => {
    const doc = await openPdf(await makePdf([{
      content: text("A=12.5 m2", 100, 700) + text("18,25", 300, 700) + text("m2", 328, 700) + text("3000", 500, 700),
    }]));
    const areas = await printedAreas(doc, 1);
    expect(areas.map((a) => a.v)).toEqual([12.5, 18.25]);
  });
});

describe("confirmed store", () => {
  it("forgets the first of 501 pages and keeps a re-confirmed old one", () => {
    for (let i = 1; i <= 500; i++) storeConfirmed(`p${i}:x`, 50);
    storeConfirmed("p1:x", 100);
    storeConfirmed("p501:x", 75);
    expect(confirmedScale("p1:x")).toBe(100);
    expect(confirmedScale("p2:x")).toBeNull();
    expect(confirmedScale("p501:x")).toBe(75);
    expect(Object.keys(JSON.parse(store.getItem(CONFIRMED_KEY)!))).toHaveLength(500);
    storeConfirmed("p502:x", 60);
    expect(confirmedScale("p3:x")).toBeNull();
  });

  it("reads unreadable content as empty", () => {
    store.setItem(CONFIRMED_KEY, "{oops");
    expect(confirmedScale("a")).toBeNull();
    storeConfirmed("a", 50);
    expect(confirmedScale("a")).toBe(50);
  });
});

describe("dimension pairing index", () => {
  it("gives exactly the all-pairs answer, ties included", () => {
    let seed = 7;
    const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const segs: Segment[] = [];
    for (let i = 0; i < 3000; i++) {
      const x = Math.round(rand() * 1000), y = Math.round(rand() * 800), len = 8 + Math.round(rand() * 200);
      segs.push(rand() < 0.5 ? { x0: x, y0: y, x1: x + len, y1: y + (rand() < 0.2 ? 0.4 : 0), lw: 1 } : { x0: x, y0: y, x1: x, y1: y + len, lw: 1 });
    }
    // Twin lines make ties that the earlier segment must win in both searches.
    for (let i = 0; i < 200; i++) segs.push({ ...segs[i] });
    const texts: DimText[] = Array.from({ length: 2000 }, () => ({
      v: 1000, m: false, cx: Math.round(rand() * 1000), cy: Math.round(rand() * 800), j: 2 + Math.round(rand() * 8),
      w: 10 + rand() * 20, horizontal: rand() < 0.5,
    }));
    const indexed = pairDims(texts, segs);
    expect(indexed.length).toBeGreaterThan(100);
    expect(indexed).toEqual(pairDimsAllPairs(texts, segs));
  });

  it("prefers the millimetre reading over the centimetre one at a full tie of common scales", () => {
    const pairs = twelve.map((v) => ({ v, L: (v / 50) * PT, x: 0, y: 0, m: false }));
    expect(scaleFromPairs(pairs)).toEqual({ scale: 50, votes: 12, common: true });
    const odd = twelve.map((v) => ({ v, L: (v / 66.7) * PT, x: 0, y: 0, m: false }));
    expect(scaleFromPairs(odd)).toEqual({ scale: 66.7, votes: 12, common: false, exact: true });
    expect(scaleFromPairs(pairs.slice(0, 2))).toBeNull();
  });
});

it.each([
  ["A=12.5 m²", undefined, 12.5], ["مساحة: 20,5م2", undefined, 20.5], ["12.5", undefined, null], ["12.5 m", undefined, null],
  ["AREA 30 m", undefined, 30], ["18 sq.m", undefined, 18], ["12 م²", 30, null], ["25 m2", 30, 25], ["0 m2", undefined, null],
])("readPrintedArea(%s, %s) = %s", (s, a, want) => {
  expect(readPrintedArea(s, a)).toBe(want);
});

it("finds a consistent printed/drawn ratio and the scale it implies", () => {
  const rooms = [10, 12, 20, 15, 8].map((a) => ({ area: a, labels: [`${(a * 1.96).toFixed(2)} m2`, "BED"] }));
  expect(areaRatioCheck(rooms, 50)).toEqual({ ratio: 1.96, pct: 96, rooms: 5, of: 5, scale: 70 });
  const right = rooms.map((r) => ({ ...r, labels: [`${r.area} m2`] }));
  expect(areaRatioCheck(right, 100)).toBeNull();
  expect(areaRatioCheck(rooms.slice(0, 3), 50)).toBeNull();
});

it.each([
  [{ x: 0, y: 0 }, { x: 100, y: 3 }, "1764", 50],
  [{ x: 0, y: 0 }, { x: 2, y: 100 }, "3,528", 100],
  [{ x: 0, y: 0 }, { x: 60, y: 80 }, "2000", 56.7],
  [{ x: 0, y: 0 }, { x: 100, y: 0 }, "10", null],
  [{ x: 0, y: 0 }, { x: 100, y: 0 }, "12 m", null],
])("knownDimensionScale(%j, %j, %s) = %s", (a, b, written, want) => {
  expect(knownDimensionScale(a, b, written)).toBe(want);
});

it("snaps a click to the nearest end point within 8 screen pixels", () => {
  const ends = [{ x: 10, y: 10 }, { x: 13, y: 10 }];
  expect(snapToEnd(ends, { x: 12, y: 11 }, 2)).toEqual({ x: 13, y: 10 });
  expect(snapToEnd(ends, { x: 30, y: 30 }, 2)).toEqual({ x: 30, y: 30 });
});
