// The parts of a DXF drawing the renderer needs: header, layers, styles, block definitions, entities, layouts, viewports.
import { Pairs } from "../cad/pairs";
import { isArShxFont } from "./text";

export interface Ent {
  type: string;
  layer: string;
  color: number; // 256 by layer, 0 by block
  rgb: number; // true colour, -1 none
  paper: boolean;
  invisible: boolean;
  flipped: boolean; // extruded towards negative z: drawn mirrored in its plane
  // the entity's pairs are t's pairs p0 to p1 (not included): values stay in the text until read
  t: PairTable;
  p0: number;
  p1: number;
  vertices?: Ent[]; // POLYLINE
  attribs?: Ent[]; // INSERT
}

export interface Layer { name: string; color: number; rgb: number; off: boolean; frozen: boolean; handle: string }
export interface Block { name: string; flags: number; bx: number; by: number; ents: Ent[]; path: string; record: string }
export interface Layout { name: string; tab: number; record: string }

export interface Drawing {
  insunits: number | null;
  layers: Map<string, Layer>;
  layerByHandle: Map<string, string>;
  arStyles: Set<string>; // style names (upper case) whose font is keyboard-mapped Arabic
  blocks: Map<string, Block>;
  recordName: Map<string, string>; // block record handle -> name
  dynSource: Map<string, string>; // block name of an anonymous copy -> record handle of its dynamic block
  entities: Ent[];
  layouts: Layout[];
}

// Every group code of the file with where its value lies in the text: one entry per pair, no string per value.
export class PairTable {
  code: Int32Array;
  vs: Int32Array;
  ve: Int32Array;
  n = 0;
  constructor(readonly text: string) {
    // a pair takes about 12 characters of a drawing's text: room for all at once, more by doubling
    const room = Math.max(1 << 14, Math.ceil(text.length / 12));
    this.code = new Int32Array(room);
    this.vs = new Int32Array(room);
    this.ve = new Int32Array(room);
  }

  push(code: number, vs: number, ve: number) {
    if (this.n === this.code.length) {
      for (const k of ["code", "vs", "ve"] as const) {
        const a = new Int32Array(this.n * 2);
        a.set(this[k]);
        this[k] = a;
      }
    }
    this.code[this.n] = code;
    this.vs[this.n] = vs;
    this.ve[this.n] = ve;
    this.n++;
  }

  value(i: number): string {
    return this.text.substring(this.vs[i], this.ve[i]);
  }

  // The value as Number() reads it: digits under 2^53 with up to 22 after the point and no exponent are read in
  // place, exactly (both the digits and the power of ten are exact, and the one division rounds as Number() does).
  number(i: number): number {
    const t = this.text, e = this.ve[i];
    let k = this.vs[i];
    if (k >= e) return 0;
    let c = t.charCodeAt(k), neg = false;
    if (c === 45 || c === 43) {
      neg = c === 45;
      c = t.charCodeAt(++k);
    }
    let m = 0, nd = 0, frac = 0, dot = false;
    for (; k < e; c = t.charCodeAt(++k)) {
      if (c >= 48 && c <= 57) {
        m = m * 10 + c - 48;
        nd++;
        if (dot) frac++;
      } else if (c === 46 && !dot) dot = true;
      else break;
    }
    if (k < e || nd === 0 || !(m < 2 ** 53) || frac > 22) return Number(this.value(i));
    const v = m / POW10[frac];
    return neg ? -v : v;
  }

  // The first pair of code among from to to, or -1.
  find(code: number, from: number, to: number): number {
    const c = this.code;
    for (let i = from; i < to; i++) if (c[i] === code) return i;
    return -1;
  }
}

const POW10 = Array.from({ length: 23 }, (_, i) => Number(`1e${i}`));

// Group values of an entity by code.
export function num(e: Ent, code: number, dflt = 0): number {
  const i = e.t.find(code, e.p0, e.p1);
  if (i < 0) return dflt;
  const v = e.t.number(i);
  return Number.isFinite(v) ? v : dflt;
}
export function str(e: Ent, code: number, dflt = ""): string {
  const i = e.t.find(code, e.p0, e.p1);
  return i < 0 ? dflt : e.t.value(i);
}
export function all(e: Ent, code: number): number[] {
  const out: number[] = [];
  const t = e.t;
  for (let i = e.p0; i < e.p1; i++) if (t.code[i] === code) out.push(t.number(i) || 0);
  return out;
}
export function has(e: Ent, code: number): boolean {
  return e.t.find(code, e.p0, e.p1) >= 0;
}
// The values of code, in order, as strings.
export function strs(e: Ent, code: number): string[] {
  const out: string[] = [];
  const t = e.t;
  for (let i = e.p0; i < e.p1; i++) if (t.code[i] === code) out.push(t.value(i));
  return out;
}

