// DXF drawing -> vector PDF at a true drawing scale: one page per layout or per cluster of model space, CAD layers as
// optional content, texts with the embedded font, and the metadata that scale detection and counting read.
import fontkit from "@pdf-lib/fontkit";
import { PDFDict, PDFDocument, PDFHexString, PDFName, type PDFFont } from "pdf-lib";
import { paperRgb } from "./colors";
import { Geometry, type TextItem } from "./geometry";
import { parseDxf } from "./parse";
import { displayRuns, randomName } from "./text";
import { clusterPages, type Group, type Page } from "./pages";
import { layoutPages } from "./layouts";
import { embedCompressed, plainLayout, reverseArabicLigatures, unwrapWoff } from "./font";
import { Content } from "./content";
import { deflate } from "./deflate";
import { BLOCKS_PREFIX, UNIT_FIX_KEY } from "./keys";
import { bulkStream, Written } from "./written";

export { BLOCKS_PREFIX, UNIT_FIX_KEY };

export const UNITS: Record<number, number> = { 1: 0.0254, 2: 0.3048, 4: 0.001, 5: 0.01, 6: 1, 7: 1000, 14: 0.1 };
export const STANDARD_SCALES = [1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000];
// a PDF without pages would open as nothing at all: the caller shows this instead
export const EMPTY_DRAWING = "الملف لا يحوي رسمًا يمكن عرضه.";

export interface DxfPdfResult {
  bytes: Uint8Array;
  scales: number[];
  unitM: number;
  xrefs: string[];
  stats: { drawn: number; skipped: Record<string, number>; segments: number; texts: number; blocks: number; hatches: number };
}
export type Progress = (fraction: number) => void;

const median = (a: number[]) => {
  if (!a.length) return NaN;
  const s = [...a].sort((x, y) => x - y);
  return s[Math.floor(s.length / 2)];
};

// Door swings: quarter arcs whose centre is the end of a line as long as the radius; their radius tells the unit.
export function checkUnit(g: Geometry, unitM: number): number {
  const W = g.swings, L = g.lineEnds, ns = g.swingCount, nl = g.lineCount;
  if (ns < 3) return unitM;
  const rs: number[] = [];
  for (let s = 0; s < ns; s++) rs.push(W[3 * s + 2]);
  const cell = Math.max(1e-9, median(rs) * 0.15);
  // the lines by the cells of their ends
  const ends = new EndCells(2 * nl);
  for (let i = 0; i < nl; i++) {
    ends.add(Math.round(L[5 * i] / cell) * 67_108_864 + Math.round(L[5 * i + 1] / cell), i);
    ends.add(Math.round(L[5 * i + 2] / cell) * 67_108_864 + Math.round(L[5 * i + 3] / cell), i);
  }
  const radii: number[] = [];
  for (let s = 0; s < ns; s++) {
    const sx = W[3 * s], sy = W[3 * s + 1], sr = W[3 * s + 2];
    const cx = Math.round(sx / cell), cy = Math.round(sy / cell);
    let hit = false;
    for (let dx = -1; dx <= 1 && !hit; dx++) {
      for (let dy = -1; dy <= 1 && !hit; dy++) {
        for (let k = ends.first((cx + dx) * 67_108_864 + cy + dy); k >= 0 && !hit; k = ends.next[k]) {
          const o = 5 * ends.line[k];
          const near = Math.min(Math.hypot(L[o] - sx, L[o + 1] - sy), Math.hypot(L[o + 2] - sx, L[o + 3] - sy));
          if (near <= sr * 0.15 && Math.abs(L[o + 4] - sr) <= sr * 0.15) hit = true;
        }
      }
    }
    if (hit) radii.push(sr);
  }
  if (radii.length < 3) return unitM;
  const r = median(radii);
  if (r * unitM >= 0.5 && r * unitM <= 1.6) return unitM;
  let best = unitM, bestD = Infinity;
  for (const u of [0.001, 0.01, 0.0254, 0.1, 0.3048, 1]) {
    const d = Math.abs(Math.log((r * u) / 0.9));
    if (d < bestD) { bestD = d; best = u; }
  }
  return best;
}

