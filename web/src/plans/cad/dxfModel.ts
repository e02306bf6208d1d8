// One pass over a DXF text into the compact drawing model that both the reader and the scanner use.
import { Pairs } from "./pairs";
import { isArabicShx, readText } from "./text";
import { hypot2 } from "./hypot";

export interface DxfText { x: number; y: number; h: number; layer: string; text: string; kind: "TEXT" | "MTEXT" }
export interface DxfAttrib { x: number; y: number; layer: string; text: string }
export interface DxfInsert { name: string; layer: string; x: number; y: number; sx: number; sy: number; rot: number }
// area: the shoelace area of a closed polygon of three points or more, else 0
export interface DxfPoly { layer: string; pts: Float64Array; closed: boolean; minX: number; minY: number; maxX: number; maxY: number; color: number; area: number }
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

// pairs read per call of the pass: short enough that even a small drawing calls it often and gets it compiled
const PAIRS_PER_CALL = 512;
const SEC_NONE = 0, SEC_HEADER = 1, SEC_TABLES = 2, SEC_BLOCKS = 3, SEC_ENTITIES = 4, SEC_OTHER = 5;
// entity kinds
const K_OTHER = 0, K_LINE = 1, K_LWPOLY = 2, K_TEXT = 3, K_MTEXT = 4, K_INSERT = 5, K_CIRCLE = 6, K_ARC = 7, K_ATTRIB = 8, K_ATTDEF = 9, K_SKIP = 10;

// Which kinds read a group, as bit sets over the kinds: one test whatever the kind, where a chain of comparisons
// would meet kinds the compiled code never saw.
const STYLED = (1 << K_TEXT) | (1 << K_MTEXT) | (1 << K_ATTRIB) | (1 << K_ATTDEF);
const TEXT_IN_1 = (1 << K_TEXT) | (1 << K_MTEXT) | (1 << K_ATTRIB);
const TEXT_IN_3 = (1 << K_MTEXT) | (1 << K_ATTDEF);
const SIZED = (1 << K_TEXT) | (1 << K_MTEXT) | (1 << K_CIRCLE) | (1 << K_ARC);
const TURNED = (1 << K_INSERT) | (1 << K_ARC);
const COLOURED = (1 << K_LINE) | (1 << K_LWPOLY);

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

// The entity being read: its numbers live in fields of one object, so that storing a coordinate boxes nothing.
class Entity {
  kind = K_SKIP;
  typeName = "";
  layer = "0";
  layerId = 0;
  color = 256;
  name = "";
  x = NaN; y = NaN; x2 = NaN; y2 = NaN; h = NaN; sx = NaN; sy = NaN; rot = NaN; a0 = NaN; a1 = NaN;
  pendingX = NaN;
  flags = 0;
  textRaw = "";
  style = "";
  embedded = false;
  pts = new Float64Array(256);
  np = 0; // numbers in pts

  reset(layerId: number) {
    this.layer = "0"; this.layerId = layerId; this.color = 256; this.name = "";
    this.x = this.y = this.x2 = this.y2 = NaN; this.h = 0; this.sx = this.sy = 1; this.rot = 0; this.a0 = this.a1 = 0; this.flags = 0;
    this.textRaw = ""; this.style = ""; this.embedded = false; this.pendingX = NaN;
    this.np = 0;
  }

  addPoint(px: number, py: number) {
    if (this.np + 2 > this.pts.length) {
      const grown = new Float64Array(this.pts.length * 2);
      grown.set(this.pts);
      this.pts = grown;
    }
    this.pts[this.np++] = px;
    this.pts[this.np++] = py;
  }
}

function growBlock(block: DxfBlock, px: number, py: number) {
  if (!(px === px) || !(py === py)) return;
  if (px < block.minX) block.minX = px;
  if (px > block.maxX) block.maxX = px;
  if (py < block.minY) block.minY = py;
  if (py > block.maxY) block.maxY = py;
}

