// The drawing scanner: symbols, layers, tags, labels, shapes, sheets, unit and wall length of a DXF drawing.
import { dxfModel, type DxfModel, type DxfPoly, type DxfText } from "./dxfModel";
import { insertDisplayNames } from "./blockNames";
import { splitSheets, type SheetBlocks } from "./sheets";
import { measureRuns, type Duct, type Pipe } from "./runs";
import type { Counts, Label, Room, Shape } from "./facts";
import { hypot2 } from "./hypot";

export interface NamedCount { name: string; count: number; layer?: string }
export interface DxfExtras {
  units?: "mm" | "cm" | "m";
  unitMetres?: number;
  layers?: { name: string; count: number }[];
  blocks?: NamedCount[];
  blocksAll?: NamedCount[];
  unnamed?: number;
  xrefs?: number;
  sheets?: number;
  sheetBlocks?: SheetBlocks[];
  texts?: string[];
  stairs?: number;
  doorTags?: Counts;
  windowTags?: Counts;
  labels?: Label[];
  structTags?: { columns?: Counts; footings?: Counts; beams?: Counts };
  shapes?: Shape[];
  ducts?: Duct[];
  pipes?: Pipe[];
  wall_length_m?: number;
  roomPerimeters?: { name: string; perimeter_m: number }[];
  perimeter_total_m?: number;
  [more: string]: unknown;
}
export interface ScanContext { rooms: Room[]; doors: number; windows: number }

const UNIT_CODE: Record<number, number> = { 1: 0.0254, 2: 0.3048, 4: 0.001, 5: 0.01, 6: 1 };
const UNIT_WORD = (f: number): "mm" | "cm" | "m" | undefined => (f === 0.001 ? "mm" : f === 0.01 ? "cm" : f === 1 ? "m" : undefined);

const STAIR = /stair|step|درج|سلم|سلالم/i;
const NOT_STAIR = /arrow|nosing|detail|tag|label|leader|dim|section|symbol/i;
const TITLE_LAYER = /title|border|frame|tblock|إطار|عنوان/i;
const TITLE_NAME = /title|border|frame|logo|sheet|إطار|عنوان|شعار/i;
const ANNO_LAYER = /anno|text|dim|tag|symb|note|legend|نص|أبعاد|ابعاد/i;
const ANNO_NAME = /\b(level|lvl)\b|elev(ation)?[-_ ]?(mark|tag|sym)|\btags?\b|title|logo|north|section|grid|view[-_ ]?title|match[-_ ]?line|scale[-_ ]?bar|famil|مستوى|منسوب|شمال|قطاع/i;
const TAG_SKIP_LAYER = /hatch|dim|axis|grid|title|border|tile|pattern/i;
const TEXT_LAYER = /text|نص|anno/i;
const DOOR_TAG = /^(?:D|DR|DOOR)[-. ]?(\d{1,3}[A-Z]?)$/i;
const WINDOW_TAG = /^(?:W|WD|WN|WIN|WINDOW)[-. ]?(\d{1,3}[A-Z]?)$/i;
const AXIS_LAYER = /axis|grid|dim|محاور|أبعاد|ابعاد/i;
const CAPACITY = /\d+(?:\.\d+)?\s*(?:TR|HP|CFM|KW|BTU(?:\/H)?|GPM|L\/S|LPS)\b(?:\s*EACH)?/i;
const CONTACT_TALK = /tel|fax|phone|mobile|email|www\.|@|p\.?o\.? box|هاتف|جوال|فاكس|ص\.ب/i;
const TITLE_TALK = /\b(schedule|legend|notes?|section|elevation|plan|scale|sheet|title|project|client|owner|consultant|contractor|engineer|date|revision|checked|drawn|approved|north)\b|جدول|ملاحظات|مقياس|لوحة|مشروع|المالك|استشاري|مقاول|مهندس|تاريخ/i;
const SHORT_WORDS = /^(UP|DN|DOWN|TO|TYP|QTY|REF|SEE|AREA|SIZE|NO|EL|FL|LVL|MIN|MAX|NTS|EQ|CL|FFL|SSL|TOS|BOS|OR|AND|THE|OF|AT|BY|FOR|IN|ON|ALL|NEW|EXIST|EXISTING)$/i;
const EQUIPMENT = new RegExp(
  [
    CAPACITY.source,
    "\\d+(?:\\.\\d+)?\\s*(?:mm|cm|m|in|\")\\b",
    "Ø|⌀",
    "\\d+\\s*[x×]\\s*\\d+",
    "^[A-Z]{1,6}[-_ .]?\\d{1,3}[A-Z]?$",
    "^[A-Z]{2,3}$",
    "^(?:[A-Z]\\.){2,}$",
    "^[A-Z][A-Z ]*(?:TANK|PUMP|TRAP|MANHOLE|CHAMBER|SUMP|SOAKAWAY|HEATER|CHILLER|BOARD|PANEL)$",
  ].join("|"),
  "i",
);
export const ROOM_WORD = /bed|living|kitchen|bath|toilet|w\.?c|majlis|hall|corridor|store|stair|lift|elev|dressing|laundry|maid|driver|garage|balcon|terrace|roof|office|prayer|guest|نوم|معيشة|مطبخ|حمام|دورة مياه|مجلس|صالة|ممر|مخزن|درج|مصعد|ملابس|غسيل|خادمة|سائق|كراج|جراج|شرفة|بلكون|تراس|سطح|مكتب|مصلى|ضيوف|استقبال|طعام/i;
const LEVEL_TEXT = /(level|lvl|f\.?f\.?l|height|h\s*=|منسوب|مستوى|ارتفاع)\s*[:=]?\s*[-+±]?\d/i;
const SHAPE_SKIP_LAYER = /hatch|anno|furn|detail|rebar|reinf|stair|door|window|tag|أثاث|تسليح|درج|باب|شباك/i;
// two letters or more anywhere, found without listing every letter
const TWO_LETTERS = /\p{L}[^]*?\p{L}/u;
const CIRCLE_SKIP_LAYER = /beam|slab|foot|rib|كمر|بلاط|قواعد|أعصاب/i;