// Line ends by the key of their cell: chains in flat arrays under an open-addressed table of keys, as a map of
// lists would hold them (a key equal to another, NaN to NaN included, is the same cell) without an object each.
class EndCells {
  line: Int32Array;
  next: Int32Array;
  private n = 0;
  private keys: Float64Array;
  private heads: Int32Array;
  private bits = new Float64Array(1);
  private words = new Uint32Array(this.bits.buffer);

  constructor(count: number) {
    this.line = new Int32Array(count);
    this.next = new Int32Array(count);
    let size = 16;
    while (size < 2 * count) size *= 2;
    this.keys = new Float64Array(size);
    this.heads = new Int32Array(size).fill(-1);
  }

  // The slot of a key: where it is, or the empty one where it would go.
  private slot(key: number): number {
    const k = key === key ? key + 0 : NaN; // -0 is 0
    this.bits[0] = k;
    const mask = this.heads.length - 1;
    const h = Math.imul(this.words[0] ^ Math.imul(this.words[1], 0x9e3779b1), 0x85ebca6b);
    let s = (h ^ (h >>> 16)) & mask;
    for (;;) {
      if (this.heads[s] < 0) return s;
      const v = this.keys[s];
      if (v === k || (v !== v && k !== k)) return s;
      s = (s + 1) & mask;
    }
  }

  add(key: number, line: number) {
    const s = this.slot(key);
    if (this.heads[s] < 0) this.keys[s] = key === key ? key + 0 : NaN;
    this.line[this.n] = line;
    this.next[this.n] = this.heads[s];
    this.heads[s] = this.n++;
  }

  // The first entry of the key's chain, -1 when none.
  first(key: number): number {
    return this.heads[this.slot(key)];
  }
}

function ocName(i: number) {
  return `L${i}`;
}