function emptyModel(): DxfModel {
  return {
    insunits: null, entities: 0, layerCounts: new Map(), texts: [], attribs: [], inserts: [], polys: [], circles: [],
    swings: [], wallLength: 0, wallSegs: [], lineSegs: [], boxes: new Float64Array(1024), boxCount: 0, blocks: new Map(), blockTexts: [],
    blockRecordSource: new Map(), extent: { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity },
  };
}

// The model pass. One reader lives between readings: the engine throws away compiled code whose objects' layouts
// all died in a collection, so a reader made per reading (and its helpers made as closures) was compiled again
// at every reading.
class ModelReader {
  p = new Pairs("");
  e = new Entity();
  m: DxfModel = emptyModel();
  styles = new Map<string, string>();
  styleShx = new Map<string, string | undefined>(); // style -> its font when keyboard-mapped Arabic, else undefined
  // Texts repeat (room names, notes): each raw text is cleaned once per kind of font.
  plainTexts = new Map<string, string>();
  recordName = new Map<string, string>(); // block record handle -> name
  recordSourceHandle = new Map<string, string>(); // name -> source handle
  // per interned name, as a layer: entities counted on it, and whether it is a wall or a run layer (0 not yet known)
  layerCount = new Int32Array(256);
  layerWall = new Uint8Array(256);
  layerRun = new Uint8Array(256);
  layerOrder: number[] = [];
  section = SEC_NONE;
  expectSectionName = false;
  headerVar = "";
  tableEntry = ""; // STYLE or BLOCK_RECORD inside TABLES
  styleName = "";
  styleFont = "";
  recHandle = "";
  recName = "";
  recXdata = false;
  block: DxfBlock | null = null;
  zeroLayer = 0;

  private begin(text: string) {
    this.p.start(text);
    this.m = emptyModel();
    this.styles = new Map();
    this.styleShx = new Map();
    this.plainTexts = new Map();
    this.recordName = new Map();
    this.recordSourceHandle = new Map();
    this.layerCount = new Int32Array(256);
    this.layerWall = new Uint8Array(256);
    this.layerRun = new Uint8Array(256);
    this.layerOrder = [];
    this.section = SEC_NONE;
    this.expectSectionName = false;
    this.headerVar = this.tableEntry = this.styleName = this.styleFont = this.recHandle = this.recName = "";
    this.recXdata = false;
    this.block = null;
    this.zeroLayer = this.p.internId("0");
    this.e.reset(this.zeroLayer);
  }

  // Lets go of the text and the model, so that nothing of a reading stays alive through the reader.
  private end() {
    this.p.start("");
    this.m = IDLE_MODEL;
    this.styles = new Map();
    this.styleShx = new Map();
    this.plainTexts = new Map();
    this.recordName = new Map();
    this.recordSourceHandle = new Map();
    this.block = null;
    if (this.e.pts.length > 1 << 16) this.e.pts = new Float64Array(256);
    this.e.reset(0);
  }

  private shxFontOf(st: string) {
    if (this.styleShx.has(st)) return this.styleShx.get(st);
    const f = this.styles.get(st.toUpperCase());
    const shx = isArabicShx(f) ? f : undefined;
    this.styleShx.set(st, shx);
    return shx;
  }

  private readRaw(raw: string, style: string) {
    const shx = this.shxFontOf(style);
    if (shx !== undefined) return readText(raw, shx);
    let t = this.plainTexts.get(raw);
    if (t === undefined) this.plainTexts.set(raw, (t = readText(raw, undefined)));
    return t;
  }

  private fit(id: number) {
    if (id < this.layerCount.length) return;
    const n = Math.max(id + 1, this.layerCount.length * 2);
    const c = new Int32Array(n), w = new Uint8Array(n), r = new Uint8Array(n);
    c.set(this.layerCount); w.set(this.layerWall); r.set(this.layerRun);
    this.layerCount = c; this.layerWall = w; this.layerRun = r;
  }