function topCounts<T>(m: Map<string, T>, count: (v: T) => number, n: number): [string, T][] {
  return [...m].sort((a, b) => count(b[1]) - count(a[1]) || (a[0] < b[0] ? -1 : 1)).slice(0, n);
}
const bump = (m: Map<string, number>, k: string, n = 1) => m.set(k, (m.get(k) ?? 0) + n);
function mainLayer(layers: Map<string, number>): string {
  let best = "", n = -1;
  for (const [l, c] of layers) if (c > n) { best = l; n = c; }
  return best;
}
const toCounts = (m: Map<string, number>): Counts => {
  const o: Counts = Object.create(null);
  for (const [k, v] of [...m].sort((a, b) => b[1] - a[1])) o[k] = v;
  return o;
};
const xrefLayer = (l: string) => l.replace(/^.+?\$\d+\$/, "").replace(/^[^|]+\|/, "");

function median(v: number[]): number {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function percentile(v: number[], p: number): number {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * p))];
}

// A whole-number answer: a fractional one is a new heap number per comparison until the comparer is compiled.
const leftFirst = (a: { minX: number }, b: { minX: number }) => (a.minX < b.minX ? -1 : a.minX > b.minX ? 1 : 0);

export function polyPerimeter(pts: Float64Array, closed: boolean): number {
  let len = 0;
  for (let i = 2; i < pts.length; i += 2) len += hypot2(pts[i] - pts[i - 2], pts[i + 1] - pts[i - 1]);
  if (closed && pts.length >= 4) len += hypot2(pts[0] - pts[pts.length - 2], pts[1] - pts[pts.length - 1]);
  return len;
}