export async function dxfToPdf(text: string, fontBytes?: Uint8Array | ArrayBuffer | null, onProgress?: Progress): Promise<DxfPdfResult> {
  let last = Date.now(), lastReport = last;
  let frac = 0.01;
  // the page thread is let go every 40 ms, well inside 120 ms whatever step is running; progress goes out at most
  // every 120 ms
  const report = async (f?: number) => {
    if (f !== undefined) frac = Math.max(frac, Math.min(0.99, f));
    const now = Date.now();
    if (now - last < 40) return;
    if (now - lastReport >= 120) {
      onProgress?.(frac);
      lastReport = now;
    }
    await new Promise((r) => setTimeout(r, 0));
    last = Date.now();
  };
  onProgress?.(0.01);
  const d = await parseDxf(text, () => report());
  await report(0.1);
  const g = new Geometry(d);
  const count = Math.max(1, d.entities.length);
  await g.run((i) => report(0.1 + (0.5 * i) / count));
  const declared = d.insunits !== null && UNITS[d.insunits] !== undefined ? UNITS[d.insunits] : 0.001;
  await report(0.6);
  const unitM = checkUnit(g, declared);
  await report(0.62);

  const fromLayouts = layoutPages(d, g, unitM);
  const pages: Page[] = fromLayouts.length ? fromLayouts : await clusterPages(d, g, unitM, () => report());
  if (!pages.length) throw { code: "empty_drawing", message: EMPTY_DRAWING };
  await report(0.65);

  const pdf = await PDFDocument.create({ updateMetadata: false });
  let font: PDFFont | null = null;
  if (fontBytes && g.texts.length) {
    try {
      pdf.registerFontkit(fontkit);
      font = await pdf.embedFont(unwrapWoff(fontBytes instanceof Uint8Array ? fontBytes : new Uint8Array(fontBytes)), { subset: true });
      reverseArabicLigatures(font);
      plainLayout(font);
      await report();
    } catch {
      font = null; // the drawing renders without its texts
    }
  }

  // one optional-content group per drawn layer, in name order
  const used = new Set<number>();
  for (const p of pages) for (const gr of p.groups) layersOf(gr.segs, g.segStyle, g.styleLayer, used);
  for (const p of pages) for (const gr of p.groups) for (const t of gr.texts) used.add(g.texts[t].layer);
  for (const p of pages) for (const gr of p.groups) for (const h of gr.fills ?? []) used.add(g.hatches[h].layer);
  const layerOrder = [...used].sort((a, b) => (g.layerNames[a] < g.layerNames[b] ? -1 : g.layerNames[a] > g.layerNames[b] ? 1 : 0));
  const ocg = new Map<number, ReturnType<typeof pdf.context.register>>();
  for (const li of layerOrder) {
    ocg.set(li, pdf.context.register(pdf.context.obj({ Type: "OCG", Name: PDFHexString.fromText(g.layerNames[li]) })));
  }
  if (ocg.size) {
    const refs = layerOrder.map((li) => ocg.get(li)!);
    pdf.catalog.set(PDFName.of("OCProperties"), pdf.context.obj({
      OCGs: refs,
      D: { Order: refs, ON: refs, BaseState: "ON" },
    }));
  }

  let texts = 0, written = 0;
  const maps: string[] = [];
  const shaped = new Map<string, Shaped | null>();
  const laid = new Map<string, Shaped[] | null>();
  for (let pi = 0; pi < pages.length; pi++) {
    const p = pages[pi];
    const page = pdf.addPage([p.width, p.height]);
    maps.push(p.m.map((v) => Number(v.toPrecision(12))).join(","));
    const props = pdf.context.obj({});
    for (const li of layerOrder) props.set(PDFName.of(ocName(li)), ocg.get(li)!);
    page.node.Resources()!.set(PDFName.of("Properties"), props);

    // the content goes out in chunks, each compressed apart while the next is written
    const out = new Content();
    out.line("0.35 w 1 J 1 j");
    const chunks: Promise<Uint8Array>[] = [];
    const flush = async (full = false) => {
      if (full && out.n < CHUNK) return report();
      if (out.n) chunks.push(deflate(out.take()));
      await report();
    };
    for (const gr of p.groups) await lineWork(out, g, gr, layerOrder, flush);
    if (font) {
      const key = page.node.newFontDictionary("F", font.ref).asString().slice(1); // a short name: it is written before every text size
      for (const gr of p.groups) texts += await drawTexts(out, key, font, shaped, laid, g, gr, p.height, flush);
    }
    await flush();
    for (const c of chunks) {
      const bytes = await c;
      last = Date.now(); // the wait let the page run
      page.node.addContentStream(pdf.context.register(bulkStream(pdf.context, bytes, { Filter: "FlateDecode" })));
      written += bytes.length;
      await report();
    }
    await report(0.65 + (0.3 * (pi + 1)) / pages.length);
  }

  // metadata
  const scales = pages.map((p) => p.scale);
  const kw = [`brs-cad-scale=${scales.join(",")}`, `brs-cad-map=${maps.join("|")}`, `brs-cad-um=${unitM}`];
  if (g.texts.length >= 5) kw.push(`brs-cad-th=${Number(median(g.texts.map((t) => t.h)).toPrecision(6))}`);
  const unsure = pages.map((p, i) => (STANDARD_SCALES.includes(p.scale) && p.scale >= 5 ? 0 : i + 1)).filter((i) => i);
  if (unsure.length) kw.push(`brs-cad-unsure=${unsure.join(",")}`);
  if (unitM !== declared) kw.push(`${UNIT_FIX_KEY}${declared}>${unitM}`);
  pdf.setKeywords(kw);
  const rec = await blockRecord(g, pages, unitM, () => report(0.96));
  if (rec) {
    // the record runs to megabytes: its hex text is written here in one pass, as the library would write it
    pdf.setSubject("");
    const info = pdf.context.lookup(pdf.context.trailerInfo.Info, PDFDict);
    const hex = utf16HexBytes(BLOCKS_PREFIX + JSON.stringify(rec));
    info.set(PDFName.of("Subject"), new Written(hex));
    written += hex.length;
  }
  pdf.setProducer("Brisotane");
  pdf.setCreator("Brisotane");
  pdf.setCreationDate(new Date(0));
  pdf.setModificationDate(new Date(0));
  if (font) await embedCompressed(font, pdf.context, deflate);
  // the save lets the page run after about every 8 MB it writes
  const objects = pdf.context.enumerateIndirectObjects().length;
  const bytes = await pdf.save({ useObjectStreams: false, objectsPerTick: Math.max(20, Math.ceil(objects / Math.ceil(written / (8 << 20)))) });
  if (Date.now() - lastReport >= 120) onProgress?.(0.99);
  return {
    bytes, scales, unitM, xrefs: [...g.xrefs],
    stats: { drawn: g.drawn, skipped: g.skipped, segments: g.n, texts, blocks: g.blocks.length, hatches: g.hatches.length },
  };
}

