// The embedded font's layout with Arabic glyphs carrying their code points in reverse, so that text copied from
// the page, which a reader takes glyph by glyph in display order, comes out in logical order.
import type { PDFFont } from "pdf-lib";

interface LaidGlyph { codePoints: number[] }
interface Layoutable { layout(text: string, features?: unknown): { glyphs: LaidGlyph[] } }

const isArabic = (c: number) => (c >= 0x0600 && c <= 0x06ff) || (c >= 0xfb50 && c <= 0xfeff);

export function reverseArabicLigatures(font: PDFFont): void {
  const embedder = (font as unknown as { embedder?: { font?: Layoutable } }).embedder;
  const fk = embedder?.font;
  if (!fk || typeof fk.layout !== "function" || (fk as unknown as { __brsReversed?: boolean }).__brsReversed) return;
  const layout = fk.layout.bind(fk);
  fk.layout = (text: string, features?: unknown) => {
    const run = layout(text, features);
    for (const g of run.glyphs) if (g.codePoints.length > 1 && g.codePoints.some(isArabic)) g.codePoints = [...g.codePoints].reverse();
    return run;
  };
  (fk as unknown as { __brsReversed?: boolean }).__brsReversed = true;
}