// The drawing unit in metres per drawing unit, or undefined when nothing tells it.
export function scanUnit(m: DxfModel, rooms: Room[]): number | undefined {
  if (m.insunits !== null && UNIT_CODE[m.insunits]) return UNIT_CODE[m.insunits];
  const closed = m.polys.filter((p) => p.closed && p.pts.length >= 6).map((p) => p.area);
  if (rooms.length && closed.length) {
    for (const f of [0.001, 0.01, 1, 0.0254])
      if (rooms.some((r) => closed.some((a) => Math.abs(a * f * f - r.area) <= r.area * 0.02))) return f;
  }
  const heights = m.texts.map((t) => t.h).filter((h) => h > 0);
  if (heights.length < 5) {
    if (m.swings.length >= 3) {
      const votes = new Map<number, number>();
      for (const r of m.swings) for (const f of [1, 0.01, 0.001]) if (r * f >= 0.6 && r * f <= 1.2) votes.set(f, (votes.get(f) ?? 0) + 1);
      let best: number | undefined, n = 0;
      for (const [f, c] of votes) if (c > n) { best = f; n = c; }
      if (best !== undefined && n >= 3 && n >= m.swings.length / 4) return best;
    }
    return undefined;
  }
  const pick = (h: number) => (h < 1 ? 1 : h <= 60 ? 0.01 : 0.001);
  const med = median(heights);
  const choice = pick(med);
  if (pick(percentile(heights, 0.1)) === choice && pick(percentile(heights, 0.9)) === choice) return choice;
  return undefined;
}

// Texts repeat (room names, tags): each distinct text is classified once.
interface Kinds { door: string | null; window: string | null; st: RegExpExecArray | null; label: string | null; level: boolean; room: boolean; stair: boolean }
interface LayerGate { tags: boolean; axis: boolean; layer: string }

// The texts of a drawing counted as tags, labels, structural tags and room texts. One tally lives between
// readings and each text goes through a small method: the engine compiles it early in a reading and keeps it
// through a collection.
class TextTally {
  doorTags = new Map<string, number>();
  windowTags = new Map<string, number>();
  labels = new Map<string, Map<string, number>>();
  cols = new Map<string, number>();
  foots = new Map<string, number>();
  beams = new Map<string, number>();
  roomTexts = new Map<string, number>();
  levelTexts = new Map<string, number>();
  stairText = false;
  kindsOf = new Map<string, Kinds>();
  layerGate = new Map<string, LayerGate>();
  attached: { label: Map<number, string>; used: Set<number> } = { label: new Map(), used: new Set() };

  count(m: DxfModel): void {
    this.clear();
    this.attached = attachCapacities(m);
    for (let ti = 0; ti < m.texts.length; ti++) this.text(ti, m.texts[ti]);
  }

  // Lets go of the reading's texts and counts.
  clear(): void {
    this.doorTags = new Map();
    this.windowTags = new Map();
    this.labels = new Map();
    this.cols = new Map();
    this.foots = new Map();
    this.beams = new Map();
    this.roomTexts = new Map();
    this.levelTexts = new Map();
    this.stairText = false;
    this.kindsOf = new Map();
    this.layerGate = new Map();
    this.attached = { label: new Map(), used: new Set() };
  }

  private classify(s: string): Kinds {
    let k = this.kindsOf.get(s);
    if (k) return k;
    const label = s.replace(/%%c/gi, "Ø");
    const st = /^([A-Z]{1,3})-?(\d{1,3})$/.exec(s);
    // the text and its label are mostly the same string: its talk is tested once
    const plain = fitsLabel(s) && !talks(s);
    const roomLike = plain && !/^[-+\d.,\s]+$/.test(s) && !/[\\{}|<>_=]/.test(s) && !/[a-z][A-Z]/.test(s) && TWO_LETTERS.test(s);
    const level = roomLike && LEVEL_TEXT.test(s);
    k = {
      door: tagKey(s, DOOR_TAG, "D"),
      window: tagKey(s, WINDOW_TAG, "W"),
      st: st && !/^[WD]/.test(st[1]) ? st : null,
      label: (label === s ? plain : fitsLabel(label) && !talks(label)) && !/^[-+]?\d+([.,]\d+)?$/.test(label)
        && !SHORT_WORDS.test(label) && EQUIPMENT.test(label) && !ROOM_WORD.test(label) ? label : null,
      level,
      room: roomLike && !level && ROOM_WORD.test(s),
      stair: STAIR.test(s),
    };
    this.kindsOf.set(s, k);
    return k;
  }

  private gate(layer: string): LayerGate {
    let g = this.layerGate.get(layer);
    if (!g) {
      const l = xrefLayer(layer);
      this.layerGate.set(layer, (g = { tags: !TAG_SKIP_LAYER.test(l) || TEXT_LAYER.test(l), axis: AXIS_LAYER.test(l), layer: l }));
    }
    return g;
  }

