// The embedded font's layout with Arabic glyphs carrying their code points in reverse, so that text copied from
// the page, which a reader takes glyph by glyph in display order, comes out in logical order.
import type { PDFFont } from "pdf-lib";
import { inflate } from "pako";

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

// A WOFF font unpacked into the plain font it wraps: the font library inflates a WOFF table again on every read,
// once per glyph drawn and once more per glyph kept in the subset. Other fonts are given back as they are.
export function unwrapWoff(bytes: Uint8Array): Uint8Array {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 44 || v.getUint32(0) !== 0x774f4646) return bytes; // "wOFF"
  const count = v.getUint16(12);
  if (44 + count * 20 > bytes.length) return bytes;
  const tables: { tag: number; sum: number; data: Uint8Array }[] = [];
  for (let i = 0; i < count; i++) {
    const o = 44 + i * 20;
    const at = v.getUint32(o + 4), packed = v.getUint32(o + 8), size = v.getUint32(o + 12);
    if (at + packed > bytes.length) return bytes;
    const raw = bytes.subarray(at, at + packed);
    let data: Uint8Array;
    try {
      data = packed < size ? inflate(raw) : raw;
    } catch {
      return bytes;
    }
    if (data.length !== size) return bytes;
    tables.push({ tag: v.getUint32(o), sum: v.getUint32(o + 16), data });
  }
  let total = 12 + count * 16;
  for (const t of tables) total += (t.data.length + 3) & ~3;
  const out = new Uint8Array(total), w = new DataView(out.buffer);
  let pow = 1, log = 0;
  while (pow * 2 <= count) { pow *= 2; log++; }
  w.setUint32(0, v.getUint32(4));
  w.setUint16(4, count);
  w.setUint16(6, pow * 16);
  w.setUint16(8, log);
  w.setUint16(10, count * 16 - pow * 16);
  let at = 12 + count * 16;
  tables.forEach((t, i) => {
    const o = 12 + i * 16;
    w.setUint32(o, t.tag);
    w.setUint32(o + 4, t.sum);
    w.setUint32(o + 8, at);
    w.setUint32(o + 12, t.data.length);
    out.set(t.data, at);
    at += (t.data.length + 3) & ~3;
  });
  return out;
}