// The first pair of each group code of one entity, found in one pass over its pairs, where each look-up by code
// would pass over them again. Read before drawing anything else: the next entity's values replace them.
export class Fields {
  private at = new Int32Array(MAX_CODE + 1);
  private seen = new Int32Array(MAX_CODE + 1);
  private gen = 0;
  private t: PairTable | null = null;

  of(e: Ent): this {
    const t = e.t, c = t.code, at = this.at, seen = this.seen, gen = ++this.gen;
    for (let i = e.p0; i < e.p1; i++) {
      const k = c[i];
      if (k >= 0 && k <= MAX_CODE && seen[k] !== gen) { seen[k] = gen; at[k] = i; }
    }
    this.t = t;
    return this;
  }

  num(code: number, dflt = 0): number {
    if (this.seen[code] !== this.gen) return dflt;
    const v = this.t!.number(this.at[code]);
    return Number.isFinite(v) ? v : dflt;
  }

  str(code: number, dflt = ""): string {
    return this.seen[code] !== this.gen ? dflt : this.t!.value(this.at[code]);
  }

  has(code: number): boolean {
    return this.seen[code] === this.gen;
  }
}
const MAX_CODE = 1071;

// An entity's handle (its last code 5, as a later one replaces an earlier) and owner (its first code 330 with a value):
// read from the pairs where they are wanted, rather than a string kept for every entity.
function handleOf(e: Ent): string {
  for (let i = e.p1 - 1; i >= e.p0; i--) if (e.t.code[i] === 5) return e.t.value(i);
  return "";
}
function ownerOf(e: Ent): string {
  for (let i = e.p0; i < e.p1; i++) if (e.t.code[i] === 330 && e.t.ve[i] > e.t.vs[i]) return e.t.value(i);
  return "";
}

// The kinds of entry this reader tells apart, so that each entry's kind is one shared string compared at once.
const KINDS = new Map(["SECTION", "ENDSEC", "EOF", "LINE", "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "CIRCLE", "ARC", "ELLIPSE", "SPLINE",
  "TEXT", "MTEXT", "ATTRIB", "ATTDEF", "INSERT", "DIMENSION", "HATCH", "VIEWPORT", "BLOCK", "ENDBLK", "LAYER", "STYLE", "BLOCK_RECORD", "LAYOUT",
].map((k) => [k, k]));

