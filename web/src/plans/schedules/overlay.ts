// The take-off as an overlay drawing (R12-style ASCII DXF) that the user inserts on the source drawing, and its reader.
// Arabic is written shaped and in visual order, because CAD programs without bidirectional support show it as stored.
import { cadVisual, shapeArabic } from "../dxfwrite/arabic";
import { aciOf, dxfString, num } from "../dxfwrite/writeDxf2000";

export type P2 = [number, number];
export interface OverlayPoly { k: "poly"; layer: string; pts: P2[]; closed?: boolean }
export interface OverlayCircle { k: "circle"; layer: string; c: P2; r: number }
export interface OverlayInsert { k: "insert"; layer: string; block: string; at: P2; sx?: number; sy?: number; rot?: number }
export interface OverlayText { k: "text"; layer: string; at: P2; h: number; s: string; center?: boolean }
export type OverlayEnt = OverlayPoly | OverlayCircle | OverlayInsert | OverlayText;
export interface OverlayBlock { name: string; desc?: string; ents: OverlayEnt[] }
export interface OverlayLayer { name: string; color: string | number }

export const OVERLAY_LAYER_PREFIX = "BRS_";
export const NOTE_PREFIX = "brs-";
const UNITS_NOTE = "brs-units=";
const STYLE = "BRS_TEXT";