  private text(ti: number, t: DxfText): void {
    if (this.attached.used.has(ti)) return;
    const g = this.gate(t.layer);
    const s = t.text.trim();
    if (!s) return;
    const k = this.classify(s);
    if (g.tags) {
      if (k.door) { bump(this.doorTags, k.door); return; }
      if (k.window) { bump(this.windowTags, k.window); return; }
    }
    if (!g.axis) {
      if (k.st) this.structTag(k.st[1], g.layer, s);
      const labelText = this.attached.label.get(ti) ?? k.label;
      if (labelText) {
        let l = this.labels.get(labelText);
        if (!l) this.labels.set(labelText, (l = new Map()));
        bump(l, g.layer);
      }
    }
    if (k.stair) this.stairText = true;
    if (k.level) bump(this.levelTexts, s);
    else if (k.room) bump(this.roomTexts, s);
  }

  private structTag(p: string, layer: string, s: string): void {
    const into = /^(C|COL)$/.test(p) ? this.cols : /^(F|FT|IF)$/.test(p) ? this.foots : /^(B|GB|HB|RB|TB|DB|G)$/.test(p) ? this.beams
      : /column|عمود|أعمدة/i.test(layer) ? this.cols : /foot|found|قواعد/i.test(layer) ? this.foots : /beam|كمر|جسور/i.test(layer) ? this.beams : null;
    if (into) bump(into, s);
  }
}

const textTally = new TextTally();

const fitsLabel = (t: string) => t.length >= 2 && t.length <= 40;
const talks = (t: string) => CONTACT_TALK.test(t) || TITLE_TALK.test(t);

function tagKey(text: string, re: RegExp, letter: string): string | null {
  const t = re.exec(text);
  return t ? letter + t[1].toUpperCase() : null;
}

export function scanDxf(text: string, ctx: ScanContext): DxfExtras {
  try {
    return scan(dxfModel(text), ctx);
  } catch {
    return {};
  }
}

