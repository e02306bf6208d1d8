// The embedded font's layout with Arabic glyphs carrying their code points in reverse, so that text copied from
// the page, which a reader takes glyph by glyph in display order, comes out in logical order.
import type { PDFContext, PDFFont } from "pdf-lib";
import { inflate } from "pako";
import { bulkStream } from "./written";

interface LaidGlyph { codePoints: number[] }
interface Layoutable { layout(text: string, features?: unknown): { glyphs: LaidGlyph[] } }

const isArabic = (c: number) => (c >= 0x0600 && c <= 0x06ff) || (c >= 0xfb50 && c <= 0xfeff);

export function reverseArabicLigatures(font: PDFFont): void {
  const embedder = (font as unknown as { embedder?: { font?: Layoutable } }).embedder;
  const fk = embedder?.font;
  if (!fk || typeof fk.layout !== "function" || (fk as unknown as { __brsReversed?: boolean }).__brsReversed) return;
  const layout = fk.layout.bind(fk);
  // the library keeps one glyph object per glyph: each is turned once, however many runs hold it
  const turned = new WeakSet<LaidGlyph>();
  fk.layout = (text: string, features?: unknown) => {
    const run = layout(text, features);
    for (const g of run.glyphs) {
      if (turned.has(g) || g.codePoints.length < 2 || !g.codePoints.some(isArabic)) continue;
      g.codePoints = [...g.codePoints].reverse();
      turned.add(g);
    }
    return run;
  };
  (fk as unknown as { __brsReversed?: boolean }).__brsReversed = true;
}

interface PlainGlyph { id: number; codePoints: number[] }
interface Lookup { lookupType: number; subTables: unknown[] }
interface Shaping {
  layout(text: string, features?: unknown): { glyphs: PlainGlyph[] };
  glyphForCodePoint(codePoint: number): PlainGlyph;
  numGlyphs: number;
  GSUB?: unknown;
  morx?: unknown;
}

// The font library's layout skipped where it would give each character its own glyph. The page's text is drawn
// from glyph ids and the glyphs' own advances, so only substitution changes it, and a substitution can only begin
// at a glyph in the first coverage of one of the font's lookups. Latin and common characters take the library's
// plain shaper, left to right, with nothing to hide; the space glyph is looked up as the library's first layout
// looks it up, so every glyph keeps the characters the library would have given it.
export function plainLayout(font: PDFFont): void {
  const fk = (font as unknown as { embedder?: { font?: Shaping } }).embedder?.font;
  if (!fk || typeof fk.layout !== "function" || typeof fk.glyphForCodePoint !== "function" || (fk as unknown as { __brsPlain?: boolean }).__brsPlain) return;
  (fk as unknown as { __brsPlain?: boolean }).__brsPlain = true;
  if (fk.morx) return; // a font of its own shaping rules
  const layout = fk.layout.bind(fk);
  let starts: Starts | null | undefined;
  const byCode: (PlainGlyph | undefined)[] = [];
  let spaced = false;
  fk.layout = (text: string, features?: unknown) => {
    if (starts === undefined) starts = Starts.of(fk);
    if (starts && typeof text === "string" && text.length) {
      const glyphs: PlainGlyph[] = [];
      for (let i = 0; i < text.length; i++) {
        const c = text.charCodeAt(i);
        if (!(c >= 0x20 && c <= 0x7e) && !(c >= 0xa0 && c <= 0x24f && c !== 0xad)) return layout(text, features);
        const g = byCode[c] ?? (byCode[c] = fk.glyphForCodePoint(c));
        if (!g) return layout(text, features);
        glyphs.push(g);
      }
      if (starts.touch(glyphs)) return layout(text, features);
      if (!spaced) {
        fk.glyphForCodePoint(0x20);
        spaced = true;
      }
      return { glyphs };
    }
    return layout(text, features);
  };
}

interface Coverage { version: number; glyphs?: number[]; rangeRecords?: { start: number; end: number }[] }
interface Sub {
  version?: number; lookupType?: number; extension?: Sub; coverage?: Coverage; coverages?: Coverage[];
  backtrackCoverage?: Coverage[]; inputCoverage?: Coverage[]; lookaheadCoverage?: Coverage[];
}
interface Gsub {
  lookupList?: { length: number; get(i: number): Lookup | undefined } | null;
  featureList?: { feature?: { lookupListIndexes?: number[] } }[];
  featureVariations?: unknown;
}

