// Test drawings of the census: a plan whose symbols are form objects on layers.
import { PDFDict, PDFDocument, PDFName, PDFString, StandardFonts } from "pdf-lib";

// A plan whose symbols are form objects placed on layers, as CAD programs write blocks: three chairs on a
// furniture layer, one more on a text layer, a double door and a single one; `walls` adds drawing and
// text to the page, `inner` a chair whose form names its layer inside itself.
export async function layeredPlan(walls = "", inner = false): Promise<Uint8Array> {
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

