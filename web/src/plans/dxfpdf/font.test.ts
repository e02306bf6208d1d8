import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import fontkit from "@pdf-lib/fontkit";
import { PDFDocument, type PDFFont } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { plainLayout, reverseArabicLigatures, unwrapWoff } from "./font";

const fonts = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "node_modules", "@fontsource", "noto-sans-arabic", "files");
const woff = new Uint8Array(readFileSync(path.join(fonts, "noto-sans-arabic-arabic-400-normal.woff")));

describe("unwrapWoff", () => {
  it("gives the plain font the WOFF wraps: same glyphs, same advances, same shaping", () => {
    const plain = unwrapWoff(woff);
    expect(String.fromCharCode(...plain.subarray(0, 4))).not.toBe("wOFF");
    const a = fontkit.create(woff as never) as any, b = fontkit.create(plain as never) as any;
    expect(b.numGlyphs).toBe(a.numGlyphs);
    for (const s of ["مرحبا بالعالم", "غرفة النوم ٣", "lam-alef لا"]) {
      const ra = a.layout(s), rb = b.layout(s);
      expect(rb.glyphs.map((g: any) => g.id)).toEqual(ra.glyphs.map((g: any) => g.id));
      expect(rb.positions.map((p: any) => p.xAdvance)).toEqual(ra.positions.map((p: any) => p.xAdvance));
      expect(rb.glyphs.map((g: any) => g.path.toSVG())).toEqual(ra.glyphs.map((g: any) => g.path.toSVG()));
    }
  });

  it.each([
    ["a plain font", () => unwrapWoff(woff)],
    ["a WOFF cut short", () => woff.subarray(0, 300)],
    ["a WOFF with a broken table", () => { const w = woff.slice(); w.fill(0, 600, 700); return w; }],
    ["not a font", () => new Uint8Array(10)],
  ])("gives %s back as it is", (_, make) => {
    const bytes = make();
    expect(unwrapWoff(bytes)).toBe(bytes);
  });
});

describe("plainLayout", () => {
  const dejavu = new Uint8Array(readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const latin = new Uint8Array(readFileSync(path.join(fonts, "noto-sans-arabic-latin-400-normal.woff")));
  // Latin words plain and with ligatures, contexts (i and j before marks) and locale forms; digits, signs, the
  // no-break space (the space's own glyph in the Noto fonts) before any space, accents, marks after a letter,
  // Arabic and mixed runs; each text twice, so that a run laid out before is laid out again from what the first
  // one left
  const runs = [
    "Kitchen", "\u00a0no-break", "Bedroom AB", "Office", "fi fl ffi st", "ij IJ", "i\u0307 j\u0301", "60x60", "1:100", "\u00d825 \u00b10.5\u00b0",
    "caf\u00e9 \u0130 \u00ff \u0149", "\u00bfQu\u00e9? \u00a1S\u00ed!", "soft\u00adhyphen", "\u0628\u064a\u062a", "\u063a\u0631\u0641\u0629 \u0646\u0648\u0645 3",
    "\u0644\u0627 lam-alef", "Tile 60x60", " ", "",
  ];
  const embed = async (bytes: Uint8Array, plain: boolean) => {
    const pdf = await PDFDocument.create();
    pdf.registerFontkit(fontkit);
    const font = await pdf.embedFont(unwrapWoff(bytes), { subset: true });
    reverseArabicLigatures(font);
    if (plain) plainLayout(font);
    return font;
  };
  it.each([["DejaVu Sans", dejavu], ["the Latin part of Noto Sans Arabic", latin], ["the Arabic part of Noto Sans Arabic", woff]])(
    "gives %s's own glyphs, widths and the characters they carry",
    async (_, bytes) => {
      const mine = await embed(bytes, true), theirs = await embed(bytes, false);
      for (const s of [...runs, ...runs.slice().reverse()]) {
        expect(mine.encodeText(s).toString(), s).toBe(theirs.encodeText(s).toString());
        expect(mine.widthOfTextAtSize(s, 10), s).toBe(theirs.widthOfTextAtSize(s, 10));
      }
      const kept = (f: PDFFont) => (f as any).embedder.glyphs.map((g: any) => [g.id, g.codePoints]);
      expect(kept(mine)).toEqual(kept(theirs));
    },
  );

  it.each([
    ["the Latin part of Noto Sans Arabic", latin, ["Bedroom AB", "Office fi", "60x60", "\u00d825", "i\u0307", "\u0628\u064a\u062a", "caf\u00e9"], ["i\u0307", "\u0628\u064a\u062a"]],
    ["DejaVu Sans", dejavu, ["60x60", "fi", "\u00d825", "\u0628\u064a\u062a"], ["fi", "\u0628\u064a\u062a"]],
  ])("leaves to the font library only the runs %s could change", async (_, bytes, texts, library) => {
    const font = await embed(bytes, true);
    const engine = (font as any).embedder.font._layoutEngine, layout = engine.layout.bind(engine);
    const asked: string[] = [];
    engine.layout = (s: string, ...rest: unknown[]) => (asked.push(s), layout(s, ...rest));
    for (const s of texts) font.encodeText(s);
    expect(asked).toEqual(library);
  });
});

describe("reverseArabicLigatures", () => {
  it("gives a lam-alef its letters in display order however many runs hold it", async () => {
    const pdf = await PDFDocument.create();
    pdf.registerFontkit(fontkit);
    const font = await pdf.embedFont(new Uint8Array(readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")), { subset: true });
    reverseArabicLigatures(font);
    const ligatures = () => (font as any).embedder.glyphs.filter((g: any) => g.codePoints.length > 1).map((g: any) => g.codePoints);
    for (const s of ["\u0644\u0627", "\u0627\u0644\u0627", "\u0633\u0644\u0627\u0645", "\u0644\u0627"]) {
      font.encodeText(s);
      expect(ligatures().length, s).toBeGreaterThan(0);
      for (const cps of ligatures()) expect(cps, s).toEqual([0x627, 0x644]);
    }
  });
});