// Where the font's substitutions could begin: glyphs that start one outright, and chained contexts, which need
// a glyph of each of their neighbouring coverages in the run as well. Only lookups the features name are applied
// at every glyph; the others run inside a context that matched.
class Starts {
  private chains: Uint8Array[][] = [];
  private constructor(private always: Uint8Array) {}

  // Null where a lookup is of a kind the library cannot apply or a table is not read as expected: every run then
  // goes to the library.
  static of(fk: Shaping): Starts | null {
    const n = Math.max(0, fk.numGlyphs | 0);
    const starts = new Starts(new Uint8Array(n));
    try {
      const gsub = fk.GSUB as Gsub | null | undefined;
      if (!gsub) return starts;
      const list = gsub.lookupList;
      if (!list || !Array.isArray(gsub.featureList)) return null;
      const used = new Set<number>();
      if (gsub.featureVariations) for (let i = 0; i < list.length; i++) used.add(i); // features swapped by the font's axes
      for (const f of gsub.featureList) for (const i of f.feature?.lookupListIndexes ?? []) used.add(i);
      for (const i of used) {
        const lookup = list.get(i);
        if (!lookup || !Array.isArray(lookup.subTables)) return null;
        for (const t of lookup.subTables) if (!starts.add(lookup.lookupType, t as Sub, n)) return null;
      }
    } catch {
      return null;
    }
    return starts;
  }

  private add(type: number, t: Sub | undefined, n: number): boolean {
    if (!t) return false;
    if (type === 7) return t.lookupType !== 7 && this.add(t.lookupType ?? 0, t.extension, n);
    if (type >= 1 && type <= 4) return mark(t.coverage, this.always);
    if (type === 5) return mark(t.version === 3 ? t.coverages?.[0] : t.coverage, this.always);
    if (type !== 6) return false; // the library stops at other kinds of lookup
    if (t.version !== 3) return mark(t.coverage, this.always);
    const input = t.inputCoverage ?? [], back = t.backtrackCoverage ?? [], ahead = t.lookaheadCoverage ?? [];
    // the glyph it starts at, the glyph after it (the next input, else the first looked ahead) and one before it
    const need = [input[0], input.length > 1 ? input[1] : ahead[0], back[0]];
    if (!need[0]) return false;
    const sets: Uint8Array[] = [];
    for (const c of need) {
      if (!c) continue;
      const set = new Uint8Array(n);
      if (!mark(c, set)) return false;
      sets.push(set);
    }
    this.chains.push(sets);
    return true;
  }

  // Whether a substitution could begin somewhere in the run.
  touch(glyphs: PlainGlyph[]): boolean {
    const n = this.always.length;
    for (const g of glyphs) if (!(g.id < n) || this.always[g.id]) return true;
    for (const sets of this.chains) if (sets.every((set) => glyphs.some((g) => set[g.id]))) return true;
    return false;
  }
}

function mark(c: Coverage | undefined, marks: Uint8Array): boolean {
  if (c?.version === 1 && Array.isArray(c.glyphs)) {
    for (const g of c.glyphs) if (g < marks.length) marks[g] = 1;
    return true;
  }
  if (c?.version === 2 && Array.isArray(c.rangeRecords)) {
    for (const r of c.rangeRecords) marks.fill(1, r.start, Math.min(r.end + 1, marks.length));
    return true;
  }
  return false;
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

// The font written into the PDF where the save would write it first, its file and character map compressed as the
// page content is (off the page thread where workers are) rather than by the library's own script deflate.
export async function embedCompressed(font: PDFFont, context: PDFContext, compress: (bytes: Uint8Array) => Promise<Uint8Array>): Promise<void> {
  const own = context.flateStream;
  const pending: Promise<void>[] = [];
  context.flateStream = (contents, dict = {}) => {
    const raw = typeof contents === "string" ? Uint8Array.from(contents, (c) => c.charCodeAt(0)) : contents;
    const stream = bulkStream(context, new Uint8Array(0), { ...dict, Filter: "FlateDecode" });
    pending.push(compress(raw).then((packed) => {
      (stream as { contents: Uint8Array }).contents = packed;
    }));
    return stream;
  };
  try {
    await font.embed();
  } finally {
    context.flateStream = own;
  }
  await Promise.all(pending);
}