function scan(m: DxfModel, ctx: ScanContext): DxfExtras {
  const out: DxfExtras = {};
  const unit = scanUnit(m, ctx.rooms);
  if (unit !== undefined) {
    out.unitMetres = unit;
    const w = UNIT_WORD(unit);
    if (w) out.units = w;
  }
  const u = unit ?? 1;

  const layers = new Map<string, number>();
  for (const [l, c] of m.layerCounts) {
    const name = xrefLayer(l).slice(0, 60);
    bump(layers, name, c);
  }
  if (layers.size) out.layers = topCounts(layers, (c) => c, 30).map(([name, count]) => ({ name, count }));

  // Blocks.
  const names = insertDisplayNames(m);
  let xrefs = 0;
  for (const b of m.blocks.values()) if (b.flags & 12) xrefs++;
  if (xrefs) out.xrefs = xrefs;
  const maxScale = new Map<string, number>();
  const inserts = m.inserts;
  for (let k = 0; k < inserts.length; k++) {
    const ins = inserts[k];
    maxScale.set(ins.name, Math.max(maxScale.get(ins.name) ?? 0, Math.abs(ins.sx), Math.abs(ins.sy)));
  }
  const excluded = (raw: string): boolean => {
    const b = m.blocks.get(raw);
    if (!b) return false;
    if (b.flags & 12) return true;
    if (b.count > 400) return true;
    const polys = (b.types.get("LWPOLYLINE") ?? 0) + (b.types.get("POLYLINE") ?? 0);
    if (polys >= 10 && (b.types.get("HATCH") ?? 0) >= 10) return true;
    const size = Math.max(b.maxX - b.minX, b.maxY - b.minY);
    return Number.isFinite(size) && size * (maxScale.get(raw) ?? 1) * u > 20;
  };
  // Inserts repeat their block names and layers: each name and layer is read once.
  interface NameInfo { display: string | null; title: boolean; excluded: boolean; stair: boolean }
  const nameInfo = new Map<string, NameInfo>();
  const infoOf = (raw: string): NameInfo => {
    let i = nameInfo.get(raw);
    if (i) return i;
    const display = names.get(raw) ?? null;
    const ex = display !== null && excluded(raw);
    i = { display, title: !!display && TITLE_NAME.test(display), excluded: ex, stair: !!display && STAIR.test(display) && !NOT_STAIR.test(display) };
    nameInfo.set(raw, i);
    return i;
  };
  const layerInfo = new Map<string, { layer: string; title: boolean }>();
  const blockCounts = new Map<string, { count: number; layers: Map<string, number> }>();
  let unnamed = 0;
  let stairs = 0;
  const titles = new Map<string, number>();
  for (let k = 0; k < inserts.length; k++) {
    const ins = inserts[k];
    const info = infoOf(ins.name);
    const display = info.display;
    let li = layerInfo.get(ins.layer);
    if (!li) {
      const layer = xrefLayer(ins.layer);
      layerInfo.set(ins.layer, (li = { layer, title: TITLE_LAYER.test(layer) }));
    }
    if (li.title || info.title) bump(titles, display ?? ins.name);
    if (display === null) {
      if (ins.name.startsWith("*")) unnamed++;
      continue;
    }
    if (info.excluded) continue;
    if (info.stair) stairs++;
    let rec = blockCounts.get(display);
    if (!rec) blockCounts.set(display, (rec = { count: 0, layers: new Map() }));
    rec.count++;
    bump(rec.layers, li.layer);
  }
  // the counted inserts with their places, asked for only when the file holds several sheets
  const counted = () => {
    const out: { name: string; x: number; y: number }[] = [];
    for (const ins of m.inserts) {
      const info = infoOf(ins.name);
      if (info.display !== null && !info.excluded) out.push({ name: info.display, x: ins.x, y: ins.y });
    }
    return out;
  };
  if (unnamed) out.unnamed = unnamed;
  const kept = new Map<string, { count: number; layer: string }>();
  for (const [name, rec] of blockCounts) {
    const layer = mainLayer(rec.layers);
    if (ANNO_LAYER.test(layer) || ANNO_NAME.test(name) || TITLE_NAME.test(name)) continue;
    kept.set(name, { count: rec.count, layer });
  }
  const ranked = topCounts(kept, (v) => v.count, 500).map(([name, v]) => ({ name, count: v.count, layer: v.layer }));
  if (ranked.length) {
    out.blocks = ranked.slice(0, 30);
    out.blocksAll = ranked;
  }

  // Sheets.
  let titleCount = 0;
  for (const c of titles.values()) titleCount = Math.max(titleCount, c);
  if (titleCount >= 2) {
    out.sheets = titleCount;
    const sheetBlocks = splitSheets(m, counted().filter((c) => kept.has(c.name)));
    if (sheetBlocks.length >= 2) out.sheetBlocks = sheetBlocks;
  }

  // Texts: tags, labels, structural tags, room texts.
  const tally = textTally;
  tally.count(m);
  const { doorTags, windowTags, labels, cols, foots, beams, roomTexts, levelTexts, stairText } = tally;
  tally.clear();
  if (doorTags.size) out.doorTags = toCounts(doorTags);
  if (windowTags.size) out.windowTags = toCounts(windowTags);
  if (labels.size)
    out.labels = [...labels]
      .map(([name, ls]) => ({ name, count: [...ls.values()].reduce((a, b) => a + b, 0), layer: mainLayer(ls) }))
      .sort((a, b) => b.count - a.count || (a.name < b.name ? -1 : 1))
      .slice(0, 40);
  if (cols.size || foots.size || beams.size) {
    out.structTags = {};
    if (cols.size) out.structTags.columns = toCounts(cols);
    if (foots.size) out.structTags.footings = toCounts(foots);
    if (beams.size) out.structTags.beams = toCounts(beams);
  }
  const texts = [...topCounts(roomTexts, (c) => c, 30).map(([k]) => k), ...topCounts(levelTexts, (c) => c, 8).map(([k]) => k)];
  if (texts.length) out.texts = texts;
  if (stairText && stairs === 0) stairs = 1;
  if (stairs) out.stairs = stairs;

  const shapes = repeatedShapes(m, unit);
  if (shapes.length) out.shapes = shapes;

  if (unit !== undefined) {
    const runs = measureRuns(m, unit);
    if (runs.ducts.length) out.ducts = runs.ducts;
    if (runs.pipes.length) out.pipes = runs.pipes;
  }

  if (m.wallLength > 0) out.wall_length_m = Math.round(((m.wallLength * u) / 2) * 100) / 100;

  // Perimeters of the reader's rooms from the polygon whose area matches.
  if (ctx.rooms.length) {
    // The areas sorted as numbers, each with the first polygon of that area: the polygon a stable sort by area
    // would put first among its equals. An area that is no number matches no room and is left out.
    const polys = m.polys;
    const areas: number[] = [];
    const firstOfArea = new Map<number, DxfPoly>();
    for (let k = 0; k < polys.length; k++) {
      const p = polys[k];
      if (!p.closed || p.pts.length < 6) continue;
      const a = p.area * u * u;
      if (a !== a) continue;
      areas.push(a);
      if (!firstOfArea.has(a)) firstOfArea.set(a, p);
    }
    const sorted = Float64Array.from(areas).sort();
    const per: { name: string; perimeter_m: number }[] = [];
    for (let k = 0; k < ctx.rooms.length; k++) {
      const r = ctx.rooms[k];
      let lo = 0, hi = sorted.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (sorted[mid] < r.area * 0.98) lo = mid + 1;
        else hi = mid;
      }
      if (lo < sorted.length && sorted[lo] <= r.area * 1.02)
        per.push({ name: r.name, perimeter_m: Math.round(polyPerimeter(firstOfArea.get(sorted[lo])!.pts, true) * u * 100) / 100 });
    }
    if (per.length) {
      out.roomPerimeters = per;
      out.perimeter_total_m = Math.round(per.reduce((a, p) => a + p.perimeter_m, 0) * 100) / 100;
    }
  }
  return out;
}

