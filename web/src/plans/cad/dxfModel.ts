// One pass over a DXF text into the compact drawing model that both the reader and the scanner use.
import { Pairs } from "./pairs";
import { readText } from "./text";

export interface DxfText { x: number; y: number; h: number; layer: string; text: string; kind: "TEXT" | "MTEXT" }
export interface DxfAttrib { x: number; y: number; layer: string; text: string }
export interface DxfInsert { name: string; layer: string; x: number; y: number; sx: number; sy: number; rot: number }
export interface DxfPoly { layer: string; pts: Float64Array; closed: boolean; minX: number; minY: number; maxX: number; maxY: number; color: number }
export interface DxfCircle { layer: string; x: number; y: number; r: number }
export interface DxfSegment { layer: string; color: number; x1: number; y1: number; x2: number; y2: number }
export interface DxfBlock {
  name: string;
  flags: number;
  types: Map<string, number>;
  count: number;
  minX: number; minY: number; maxX: number; maxY: number;
  texts: string[];
}

export interface DxfModel {
  insunits: number | null;
  entities: number;
  layerCounts: Map<string, number>;
  texts: DxfText[];
  attribs: DxfAttrib[];
  inserts: DxfInsert[];
  polys: DxfPoly[]; // closed LWPOLYLINEs, and open ones on duct, pipe or wall layers
  circles: DxfCircle[];
  swings: number[]; // radii of arcs that sweep 80 to 100 degrees
  wallLength: number; // drawing units, every stroke on wall layers
  wallSegs: number[]; // x1, y1, x2, y2 of every stroke on wall layers
  lineSegs: DxfSegment[]; // lines on duct and pipe layers
  boxes: Float64Array; // minX, minY, maxX, maxY per line and polyline, at most BOX_CAP
  boxCount: number;
  blocks: Map<string, DxfBlock>;
  blockTexts: string[];
  blockRecordSource: Map<string, string>; // block name -> name of the block its AcDbBlockRepBTag points to
  extent: { minX: number; minY: number; maxX: number; maxY: number };
}

export const BOX_CAP = 400_000;
export const WALL_LAYER = /wall|جدار|حائط|حوائط|(^|[-_ ])mur|a-wall/i;
export const DUCT_LAYER = /duct|hvac|m-hvac|supply|return air|exhaust|مجاري|دكت|تكييف/i;
export const PIPE_LAYER = /pipe|plumb|drain|sewer|water|p-|مواسير|صرف|تغذية|مياه/i;
export const RUN_EXCLUDED = /anno|tag|text|dim|hatch|fixt|equip|insul|hang|support|legend/i;

const SEC_NONE = 0, SEC_HEADER = 1, SEC_TABLES = 2, SEC_BLOCKS = 3, SEC_ENTITIES = 4, SEC_OTHER = 5;
// entity kinds
const K_OTHER = 0, K_LINE = 1, K_LWPOLY = 2, K_TEXT = 3, K_MTEXT = 4, K_INSERT = 5, K_CIRCLE = 6, K_ARC = 7, K_ATTRIB = 8, K_ATTDEF = 9, K_SKIP = 10;

function kindOf(p: Pairs): number {
  const t = p.text, s = p.vs, n = p.ve - s;
  switch (t.charCodeAt(s)) {
    case 76:
      if (n === 4 && t.startsWith("LINE", s)) return K_LINE;
      return n === 10 && t.startsWith("LWPOLYLINE", s) ? K_LWPOLY : K_OTHER;
    case 84: return n === 4 && t.startsWith("TEXT", s) ? K_TEXT : K_OTHER;
    case 77: return n === 5 && t.startsWith("MTEXT", s) ? K_MTEXT : K_OTHER;
    case 73: return n === 6 && t.startsWith("INSERT", s) ? K_INSERT : K_OTHER;
    case 67: return n === 6 && t.startsWith("CIRCLE", s) ? K_CIRCLE : K_OTHER;
    case 65:
      if (n === 3 && t.startsWith("ARC", s)) return K_ARC;
      if (n === 6 && t.startsWith("ATTRIB", s)) return K_ATTRIB;
      if (n === 6 && t.startsWith("ATTDEF", s)) return K_ATTDEF;
      return K_OTHER;
    case 86: return n === 6 && t.startsWith("VERTEX", s) ? K_SKIP : K_OTHER;
    case 83: return n === 6 && t.startsWith("SEQEND", s) ? K_SKIP : K_OTHER;
    default: return K_OTHER;
  }
}