// Content streams of 128 KB: the last of a page's is compressed soon after it is written, where a megabyte left
// the page waiting on it (the PDF grows by about 0.3 %).
const CHUNK = 1 << 17;

// A text as a PDF hex string holds it: UTF-16 code units after a byte-order mark, four upper-case digits each.
export function utf16Hex(s: string): string {
  const b = utf16HexBytes(s);
  return new TextDecoder().decode(b.subarray(1, b.length - 1)); // ASCII digits read the same in UTF-8
}

// The same as the PDF writes it, between angle brackets.
function utf16HexBytes(s: string): Uint8Array {
  const out = new Uint8Array((s.length + 1) * 4 + 2);
  out[0] = 0x3c; // "<"
  out[out.length - 1] = 0x3e;
  putHex(out, 1, 0xfeff);
  for (let i = 0; i < s.length; i++) putHex(out, 4 * i + 5, s.charCodeAt(i));
  return out;
}
const putHex = (out: Uint8Array, o: number, u: number) => {
  out[o] = HEX[u >> 12];
  out[o + 1] = HEX[(u >> 8) & 15];
  out[o + 2] = HEX[(u >> 4) & 15];
  out[o + 3] = HEX[u & 15];
};
const HEX = Uint8Array.from("0123456789ABCDEF", (c) => c.charCodeAt(0));
const rgbOp = (out: Content, [r, g, b]: [number, number, number] | number[], op: string) => out.num(r).num(g).num(b).line(op);