const CAPACITY_WHOLE = new RegExp("^" + CAPACITY.source + "$", "i");
const TAG_LIKE = /^[A-Z]{1,6}[-_ .]?\d{1,3}[A-Z]?$/;

// Capacity texts ("5 TR", "1200 CFM") joined to the nearest tag-like text within four text heights, nearest pairs
// first, one capacity of each unit kind per tag.
function attachCapacities(m: DxfModel): { label: Map<number, string>; used: Set<number> } {
  const label = new Map<number, string>();
  const used = new Set<number>();
  const caps: number[] = [], tags: number[] = [];
  // texts repeat: each distinct one is tested once (1 capacity, 2 tag-like, 0 neither)
  const kindOf = new Map<string, number>();
  m.texts.forEach((t, i) => {
    let k = kindOf.get(t.text);
    if (k === undefined) {
      const s = t.text.trim();
      kindOf.set(t.text, (k = CAPACITY_WHOLE.test(s) ? 1 : TAG_LIKE.test(s) ? 2 : 0));
    }
    if (k === 1) caps.push(i);
    else if (k === 2) tags.push(i);
  });
  if (!caps.length || !tags.length || caps.length * tags.length > 4_000_000) return { label, used };
  const pairs: { c: number; t: number; d: number }[] = [];
  for (const c of caps)
    for (const t of tags) {
      const a = m.texts[c], b = m.texts[t];
      const d = Math.hypot(a.x - b.x, a.y - b.y);
      if (d <= 4 * Math.max(a.h, b.h)) pairs.push({ c, t, d });
    }
  pairs.sort((p, q) => p.d - q.d);
  const kinds = new Map<number, Set<string>>();
  for (const p of pairs) {
    if (used.has(p.c)) continue;
    const cap = m.texts[p.c].text.trim();
    const unit = (/[A-Z/]+/i.exec(cap.replace(/\s*EACH$/i, "").replace(/^[\d.\s]+/, ""))?.[0] ?? "").toUpperCase();
    const had = kinds.get(p.t) ?? new Set<string>();
    if (had.has(unit)) continue;
    had.add(unit);
    kinds.set(p.t, had);
    used.add(p.c);
    label.set(p.t, (label.get(p.t) ?? m.texts[p.t].text.trim()) + " | " + cap);
  }
  return { label, used };
}

