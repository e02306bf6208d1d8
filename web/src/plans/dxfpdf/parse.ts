// The parts of a DXF drawing the renderer needs: header, layers, styles, block definitions, entities, layouts, viewports.
import { Pairs } from "../cad/pairs";
import { isArShxFont } from "./text";

export interface Ent {
  type: string;
  layer: string;
  color: number; // 256 by layer, 0 by block
  rgb: number; // true colour, -1 none
  handle: string;
  owner: string;
  paper: boolean;
  invisible: boolean;
  codes: number[];
  vals: string[];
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

// Group values of an entity by code.
export function num(e: Ent, code: number, dflt = 0): number {
  const i = e.codes.indexOf(code);
  if (i < 0) return dflt;
  const v = Number(e.vals[i]);
  return Number.isFinite(v) ? v : dflt;
}
export function str(e: Ent, code: number, dflt = ""): string {
  const i = e.codes.indexOf(code);
  return i < 0 ? dflt : e.vals[i];
}
export function all(e: Ent, code: number): number[] {
  const out: number[] = [];
  for (let i = 0; i < e.codes.length; i++) if (e.codes[i] === code) out.push(Number(e.vals[i]) || 0);
  return out;
}

const SECTIONS = new Set(["HEADER", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"]);

function newEnt(type: string): Ent {
  return { type, layer: "0", color: 256, rgb: -1, handle: "", owner: "", paper: false, invisible: false, codes: [], vals: [] };
}

export async function parseDxf(text: string, pause?: () => Promise<void>): Promise<Drawing> {
  const d: Drawing = {
    insunits: null, layers: new Map(), layerByHandle: new Map(), arStyles: new Set(), blocks: new Map(), recordName: new Map(),
    dynSource: new Map(), entities: [], layouts: [],
  };
  const p = new Pairs(text);
  let section = "";
  let cur: Ent | null = null;
  let block: Block | null = null;
  let poly: Ent | null = null; // POLYLINE taking VERTEX entries, or INSERT taking ATTRIBs
  let headerVar = "";
  const objects: Ent[] = [];
  const tableRecs: Ent[] = [];

  const close = () => {
    if (!cur) return;
    const e = cur;
    cur = null;
    if (section === "TABLES" || section === "OBJECTS") {
      (section === "TABLES" ? tableRecs : objects).push(e);
      return;
    }
    if (section !== "ENTITIES" && section !== "BLOCKS") return;
    if (e.type === "BLOCK") {
      block = { name: str(e, 2), flags: num(e, 70), bx: num(e, 10), by: num(e, 20), ents: [], path: str(e, 1), record: e.owner };
      return;
    }
    if (e.type === "ENDBLK") {
      if (block) d.blocks.set(block.name, block);
      block = null;
      return;
    }
    if (e.type === "SEQEND") {
      poly = null;
      return;
    }
    if (poly && (e.type === "VERTEX" || e.type === "ATTRIB")) {
      if (e.type === "VERTEX") (poly.vertices ??= []).push(e);
      else (poly.attribs ??= []).push(e);
      return;
    }
    poly = null;
    if (e.type === "POLYLINE") poly = e;
    else if (e.type === "INSERT" && num(e, 66) === 1) poly = e;
    if (section === "BLOCKS") block?.ents.push(e);
    else d.entities.push(e);
  };

  let pairs = 0;
  while (p.next()) {
    if (pause && (++pairs & 0x3fff) === 0) await pause();
    const code = p.code;
    if (code === 0) {
      close();
      const v = p.value();
      if (v === "SECTION") {
        section = "";
        continue;
      }
      if (v === "ENDSEC") {
        section = "";
        continue;
      }
      if (v === "EOF") break;
      if (section && section !== "HEADER") cur = newEnt(v);
      continue;
    }
    if (!section) {
      if (code === 2) section = SECTIONS.has(p.value()) ? p.value() : "OTHER";
      continue;
    }
    if (section === "HEADER") {
      if (code === 9) headerVar = p.value();
      else if (headerVar === "$INSUNITS" && code === 70) d.insunits = Number(p.value());
      continue;
    }
    if (!cur) continue;
    const v = p.value();
    switch (code) {
      case 8: cur.layer = v; break;
      case 62: cur.color = Number(v) || 0; break;
      case 420: cur.rgb = Number(v) & 0xffffff; break;
      case 5: cur.handle = v; break;
      case 330: if (!cur.owner) cur.owner = v; break;
      case 67: cur.paper = v === "1"; break;
      case 60: cur.invisible = v === "1"; break;
    }
    cur.codes.push(code);
    cur.vals.push(v);
  }
  close();

  for (const r of tableRecs) {
    if (r.type === "LAYER") {
      const name = str(r, 2);
      const c = num(r, 62, 7);
      d.layers.set(name, { name, color: Math.abs(c) || 7, rgb: r.rgb, off: c < 0, frozen: (num(r, 70) & 1) === 1, handle: r.handle });
      d.layerByHandle.set(r.handle, name);
    } else if (r.type === "STYLE") {
      if (isArShxFont(str(r, 3))) d.arStyles.add(str(r, 2).toUpperCase());
    } else if (r.type === "BLOCK_RECORD") {
      d.recordName.set(r.handle, str(r, 2));
      const tag = r.vals.indexOf("AcDbBlockRepBTag");
      const src = tag >= 0 ? r.codes.indexOf(1005, tag) : -1;
      if (src >= 0) d.dynSource.set(str(r, 2), r.vals[src]);
    }
  }
  for (const o of objects) {
    if (o.type !== "LAYOUT") continue;
    const name = o.vals[o.codes.indexOf(1, o.vals.indexOf("AcDbLayout"))] ?? "";
    const rec = o.codes.lastIndexOf(330);
    const tab = o.codes.indexOf(71, o.vals.indexOf("AcDbLayout"));
    d.layouts.push({ name, tab: tab >= 0 ? Number(o.vals[tab]) : 0, record: rec >= 0 ? o.vals[rec] : "" });
  }
  d.layouts.sort((a, b) => a.tab - b.tab);
  return d;
}