// Line work of one view: per layer a marked optional-content section, per colour one stroked path. The view's
// segments are sorted by layer and colour with two counting passes, so nothing is kept per segment.
async function lineWork(out: Content, g: Geometry, gr: Group, layerOrder: number[], flush: (full?: boolean) => Promise<void>) {
  const [a, b, c, dd, e, f] = gr.m;
  if (gr.clip) out.raw("q ").num(gr.clip[0]).num(gr.clip[1]).num(gr.clip[2] - gr.clip[0]).num(gr.clip[3] - gr.clip[1]).line("re W n");
  for (const h of gr.fills ?? []) {
    const hi = g.hatches[h];
    out.line(`/OC /${ocName(hi.layer)} BDC`);
    rgbOp(out, paperRgb(hi.rgb, true), "rg");
    for (const loop of hi.loops) {
      for (let k = 0; k + 1 < loop.length; k += 2) {
        out.num(a * loop[k] + c * loop[k + 1] + e).num(b * loop[k] + dd * loop[k + 1] + f).line(k ? "l" : "m");
      }
      out.line("h");
    }
    out.line("f* EMC");
    await flush(true);
  }
  // runs: one per layer and colour, in layer order and then in order of first appearance
  const segs = gr.segs;
  const runs = new Runs(g.styleLayer.length);
  for (let q = 0; q < segs.length; q += 0x10000) {
    if (q) await flush(true);
    runs.add(segs, g.segStyle, q, Math.min(segs.length, q + 0x10000));
  }
  const { runStyle, runCount, runOf } = runs;
  const rank = new Map<number, number>();
  layerOrder.forEach((li, k) => rank.set(li, k));
  const order = runStyle.map((_, r) => r).sort((x, y) => (rank.get(g.styleLayer[runStyle[x]]) ?? 0) - (rank.get(g.styleLayer[runStyle[y]]) ?? 0) || x - y);
  const start = new Int32Array(runStyle.length + 1);
  order.forEach((r, k) => (start[k + 1] = start[k] + runCount[r]));
  const slot = new Int32Array(runStyle.length);
  order.forEach((r, k) => (slot[r] = start[k]));
  const sorted = new Int32Array(segs.length);
  for (let q = 0; q < segs.length; q += 0x40000) {
    if (q) await flush(true);
    place(sorted, slot, runOf, g.segStyle, segs, q, Math.min(segs.length, q + 0x40000));
  }

  let open = -1;
  for (let k = 0; k < order.length; k++) {
    const st = runStyle[order[k]];
    const li = g.styleLayer[st];
    if (li !== open) {
      if (open >= 0) out.line("EMC");
      out.line(`/OC /${ocName(li)} BDC`);
      open = li;
    }
    rgbOp(out, paperRgb(g.styleRgb[st], false), "RG");
    for (let q = start[k]; q < start[k + 1]; q += 5000) {
      if (q > start[k]) await flush(true);
      writeSegs(out, g.segs, sorted, q, Math.min(q + 5000, start[k + 1]), gr.m);
      out.stroke();
    }
  }
  if (open >= 0) out.line("EMC");
  if (gr.clip) {
    out.line("Q");
    out.textSize = NaN; // a size set inside would be undone
  }
}

// The layers of the listed segments added to `used`; a plain function, as the loop runs slower in the async writer.
function layersOf(segs: Int32Array | number[], SS: Int32Array, layerOf: number[], used: Set<number>) {
  let last = -1; // neighbouring segments mostly share their style
  for (let q = 0; q < segs.length; q++) {
    const st = SS[segs[q]];
    if (st !== last) used.add(layerOf[(last = st)]);
  }
}

// The runs of a view's segments: one per style (a layer and a colour), in order of first appearance.
class Runs {
  runStyle: number[] = [];
  runCount: number[] = [];
  runOf: Int32Array; // style -> run, -1 for a style not in the view
  constructor(styles: number) {
    this.runOf = new Int32Array(styles).fill(-1);
  }

  add(segs: Int32Array | number[], SS: Int32Array, q0: number, q1: number) {
    const { runOf, runStyle, runCount } = this;
    for (let q = q0; q < q1; q++) {
      const st = SS[segs[q]];
      let r = runOf[st];
      if (r < 0) {
        r = runOf[st] = runStyle.length;
        runStyle.push(st);
        runCount.push(0);
      }
      runCount[r]++;
    }
  }
}

function place(sorted: Int32Array, slot: Int32Array, runOf: Int32Array, SS: Int32Array, segs: Int32Array | number[], q0: number, q1: number) {
  for (let q = q0; q < q1; q++) {
    const i = segs[q];
    sorted[slot[runOf[SS[i]]]++] = i;
  }
}

// Segments listed from q0 to q1 through the view's matrix, as one stroked path; a plain function, as the loop
// runs slower inside the async writer.
function writeSegs(out: Content, S: Float64Array, list: Int32Array, q0: number, q1: number, m: number[]) {
  const [a, b, c, d, e, f] = m;
  for (let q = q0; q < q1; q++) {
    const o = list[q] * 4;
    const x1 = S[o], y1 = S[o + 1], x2 = S[o + 2], y2 = S[o + 3];
    out.seg(a * x1 + c * y1 + e, b * x1 + d * y1 + f, a * x2 + c * y2 + e, b * x2 + d * y2 + f);
  }
}

