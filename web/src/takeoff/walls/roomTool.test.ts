// The room tool on a real PDF sheet read by PDF.js, with a real take-off session.
import { beforeAll, describe, expect, it } from "vitest";
import { openPdf, type PdfDoc } from "../../plans/pdf/document";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { makePdf, text } from "../../plans/testing/pdfFixtures";
import { TakeoffSession } from "../session";
import { memoryTakeoffs } from "../testing";
import { areasOf } from "../measure/items";
import { polyArea } from "../measure/shapes";
import { previewRoom, roomClick } from "./roomTool";

// At 1:100: a kitchen and a bedroom of 4 x 3 m side by side, and an open hall of 8 x 3 m above them
// holding two names; a row of short ticks far away makes it a drawing with lines.
const M = 1000 / ((25.4 / 72) * 100);
const PW = 600, PH = 500;
const X = (m: number) => 60 + m * M, Y = (m: number) => 60 + m * M;
function sheet(): string {
  let s = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (s += `${X(x0)} ${Y(y0)} m ${X(x1)} ${Y(y1)} l S\n`);
  for (const y of [0, 3, 6]) line(0, y, 8, y);
  line(0, 0, 0, 6); line(8, 0, 8, 6); line(4, 0, 4, 3);
  for (let i = 0; i < 30; i++) s += `${20 + i * 6} 10 m ${20 + i * 6} 14 l S\n`;
  s += text("KITCHEN", X(1), Y(1.5), 8) + text("BEDROOM", X(5), Y(1.5), 8) + text("C.H 2.8", X(5), Y(0.8), 6);
  s += text("LOBBY", X(1), Y(4.5), 8) + text("DINING", X(6), Y(4.5), 8);
  return s;
}

let doc: PdfDoc;
beforeAll(async () => {
  usePackagePdfjs();
  doc = await openPdf(await makePdf([{ content: sheet(), size: [PW, PH] }]));
});

// A spot in metres on the plan, in page points with y down.
const at = (x: number, y: number): [number, number] => [X(x), PH - Y(y)];

describe("the room tool", { timeout: 30_000 }, () => {
  it("measures a room by a click, names it from the drawing, makes the next room an item of its own, adds a room to an item the user picked, and refuses a region of two rooms", async () => {
    const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    const notices: string[] = [];
    let selected: string | null = null;
    const click = (x: number, y: number) => roomClick({
      doc, page: 1, scale: 100, session, at: at(x, y), selected, notify: (n) => notices.push(n), select: (id) => (selected = id), toSeparator: () => undefined,
    });
    const m2 = (poly: [number, number][]) => polyArea(poly) * ((25.4 / 72) * 100 / 1000) ** 2;

    await click(2, 1);
    expect(session.state.meas).toHaveLength(1);
    const room = session.state.meas[0]!;
    expect(room).toMatchObject({ kind: "area", name: "KITCHEN", derive: { rt: "مطبخ" } });
    expect(m2(areasOf(room)[0]!.poly)).toBeCloseTo(12, 0);
    expect(notices.some((n) => n.includes("«KITCHEN»") && n.includes("«مطبخ»"))).toBe(true);
    // the sheet's scale is kept with the document, for the room's quantity
    expect(session.state.scales.get(1)).toBe(100);

    // The room just made is selected to show its area; the next click is a room of its own.
    await click(6, 1);
    expect(session.state.meas.map((m) => m.name)).toEqual(["KITCHEN", "BEDROOM"]);
    expect((session.state.meas[1]!.derive as { h: number }).h).toBe(2.8);

    // The kitchen picked by the user takes the bedroom as a second shape with its own name and the written ceiling height.
    selected = room.id;
    await click(6, 1);
    const both = session.state.meas[0]!;
    expect(areasOf(both).map((s) => s.name ?? null)).toEqual([null, "BEDROOM"]);
    expect((both.derive as { h: number }).h).toBe(2.8);

    // Clicking the kitchen again replaces its shape instead of adding one.
    await click(2.5, 2);
    expect(areasOf(session.state.meas[0]!)).toHaveLength(2);

    selected = null;
    await click(3, 4.5);
    expect(session.state.meas).toHaveLength(2);
    expect(notices[notices.length - 1]).toContain("LOBBY");
    expect(notices[notices.length - 1]).toContain("DINING");
  });

  it("previews the room under a resting pointer and drops a cancelled or outside trace", async () => {
    const size = { width: PW, height: PH };
    const room = await previewRoom(doc, 1, 100, at(2, 1), size, new AbortController().signal);
    expect(room?.area).toBeCloseTo(12, 0);
    // Outside the building the flood leaks or covers too much: no preview.
    expect(await previewRoom(doc, 1, 100, [PW - 10, 20], size, new AbortController().signal)).toBeNull();
    const abort = new AbortController();
    abort.abort();
    await expect(previewRoom(doc, 1, 100, at(2, 1), size, abort.signal)).rejects.toMatchObject({ name: "AbortError" });
  });
});