  private isWall(id: number, l: string) {
    this.fit(id);
    let v = this.layerWall[id];
    if (v === 0) this.layerWall[id] = v = WALL_LAYER.test(l) ? 1 : 2;
    return v === 1;
  }

  private isRun(id: number, l: string) {
    this.fit(id);
    let v = this.layerRun[id];
    if (v === 0) this.layerRun[id] = v = (DUCT_LAYER.test(l) || PIPE_LAYER.test(l)) && !RUN_EXCLUDED.test(l) ? 1 : 2;
    return v === 1;
  }

  private addBox(a: number, b: number, c: number, d: number) {
    const m = this.m;
    if (m.boxCount >= BOX_CAP) return;
    if (m.boxCount * 4 + 4 > m.boxes.length) {
      const grown = new Float64Array(Math.min(BOX_CAP * 4, m.boxes.length * 2));
      grown.set(m.boxes);
      m.boxes = grown;
    }
    const o = m.boxCount * 4;
    m.boxes[o] = Math.min(a, c); m.boxes[o + 1] = Math.min(b, d); m.boxes[o + 2] = Math.max(a, c); m.boxes[o + 3] = Math.max(b, d);
    m.boxCount++;
  }

  private finishTableEntry() {
    if (this.tableEntry === "STYLE" && this.styleName) this.styles.set(this.styleName.toUpperCase(), this.styleFont);
    if (this.tableEntry === "BLOCK_RECORD" && this.recName) {
      if (this.recHandle) this.recordName.set(this.recHandle, this.recName);
    }
    this.tableEntry = "";
    this.styleName = this.styleFont = this.recHandle = this.recName = "";
    this.recXdata = false;
  }

  private finishBlockEntity(block: DxfBlock) {
    const e = this.e;
    const kind = e.kind;
    block.count++;
    block.types.set(e.typeName, (block.types.get(e.typeName) ?? 0) + 1);
    if (kind === K_LINE) { growBlock(block, e.x, e.y); growBlock(block, e.x2, e.y2); }
    else if (kind === K_LWPOLY) for (let i = 0; i + 1 < e.np; i += 2) growBlock(block, e.pts[i], e.pts[i + 1]);
    else if (kind === K_CIRCLE || kind === K_ARC) { growBlock(block, e.x - e.h, e.y - e.h); growBlock(block, e.x + e.h, e.y + e.h); }
    else if ((kind === K_TEXT || kind === K_MTEXT || kind === K_ATTDEF) && e.textRaw) {
      const t = this.readRaw(e.textRaw, e.style);
      if (t) { block.texts.push(t); this.m.blockTexts.push(t); }
    }
  }

