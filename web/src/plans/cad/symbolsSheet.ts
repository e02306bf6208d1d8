// Symbols whose block names say nothing (copies without a name, random letters) are drawn, numbered, on one
// small sheet sent with the take-off request, so that the symbols can be told apart by their look. Plain
// pixels and a PNG written here: the worker has no canvas to rely on.
import { deflate } from "pako";
import { crc32 } from "../../data/crc32";
import { randomName } from "../dxfpdf/text";
import { insertDisplayNames } from "./blockNames";
import type { DxfModel } from "./dxfModel";
import { Pairs } from "./pairs";

export interface NumberedSymbol { n: number; name: string; count: number }
export interface SymbolsSheet { image: string; symbols: NumberedSymbol[] }

const MAX_SYMBOLS = 20;
const COLUMNS = 5;
const CELL = 120;
const MARGIN = 14;
const MAX_SEGMENTS = 4000; // per block: enough to tell a symbol by its look
const COPY_NAME = "رمز منسوخ بلا اسم";

export const saysNothing = (name: string) => name.startsWith(COPY_NAME) || randomName(name);

type Seg = [number, number, number, number];

// The line work of the named blocks, as segments in block units.
function blockSegments(text: string, wanted: ReadonlySet<string>): Map<string, Seg[]> {
  const out = new Map<string, Seg[]>();
  const p = new Pairs(text);
  let inBlocks = false, section = false;
  let block: Seg[] | null = null;
  let type = "";
  let e: Record<number, number> = {};
  let pts: [number, number][] = [];
  let closed = false;
  let headerName = false;
  const arc = (cx: number, cy: number, r: number, a0: number, a1: number) => {
    let sweep = a1 - a0;
    while (sweep <= 0) sweep += 360;
    const n = Math.max(4, Math.min(48, Math.ceil(sweep / 7.5)));
    for (let i = 0; i < n; i++) {
      const t0 = ((a0 + (sweep * i) / n) * Math.PI) / 180, t1 = ((a0 + (sweep * (i + 1)) / n) * Math.PI) / 180;
      block!.push([cx + r * Math.cos(t0), cy + r * Math.sin(t0), cx + r * Math.cos(t1), cy + r * Math.sin(t1)]);
    }
  };
  const flush = () => {
    if (!block || block.length >= MAX_SEGMENTS) return;
    const ok = (...v: number[]) => v.every(Number.isFinite);
    if (type === "LINE" && ok(e[10]!, e[20]!, e[11]!, e[21]!)) block.push([e[10]!, e[20]!, e[11]!, e[21]!]);
    else if (type === "CIRCLE" && ok(e[10]!, e[20]!, e[40]!) && e[40]! > 0) arc(e[10]!, e[20]!, e[40]!, 0, 360);
    else if (type === "ARC" && ok(e[10]!, e[20]!, e[40]!, e[50]!, e[51]!) && e[40]! > 0) arc(e[10]!, e[20]!, e[40]!, e[50]!, e[51]!);
    else if (type === "LWPOLYLINE" && pts.length >= 2) {
      for (let i = 1; i < pts.length; i++) block.push([pts[i - 1]![0], pts[i - 1]![1], pts[i]![0], pts[i]![1]]);
      if (closed) block.push([pts.at(-1)![0], pts.at(-1)![1], pts[0]![0], pts[0]![1]]);
    }
  };
  while (p.next()) {
    const code = p.code;
    if (code === 0) {
      flush();
      const v = p.value();
      type = v;
      e = {};
      pts = [];
      closed = false;
      if (v === "SECTION") section = true;
      else if (v === "ENDSEC") inBlocks = false;
      else if (v === "BLOCK" && inBlocks) headerName = true;
      else if (v === "ENDBLK") block = null;
      if (inBlocks && !["BLOCK", "ENDBLK"].includes(v)) headerName = false;
      continue;
    }
    if (section && code === 2) {
      inBlocks = p.value() === "BLOCKS";
      section = false;
      continue;
    }
    if (!inBlocks) continue;
    if (headerName && type === "BLOCK" && code === 2) {
      const name = p.value();
      block = wanted.has(name) ? [] : null;
      if (block) out.set(name, block);
      headerName = false;
      continue;
    }
    if (!block) continue;
    if (type === "LWPOLYLINE") {
      if (code === 10) pts.push([p.num(), NaN]);
      else if (code === 20 && pts.length) pts[pts.length - 1]![1] = p.num();
      else if (code === 70) closed = (p.num() & 1) === 1;
    } else if ([10, 20, 11, 21, 40, 50, 51].includes(code)) e[code] = p.num();
  }
  flush();
  for (const [k, segs] of out) out.set(k, segs.filter((s) => s.every(Number.isFinite)));
  return out;
}

// 3 × 5 digit glyphs, one row of three bits each.
const DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001", "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"];

