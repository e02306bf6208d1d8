import { beforeAll, describe, expect, it } from "vitest";
import { makePdf, text } from "../testing/pdfFixtures";
import { usePackagePdfjs } from "../testing/nodePdfjs";
import { openPdf, type PdfDoc } from "../pdf/document";
import { areaScaleCheck, setScaleOverride } from "../scale/resolve";
import { automaticRooms, printedAreaOfRoom, roomsSummaryOf, NO_SCALE, roomAtClicks, roomsAtScale, setRemovedWallSegments, setSeparators, analysisVectors } from "./page";
import type { TracedRoom } from "./trace";
import { pageSegments, setRemovedSegments } from "../vectors/page";

// Four rooms of 4 x 3 m at 1:100 in a row of two by two, each labelled with a name and a printed area 1.5 times
// what the lines measure (the sheet was drawn at another scale than the one assumed).
const M = 1000 / ((25.4 / 72) * 100);
// a small sheet keeps the raster small
const PW = 460, PH = 400;
function sheet(): string {
  let s = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (s += `${100 + x0 * M} ${100 + y0 * M} m ${100 + x1 * M} ${100 + y1 * M} l S\n`);
  for (const y of [0, 3, 6]) line(0, y, 8, y);
  for (const x of [0, 4, 8]) line(x, 0, x, 6);
  for (const [x, y] of [[1, 1.5], [5, 1.5], [1, 4.5], [5, 4.5]]) s += text("OFFICE", 100 + x * M, 100 + y * M, 8) + text("A=18 m2", 100 + x * M, 100 + (y - 0.5) * M, 8);
  return s;
}

let doc: PdfDoc;
beforeAll(async () => {
  usePackagePdfjs();
  doc = await openPdf(await makePdf([{ content: sheet(), size: [PW, PH] }]));
});

// A click in the lower left room, in top-left page units.
const click = () => ({ x: 100 + 2 * M, y: PH - (100 + 1.5 * M) });

// real PDF.js and full rasters: slower than the unit tests when the whole suite runs at once
describe("rooms of a document page", { timeout: 30_000 }, () => {
  it("finds the four rooms and lets the scale check read the printed areas against them", async () => {
    const rooms = await roomsAtScale(doc, 1, 100);
    expect(rooms).toHaveLength(4);
    for (const r of rooms) expect(r.area).toBeCloseTo(12, 0);
    expect(rooms.every((r) => r.labels.includes("OFFICE") && r.labels.includes("A=18 m2"))).toBe(true);
    const check = await areaScaleCheck(doc, 1, 100, roomsAtScale);
    expect(check).toMatchObject({ rooms: 4, of: 4 });
    // the outlines run just inside the wall lines, so the ratio is a little over 1.5
    const ratio = 18 / rooms[0].area;
    expect(check!.ratio).toBeCloseTo(ratio, 1);
    expect(check!.scale).toBe(Math.round(100 * Math.sqrt(check!.ratio)));
    expect(check!.scale).toBeGreaterThanOrEqual(122);
    expect(check!.scale).toBeLessThanOrEqual(126);
  });

  it("reads the printed area inside a traced room", async () => {
    const room = (await roomAtClicks(doc, 1, click(), 100)) as TracedRoom;
    expect(await printedAreaOfRoom(doc, room)).toBe(18);
  });

  it("gives no automatic rooms and the no-scale marker for clicks on a sheet without a scale", async () => {
    expect(await automaticRooms(doc, 1)).toBeNull();
    expect(await roomAtClicks(doc, 1, click(), null)).toBe(NO_SCALE);
  });

  it("traces the clicked room; removing its partition joins it to the next, a separator splits it again", async () => {
    const one = (await roomAtClicks(doc, 1, click(), 100)) as TracedRoom;
    expect(one.area).toBeCloseTo(12, 0);
    const a = await analysisVectors(doc, 1);
    const partition = a.segs.findIndex((s) => Math.abs(s.x0 - s.x1) < 0.01 && Math.abs(s.x0 - (100 + 4 * M)) < 0.5);
    setRemovedWallSegments(doc, 1, [partition]);
    const joined = (await roomAtClicks(doc, 1, click(), 100)) as TracedRoom;
    expect(joined.area).toBeGreaterThan(20);
    const cut: [number, number, number, number] = [100 + 4 * M, PH - 100, 100 + 4 * M, PH - (100 + 3 * M)];
    setSeparators(doc, 1, [cut]);
    expect(((await roomAtClicks(doc, 1, click(), 100)) as TracedRoom).area).toBeCloseTo(12, 0);
    setSeparators(doc, 1, []);
    setRemovedWallSegments(doc, 1, []);
  });

  it("a partition hidden from the drawing (by a click or its colour group) is no wall for the trace", async () => {
    const partition = (await pageSegments(doc, 1)).filter((s) => Math.abs(s.x0 - s.x1) < 0.01 && Math.abs(s.x0 - (100 + 4 * M)) < 0.5);
    expect(partition).toHaveLength(1);
    setRemovedSegments(doc, 1, new Set(partition));
    expect(((await roomAtClicks(doc, 1, click(), 100)) as TracedRoom).area).toBeGreaterThan(20);
    setRemovedSegments(doc, 1, null);
    expect(((await roomAtClicks(doc, 1, click(), 100)) as TracedRoom).area).toBeCloseTo(12, 0);
  });

  it("summarises the rooms of a page once its scale is set, and gives nothing before", async () => {
    expect(await roomsSummaryOf(doc, [1], null)).toBeNull();
    await setScaleOverride(doc, 1, 100);
    try {
      const r = (await roomsSummaryOf(doc, [1], null))!;
      expect(r.summary.scale).toBe(100);
      expect(r.summary.scale_confirmed).toBe(true);
      expect(r.summary.rooms.map((x) => x.id).sort()).toEqual(["1-R1", "1-R2", "1-R3", "1-R4"]);
      expect(r.summary.rooms.every((x) => x.printed_area_m2 === 18 && x.labels.includes("OFFICE"))).toBe(true);
      for (const q of r.polys.get("1-R1")!) expect(q.x >= 0 && q.x <= 1 && q.y >= 0 && q.y <= 1).toBe(true);
    } finally {
      await setScaleOverride(doc, 1, null);
    }
  });

  it("an aborted signal fails with an AbortError", async () => {
    const ac = new AbortController();
    ac.abort();
    await expect(roomAtClicks(doc, 1, click(), 100, { signal: ac.signal })).rejects.toMatchObject({ name: "AbortError" });
  });
});