  private finishEntity() {
    const e = this.e, m = this.m;
    const kind = e.kind;
    const layer = e.layer, x = e.x, y = e.y;
    if (kind !== K_ATTRIB) {
      m.entities++;
      const id = e.layerId;
      this.fit(id);
      if (this.layerCount[id]++ === 0) this.layerOrder.push(id);
      if (x === x && y === y) {
        const ext = m.extent;
        if (x < ext.minX) ext.minX = x;
        if (x > ext.maxX) ext.maxX = x;
        if (y < ext.minY) ext.minY = y;
        if (y > ext.maxY) ext.maxY = y;
      }
    }
    switch (kind) {
      case K_LINE: {
        const x2 = e.x2, y2 = e.y2;
        if (x === x && x2 === x2) {
          this.addBox(x, y, x2, y2);
          if (this.isWall(e.layerId, layer)) {
            m.wallLength += hypot2(x2 - x, y2 - y);
            m.wallSegs.push(x, y, x2, y2);
          }
          if (this.isRun(e.layerId, layer)) m.lineSegs.push({ layer, color: e.color, x1: x, y1: y, x2, y2 });
        }
        break;
      }
      case K_LWPOLY: {
        const np = e.np, pts = e.pts;
        if (np < 4) break;
        let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
        for (let i = 0; i < np; i += 2) {
          const px = pts[i], py = pts[i + 1];
          if (px < minX) minX = px;
          if (px > maxX) maxX = px;
          if (py < minY) minY = py;
          if (py > maxY) maxY = py;
        }
        this.addBox(minX, minY, maxX, maxY);
        const closed = (e.flags & 1) === 1;
        const wall = this.isWall(e.layerId, layer);
        if (wall) {
          let len = 0;
          for (let i = 2; i < np; i += 2) len += hypot2(pts[i] - pts[i - 2], pts[i + 1] - pts[i - 1]);
          if (closed) len += hypot2(pts[0] - pts[np - 2], pts[1] - pts[np - 1]);
          m.wallLength += len;
          for (let i = 2; i < np; i += 2) m.wallSegs.push(pts[i - 2], pts[i - 1], pts[i], pts[i + 1]);
          if (closed) m.wallSegs.push(pts[np - 2], pts[np - 1], pts[0], pts[1]);
        }
        if (closed || wall || this.isRun(e.layerId, layer)) {
          let area = 0;
          if (closed && np >= 6) {
            for (let i = 0; i < np; i += 2) {
              const j = (i + 2) % np;
              area += pts[i] * pts[j + 1] - pts[j] * pts[i + 1];
            }
            area = Math.abs(area) / 2;
          }
          m.polys.push({ layer, pts: pts.slice(0, np), closed, minX, minY, maxX, maxY, color: e.color, area });
        }
        break;
      }
      case K_TEXT:
      case K_MTEXT:
        if (x === x && y === y && e.textRaw) {
          const t = this.readRaw(e.textRaw, e.style);
          if (t) m.texts.push({ x, y, h: e.h, layer, text: t, kind: kind === K_TEXT ? "TEXT" : "MTEXT" });
        }
        break;
      case K_ATTRIB:
        if (e.textRaw) {
          const t = this.readRaw(e.textRaw, e.style);
          if (t) m.attribs.push({ x, y, layer, text: t });
        }
        break;
      case K_INSERT:
        m.inserts.push({ name: e.name, layer, x, y, sx: e.sx, sy: e.sy, rot: e.rot });
        break;
      case K_CIRCLE:
        if (e.h > 0) m.circles.push({ layer, x, y, r: e.h });
        break;
      case K_ARC: {
        let sweep = e.a1 - e.a0;
        while (sweep < 0) sweep += 360;
        while (sweep > 360) sweep -= 360;
        if (e.h > 0 && sweep >= 80 && sweep <= 100) m.swings.push(e.h);
        break;
      }
    }
  }

  // A group 0 outside the entities of ENTITIES: sections, table entries, blocks. 0 goes on, 1 stops at EOF.
  private marker(): number {
    const p = this.p;
    if (p.is("SECTION")) {
      this.expectSectionName = true;
      return 0;
    }
    if (p.is("ENDSEC")) {
      if (this.section === SEC_TABLES) this.finishTableEntry();
      this.section = SEC_NONE;
      this.block = null;
      return 0;
    }
    if (p.is("EOF")) return 1;
    if (this.section === SEC_TABLES) {
      this.finishTableEntry();
      if (p.is("STYLE")) this.tableEntry = "STYLE";
      else if (p.is("BLOCK_RECORD")) this.tableEntry = "BLOCK_RECORD";
      return 0;
    }
    if (this.section === SEC_BLOCKS) {
      if (p.is("BLOCK")) {
        this.block = { name: "", flags: 0, types: new Map(), count: 0, minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity, texts: [] };
        this.e.kind = -1; // reading the block header
        return 0;
      }
      if (p.is("ENDBLK")) {
        const block = this.block;
        if (block && block.name) this.m.blocks.set(block.name, block);
        this.block = null;
        return 0;
      }
      if (!this.block) return 0;
    } else if (this.section !== SEC_ENTITIES) return 0;
    const k = kindOf(p);
    const e = this.e;
    e.kind = k;
    // the type name counts only inside blocks
    e.typeName = k === K_SKIP || !this.block ? "" : k === K_LINE ? "LINE" : k === K_LWPOLY ? "LWPOLYLINE" : k === K_INSERT ? "INSERT" : p.name();
    e.reset(this.zeroLayer);
    return 0;
  }

