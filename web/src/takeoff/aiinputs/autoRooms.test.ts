import { beforeAll, describe, expect, it } from "vitest";
import { openPdf, type PdfDoc } from "../../plans/pdf";
import { makePdf, text } from "../../plans/testing/pdfFixtures";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { autoRooms, derivedPoints } from "./autoRooms";

// Two rooms of 4 × 3 m and one of 8 × 3 m at 1:100, named on the sheet; "UP" is a stair word.
const M = 1000 / ((25.4 / 72) * 100);
const PW = 460, PH = 400;
function sheet(): string {
  let s = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (s += `${100 + x0 * M} ${100 + y0 * M} m ${100 + x1 * M} ${100 + y1 * M} l S\n`);
  for (const y of [0, 3, 6]) line(0, y, 8, y);
  for (const x of [0, 8]) line(x, 0, x, 6);
  line(4, 0, 4, 3);
  const at = (s2: string, x: number, y: number) => text(s2, 100 + x * M, 100 + y * M, 8);
  s += at("BEDROOM", 1, 1.5) + at("KITCHEN", 5, 1.5) + at("MAJLIS", 2, 4.5) + at("GUEST HALL", 6, 4.5) + at("UP", 3, 1);
  return s;
}

let doc: PdfDoc;
beforeAll(async () => {
  usePackagePdfjs();
  doc = await openPdf(await makePdf([{ content: sheet(), size: [PW, PH] }]));
});

describe("label-seeded rooms of a page", { timeout: 30_000 }, () => {
  it("traces each room label once, joins two labels of one room and leaves stair words out", async () => {
    const progress: number[] = [];
    const r = await autoRooms(doc, 1, 100, [], { onAutoRoomsProgress: (done) => progress.push(done) });
    expect(r.rooms.map((x) => x.id)).toEqual(["R1", "R2", "R3"]);
    const byLabel = new Map(r.rooms.flatMap((x) => x.labels.map((l) => [l, x] as const)));
    expect([...byLabel.keys()].sort()).toEqual(["BEDROOM", "GUEST HALL", "KITCHEN", "MAJLIS"]);
    expect(byLabel.get("MAJLIS")).toBe(byLabel.get("GUEST HALL"));
    expect(byLabel.get("BEDROOM")!.area).toBeCloseTo(12, 0);
    expect(byLabel.get("MAJLIS")!.area).toBeCloseTo(24, 0);
    expect(r.roomAt(100 + 1 * M, PH - (100 + 1.5 * M))).toBe(byLabel.get("BEDROOM")!.id);
    expect(r.roomAt(10, 10)).toBeNull();
    expect(progress.at(-1)).toBeGreaterThan(0);
  });

  it("a label beside a wall gives the far ends of the wall run as extra points", () => {
    const m = 0.01; // metres per point
    const walls = [
      { x0: 100, y0: 100, x1: 400, y1: 100 }, // starts next to the label, 3 m long
      { x0: 400, y0: 100, x1: 400, y1: 300 }, // continues the run
      { x0: 0, y0: 0, x1: 10, y1: 0 }, // 0.1 m: too short
    ];
    expect(derivedPoints([90, 110], walls, m)).toEqual([[400, 300]]);
    expect(derivedPoints([1000, 1000], walls, m)).toEqual([]);
  });
});
