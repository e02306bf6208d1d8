// The DXF reader: doors and windows from blocks or tags, rooms from closed polylines named by the texts inside.
import { dxfModel, type DxfAttrib, type DxfInsert, type DxfModel, type DxfPoly } from "./dxfModel";
import { insertDisplayNames } from "./blockNames";
import { scanDxf, type DxfExtras } from "./scan";
import { reconcilePlan } from "./reconcile";
import { hypot2 } from "./hypot";
import { description, extrasSentence, shapeName } from "./sentence";
import type { DxfFacts, Room } from "./facts";
import {
  AREA_LAYER, AREA_TEXT, CODED_LABEL, DOOR_NAME, ENDS_IN_NUMBER, GENERIC_ROOM_WORD, PURE_NUMBER, STRUCT_LAYER, TITLE_TALK,
  WHOLE_TAG, WINDOW_NAME,
} from "./words";

export const UNIT_METRES: Record<number, number> = { 1: 0.0254, 2: 0.3048, 4: 0.001, 5: 0.01, 6: 1 };
export const round2 = (v: number) => Math.round(v * 100 + (v >= 0 ? 1e-7 : -1e-7)) / 100;

const QTY_HEADER = /^(quantity|qty|q'ty|no\.?\s*of|number of|الكمية|العدد|الكميه)$/i;

interface Candidate {
  area: number;
  layer: string;
  minX: number; minY: number; maxX: number; maxY: number;
  from: number; to: number; // its name texts: indexes into one shared list
  areaLayer: boolean;
  name: string;
  best: number;
  drop: boolean;
}

interface PlacedText { x: number; y: number; text: string }
interface Box { minX: number; minY: number; maxX: number; maxY: number }

const NO_TEXTS: PlacedText[] = [];
const NO_BOX: Box = { minX: 0, minY: 0, maxX: 0, maxY: 0 };

// Texts bucketed on a grid (cells in one typed array, as a sorted list per cell) so that each polygon meets only
// the texts near its box.
class TextGrid {
  texts = NO_TEXTS;
  private minX = 0;
  private minY = 0;
  private maxX = 0;
  private maxY = 0;
  private nx = 1;
  private ny = 1;
  private cw = 1e-9;
  private ch = 1e-9;
  private start = new Int32Array(2);
  private items = new Int32Array(0);
  private found: number[] = [];

  load(texts: PlacedText[], ext: Box): void {
    this.texts = texts;
    this.minX = ext.minX; this.minY = ext.minY; this.maxX = ext.maxX; this.maxY = ext.maxY;
    const side = Math.max(1, Math.min(2048, Math.ceil(Math.sqrt(texts.length))));
    this.nx = this.ny = side;
    this.cw = Math.max((ext.maxX - ext.minX) / side, 1e-9);
    this.ch = Math.max((ext.maxY - ext.minY) / side, 1e-9);
    const cells = side * side;
    const count = new Int32Array(cells + 1);
    const cellOf = new Int32Array(texts.length);
    for (let k = 0; k < texts.length; k++) {
      const t = texts[k];
      const c = this.cy(t.y) * this.nx + this.cx(t.x);
      cellOf[k] = c;
      count[c + 1]++;
    }
    for (let c = 0; c < cells; c++) count[c + 1] += count[c];
    this.start = count;
    this.items = new Int32Array(texts.length);
    const fill = count.slice(0, cells);
    for (let k = 0; k < texts.length; k++) this.items[fill[cellOf[k]]++] = k;
  }
  private cx(x: number) {
    const i = Math.floor((x - this.minX) / this.cw);
    return i < 0 ? 0 : i >= this.nx ? this.nx - 1 : i;
  }
  private cy(y: number) {
    const j = Math.floor((y - this.minY) / this.ch);
    return j < 0 ? 0 : j >= this.ny ? this.ny - 1 : j;
  }
  // Indexes of the texts inside the box (edges included); stops once more than `limit` were found. The answer is
  // reused by the next call.
  inside(minX: number, minY: number, maxX: number, maxY: number, limit: number): number[] {
    const out = this.found;
    out.length = 0;
    if (maxX < this.minX || minX > this.maxX || maxY < this.minY || minY > this.maxY) return out;
    const i0 = this.cx(minX), i1 = this.cx(maxX), j0 = this.cy(minY), j1 = this.cy(maxY);
    for (let j = j0; j <= j1; j++)
      for (let i = i0; i <= i1; i++) {
        const c = j * this.nx + i;
        for (let p = this.start[c], e = this.start[c + 1]; p < e; p++) {
          const k = this.items[p];
          const t = this.texts[k];
          if (t.x >= minX && t.x <= maxX && t.y >= minY && t.y <= maxY) {
            out.push(k);
            if (out.length > limit) return out;
          }
        }
      }
    return out;
  }
}

export function isRoomName(text: string): boolean {
  if (text.length > 40 || !/\p{L}/u.test(text)) return false;
  if (WHOLE_TAG.test(text) || PURE_NUMBER.test(text) || AREA_TEXT.test(text) || CODED_LABEL.test(text)) return false;
  if (TITLE_TALK.test(text) || GENERIC_ROOM_WORD.test(text.trim()) || ENDS_IN_NUMBER.test(text)) return false;
  return true;
}

export function drawingUnit(m: DxfModel): { metres: number; declared: boolean; note?: string } {
  const declared = m.insunits !== null ? UNIT_METRES[m.insunits] : undefined;
  if (declared) return { metres: declared, declared: true };
  let largest = 0;
  const polys = m.polys;
  for (let k = 0; k < polys.length; k++) if (polys[k].closed) largest = Math.max(largest, Math.abs(polys[k].maxX), Math.abs(polys[k].maxY));
  const mm = largest > 500;
  return {
    metres: mm ? 0.001 : 1,
    declared: false,
    note: "وحدة الرسم غير معلنة في الملف؛ افترضنا " + (mm ? "المليمتر" : "المتر") + ".",
  };
}

function countTags(...lists: { text: string }[][]): { door: Map<string, number>; window: Map<string, number> } {
  const door = new Map<string, number>();
  const window = new Map<string, number>();
  for (const list of lists) for (let k = 0; k < list.length; k++) {
    const v = list[k].text;
    if (v.length > 8) continue;
    const t = WHOLE_TAG.exec(v.trim());
    if (!t) continue;
    const tag = t[1].toUpperCase() + t[2];
    const into = tag[0] === "D" ? door : window;
    into.set(tag, (into.get(tag) ?? 0) + 1);
  }
  return { door, window };
}

export const naturalSort = (a: string, b: string) => a.localeCompare(b, "en", { numeric: true });
const sumOf = (m: Map<string, number> | Record<string, number>) =>
  (m instanceof Map ? [...m.values()] : Object.values(m)).reduce((a, b) => a + b, 0);
export const toRecord = (m: Map<string, number>): Record<string, number> => {
  const out: Record<string, number> = Object.create(null);
  for (const [k, v] of m) out[k] = v;
  return out;
};

// Finds the rooms of a model. One finder lives between readings and each polygon and name goes through a small
// method of its own: the engine compiles those early in a reading and keeps them through a collection.
class RoomFinder {
  grid = new TextGrid();
  placed = NO_TEXTS;
  nameOk = new Uint8Array(0); // 0 unknown, 1 name, 2 not a name
  talk = new Uint8Array(0); // title-block talk or a coded label: 0 unknown, 1 yes, 2 no
  nameCache = new Map<string, boolean>();
  talkCache = new Map<string, boolean>();
  u2 = 1;
  seenArea = new Map<number, number[]>(); // area in cents -> box origins seen with it
  areaLayerOf = new Map<string, boolean>();
  structLayer = new Map<string, boolean>();
  cands: Candidate[] = [];
  candNames: number[] = [];

  find(m: DxfModel, unit: number): Room[] {
    const placed: PlacedText[] = m.attribs.length ? [...m.texts, ...m.attribs.filter(placedAttrib)] : m.texts;
    const ext = extentOf(placed);
    this.placed = placed;
    this.grid.load(placed.length ? placed : NO_TEXTS, placed.length ? ext : NO_BOX);
    this.nameOk = new Uint8Array(placed.length);
    this.talk = new Uint8Array(placed.length);
    this.nameCache = new Map();
    this.talkCache = new Map();
    this.u2 = unit * unit;
    this.seenArea = new Map();
    this.areaLayerOf = new Map();
    this.structLayer = new Map();
    this.cands = [];
    this.candNames = [];
    try {
      const polys = m.polys;
      for (let k = 0; k < polys.length; k++) this.consider(polys[k]);
      this.name();
      return this.keep();
    } finally {
      this.placed = NO_TEXTS;
      this.grid.load(NO_TEXTS, NO_BOX);
      this.nameCache = new Map();
      this.talkCache = new Map();
      this.seenArea = new Map();
      this.cands = [];
      this.candNames = [];
    }
  }

  private structural(layer: string): boolean {
    let structural = this.structLayer.get(layer);
    if (structural === undefined) this.structLayer.set(layer, (structural = STRUCT_LAYER.test(layer)));
    return structural;
  }

  // a second polygon with the same area and box origin is the same room drawn twice
  private twice(area: number, poly: DxfPoly): boolean {
    const cents = Math.round(area * 100);
    const ox = Math.round(poly.minX), oy = Math.round(poly.minY);
    const origins = this.seenArea.get(cents);
    if (origins) {
      for (let o = 0; o < origins.length; o += 2) if (origins[o] === ox && origins[o + 1] === oy) return true;
      origins.push(ox, oy);
    } else this.seenArea.set(cents, [ox, oy]);
    return false;
  }

  private talks(i: number): boolean {
    if (!this.talk[i]) {
      const t = this.placed[i].text;
      let yes = this.talkCache.get(t);
      if (yes === undefined) this.talkCache.set(t, (yes = TITLE_TALK.test(t) || CODED_LABEL.test(t)));
      this.talk[i] = yes ? 1 : 2;
    }
    return this.talk[i] === 1;
  }

  private isName(i: number): boolean {
    if (!this.nameOk[i]) {
      const t = this.placed[i].text;
      let ok = this.nameCache.get(t);
      if (ok === undefined) this.nameCache.set(t, (ok = isRoomName(t)));
      this.nameOk[i] = ok ? 1 : 2;
    }
    return this.nameOk[i] === 1;
  }

  private areaLayer(layer: string): boolean {
    let areaLayer = this.areaLayerOf.get(layer);
    if (areaLayer === undefined) this.areaLayerOf.set(layer, (areaLayer = AREA_LAYER.test(layer)));
    return areaLayer;
  }

  private consider(poly: DxfPoly): void {
    if (!poly.closed || poly.pts.length < 6) return;
    if (this.structural(poly.layer)) return;
    const area = poly.area * this.u2;
    if (area < 1 || area > 3000) return;
    if (this.twice(area, poly)) return;
    const inside = this.placed.length ? this.grid.inside(poly.minX, poly.minY, poly.maxX, poly.maxY, 8) : NO_INDEXES;
    if (inside.length > 8) return;
    for (let q = 0; q < inside.length; q++) if (this.talks(inside[q])) return;
    const candNames = this.candNames;
    const from = candNames.length;
    for (let q = 0; q < inside.length; q++) if (this.isName(inside[q])) candNames.push(inside[q]);
    const areaLayer = this.areaLayer(poly.layer);
    if (candNames.length === from && !areaLayer) return;
    this.cands.push({
      area, layer: poly.layer, minX: poly.minX, minY: poly.minY, maxX: poly.maxX, maxY: poly.maxY,
      from, to: candNames.length, areaLayer, name: "", best: Infinity, drop: false,
    });
  }

  // Each name text goes to the candidate whose centre is nearest; a candidate is named by the nearest text it kept.
  // Owners are visited in the order the texts were first claimed, so that equal distances resolve as they always have.
  private name(): void {
    const placed = this.placed, cands = this.cands, candNames = this.candNames;
    const ownerOf = new Int32Array(placed.length).fill(-1);
    const ownerD = new Float64Array(placed.length);
    const claimed = new Int32Array(candNames.length);
    let nClaimed = 0;
    for (let k = 0; k < cands.length; k++) {
      const c = cands[k];
      for (let q = c.from; q < c.to; q++) {
        const i = candNames[q];
        const d = hypot2(placed[i].x - (c.minX + c.maxX) / 2, placed[i].y - (c.minY + c.maxY) / 2);
        if (ownerOf[i] < 0) {
          claimed[nClaimed++] = i;
          ownerOf[i] = k;
          ownerD[i] = d;
        } else if (d < ownerD[i]) {
          ownerOf[i] = k;
          ownerD[i] = d;
        }
      }
    }
    for (let q = 0; q < nClaimed; q++) {
      const i = claimed[q];
      const c = cands[ownerOf[i]];
      if (ownerD[i] < c.best) {
        c.best = ownerD[i];
        c.name = placed[i].text;
      }
    }
  }

  private keep(): Room[] {
    const named: Candidate[] = [];
    const cands = this.cands;
    for (let k = 0; k < cands.length; k++) {
      const c = cands[k];
      if (c.name || c.to === c.from || c.areaLayer) named.push(c);
    }
    // repeated furniture or symbols: the same name and rounded area (1 to 3,000) three times or more
    const nameIds = new Map<string, number>();
    const keys = new Float64Array(named.length);
    const repeats = new Map<number, number>();
    for (let k = 0; k < named.length; k++) {
      const c = named[k];
      let id = nameIds.get(c.name);
      if (id === undefined) nameIds.set(c.name, (id = nameIds.size));
      const key = id * 4096 + Math.round(c.area);
      keys[k] = key;
      repeats.set(key, (repeats.get(key) ?? 0) + 1);
    }
    const kept: Candidate[] = [];
    for (let k = 0; k < named.length; k++) if ((repeats.get(keys[k]) ?? 0) < 3) kept.push(named[k]);
    // Outlines of whole floors hold three or more other candidates.
    markFloorOutlines(kept);
    const rooms: Candidate[] = [];
    for (let k = 0; k < kept.length; k++) if (!kept[k].drop) rooms.push(kept[k]);
    rooms.sort(largerFirst);
    return rooms.map(roomOf);
  }
}

function extentOf(texts: PlacedText[]): Box {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (let k = 0; k < texts.length; k++) {
    const x = texts[k].x, y = texts[k].y;
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  return { minX, minY, maxX, maxY };
}

const NO_INDEXES: number[] = [];
const placedAttrib = (a: DxfAttrib) => a.x === a.x && a.y === a.y;
// a whole-number answer: a fractional one is a new heap number per comparison until the comparer is compiled
const largerFirst = (a: Candidate, b: Candidate) => (b.area > a.area ? 1 : b.area < a.area ? -1 : 0);
const roomOf = (c: Candidate): Room => ({ name: c.name, area: round2(c.area) });
const roomFinder = new RoomFinder();

const cellIndex = (v: number, min: number, size: number, n: number) => Math.min(n - 1, Math.max(0, Math.floor((v - min) / size)));

// A candidate holding three or more others (box inside its box, equal boxes included) is a floor outline. The
// lower-left corners go into a grid, so rooms lined up on one axis (a row of equal rooms) cost no more than any.
export function markFloorOutlines(cands: { minX: number; minY: number; maxX: number; maxY: number; drop: boolean }[]): void {
  const n = cands.length;
  if (n < 4) return;
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity, w = 0, h = 0;
  for (let k = 0; k < n; k++) {
    const c = cands[k];
    if (c.minX < minX) minX = c.minX;
    if (c.minY < minY) minY = c.minY;
    if (c.minX > maxX) maxX = c.minX;
    if (c.minY > maxY) maxY = c.minY;
    w += c.maxX - c.minX;
    h += c.maxY - c.minY;
  }
  // cells about the size of an average candidate, at most about four per candidate
  const side = Math.max(1, Math.ceil(Math.sqrt(n * 4)));
  const cw = Math.max((maxX - minX) / side, w / n, 1e-9), ch = Math.max((maxY - minY) / side, h / n, 1e-9);
  const nx = Math.min(side, Math.floor((maxX - minX) / cw) + 1), ny = Math.min(side, Math.floor((maxY - minY) / ch) + 1);
  const start = new Int32Array(nx * ny + 1);
  const cellOf = new Int32Array(n);
  for (let k = 0; k < n; k++) {
    const cell = cellIndex(cands[k].minY, minY, ch, ny) * nx + cellIndex(cands[k].minX, minX, cw, nx);
    cellOf[k] = cell;
    start[cell + 1]++;
  }
  for (let c = 0; c < nx * ny; c++) start[c + 1] += start[c];
  const items = new Int32Array(n);
  const fill = start.slice(0, nx * ny);
  for (let k = 0; k < n; k++) items[fill[cellOf[k]]++] = k;
  for (let k = 0; k < n; k++) {
    const c = cands[k];
    const x0 = cellIndex(c.minX, minX, cw, nx), x1 = cellIndex(c.maxX, minX, cw, nx);
    const y0 = cellIndex(c.minY, minY, ch, ny), y1 = cellIndex(c.maxY, minY, ch, ny);
    if (holdsThree(cands, k, start, items, nx, x0, x1, y0, y1)) c.drop = true;
  }
}

// Whether three other candidates lie inside candidate k, looking in the cells x0..x1, y0..y1. Apart from its
// caller, so that the engine compiles it early in a reading.
function holdsThree(cands: Box[], k: number, start: Int32Array, items: Int32Array, nx: number, x0: number, x1: number, y0: number, y1: number): boolean {
  const c = cands[k];
  let held = 0;
  for (let gy = y0; gy <= y1; gy++)
    for (let gx = x0; gx <= x1; gx++)
      for (let q = start[gy * nx + gx], e = start[gy * nx + gx + 1]; q < e; q++) {
        const j = items[q];
        if (j === k) continue;
        const o = cands[j];
        if (o.minX >= c.minX && o.minY >= c.minY && o.maxX <= c.maxX && o.maxY <= c.maxY && ++held === 3) return true;
      }
  return false;
}

// `each` hears every insert counted, with the name it is counted under.
export function countOpenings(m: DxfModel, each?: (ins: DxfInsert, key: string, door: boolean) => void) {
  const doorNames = new Map<string, number>();
  const windowNames = new Map<string, number>();
  const display = insertDisplayNames(m);
  // names and layers repeat from insert to insert: each is tested once
  const nameKind = new Map<string, { name: string; door: boolean; window: boolean }>();
  const layerKind = new Map<string, { door: boolean; window: boolean }>();
  const inserts = m.inserts;
  for (let k = 0; k < inserts.length; k++) {
    const ins = inserts[k];
    let nk = nameKind.get(ins.name);
    if (!nk) {
      const name = display.get(ins.name) ?? "";
      nameKind.set(ins.name, (nk = { name, door: !!name && DOOR_NAME.test(name), window: !!name && WINDOW_NAME.test(name) }));
    }
    let lk = layerKind.get(ins.layer);
    if (!lk) layerKind.set(ins.layer, (lk = { door: DOOR_NAME.test(ins.layer), window: WINDOW_NAME.test(ins.layer) }));
    const key = nk.name || ins.layer;
    if (nk.door || (!nk.window && lk.door)) {
      doorNames.set(key, (doorNames.get(key) ?? 0) + 1);
      each?.(ins, key, true);
    } else if (nk.window || lk.window) {
      windowNames.set(key, (windowNames.get(key) ?? 0) + 1);
      each?.(ins, key, false);
    }
  }
  return { doorNames, windowNames };
}

function scheduleTypes(m: DxfModel): string[] | null {
  const blockTexts = m.blockTexts.map((text) => ({ text }));
  const header = (l: { text: string }[]) => l.some((t) => t.text.length <= 12 && QTY_HEADER.test(t.text.trim()));
  if (!header(m.texts) && !header(m.attribs) && !header(blockTexts)) return null;
  const { door, window } = countTags(m.texts, m.attribs, blockTexts);
  const tags = [...door.keys(), ...window.keys()];
  return tags.length >= 3 ? tags.sort(naturalSort) : null;
}

export function dxf(text: string): DxfFacts {
  const m = dxfModel(text);
  const unit = drawingUnit(m);
  const notes: string[] = [];
  if (unit.note) notes.push(unit.note);
  const { doorNames, windowNames } = countOpenings(m);
  const tags = countTags(m.texts, m.attribs);
  const rooms0 = roomFinder.find(m, unit.metres);
  let doors = sumOf(doorNames);
  let windows = sumOf(windowNames);
  let extras: DxfExtras;
  try {
    extras = scanDxf(text, { rooms: rooms0, doors, windows });
  } catch {
    extras = {};
  }
  const base: DxfFacts = {
    kind: "dxf", doors, windows, doorNames: toRecord(doorNames), windowNames: toRecord(windowNames),
    doorTags: toRecord(tags.door), windowTags: toRecord(tags.window),
    doorsFrom: doors ? "blocks" : "none", windowsFrom: windows ? "blocks" : "none",
    rooms: rooms0, roomsCount: rooms0.length, roomsTotal: round2(rooms0.reduce((a, r) => a + r.area, 0)),
    shapes: [], labels: [], notes, entities: m.entities,
  };
  const { facts: reconciled, trade } = reconcilePlan({ ...base, doorTags: {}, windowTags: {} }, extras);
  const rooms = reconciled.rooms;
  // Tags the scanner found fill in where the reader found none of that kind.
  for (const [field, from] of [["doorTags", extras.doorTags], ["windowTags", extras.windowTags]] as const)
    if (from && !Object.keys(base[field]).length) base[field] = { ...from };
  const shapes = (extras.shapes ?? []).map((s) => ({ ...s, shape: shapeName(s) }));
  const labels = extras.labels ?? [];

  const schedule = rooms.length ? null : scheduleTypes(m);
  if (schedule) {
    notes.push("الملف لوحة جدول أبواب ونوافذ لا مسقط (" + schedule.length + " نوعًا: " + schedule.join("، ") + ")؛ لم تُعدّ الكتل فيه أبوابًا أو نوافذ.");
    const facts: DxfFacts = {
      kind: "dxf", doors: 0, windows: 0, doorNames: {}, windowNames: {}, doorTags: {}, windowTags: {}, doorsFrom: "none", windowsFrom: "none",
      rooms: [], roomsCount: 0, roomsTotal: 0, shapes, labels, notes, entities: m.entities, schedule: { types: schedule },
    };
    return finish(facts, extras);
  }
  if (m.entities > 3000)
    notes.push("الملف كبير (" + m.entities + " عنصرا) ويضم غالبا عدة لوحات أو تفاصيل. الأعداد للملف كله، فراجعها أو ارفع PDF للوحة المطلوبة.");
  const e = m.extent;
  const span = Math.max(e.maxX - e.minX, e.maxY - e.minY) * unit.metres;
  if (span > 300) notes.push("امتداد الرسم نحو " + Math.round(span) + " م، فتحقق من وحدة الرسم.");
  let doorsFrom: DxfFacts["doorsFrom"] = reconciled.doors ? "blocks" : "none";
  let windowsFrom: DxfFacts["windowsFrom"] = reconciled.windows ? "blocks" : "none";
  doors = reconciled.doors;
  windows = reconciled.windows;
  if (trade) base.doorTags = base.windowTags = {};
  if (!doors && Object.keys(base.doorTags).length) {
    doors = sumOf(base.doorTags);
    doorsFrom = "tags";
    notes.push("الأبواب عُدّت من علاماتها المكتوبة على المخطط (" + Object.keys(base.doorTags).sort(naturalSort).join("، ") + ") لأن الملف لا يحوي كتل أبواب.");
  }
  if (!windows && Object.keys(base.windowTags).length) {
    windows = sumOf(base.windowTags);
    windowsFrom = "tags";
    notes.push("النوافذ عُدّت من علاماتها المكتوبة على المخطط (" + Object.keys(base.windowTags).sort(naturalSort).join("، ") + ") لأن الملف لا يحوي كتل نوافذ.");
  }
  const facts: DxfFacts = {
    kind: "dxf", doors, windows, doorNames: reconciled.doorNames, windowNames: reconciled.windowNames,
    doorTags: base.doorTags, windowTags: base.windowTags, doorsFrom, windowsFrom,
    rooms: rooms.slice(0, 40), roomsCount: rooms.length, roomsTotal: round2(rooms.reduce((a, r) => a + r.area, 0)),
    shapes, labels, notes, entities: m.entities,
  };
  return finish(facts, extras);
}

const COPIED = ["units", "stairs", "wall_length_m", "perimeter_total_m", "layers", "blocks", "texts", "xrefs", "sheets", "unnamed", "ducts", "pipes", "structTags", "sheetBlocks"] as const;

function finish(facts: DxfFacts, extras: DxfExtras): DxfFacts {
  const f = facts as unknown as Record<string, unknown>;
  const x = extras as Record<string, unknown>;
  for (const k of COPIED) if (x[k] !== undefined) f[k] = x[k];
  const sentence = extrasSentence(extras);
  if (sentence) facts.extrasSentence = sentence;
  facts.description = description(facts);
  return facts;
}