  // A pair outside the entities of ENTITIES; false when it belongs to an entity of a block.
  private otherPair(code: number): boolean {
    const p = this.p;
    if (this.expectSectionName) {
      this.expectSectionName = false;
      if (code === 2) {
        this.section = p.is("HEADER") ? SEC_HEADER : p.is("TABLES") ? SEC_TABLES : p.is("BLOCKS") ? SEC_BLOCKS : p.is("ENTITIES") ? SEC_ENTITIES : SEC_OTHER;
        return true;
      }
    }
    const section = this.section;
    if (section !== SEC_ENTITIES) {
      if (section === SEC_HEADER) {
        if (code === 9) this.headerVar = p.is("$INSUNITS") ? "$INSUNITS" : "";
        else if (code === 70 && this.headerVar === "$INSUNITS") {
          const v = p.num();
          if (v === v) this.m.insunits = v;
          this.headerVar = "";
        }
        return true;
      }
      if (section === SEC_TABLES) {
        if (this.tableEntry === "STYLE") {
          if (code === 2) this.styleName = p.value();
          else if (code === 3) this.styleFont = p.value();
        } else if (this.tableEntry === "BLOCK_RECORD") {
          if (code === 5) this.recHandle = p.value();
          else if (code === 2) this.recName = p.value();
          else if (code === 1001) this.recXdata = p.is("AcDbBlockRepBTag");
          else if (code === 1005 && this.recXdata && this.recName) this.recordSourceHandle.set(this.recName, p.value());
        }
        return true;
      }
      if (section !== SEC_BLOCKS) return true;
      const block = this.block;
      if (this.e.kind === -1 && block) {
        if (code === 2) block.name = p.value();
        else if (code === 70) block.flags = p.num() | 0;
        return true;
      }
    }
    return false;
  }

  read(text: string): DxfModel {
    this.begin(text);
    try {
      while (this.inEntities() ? this.entityPairs(PAIRS_PER_CALL) : this.pairs(PAIRS_PER_CALL));
      const m = this.m, p = this.p;
      for (const id of this.layerOrder) m.layerCounts.set(p.names[id], this.layerCount[id]);
      for (const [blockName, handle] of this.recordSourceHandle) {
        const src = this.recordName.get(handle);
        if (src) m.blockRecordSource.set(blockName, src);
      }
      return m;
    } finally {
      this.end();
    }
  }

  // Reads up to `count` pairs outside the entities of ENTITIES; false at the end. Called again and again rather
  // than looping over the whole text once, so that the engine compiles it as a whole function, which a collection
  // does not throw away. It hands over as soon as the entities begin: compiled before it met them, it would be
  // thrown away at the first of them.
  private pairs(count: number): boolean {
    const p = this.p, e = this.e;
    for (let left = count; left > 0; left--) {
      const more = p.next();
      const code = more ? p.code : 0;
      if (code === 0) {
        const kind = e.kind;
        if (kind !== K_SKIP && kind >= 0) {
          const block = this.block;
          if (block) this.finishBlockEntity(block);
          else if (this.section === SEC_ENTITIES) this.finishEntity();
        }
        if (!more) return false;
        e.kind = K_SKIP;
        if (this.marker() === 1) return false;
        if (this.inEntities()) return true;
        continue;
      }
      if ((this.expectSectionName || this.section !== SEC_ENTITIES) && this.otherPair(code)) {
        if (this.inEntities()) return true;
        continue;
      }
      const kind = e.kind;
      if (kind === K_SKIP || kind < 0) continue;
      this.entityPair(code, kind);
    }
    return true;
  }

