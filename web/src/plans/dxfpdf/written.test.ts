import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import fontkit from "@pdf-lib/fontkit";
import { inflate } from "pako";
import { PDFDict, PDFDocument, PDFHexString, PDFName, PDFRawStream } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { embedCompressed, unwrapWoff } from "./font";
import { deflateHere } from "./deflate";
import { bulkStream, Written } from "./written";

const fonts = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "node_modules", "@fontsource", "noto-sans-arabic", "files");
const woff = new Uint8Array(readFileSync(path.join(fonts, "noto-sans-arabic-arabic-400-normal.woff")));

// Two documents alike but for how their objects are made: one the library's own way, one ours.
async function pair(make: (pdf: PDFDocument, ours: boolean) => Promise<void> | void): Promise<[Uint8Array, Uint8Array]> {
  const out: Uint8Array[] = [];
  for (const ours of [false, true]) {
    const pdf = await PDFDocument.create({ updateMetadata: false });
    pdf.registerFontkit(fontkit);
    await make(pdf, ours);
    out.push(await pdf.save({ useObjectStreams: false }));
  }
  return [out[0], out[1]];
}

describe("objects written in one piece", () => {
  it.each([
    ["no bytes", 0],
    ["a few bytes", 7],
    ["a piece of content", 1 << 16],
  ])("write a stream of %s as the library writes it", async (_, size) => {
    const content = Uint8Array.from({ length: size }, (_, i) => (i * 7919) & 255);
    const [theirs, ours] = await pair((pdf, mine) => {
      const page = pdf.addPage([200, 100]);
      const dict = { Filter: "FlateDecode" };
      page.node.addContentStream(pdf.context.register(mine ? bulkStream(pdf.context, content, dict) : pdf.context.stream(content, dict)));
    });
    expect(ours).toEqual(theirs);
  });

  it("writes a text string's hex form as the library writes the string", async () => {
    const text = "brs-cad-blocks=" + JSON.stringify({ n: ["باب", "DOOR-90", "رمز بلا اسم 1"], h: [[1, 0, 12.5, 3, 4, 5]] });
    const [theirs, ours] = await pair((pdf, mine) => {
      pdf.addPage([100, 100]);
      pdf.setTitle("plan");
      const info = pdf.context.lookup(pdf.context.trailerInfo.Info, PDFDict);
      const hex = PDFHexString.fromText(text);
      info.set(PDFName.of("Subject"), mine ? new Written(Uint8Array.from(hex.toString(), (c) => c.charCodeAt(0))) : hex);
    });
    expect(ours).toEqual(theirs);
  });
});

describe("embedCompressed", () => {
  it("writes the font's objects where the save would, its streams holding what the library's hold", async () => {
    const runs = ["غرفة النوم ٣", "Bedroom 12", "لا"];
    const streams: Uint8Array[][] = [];
    const [theirs, ours] = await pair(async (pdf, mine) => {
      const font = await pdf.embedFont(unwrapWoff(woff), { subset: true });
      const page = pdf.addPage([300, 100]);
      runs.forEach((s, i) => page.drawText(s, { x: 10, y: 20 + 20 * i, size: 12, font }));
      if (mine) await embedCompressed(font, pdf.context, deflateHere);
      else await font.embed();
      const list: Uint8Array[] = [];
      for (const [, o] of pdf.context.enumerateIndirectObjects()) if (o instanceof PDFRawStream && o.dict.get(PDFName.of("Filter"))) list.push(inflate(o.contents));
      streams.push(list);
    });
    expect(streams[1]).toHaveLength(2); // the font file and its character map
    expect(streams[1]).toEqual(streams[0]);
    const objects = (b: Uint8Array) => [...new TextDecoder("latin1").decode(b).matchAll(/(\d+) 0 obj\n<<([^]*?)>>/g)].map((m) => m[1] + m[2].replace(/\/Length \d+/, ""));
    expect(objects(ours)).toEqual(objects(theirs));
  });
});