const SECTIONS = new Set(["HEADER", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"]);

function newEnt(type: string, t: PairTable): Ent {
  return { type, layer: "0", color: 256, rgb: -1, paper: false, invisible: false, flipped: false, t, p0: t.n, p1: t.n };
}

// The pairs of the file read into entities, a slice at a time: the loop runs in plain methods, several times
// faster than inside the async reader.
class Reader {
  d: Drawing = {
    insunits: null, layers: new Map(), layerByHandle: new Map(), arStyles: new Set(), blocks: new Map(), recordName: new Map(),
    dynSource: new Map(), entities: [], layouts: [],
  };
  readonly p: Pairs;
  readonly pt: PairTable;
  private section = "";
  private cur: Ent | null = null;
  private block: Block | null = null;
  private poly: Ent | null = null; // POLYLINE taking VERTEX entries, or INSERT taking ATTRIBs
  private headerVar = "";
  readonly objects: Ent[] = [];
  readonly tableRecs: Ent[] = [];

  constructor(text: string) {
    this.p = new Pairs(text);
    this.pt = new PairTable(text);
  }

  close() {
    if (!this.cur) return;
    const e = this.cur, section = this.section, d = this.d;
    this.cur = null;
    e.p1 = this.pt.n;
    if (section === "TABLES" || section === "OBJECTS") {
      (section === "TABLES" ? this.tableRecs : this.objects).push(e);
      return;
    }
    if (section !== "ENTITIES" && section !== "BLOCKS") return;
    if (e.type === "BLOCK") {
      this.block = { name: str(e, 2), flags: num(e, 70), bx: num(e, 10), by: num(e, 20), ents: [], path: str(e, 1), record: ownerOf(e) };
      return;
    }
    if (e.type === "ENDBLK") {
      if (this.block) d.blocks.set(this.block.name, this.block);
      this.block = null;
      return;
    }
    if (e.type === "SEQEND") {
      this.poly = null;
      return;
    }
    const poly = this.poly;
    if (poly && (e.type === "VERTEX" || e.type === "ATTRIB")) {
      if (e.type === "VERTEX") (poly.vertices ??= []).push(e);
      else (poly.attribs ??= []).push(e);
      return;
    }
    this.poly = null;
    if (e.type === "POLYLINE") this.poly = e;
    else if (e.type === "INSERT" && num(e, 66) === 1) this.poly = e;
    if (section === "BLOCKS") this.block?.ents.push(e);
    else d.entities.push(e);
  }

  // Up to `count` pairs; false once the file has ended.
  step(count: number): boolean {
    const p = this.p, pt = this.pt, d = this.d;
    for (let k = 0; k < count; k++) {
      if (!p.next()) return false;
      const code = p.code;
      if (code === 0) {
        this.close();
        const name = p.name();
        const v = KINDS.get(name) ?? name;
        if (v === "SECTION") {
          this.section = "";
          continue;
        }
        if (v === "ENDSEC") {
          this.section = "";
          continue;
        }
        if (v === "EOF") return false;
        if (this.section && this.section !== "HEADER") this.cur = newEnt(v, pt);
        continue;
      }
      const section = this.section;
      if (!section) {
        if (code === 2) this.section = SECTIONS.has(p.value()) ? p.value() : "OTHER";
        continue;
      }
      if (section === "HEADER") {
        if (code === 9) this.headerVar = p.value();
        else if (this.headerVar === "$INSUNITS" && code === 70) d.insunits = Number(p.value());
        continue;
      }
      const cur = this.cur;
      if (!cur) continue;
      pt.push(code, p.vs, p.ve);
      switch (code) {
        case 8: cur.layer = p.name(); break;
        case 62: cur.color = pt.number(pt.n - 1) || 0; break;
        case 420: cur.rgb = pt.number(pt.n - 1) & 0xffffff; break;
        case 67: cur.paper = p.is("1"); break;
        case 60: cur.invisible = p.is("1"); break;
        // the first extrusion z counts, as a look-up by code finds it
        case 230:
          if (pt.find(230, cur.p0, pt.n - 1) < 0) {
            const z = pt.number(pt.n - 1);
            cur.flipped = Number.isFinite(z) && z < 0;
          }
          break;
      }
    }
    return true;
  }
}

export async function parseDxf(text: string, pause?: () => Promise<void>): Promise<Drawing> {
  const r = new Reader(text);
  // a pause every 16,384 pairs
  while (r.step(0x4000)) await pause?.();
  r.close();
  const { d, pt, tableRecs, objects } = r;

  for (const r of tableRecs) {
    if (r.type === "LAYER") {
      const name = str(r, 2);
      const c = num(r, 62, 7);
      d.layers.set(name, { name, color: Math.abs(c) || 7, rgb: r.rgb, off: c < 0, frozen: (num(r, 70) & 1) === 1, handle: handleOf(r) });
      d.layerByHandle.set(handleOf(r), name);
    } else if (r.type === "STYLE") {
      if (isArShxFont(str(r, 3))) d.arStyles.add(str(r, 2).toUpperCase());
    } else if (r.type === "BLOCK_RECORD") {
      d.recordName.set(handleOf(r), str(r, 2));
      const tag = valueIndex(r, "AcDbBlockRepBTag");
      const src = tag >= 0 ? pt.find(1005, tag, r.p1) : -1;
      if (src >= 0) d.dynSource.set(str(r, 2), pt.value(src));
    }
  }
  for (const o of objects) {
    if (o.type !== "LAYOUT") continue;
    // without the marker the search starts at the last pair
    const marker = valueIndex(o, "AcDbLayout");
    const from = marker >= 0 ? marker : Math.max(o.p0, o.p1 - 1);
    const at = pt.find(1, from, o.p1);
    const name = at >= 0 ? pt.value(at) : "";
    let rec = -1;
    for (let i = o.p1 - 1; i >= o.p0 && rec < 0; i--) if (pt.code[i] === 330) rec = i;
    const tab = pt.find(71, from, o.p1);
    d.layouts.push({ name, tab: tab >= 0 ? Number(pt.value(tab)) : 0, record: rec >= 0 ? pt.value(rec) : "" });
  }
  d.layouts.sort((a, b) => a.tab - b.tab);
  return d;
}

// The first pair of the entity whose value is s, or -1.
function valueIndex(e: Ent, s: string): number {
  const t = e.t;
  for (let i = e.p0; i < e.p1; i++) if (t.ve[i] - t.vs[i] === s.length && t.text.startsWith(s, t.vs[i])) return i;
  return -1;
}