// A run of text as the font writes it: its glyph codes (null when the font lacks a glyph of it) and its width at
// size 1, found once per distinct run; null when the font cannot measure it.
interface Shaped { hex: string | null; width: number }

function shape(font: PDFFont, glyphs: Set<number>, cache: Map<string, Shaped | null>, s: string): Shaped | null {
  let v = cache.get(s);
  if (v !== undefined) return v;
  try {
    const hex = [...s].every((ch) => ch === " " || glyphs.has(ch.codePointAt(0)!)) ? font.encodeText(s).toString() : null;
    v = { hex, width: (hex !== null ? widthOfCodes(font, hex) : null) ?? font.widthOfTextAtSize(s, 1) };
  } catch {
    v = null; // a text the font cannot shape
  }
  cache.set(s, v);
  return v;
}

// The width at size 1 of the glyphs a run was encoded to, summed as the font's own measure sums them; laying the
// run out again only to measure it costs as much as the encoding did. Null where the font keeps no such glyphs.
function widthOfCodes(font: PDFFont, hex: string): number | null {
  const em = (font as unknown as { embedder?: { glyphs?: ({ advanceWidth: number } | undefined)[]; scale?: number } }).embedder;
  const list = em?.glyphs, scale = em?.scale;
  if (!Array.isArray(list) || typeof scale !== "number") return null;
  let total = 0;
  for (let k = 1; k + 4 < hex.length; k += 4) {
    const glyph = list[parseInt(hex.substr(k, 4), 16) - 1];
    if (!glyph) return null;
    total += glyph.advanceWidth * scale;
  }
  return total * (1 / 1000);
}

// A run shaped word by word: neither joining nor ligatures cross a space, and the words of a drawing repeat far
// more than its whole texts do.
function shapeWords(font: PDFFont, glyphs: Set<number>, cache: Map<string, Shaped | null>, s: string): Shaped | null {
  if (s.indexOf(" ") < 0) return shape(font, glyphs, cache, s);
  const hit = cache.get(s);
  if (hit !== undefined) return hit;
  const space = shape(font, glyphs, cache, " ");
  let hex: string | null = "", width = 0;
  const words = s.split(" ");
  for (let i = 0; i < words.length; i++) {
    const w = i ? space : null;
    if (i && !w) return null;
    if (w) {
      width += w.width;
      hex = hex !== null && w.hex !== null ? hex + w.hex.slice(1, -1) : null;
    }
    if (!words[i]) continue;
    const r = shape(font, glyphs, cache, words[i]);
    if (!r) return null;
    width += r.width;
    hex = hex !== null && r.hex !== null ? hex + r.hex.slice(1, -1) : null;
  }
  const v = { hex: hex === null ? null : `<${hex}>`, width };
  if (cache.size < 200_000) cache.set(s, v);
  return v;
}

