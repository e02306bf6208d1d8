import { PDFDict, PDFDocument, PDFName, PDFString, StandardFonts } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { openPdf } from "../../plans/pdf";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { text } from "../../plans/testing/pdfFixtures";
import { factsText } from "./census";
import { drawingCensus } from "./read";

beforeAll(usePackagePdfjs);

// A plan whose symbols are form objects placed on layers, as CAD programs write blocks.
async function plan(walls = "", inner = false): Promise<Uint8Array> {
  const d = await PDFDocument.create();
  const page = d.addPage([600, 400]);
  const ocg = (name: string) => d.context.register(d.context.obj({ Type: "OCG", Name: PDFString.of(name) }));
  const furn = ocg("A-FURN"), door = ocg("A-DOOR"), text = ocg("A-FURN-TEXT");
  const form = (w: number, h: number) => d.context.register(d.context.stream(`0 0 m ${w} 0 l ${w} ${h} l 0 ${h} l h S`, {
    Type: "XObject", Subtype: "Form", BBox: [0, 0, w, h],
  }));
  const chair = form(20, 30), leaf = form(25, 25);
  const res = page.node.Resources() as PDFDict;
  res.set(PDFName.of("Properties"), d.context.obj({ F: furn, D: door, T: text }));
  // a chair whose form names its layer inside itself
  const innerChair = d.context.register(d.context.stream("/OC /F BDC 0 0 m 20 0 l 20 30 l 0 30 l h S EMC", {
    Type: "XObject", Subtype: "Form", BBox: [0, 0, 20, 30], Resources: { Properties: { F: furn } },
  }));
  res.set(PDFName.of("XObject"), d.context.obj({ Chair: chair, Leaf: leaf, Inner: innerChair }));
  res.set(PDFName.of("Font"), d.context.obj({ F1: (await d.embedFont(StandardFonts.Helvetica)).ref }));
  const place = (layer: string, name: string, x: number, y: number) => `/OC /${layer} BDC q 1 0 0 1 ${x} ${y} cm /${name} Do Q EMC`;
  const content = [
    place("F", "Chair", 50, 300), place("F", "Chair", 150, 300), place("F", "Chair", 250, 300),
    place("T", "Chair", 350, 300), // on a text layer: never counted
    place("D", "Leaf", 100, 100), place("D", "Leaf", 126, 100), // a double door
    place("D", "Leaf", 400, 100),
    walls,
    inner ? "q 1 0 0 1 450 300 cm /Inner Do Q" : "",
  ].join("\n");
  page.node.set(PDFName.of("Contents"), d.context.register(d.context.stream(content)));
  d.catalog.set(PDFName.of("OCProperties"), d.context.obj({ OCGs: [furn, door, text], D: { ON: [furn, door, text], Order: [furn, door, text] } }));
  return d.save();
}

describe("reading the drawing census from a PDF", { timeout: 60_000 }, () => {
  it("symbols on fixture layers become a type with its size and positions; door leaves are counted as doors", async () => {
    const doc = await openPdf(await plan());
    const c = await drawingCensus(doc);
    expect(c.layered).toBe(true);
    expect(c.pages[0]!.doors).toBe(2);
    expect(c.types).toHaveLength(1);
    const t = c.types[0]!;
    expect([t.layer, t.count, t.unit, t.w, t.h]).toEqual(["A-FURN", 3, "pt", 30, 20]);
    // y grows downwards on the page as shown: the chairs at y 300 (PDF) sit 70-100 from the top
    expect(t.all.map((p) => p.box.map(Math.round))).toEqual([[50, 70, 70, 100], [150, 70, 170, 100], [250, 70, 270, 100]]);
  });

  it("a symbol whose form names its layer inside itself is counted with the others", async () => {
    const c = await drawingCensus(await openPdf(await plan("", true)));
    expect(c.types.map((t) => [t.layer, t.count])).toEqual([["A-FURN", 4]]);
    expect(c.types[0]!.all.at(-1)!.box.map(Math.round)).toEqual([450, 70, 470, 100]);
  });

  it("with a scale, the rooms traced from their labels count the symbols inside them", async () => {
    const walls = "0.7 w 30 220 m 330 220 l 330 380 l 30 380 l h S " + text("BEDROOM", 60, 240, 8) + text("SCALE 1:50", 450, 20, 10);
    const doc = await openPdf(await plan(walls));
    const c = await drawingCensus(doc);
    expect(c.scale).toBe(50);
    expect(c.rooms).toHaveLength(1);
    const room = c.rooms![0]!;
    expect(room.id).toBe("1-R1");
    expect(room.labels).toEqual(["BEDROOM"]);
    expect(room.symbols).toEqual({ A: 3 });
    // 300 × 160 points at 1:50 is about 14.9 m²
    expect(room.area).toBeGreaterThan(13);
    expect(room.area).toBeLessThan(15.5);
    expect(factsText(c)).toContain(`1-R1: ${room.area} م²`);
  });
});