// Layer name of a take-off item: prefix, the item's name, and its tag in upper case as CAD layer names allow.
export function overlayLayerName(name: string, tag?: string): string {
  const n = String(name ?? "").replace(/[<>/\\":;?*|=`,]/g, " ").replace(/\s+/g, " ").trim();
  let out = OVERLAY_LAYER_PREFIX + n;
  if (tag) {
    const t = String(tag).toUpperCase().replace(/[^A-Z0-9_$-]+/g, "_").replace(/_+/g, "_").replace(/^_+|_+$/g, "").slice(0, 20);
    if (t) out += "_" + t;
  }
  return out;
}

const textOut = (s: string) => dxfString(cadVisual(String(s ?? "")));

interface Writer { lines: string[]; pair(code: number, v: string | number): void }
function writer(): Writer {
  const lines: string[] = [];
  return { lines, pair(code, v) { lines.push(String(code), typeof v === "number" ? num(v) : v); } };
}

function entity(w: Writer, e: OverlayEnt, layer?: string) {
  const ly = textOut(layer ?? e.layer);
  switch (e.k) {
    case "poly": {
      if (e.pts.length < 2) return;
      w.pair(0, "POLYLINE"); w.pair(8, ly); w.pair(66, 1); w.pair(10, 0); w.pair(20, 0); w.pair(30, 0); w.pair(70, e.closed ? 1 : 0);
      for (const [x, y] of e.pts) { w.pair(0, "VERTEX"); w.pair(8, ly); w.pair(10, x); w.pair(20, y); w.pair(30, 0); }
      w.pair(0, "SEQEND"); w.pair(8, ly);
      return;
    }
    case "circle":
      w.pair(0, "CIRCLE"); w.pair(8, ly); w.pair(10, e.c[0]); w.pair(20, e.c[1]); w.pair(30, 0); w.pair(40, e.r);
      return;
    case "insert":
      w.pair(0, "INSERT"); w.pair(8, ly); w.pair(2, textOut(e.block)); w.pair(10, e.at[0]); w.pair(20, e.at[1]); w.pair(30, 0);
      if (e.sx !== undefined && e.sx !== 1) w.pair(41, e.sx);
      if (e.sy !== undefined && e.sy !== 1) w.pair(42, e.sy);
      if (e.rot) w.pair(50, e.rot);
      return;
    case "text":
      w.pair(0, "TEXT"); w.pair(8, ly); w.pair(10, e.at[0]); w.pair(20, e.at[1]); w.pair(30, 0); w.pair(40, e.h); w.pair(1, textOut(e.s)); w.pair(7, STYLE);
      if (e.center) { w.pair(72, 1); w.pair(11, e.at[0]); w.pair(21, e.at[1]); w.pair(31, 0); w.pair(73, 2); }
      return;
  }
}

function pointsOf(e: OverlayEnt): P2[] {
  switch (e.k) {
    case "poly": return e.pts;
    case "circle": return [[e.c[0] - e.r, e.c[1] - e.r], [e.c[0] + e.r, e.c[1] + e.r]];
    default: return [e.at];
  }
}

export interface OverlayInput { layers: OverlayLayer[]; ents: OverlayEnt[]; units: number; notes?: string[]; blocks?: OverlayBlock[] }

export function writeOverlayDxf(input: OverlayInput): string {
  const w = writer();
  for (const n of input.notes ?? []) w.pair(999, dxfString(n));
  w.pair(999, UNITS_NOTE + Math.trunc(Number(input.units) || 0));
  const pts = input.ents.flatMap(pointsOf).filter(([x, y]) => Number.isFinite(x) && Number.isFinite(y));
  const ext = pts.length
    ? [Math.min(...pts.map((p) => p[0])), Math.min(...pts.map((p) => p[1])), Math.max(...pts.map((p) => p[0])), Math.max(...pts.map((p) => p[1]))]
    : [0, 0, 1, 1];
  w.pair(0, "SECTION"); w.pair(2, "HEADER");
  w.pair(9, "$ACADVER"); w.pair(1, "AC1009");
  w.pair(9, "$EXTMIN"); w.pair(10, ext[0]); w.pair(20, ext[1]); w.pair(30, 0);
  w.pair(9, "$EXTMAX"); w.pair(10, ext[2]); w.pair(20, ext[3]); w.pair(30, 0);
  w.pair(0, "ENDSEC");
  w.pair(0, "SECTION"); w.pair(2, "TABLES");
  w.pair(0, "TABLE"); w.pair(2, "LTYPE"); w.pair(70, 1);
  w.pair(0, "LTYPE"); w.pair(2, "CONTINUOUS"); w.pair(70, 0); w.pair(3, "Solid line"); w.pair(72, 65); w.pair(73, 0); w.pair(40, 0);
  w.pair(0, "ENDTAB");
  w.pair(0, "TABLE"); w.pair(2, "STYLE"); w.pair(70, 1);
  w.pair(0, "STYLE"); w.pair(2, STYLE); w.pair(70, 0); w.pair(40, 0); w.pair(41, 1); w.pair(50, 0); w.pair(71, 0); w.pair(42, 2.5); w.pair(3, "arial.ttf"); w.pair(4, "");
  w.pair(0, "ENDTAB");
  const layers = input.layers.filter((l) => l.name !== "0");
  w.pair(0, "TABLE"); w.pair(2, "LAYER"); w.pair(70, layers.length + 1);
  for (const [name, colour] of [["0", 7] as [string, number], ...layers.map((l) => [textOut(l.name), typeof l.color === "number" ? l.color : aciOf(l.color)] as [string, number])]) {
    w.pair(0, "LAYER"); w.pair(2, name); w.pair(70, 0); w.pair(62, colour); w.pair(6, "CONTINUOUS");
  }
  w.pair(0, "ENDTAB");
  w.pair(0, "ENDSEC");
  if (input.blocks?.length) {
    w.pair(0, "SECTION"); w.pair(2, "BLOCKS");
    for (const b of input.blocks) {
      // flag 0: flag 4 would make CAD programs take the block for an external reference and show nothing; the
      // description goes in its own group, not in the xref path (group 1)
      w.pair(0, "BLOCK"); w.pair(8, "0"); w.pair(2, textOut(b.name)); w.pair(70, 0); w.pair(10, 0); w.pair(20, 0); w.pair(30, 0); w.pair(3, textOut(b.name)); w.pair(1, "");
      if (b.desc) w.pair(4, textOut(b.desc));
      for (const e of b.ents) entity(w, e, "0");
      w.pair(0, "ENDBLK"); w.pair(8, "0");
    }
    w.pair(0, "ENDSEC");
  }
  w.pair(0, "SECTION"); w.pair(2, "ENTITIES");
  for (const e of input.ents) entity(w, e);
  w.pair(0, "ENDSEC");
  w.pair(0, "EOF");
  return w.lines.join("\r\n") + "\r\n";
}

// Presentation forms -> base letters, found by shaping each letter in every position.
let BASE: Map<number, string> | null = null;
function baseLetters(): Map<number, string> {
  if (BASE) return BASE;
  const m = new Map<number, string>();
  const letters: number[] = [];
  for (let c = 0x0621; c <= 0x064a; c++) letters.push(c);
  letters.push(0x067e, 0x0686, 0x0698, 0x06a9, 0x06af, 0x06cc);
  const tw = "\u0640";
  for (const c of letters) {
    const ch = String.fromCodePoint(c);
    const forms = [shapeArabic(ch), [...shapeArabic(tw + ch)][1], [...shapeArabic(ch + tw)][0], [...shapeArabic(tw + ch + tw)][1]];
    for (const f of forms) if (f && f !== ch && f.codePointAt(0)! >= 0xfb50) m.set(f.codePointAt(0)!, ch);
  }
  for (const a of ["\u0622", "\u0623", "\u0625", "\u0627"]) {
    const iso = shapeArabic("\u0644" + a), fin = [...shapeArabic("\u0628\u0644" + a)].slice(1).join("");
    for (const f of [iso, fin]) if ([...f].length === 1) m.set(f.codePointAt(0)!, "\u0644" + a);
  }
  BASE = m;
  return m;
}

const MIRROR: Record<string, string> = { "(": ")", ")": "(", "[": "]", "]": "[", "{": "}", "}": "{", "<": ">", ">": "<", "«": "»", "»": "«" };
const isRtl = (c: number) => (c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfeff);

// Visual-order text in presentation forms -> logical text in base letters. Without `ltr` the paragraph's
// direction is guessed from the right end, where a right-to-left paragraph's first run stands.
export function logicalText(visual: string, ltr?: boolean): string {
  const chars = [...visual];
  if (!chars.some((ch) => { const c = ch.codePointAt(0)!; return c >= 0xfb50 && c <= 0xfeff; })) return visual;
  const base = baseLetters();
  // lam-alef is one glyph in visual order: put its two letters back in visual order (alef first) before reordering
  const flat = chars.flatMap((ch) => {
    const b = base.get(ch.codePointAt(0)!);
    return b ? [...b].reverse() : [ch];
  });
  // undo the visual order: runs of right-to-left text back to reading order
  const dir = flat.map((ch) => { const c = ch.codePointAt(0)!; return isRtl(c) && !(c >= 0x0660 && c <= 0x0669) ? 1 : /[\p{L}\p{N}]/u.test(ch) ? 2 : 0; });
  // in visual order the paragraph's first strong run stands at the right end
  const baseDir = ltr ? 2 : [...dir].reverse().find((d) => d !== 0) ?? 2;
  const res = dir.slice();
  for (let i = 0; i < res.length; i++) {
    if (dir[i]) continue;
    let j = i;
    while (j < res.length && dir[j] === 0) j++;
    const b = i > 0 ? dir[i - 1] : 0, a = j < res.length ? dir[j] : 0;
    const v = b && b === a ? b : baseDir;
    for (let k = i; k < j; k++) res[k] = v;
    i = j - 1;
  }
  const runs: string[][] = [];
  const rtl: boolean[] = [];
  for (let i = 0; i < flat.length; ) {
    let j = i;
    while (j < flat.length && res[j] === res[i]) j++;
    const part = flat.slice(i, j);
    rtl.push(res[i] === 1);
    runs.push(res[i] === 1 ? part.reverse().map((ch) => MIRROR[ch] ?? ch) : part);
    i = j;
  }
  const ordered = baseDir === 1 ? runs.reverse() : runs;
  return ordered.map((r) => r.join("")).join("");
}

const unescapeDxf = (s: string) => s.replace(/\\U\+([0-9A-Fa-f]{4})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
const readText = (s: string) => logicalText(unescapeDxf(s));
// Layer and block names start with their prefix or code: one that starts with a Latin letter or a digit was
// written as a left-to-right paragraph ("BRS_" and the item's name), which its visual form cannot tell apart
// from a right-to-left one.
const readName = (s: string) => {
  const u = unescapeDxf(s);
  return logicalText(u, /^[A-Za-z0-9]/.test(u));
};

export interface OverlayRead {
  units: number;
  descs: Map<string, string>;
  note: string | null;
  notes: string[];
  layers: Map<string, number>;
  ents: OverlayEnt[];
  blocks: Map<string, OverlayEnt[]>;
}

const MAX_LINES = 20_000_000;
const GROUPED = new Set(["LAYER", "BLOCK", "ENDBLK", "INSERT", "CIRCLE", "TEXT", "LWPOLYLINE", "POLYLINE"]);

export function readOverlayDxf(text: string): OverlayRead {
  const lines = String(text ?? "").split(/\r?\n/, MAX_LINES);
  const pairs: [number, string][] = [];
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = Number(lines[i].trim());
    if (!Number.isInteger(code)) break;
    pairs.push([code, lines[i + 1].replace(/\r$/, "")]);
  }
  const notes: string[] = [];
  let units = 0;
  let unitsFromHeader = false;
  const layers = new Map<string, number>();
  const blocks = new Map<string, OverlayEnt[]>();
  const descs = new Map<string, string>();
  const ents: OverlayEnt[] = [];
  let target = ents;
  let i = 0;
  const num = (v: string) => { const n = Number(v.trim()); return Number.isFinite(n) ? n : 0; };
  // one entity's pairs, from after its "0" pair to the next "0"
  const group = () => {
    const g: [number, string][] = [];
    while (i < pairs.length && pairs[i][0] !== 0) g.push(pairs[i++]);
    return g;
  };
  const get = (g: [number, string][], code: number) => g.find((p) => p[0] === code)?.[1];
  while (i < pairs.length) {
    const [code, value] = pairs[i++];
    if (code === 999) { notes.push(unescapeDxf(value)); continue; }
    if (code === 9 && value.trim() === "$INSUNITS") {
      const g = group();
      const v = get(g, 70);
      if (v !== undefined) { units = num(v); unitsFromHeader = true; }
      continue;
    }
    if (code !== 0) continue;
    const kind = value.trim();
    if (!GROUPED.has(kind)) continue;
    const g = kind === "POLYLINE" ? [] : group();
    switch (kind) {
      case "LAYER": {
        const n = get(g, 2);
        if (n !== undefined) layers.set(readName(n), Math.abs(num(get(g, 62) ?? "7")) || 7);
        break;
      }
      case "BLOCK": {
        const n = readName(get(g, 2) ?? "");
        target = [];
        blocks.set(n, target);
        const desc = get(g, 4);
        if (desc) descs.set(n, readText(desc));
        break;
      }
      case "ENDBLK": target = ents; break;
      case "INSERT": {
        const e: OverlayInsert = { k: "insert", layer: readName(get(g, 8) ?? "0"), block: readName(get(g, 2) ?? ""), at: [num(get(g, 10) ?? "0"), num(get(g, 20) ?? "0")] };
        const sx = get(g, 41), sy = get(g, 42), rot = get(g, 50);
        if (sx !== undefined) e.sx = num(sx);
        if (sy !== undefined) e.sy = num(sy);
        if (rot !== undefined) e.rot = num(rot);
        target.push(e);
        break;
      }
      case "CIRCLE":
        target.push({ k: "circle", layer: readName(get(g, 8) ?? "0"), c: [num(get(g, 10) ?? "0"), num(get(g, 20) ?? "0")], r: num(get(g, 40) ?? "0") });
        break;
      case "TEXT": {
        const centred = get(g, 72)?.trim() === "1" && get(g, 11) !== undefined;
        const at: P2 = centred ? [num(get(g, 11)!), num(get(g, 21) ?? "0")] : [num(get(g, 10) ?? "0"), num(get(g, 20) ?? "0")];
        const t: OverlayText = { k: "text", layer: readName(get(g, 8) ?? "0"), at, h: num(get(g, 40) ?? "0"), s: readText(get(g, 1) ?? "") };
        if (centred) t.center = true;
        target.push(t);
        break;
      }
      case "LWPOLYLINE": {
        const pts: P2[] = [];
        for (let k = 0; k < g.length; k++) if (g[k][0] === 10) pts.push([num(g[k][1]), k + 1 < g.length && g[k + 1][0] === 20 ? num(g[k + 1][1]) : 0]);
        target.push({ k: "poly", layer: readName(get(g, 8) ?? "0"), pts, closed: (num(get(g, 70) ?? "0") & 1) === 1 });
        break;
      }
      case "POLYLINE": {
        const head = group();
        const pts: P2[] = [];
        while (i < pairs.length && pairs[i][0] === 0 && pairs[i][1].trim() === "VERTEX") {
          i++;
          const v = group();
          pts.push([num(get(v, 10) ?? "0"), num(get(v, 20) ?? "0")]);
        }
        if (i < pairs.length && pairs[i][1].trim() === "SEQEND") { i++; group(); }
        target.push({ k: "poly", layer: readName(get(head, 8) ?? "0"), pts, closed: (num(get(head, 70) ?? "0") & 1) === 1 });
        break;
      }
      default: break;
    }
  }
  if (!unitsFromHeader) {
    const u = notes.find((n) => n.startsWith(UNITS_NOTE));
    if (u) units = num(u.slice(UNITS_NOTE.length));
  }
  // the take-off's export writes its map note as "BRS map …"
  const note = notes.find((n) => new RegExp(`^(?:${NOTE_PREFIX}|BRS )(map|m|raw)\\b`).test(n.trim())) ?? null;
  return { units, descs, note, notes, layers, ents, blocks };
}