// Texts of a view, run by run in display order, written as text operators; a size under 0.25 points is not drawn.
async function drawTexts(out: Content, fontKey: string, font: PDFFont, cache: Map<string, Shaped | null>, laid: Map<string, Shaped[] | null>, g: Geometry, p: Group, pageHeight: number, flush: (full?: boolean) => Promise<void>): Promise<number> {
  const [a, b, c, d, e, f] = p.m;
  const k = Math.sqrt(Math.abs(a * d - b * c));
  let drawn = 0;
  const glyphs = new Set(font.getCharacterSet());
  const marked: string[] = []; // each layer's marking, made once
  // the font and size stay set from one text object to the next (nothing restores the state in between), so
  // they are written only when the size changes
  const show = (hex: string, x: number, y: number, size: number, cs: number, sn: number) => {
    out.raw("BT ");
    if (size !== out.textSize) {
      out.raw(`/${fontKey} `).num(size).raw("Tf ");
      out.textSize = size;
    }
    out.num(cs).num(sn).num(-sn).num(cs).num(x).num(y).raw("Tm ").raw(hex).line(" Tj ET");
  };
  // one text; in a function of its own, as the body of the async loop runs slower
  const one = (t: TextItem) => {
    const size = (t.h * k) / 0.72;
    if (size < 0.25) return;
    const ang = (t.rot * Math.PI) / 180;
    const dirx = a * Math.cos(ang) + c * Math.sin(ang), diry = b * Math.cos(ang) + d * Math.sin(ang);
    const rot = Math.atan2(diry, dirx);
    const cs = Math.cos(rot), sn = Math.sin(rot);
    const x0 = a * t.x + c * t.y + e, y0 = b * t.x + d * t.y + f;
    const lineH = size * 1.3;
    const n = t.lines.length;
    const capH = size * 0.72;
    // baseline of the first line from the vertical alignment (3 top, 2 middle, 1 bottom, 0 baseline)
    const block = capH + (n - 1) * lineH;
    const first = t.va === 3 ? -capH : t.va === 2 ? block / 2 - capH : t.va === 1 ? (n - 1) * lineH + size * 0.2 : 0;
    let opened = false;
    for (let li = 0; li < n; li++) {
      // a line's runs in display order, shaped once per distinct line
      let runs = laid.get(t.lines[li]);
      if (runs === undefined) {
        const all = displayRuns(t.lines[li]).map((r) => shapeWords(font, glyphs, cache, r.rtl ? [...r.text].reverse().join("") : r.text));
        runs = all.some((r) => !r) ? null : (all as Shaped[]);
        if (laid.size < 200_000) laid.set(t.lines[li], runs);
      }
      if (!runs) continue; // a text the font cannot shape
      let total = 0;
      for (const r of runs) total += r.width * size;
      let dx = t.ha === 1 ? -total / 2 : t.ha === 2 ? -total : 0;
      const dy = first - li * lineH;
      for (const run of runs) {
        if (run.hex !== null) {
          if (!opened) {
            out.line(marked[t.layer] ??= `/OC /${ocName(t.layer)} BDC`);
            opened = true;
          }
          show(run.hex, x0 + dx * cs - dy * sn, y0 + dx * sn + dy * cs, size, cs, sn);
        }
        dx += run.width * size; // a run without glyphs keeps its place
      }
    }
    if (!opened) return;
    out.line("EMC");
    drawn++;
  };
  out.line("0.1 0.1 0.35 rg");
  for (let q = 0; q < p.texts.length; q++) {
    if (q % 50 === 49) await flush(true);
    one(g.texts[p.texts[q]]);
  }
  if (p.label) {
    const run = shape(font, glyphs, cache, p.label);
    if (run?.hex) show(run.hex, 18, pageHeight - 14, 9, 1, 0);
  }
  return drawn;
}