function repeatedShapes(m: DxfModel, unit: number | undefined): Shape[] {
  const cm = (unit ?? 0.01) * 100;
  interface Rect { layer: string; w: number; h: number; minX: number; minY: number; maxX: number; maxY: number }
  // layers repeat from polygon to polygon: each is tested once
  const skipLayer = new Map<string, boolean>();
  const skipped = (layer: string) => {
    let skip = skipLayer.get(layer);
    if (skip === undefined) skipLayer.set(layer, (skip = SHAPE_SKIP_LAYER.test(layer)));
    return skip;
  };
  const rects: Rect[] = [];
  const polys = m.polys;
  for (let k = 0; k < polys.length; k++) {
    const p = polys[k];
    if (!p.closed || p.pts.length !== 8 || skipped(p.layer)) continue;
    const q = p.pts;
    const s0 = hypot2(q[2] - q[0], q[3] - q[1]) * cm, s1 = hypot2(q[4] - q[2], q[5] - q[3]) * cm;
    const s2 = hypot2(q[6] - q[4], q[7] - q[5]) * cm, s3 = hypot2(q[0] - q[6], q[1] - q[7]) * cm;
    if (!(s0 > 0 && s1 > 0 && s2 > 0 && s3 > 0) || Math.max(s0, s1, s2, s3) > 300 || Math.abs(s0 - s2) > 1 || Math.abs(s1 - s3) > 1) continue;
    rects.push({ layer: p.layer, w: Math.max(s0, s1), h: Math.min(s0, s1), minX: p.minX, minY: p.minY, maxX: p.maxX, maxY: p.maxY });
  }
  const byLayer = new Map<string, Rect[]>();
  for (let k = 0; k < rects.length; k++) {
    const r = rects[k];
    const l = byLayer.get(r.layer);
    if (l) l.push(r);
    else byLayer.set(r.layer, [r]);
  }
  for (const l of byLayer.values()) l.sort(leftFirst);
  // Rectangles drawn inside another rectangle of their layer are parts of one symbol, not shapes of their own.
  const insideRect = (layer: string, x0: number, y0: number, x1: number, y1: number, self?: Rect) => {
    const l = byLayer.get(layer);
    if (!l) return false;
    let lo = 0, hi = l.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (l[mid].minX < x0 - 300 / cm) lo = mid + 1;
      else hi = mid;
    }
    for (let i = lo; i < l.length && l[i].minX <= x0; i++) {
      const o = l[i];
      if (o === self) continue;
      if (o.minX <= x0 && o.minY <= y0 && o.maxX >= x1 && o.maxY >= y1 && (o.maxX - o.minX > x1 - x0 || o.maxY - o.minY > y1 - y0)) return true;
    }
    return false;
  };
  // Shapes by layer and size, sizes at most 300 cm: a rectangle's key is w * 512 + h, a circle's -1 - d. `shapes`
  // keeps the order they were first met in.
  const counts = new Map<string, Map<number, Shape>>();
  const shapes: Shape[] = [];
  const countOf = (layer: string, key: number): Shape | undefined => {
    let l = counts.get(layer);
    if (!l) counts.set(layer, (l = new Map()));
    return l.get(key);
  };
  const add = (s: Shape, key: number) => {
    counts.get(s.layer)!.set(key, s);
    shapes.push(s);
  };
  for (let ri = 0; ri < rects.length; ri++) {
    const r = rects[ri];
    if (insideRect(r.layer, r.minX, r.minY, r.maxX, r.maxY, r)) continue;
    const w = Math.round(r.w), h = Math.round(r.h);
    const s = countOf(r.layer, w * 512 + h);
    if (s) s.count++;
    else add({ layer: r.layer, w_cm: w, h_cm: h, count: 1 }, w * 512 + h);
  }
  const textAt = m.circles.length ? new Set(m.texts.map((t) => `${Math.round(t.x * 10)}|${Math.round(t.y * 10)}`)) : new Set<string>();
  for (let ci = 0; ci < m.circles.length; ci++) {
    const c = m.circles[ci];
    const d = c.r * 2 * cm;
    if (d < 5 || d > 300 || CIRCLE_SKIP_LAYER.test(c.layer) || skipped(c.layer)) continue;
    if (textAt.has(`${Math.round(c.x * 10)}|${Math.round(c.y * 10)}`)) continue;
    if (insideRect(c.layer, c.x - c.r, c.y - c.r, c.x + c.r, c.y + c.r)) continue;
    const dd = Math.round(d);
    const s = countOf(c.layer, -1 - dd);
    if (s) s.count++;
    else add({ layer: c.layer, d_cm: dd, count: 1 }, -1 - dd);
  }
  return shapes.filter((s) => s.count >= 3).sort((a, b) => b.count - a.count).slice(0, 25);
}