  // Every test made on every call: a test the compiled code never saw made is a reason to throw the code away.
  private inEntities(): boolean {
    const entities = this.section === SEC_ENTITIES, noBlock = this.block === null, named = !this.expectSectionName;
    return entities && noBlock && named;
  }

  // The pairs of the entities of ENTITIES, the bulk of a drawing, in a loop of their own; false at the end.
  private entityPairs(count: number): boolean {
    const p = this.p, e = this.e;
    while (count-- > 0) {
      const more = p.next();
      const reading = e.kind !== K_SKIP && e.kind >= 0;
      if (more && p.code !== 0) {
        if (reading) this.entityPair(p.code, e.kind);
        continue;
      }
      if (reading) this.finishEntity();
      if (!more) return false;
      e.kind = K_SKIP;
      if (!p.is("ENDSEC") && !p.is("SECTION") && !p.is("EOF")) {
        e.kind = kindOf(p);
        e.typeName = "";
        e.reset(this.zeroLayer);
        continue;
      }
      return this.marker() !== 1;
    }
    return true;
  }

  // One pair of the entity being read, in ENTITIES or in a block. In two small methods rather than one, so that the
  // compiler inlines both into the loops.
  private entityPair(code: number, kind: number): void {
    const p = this.p, e = this.e;
    switch (code) {
      case 8: {
        const id = p.nameId();
        e.layerId = id;
        e.layer = p.names[id];
        return;
      }
      case 2: if (kind === K_INSERT) e.name = p.name(); return;
      case 7: if ((STYLED >> kind) & 1) e.style = p.name(); return;
      case 101: if (kind === K_MTEXT) e.embedded = true; return;
      case 1:
        if (e.embedded || kind === K_ATTDEF) return;
        if ((TEXT_IN_1 >> kind) & 1) e.textRaw += p.value();
        return;
      case 3:
        if (e.embedded) return;
        if ((TEXT_IN_3 >> kind) & 1) e.textRaw += p.value();
        return;
    }
    this.entityNumber(code, kind);
  }

  private entityNumber(code: number, kind: number): void {
    let num = -1; // which number the value gives, read at one place so that the reading is inlined
    switch (code) {
      case 10: case 20: num = code; break;
      case 11: case 21: if (kind === K_LINE) num = code; break;
      case 40: if ((SIZED >> kind) & 1) num = code; break;
      case 41: case 42: if (kind === K_INSERT) num = code; break;
      case 50: if ((TURNED >> kind) & 1) num = code; break;
      case 51: if (kind === K_ARC) num = code; break;
      case 62: if ((COLOURED >> kind) & 1) num = code; break;
      case 70: if (kind === K_LWPOLY) num = code; break;
    }
    if (num >= 0) this.setNumber(num, kind);
  }

  private setNumber(num: number, kind: number): void {
    const e = this.e;
    // a 20 of a polyline without its 10 is not read
    if (num === 20 && kind === K_LWPOLY && !(e.pendingX === e.pendingX)) return;
    const v = this.p.num();
    switch (num) {
      case 10:
        if (kind === K_LWPOLY) e.pendingX = v;
        else e.x = v;
        break;
      case 20:
        if (kind === K_LWPOLY) {
          const px = e.pendingX;
          if (v === v) e.addPoint(px, v);
          if (!(e.x === e.x)) { e.x = px; e.y = v; }
          e.pendingX = NaN;
        } else e.y = v;
        break;
      case 11: e.x2 = v; break;
      case 21: e.y2 = v; break;
      case 40: e.h = v; break;
      case 41: if (v === v) e.sx = v; break;
      case 42: if (v === v) e.sy = v; break;
      case 50: if (v === v) { e.a0 = v; e.rot = v; } break;
      case 51: if (v === v) e.a1 = v; break;
      case 62: e.color = v | 0; break;
      case 70: e.flags = v | 0; break;
    }
  }
}

const IDLE_MODEL = emptyModel();
const reader = new ModelReader();

export function parseDxf(text: string): DxfModel {
  return reader.read(text);
}