class Raster {
  readonly px: Uint8Array;
  constructor(readonly w: number, readonly h: number) {
    this.px = new Uint8Array(w * h).fill(255);
  }
  dot(x: number, y: number) {
    if (x >= 0 && y >= 0 && x < this.w && y < this.h) this.px[y * this.w + x] = 0;
  }
  line(x0: number, y0: number, x1: number, y1: number) {
    const n = Math.max(1, Math.ceil(Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0))));
    for (let i = 0; i <= n; i++) this.dot(Math.round(x0 + ((x1 - x0) * i) / n), Math.round(y0 + ((y1 - y0) * i) / n));
  }
  number(n: number, x: number, y: number, scale = 2) {
    String(n).split("").forEach((d, k) => {
      const g = DIGITS[Number(d)]!;
      for (let i = 0; i < 15; i++) {
        if (g[i] !== "1") continue;
        const gx = x + k * 4 * scale + (i % 3) * scale, gy = y + Math.floor(i / 3) * scale;
        for (let a = 0; a < scale; a++) for (let b = 0; b < scale; b++) this.dot(gx + a, gy + b);
      }
    });
  }
}

function chunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length);
  const v = new DataView(out.buffer);
  v.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  v.setUint32(8 + data.length, crc32(out, 4, 8 + data.length));
  return out;
}

// An 8-bit greyscale PNG.
function grayPng(r: Raster): Uint8Array {
  const head = new Uint8Array(13);
  const v = new DataView(head.buffer);
  v.setUint32(0, r.w);
  v.setUint32(4, r.h);
  head[8] = 8;
  head[9] = 0;
  const rows = new Uint8Array((r.w + 1) * r.h);
  for (let y = 0; y < r.h; y++) rows.set(r.px.subarray(y * r.w, (y + 1) * r.w), y * (r.w + 1) + 1);
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", head), chunk("IDAT", deflate(rows)), chunk("IEND", new Uint8Array())];
  const out = new Uint8Array(parts.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function base64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/** The numbered sheet of the counted symbols whose names say nothing; none when there are none to draw. */
export function symbolsSheet(text: string, m: DxfModel, blocks: readonly { name: string; count: number }[]): SymbolsSheet | undefined {
  const chosen = blocks.filter((b) => saysNothing(b.name)).slice(0, MAX_SYMBOLS);
  if (!chosen.length) return undefined;
  const display = insertDisplayNames(m);
  const rawOf = new Map<string, string>();
  for (const [raw, shown] of display) if (shown && !rawOf.has(shown)) rawOf.set(shown, raw);
  const segs = blockSegments(text, new Set(chosen.map((b) => rawOf.get(b.name) ?? b.name)));
  const drawn = chosen.map((b) => ({ b, segs: segs.get(rawOf.get(b.name) ?? b.name) ?? [] })).filter((d) => d.segs.length);
  if (!drawn.length) return undefined;
  const rows = Math.ceil(drawn.length / COLUMNS);
  const r = new Raster(COLUMNS * CELL, rows * CELL);
  drawn.forEach((d, i) => {
    const cx = (i % COLUMNS) * CELL, cy = Math.floor(i / COLUMNS) * CELL;
    r.line(cx, cy, cx + CELL - 1, cy);
    r.line(cx, cy, cx, cy + CELL - 1);
    r.number(i + 1, cx + 4, cy + 4);
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const s of d.segs) {
      x0 = Math.min(x0, s[0], s[2]); x1 = Math.max(x1, s[0], s[2]);
      y0 = Math.min(y0, s[1], s[3]); y1 = Math.max(y1, s[1], s[3]);
    }
    const room = CELL - 2 * MARGIN - 6;
    const k = room / Math.max(x1 - x0, y1 - y0, 1e-9);
    const ox = cx + MARGIN + (room - (x1 - x0) * k) / 2, oy = cy + MARGIN + 6 + (room - (y1 - y0) * k) / 2;
    // y up in the drawing, down in the image
    for (const s of d.segs) r.line(ox + (s[0] - x0) * k, oy + (y1 - s[1]) * k, ox + (s[2] - x0) * k, oy + (y1 - s[3]) * k);
  });
  r.line(0, r.h - 1, r.w - 1, r.h - 1);
  r.line(r.w - 1, 0, r.w - 1, r.h - 1);
  return { image: "data:image/png;base64," + base64(grayPng(r)), symbols: drawn.map((d, i) => ({ n: i + 1, name: d.b.name, count: d.b.count })) };
}

export const symbolsLine = (s: SymbolsSheet) =>
  "رموز أسماؤها لا تدل على نوعها، مرقّمة في صورة ورقة الرموز المرفقة: " + s.symbols.map((x) => `${x.n}) ${x.name} ×${x.count}`).join("، ");