let cache: { text: string; model: DxfModel } | null = null;

// The reader and the scanner ask for the same text one after the other; the model is kept for the last one.
export function dxfModel(text: string): DxfModel {
  if (cache && cache.text === text) return cache.model;
  const model = parseDxf(text);
  cache = { text, model };
  return model;
}

// Drops the kept model, so that the next reading of the same text parses it again.
export function forgetDxfModel(): void {
  cache = null;
}

export function parseDxf(text: string): DxfModel {
  const p = new Pairs(text);
  const m: DxfModel = {
    insunits: null, entities: 0, layerCounts: new Map(), texts: [], attribs: [], inserts: [], polys: [], circles: [],
    swings: [], wallLength: 0, wallSegs: [], lineSegs: [], boxes: new Float64Array(1024), boxCount: 0, blocks: new Map(), blockTexts: [],
    blockRecordSource: new Map(), extent: { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity },
  };
  const styles = new Map<string, string>();
  const fontCache = new Map<string, string | undefined>();
  const fontOf = (st: string) => {
    if (fontCache.has(st)) return fontCache.get(st);
    const f = styles.get(st.toUpperCase());
    fontCache.set(st, f);
    return f;
  };
  const recordName = new Map<string, string>(); // block record handle -> name
  const recordSourceHandle = new Map<string, string>(); // name -> source handle
  const layerWall = new Map<string, boolean>();
  const layerRun = new Map<string, boolean>();
  const isWall = (l: string) => {
    let v = layerWall.get(l);
    if (v === undefined) layerWall.set(l, (v = WALL_LAYER.test(l)));
    return v;
  };
  const isRun = (l: string) => {
    let v = layerRun.get(l);
    if (v === undefined) layerRun.set(l, (v = (DUCT_LAYER.test(l) || PIPE_LAYER.test(l)) && !RUN_EXCLUDED.test(l)));
    return v;
  };
  const addBox = (a: number, b: number, c: number, d: number) => {
    if (m.boxCount >= BOX_CAP) return;
    if (m.boxCount * 4 + 4 > m.boxes.length) {
      const grown = new Float64Array(Math.min(BOX_CAP * 4, m.boxes.length * 2));
      grown.set(m.boxes);
      m.boxes = grown;
    }
    const o = m.boxCount * 4;
    m.boxes[o] = Math.min(a, c); m.boxes[o + 1] = Math.min(b, d); m.boxes[o + 2] = Math.max(a, c); m.boxes[o + 3] = Math.max(b, d);
    m.boxCount++;
  };

  let section = SEC_NONE;
  let expectSectionName = false;
  let headerVar = "";
  let tableEntry = ""; // STYLE or BLOCK_RECORD inside TABLES
  let styleName = "", styleFont = "";
  let recHandle = "", recName = "", recXdata = false;
  let block: DxfBlock | null = null;

  // current entity
  let kind = K_SKIP;
  let typeName = "";
  let layer = "0";
  let color = 256;
  let name = "";
  let x = NaN, y = NaN, x2 = NaN, y2 = NaN, h = 0, sx = 1, sy = 1, rot = 0, a0 = 0, a1 = 0, flags = 0;
  let textRaw = "";
  let style = "";
  let embedded = false;
  let pts = new Float64Array(256);
  let np = 0; // numbers in pts
  let pendingX = NaN;

  const finishTableEntry = () => {
    if (tableEntry === "STYLE" && styleName) styles.set(styleName.toUpperCase(), styleFont);
    if (tableEntry === "BLOCK_RECORD" && recName) {
      if (recHandle) recordName.set(recHandle, recName);
    }
    tableEntry = "";
    styleName = styleFont = recHandle = recName = "";
    recXdata = false;
  };

  const finishEntity = () => {
    if (kind === K_SKIP || kind < 0) return;
    if (block) {
      block.count++;
      block.types.set(typeName, (block.types.get(typeName) ?? 0) + 1);
      const grow = (px: number, py: number) => {
        if (!(px === px) || !(py === py)) return;
        if (px < block!.minX) block!.minX = px;
        if (px > block!.maxX) block!.maxX = px;
        if (py < block!.minY) block!.minY = py;
        if (py > block!.maxY) block!.maxY = py;
      };
      if (kind === K_LINE) { grow(x, y); grow(x2, y2); }
      else if (kind === K_LWPOLY) for (let i = 0; i + 1 < np; i += 2) grow(pts[i], pts[i + 1]);
      else if (kind === K_CIRCLE || kind === K_ARC) { grow(x - h, y - h); grow(x + h, y + h); }
      else if ((kind === K_TEXT || kind === K_MTEXT || kind === K_ATTDEF) && textRaw) {
        const t = readText(textRaw, fontOf(style));
        if (t) { block.texts.push(t); m.blockTexts.push(t); }
      }
      return;
    }
    if (section !== SEC_ENTITIES) return;
    if (kind !== K_ATTRIB) {
      m.entities++;
      m.layerCounts.set(layer, (m.layerCounts.get(layer) ?? 0) + 1);
      if (x === x && y === y) {
        const e = m.extent;
        if (x < e.minX) e.minX = x;
        if (x > e.maxX) e.maxX = x;
        if (y < e.minY) e.minY = y;
        if (y > e.maxY) e.maxY = y;
      }
    }
    switch (kind) {
      case K_LINE:
        if (x === x && x2 === x2) {
          addBox(x, y, x2, y2);
          if (isWall(layer)) {
            m.wallLength += Math.hypot(x2 - x, y2 - y);
            m.wallSegs.push(x, y, x2, y2);
          }
          if (isRun(layer)) m.lineSegs.push({ layer, color, x1: x, y1: y, x2, y2 });
        }
        break;
      case K_LWPOLY: {
        if (pendingX === pendingX) pendingX = NaN;
        const n = np >> 1;
        if (n < 2) break;
        let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
        for (let i = 0; i < np; i += 2) {
          const px = pts[i], py = pts[i + 1];
          if (px < minX) minX = px;
          if (px > maxX) maxX = px;
          if (py < minY) minY = py;
          if (py > maxY) maxY = py;
        }
        addBox(minX, minY, maxX, maxY);
        const closed = (flags & 1) === 1;
        const wall = isWall(layer);
        if (wall) {
          let len = 0;
          for (let i = 2; i < np; i += 2) len += Math.hypot(pts[i] - pts[i - 2], pts[i + 1] - pts[i - 1]);
          if (closed) len += Math.hypot(pts[0] - pts[np - 2], pts[1] - pts[np - 1]);
          m.wallLength += len;
          for (let i = 2; i < np; i += 2) m.wallSegs.push(pts[i - 2], pts[i - 1], pts[i], pts[i + 1]);
          if (closed) m.wallSegs.push(pts[np - 2], pts[np - 1], pts[0], pts[1]);
        }
        if (closed || wall || isRun(layer)) m.polys.push({ layer, pts: pts.slice(0, np), closed, minX, minY, maxX, maxY, color });
        break;
      }
      case K_TEXT:
      case K_MTEXT:
        if (x === x && y === y && textRaw) {
          const t = readText(textRaw, fontOf(style));
          if (t) m.texts.push({ x, y, h, layer, text: t, kind: kind === K_TEXT ? "TEXT" : "MTEXT" });
        }
        break;
      case K_ATTRIB:
        if (textRaw) {
          const t = readText(textRaw, fontOf(style));
          if (t) m.attribs.push({ x, y, layer, text: t });
        }
        break;
      case K_INSERT:
        m.inserts.push({ name, layer, x, y, sx, sy, rot });
        break;
      case K_CIRCLE:
        if (h > 0) m.circles.push({ layer, x, y, r: h });
        break;
      case K_ARC: {
        let sweep = a1 - a0;
        while (sweep < 0) sweep += 360;
        while (sweep > 360) sweep -= 360;
        if (h > 0 && sweep >= 80 && sweep <= 100) m.swings.push(h);
        break;
      }
    }
  };

  while (p.next()) {
    const code = p.code;
    if (code === 0) {
      if (section === SEC_BLOCKS || section === SEC_ENTITIES) finishEntity();
      kind = K_SKIP;
      if (p.is("SECTION")) {
        expectSectionName = true;
        continue;
      }
      if (p.is("ENDSEC")) {
        if (section === SEC_TABLES) finishTableEntry();
        section = SEC_NONE;
        block = null;
        continue;
      }
      if (p.is("EOF")) break;
      if (section === SEC_TABLES) {
        finishTableEntry();
        if (p.is("STYLE")) tableEntry = "STYLE";
        else if (p.is("BLOCK_RECORD")) tableEntry = "BLOCK_RECORD";
        continue;
      }
      if (section === SEC_BLOCKS) {
        if (p.is("BLOCK")) {
          block = { name: "", flags: 0, types: new Map(), count: 0, minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity, texts: [] };
          kind = -1; // reading the block header
          continue;
        }
        if (p.is("ENDBLK")) {
          if (block && block.name) m.blocks.set(block.name, block);
          block = null;
          continue;
        }
        if (!block) continue;
      } else if (section !== SEC_ENTITIES) continue;
      kind = kindOf(p);
      typeName = kind === K_SKIP ? "" : kind === K_LINE ? "LINE" : kind === K_LWPOLY ? "LWPOLYLINE" : kind === K_INSERT ? "INSERT" : p.name();
      layer = "0"; color = 256; name = ""; x = y = x2 = y2 = NaN; h = 0; sx = sy = 1; rot = 0; a0 = a1 = 0; flags = 0;
      textRaw = ""; style = ""; embedded = false; pendingX = NaN;
      np = 0;
      continue;
    }
    if (expectSectionName) {
      expectSectionName = false;
      if (code === 2) {
        section = p.is("HEADER") ? SEC_HEADER : p.is("TABLES") ? SEC_TABLES : p.is("BLOCKS") ? SEC_BLOCKS : p.is("ENTITIES") ? SEC_ENTITIES : SEC_OTHER;
        continue;
      }
    }
    switch (section) {
      case SEC_HEADER:
        if (code === 9) headerVar = p.is("$INSUNITS") ? "$INSUNITS" : "";
        else if (code === 70 && headerVar === "$INSUNITS") {
          const v = p.num();
          if (v === v) m.insunits = v;
          headerVar = "";
        }
        continue;
      case SEC_TABLES:
        if (tableEntry === "STYLE") {
          if (code === 2) styleName = p.value();
          else if (code === 3) styleFont = p.value();
        } else if (tableEntry === "BLOCK_RECORD") {
          if (code === 5) recHandle = p.value();
          else if (code === 2) recName = p.value();
          else if (code === 1001) recXdata = p.is("AcDbBlockRepBTag");
          else if (code === 1005 && recXdata && recName) recordSourceHandle.set(recName, p.value());
        }
        continue;
      case SEC_BLOCKS:
        if (kind === -1 && block) {
          if (code === 2) block.name = p.value();
          else if (code === 70) block.flags = p.num() | 0;
          continue;
        }
        break;
      case SEC_ENTITIES:
        break;
      default:
        continue;
    }
    if (kind === K_SKIP || kind < 0) continue;
    switch (code) {
      case 8:
        layer = p.name();
        break;
      case 62: color = p.num() | 0; break;
      case 2: if (kind === K_INSERT) name = p.name(); break;
      case 7: if (kind >= K_TEXT) style = p.name(); break;
      case 10:
        if (kind === K_LWPOLY) pendingX = p.num();
        else x = p.num();
        break;
      case 20:
        if (kind === K_LWPOLY) {
          if (pendingX === pendingX) {
            const v = p.num();
            if (v === v) {
              if (np + 2 > pts.length) {
                const grown = new Float64Array(pts.length * 2);
                grown.set(pts);
                pts = grown;
              }
              pts[np++] = pendingX;
              pts[np++] = v;
            }
            if (!(x === x)) { x = pendingX; y = v; }
            pendingX = NaN;
          }
        } else y = p.num();
        break;
      case 11: x2 = p.num(); break;
      case 21: y2 = p.num(); break;
      case 40: h = p.num(); break;
      case 41: { const v = p.num(); if (v === v) sx = v; break; }
      case 42: { const v = p.num(); if (v === v) sy = v; break; }
      case 50: { const v = p.num(); if (v === v) { a0 = v; rot = v; } break; }
      case 51: { const v = p.num(); if (v === v) a1 = v; break; }
      case 70: flags = p.num() | 0; break;
      case 101: if (kind === K_MTEXT) embedded = true; break;
      case 1:
        if (embedded) break;
        if (kind === K_ATTDEF) break;
        textRaw += p.value();
        break;
      case 3:
        if (embedded) break;
        if (kind === K_MTEXT || kind === K_ATTDEF) textRaw += p.value();
        break;
    }
  }
  if (section === SEC_BLOCKS || section === SEC_ENTITIES) finishEntity();
  for (const [blockName, handle] of recordSourceHandle) {
    const src = recordName.get(handle);
    if (src) m.blockRecordSource.set(blockName, src);
  }
  return m;
}
