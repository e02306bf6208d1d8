// Test drawings made on the spot: raw content streams with pdf-lib, opened by the real PDF.js.
import { degrees, PDFDocument, PDFName, PDFString, StandardFonts, type PDFRef } from "pdf-lib";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const webRoot = resolve(here, "..", "..", "..");
export const repoRoot = resolve(webRoot, "..");

export interface FixturePage {
  size?: [number, number];
  rotate?: 0 | 90 | 180 | 270;
  // Raw content stream operators; "/F1" is Helvetica, layers are "/L0", "/L1", … by index.
  content: string;
  // Form XObjects "/X0", "/X1", … with their own content and matrix.
  forms?: { content: string; matrix?: number[] }[];
  // Image XObjects "/I0", "/I1", … each of one colour, 2 x 2 pixels (placed with "cm" and "Do").
  images?: { rgb: [number, number, number] }[];
}

export interface FixtureOptions {
  layers?: { name: string; visible?: boolean }[];
  keywords?: string;
}

export async function makePdf(pages: FixturePage[], opts: FixtureOptions = {}): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const ctx = doc.context;
  const layerRefs: PDFRef[] = (opts.layers ?? []).map((l) =>
    ctx.register(ctx.obj({ Type: "OCG", Name: PDFString.of(l.name) })),
  );
  if (layerRefs.length) {
    const off = layerRefs.filter((_, i) => opts.layers![i].visible === false);
    doc.catalog.set(
      PDFName.of("OCProperties"),
      ctx.obj({ OCGs: layerRefs, D: ctx.obj({ Order: layerRefs, OFF: off }) }),
    );
  }
  for (const p of pages) {
    const page = doc.addPage(p.size ?? [1190, 842]);
    const properties: Record<string, PDFRef> = {};
    layerRefs.forEach((r, i) => (properties[`L${i}`] = r));
    const xobjects: Record<string, PDFRef> = {};
    (p.forms ?? []).forEach((f, i) => {
      const stream = ctx.stream(f.content, {
        Type: "XObject", Subtype: "Form", BBox: [-1e5, -1e5, 1e5, 1e5], Matrix: f.matrix ?? [1, 0, 0, 1, 0, 0],
        Resources: { Font: { F1: font.ref }, Properties: properties },
      });
      xobjects[`X${i}`] = ctx.register(stream);
    });
    (p.images ?? []).forEach((im, i) => {
      const pixels = new Uint8Array(12).map((_, k) => im.rgb[k % 3]!);
      xobjects[`I${i}`] = ctx.register(ctx.stream(pixels, { Type: "XObject", Subtype: "Image", Width: 2, Height: 2, ColorSpace: "DeviceRGB", BitsPerComponent: 8 }));
    });
    page.node.set(PDFName.of("Resources"), ctx.obj({ Font: { F1: font.ref }, Properties: properties, XObject: xobjects }));
    page.node.set(PDFName.of("Contents"), ctx.register(ctx.stream(p.content)));
    if (p.rotate) page.setRotation(degrees(p.rotate));
  }
  if (opts.keywords) doc.setKeywords([opts.keywords]);
  return doc.save({ useObjectStreams: false });
}

// A text show operator at (x, y) in user space.
export const text = (s: string, x: number, y: number, size = 10) =>
  `BT /F1 ${size} Tf 1 0 0 1 ${x} ${y} Tm (${s.replace(/([()\\])/g, "\\$1")}) Tj ET\n`;