// Letters drawn as strokes, 10 points high, as a drawing program exports its lettering.
const LETTER: Record<string, (x: number, y: number) => string> = {
  D: (x, y) => `${x} ${y} m ${x} ${y + 10} l ${x + 4} ${y + 10} l ${x + 6} ${y + 7} l ${x + 6} ${y + 3} l ${x + 4} ${y} l h S `,
  O: (x, y) => `${x} ${y} m ${x + 6} ${y} l ${x + 6} ${y + 10} l ${x} ${y + 10} l h S `,
  R: (x, y) => `${x} ${y} m ${x} ${y + 10} l ${x + 5} ${y + 10} l ${x + 6} ${y + 8.5} l ${x + 6} ${y + 6.5} l ${x + 5} ${y + 5} l ${x} ${y + 5} S ${x + 2.5} ${y + 5} m ${x + 6} ${y} l S `,
};

describe("lettering drawn as strokes", { timeout: 30_000 }, () => {
  it("is no wall for the trace: a word written across a doorway, touching the wall ends, leaves the rooms joined", async () => {
    // Two rooms of 4 x 3 m one above the other; the wall between them is open for the word's length, and its
    // letters, half a point apart, touch both wall ends.
    let s = "0 0 0 RG 0.7 w\n";
    const at = (v: number) => 100 + v * M;
    const line = (x0: number, y0: number, x1: number, y1: number) => (s += `${x0} ${y0} m ${x1} ${y1} l S\n`);
    for (const y of [0, 6]) line(at(0), at(y), at(4), at(y));
    for (const x of [0, 4]) line(at(x), at(0), at(x), at(6));
    const word = "DOORROD", from = at(1.2), to = from + word.length * 6.5 - 0.5;
    line(at(0), at(3), from, at(3));
    line(to, at(3), at(4), at(3));
    s += `0.5 w ${[...word].map((ch, i) => LETTER[ch]!(from + i * 6.5, at(3) - 5)).join("")}\n`;
    s += text("HALL", at(1.5), at(1.5), 8) + text("LOBBY", at(1.5), at(4.5), 8);
    const lettered = await openPdf(await makePdf([{ content: s, size: [PW, PH + 100] }]));
    const room = (await roomAtClicks(lettered, 1, { x: at(2), y: PH + 100 - at(1.5) }, 100)) as TracedRoom;
    expect(room.area).toBeGreaterThan(20);
    // the rooms of the whole sheet: one room, not two closed by the letters
    const rooms = (await automaticRooms(lettered, 1, 100))!.rooms;
    expect(rooms.map((r) => Math.round(r.area))).toEqual([24]);
  });
});