// The block and hatch record of every page for counting.
async function blockRecord(g: Geometry, pages: Page[], unitM: number, pause: () => Promise<void>) {
  const kinds: string[] = [], kindIdx = new Map<string, number>();
  const names: string[] = [], nameIdx = new Map<string, number>();
  const h: number[][] = [], hi: number[] = [], hl: string[] = [], hh: unknown[] = [], hhi: number[] = [];
  let unnamed = 0;
  const shown = new Map<string, string>();
  const random = new Map<string, boolean>(); // a drawing has few kinds and many copies of each
  const r1 = (v: number) => Math.round(v * 10) / 10;
  for (let pi = 0; pi < pages.length; pi++) {
    const p = pages[pi];
    const [a, b, c, d, e, f] = p.m;
    const toPage = (x: number, y: number): [number, number] => [a * x + c * y + e, p.height - (b * x + d * y + f)];
    // kept boxes by the grid cells they cover: a box holding an item holds its lower corner
    const cw = p.width / 16, ch = p.height / 16;
    const kept = new Map<number, [number, number, number, number][]>();
    const cellOf = (x: number, y: number) => Math.floor(x / cw) * 4096 + Math.floor(y / ch);
    const keep = (bx: [number, number, number, number]) => {
      for (let cx = Math.floor(bx[0] / cw); cx <= Math.floor(bx[2] / cw); cx++) {
        for (let cy = Math.floor(bx[1] / ch); cy <= Math.floor(bx[3] / ch); cy++) {
          const k = cx * 4096 + cy;
          (kept.get(k) ?? kept.set(k, []).get(k)!).push(bx);
        }
      }
    };
    const items = p.blocks
      .map((bi) => {
        const bl = g.blocks[bi];
        const [x0, y0] = toPage(bl.box[0], bl.box[1]), [x1, y1] = toPage(bl.box[2], bl.box[3]);
        const box: [number, number, number, number] = [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)];
        return { bi, box, area: (box[2] - box[0]) * (box[3] - box[1]) };
      })
      .filter((it) => it.box[2] - it.box[0] <= p.width / 4 && it.box[3] - it.box[1] <= p.height / 4)
      .sort((u, v) => v.area - u.area);
    for (let q = 0; q < items.length; q++) {
      if ((q & 255) === 255) await pause();
      const it = items[q];
      const bx = it.box;
      if (kept.get(cellOf(bx[0], bx[1]))?.some((k) => bx[0] >= k[0] && bx[1] >= k[1] && bx[2] <= k[2] && bx[3] <= k[3])) continue;
      keep(bx);
      const bl = g.blocks[it.bi];
      let kind = bl.kind;
      let r = random.get(kind);
      if (r === undefined) random.set(kind, (r = randomName(kind)));
      if (r) kind = shown.get(kind) ?? (shown.set(kind, `رمز بلا اسم ${++unnamed}`).get(kind)!);
      let ki = kindIdx.get(kind);
      if (ki === undefined) { ki = kinds.length; kinds.push(kind); kindIdx.set(kind, ki); }
      h.push([pi + 1, ki, r1(bx[0]), r1(bx[1]), r1(bx[2]), r1(bx[3])]);
      hi.push(bl.src);
      hl.push(g.layerNames[bl.layer]);
    }
    for (const hIdx of p.hatches) {
      const ht = g.hatches[hIdx];
      const areas = ht.loops.map((l) => Math.abs(shoelace(l)));
      const order = areas.map((_, i) => i).sort((x, y) => areas[y] - areas[x]);
      const holes = order.filter((li) => order.filter((o) => areas[o] > areas[li] && inside(ht.loops[o], ht.loops[li][0], ht.loops[li][1])).length % 2 === 1);
      const area = order.reduce((s, li) => s + (holes.includes(li) ? -areas[li] : areas[li]), 0) * unitM * unitM;
      if (area <= 0.0005) continue;
      const name = `${g.layerNames[ht.layer]} · ${ht.pattern}`;
      let ni = nameIdx.get(name);
      if (ni === undefined) { ni = names.length; names.push(name); nameIdx.set(name, ni); }
      const loops = order.map((li) => ht.loops[li].flatMap((v, k) => (k % 2 === 0 ? toPage(v, ht.loops[li][k + 1]) : [])).map(r1));
      hh.push([[pi + 1, ni, Math.round(area * 1000) / 1000, ...holes.map((li) => order.indexOf(li))], ...loops]);
      hhi.push(ht.src);
      await pause();
    }
  }
  if (!h.length && !hh.length) return null;
  return { n: kinds, h, hn: names, hh, hi, hhi, hl };
}

export function shoelace(l: number[]): number {
  let s = 0;
  const n = l.length / 2;
  for (let i = 0; i < n; i++) {
    const j = (i + 1) % n;
    s += l[2 * i] * l[2 * j + 1] - l[2 * j] * l[2 * i + 1];
  }
  return s / 2;
}

function inside(poly: number[], x: number, y: number): boolean {
  let c = false;
  const n = poly.length / 2;
  for (let i = 0, j = n - 1; i < n; j = i++) {
    const xi = poly[2 * i], yi = poly[2 * i + 1], xj = poly[2 * j], yj = poly[2 * j + 1];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) c = !c;
  }
  return c;
}
