import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import fontkit from "@pdf-lib/fontkit";
import { describe, expect, it } from "vitest";
import { unwrapWoff } from "./font";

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
