// Entities of model space drawn into flat segment arrays and text items, block inserts expanded.
import { all, Fields, num, str, strs, type Block, type Drawing, type Ent } from "./parse";
import { aciRgb } from "./colors";
import { blockKind, cadText, looksArShx, shxArabic } from "./text";

export type M = [number, number, number, number, number, number];
const ID: M = [1, 0, 0, 1, 0, 0];
const mul = (m: M, n: M): M => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];
const tr = (x: number, y: number): M => [1, 0, 0, 1, x, y];
const rot = (deg: number): M => {
  const a = (deg * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  return [c, s, -s, c, 0, 0];
};

export const LIMITS = {
  texts: 40_000, blocks: 60_000, hatches: 40_000, hatchPoints: 600_000, depth: 12,
  // nested and arrayed inserts multiply: these bound the line work and the entities walked to draw it
  segments: 3_000_000, visits: 6_000_000,
};

// Thrown when block inserts expand past the limits: the drawing is refused, never drawn in part.
export const TOO_MANY_INSERTS = "تكرار الكتل في هذا الرسم أكبر من أن يُرسم: الكتل المتداخلة والمصفوفات تنتج أكثر من ٣ ملايين خط. فكّ المصفوفات الكبيرة أو احذف الكتل المتداخلة في برنامج الرسم ثم أعد فتحه.";
export class TooComplex extends Error {
  code = "too_complex";
  constructor() {
    super(TOO_MANY_INSERTS);
  }
}

type Walk = Generator<void, boolean, void>;

// The values of the entity being read by code; one for every drawing, read at once where it is loaded.
const F = new Fields();

export interface TextItem { x: number; y: number; h: number; rot: number; lines: string[]; ha: number; va: number; layer: number; top: number }
export interface BlockItem { kind: string; layer: number; src: number; box: [number, number, number, number] }
export interface HatchItem { layer: number; pattern: string; loops: number[][]; src: number; solid: boolean; rgb: number }

export class Geometry {
  segs = new Float64Array(4096);
  // the layer and colour of each segment, as an index into styleLayer and styleRgb: a view's runs are told apart by
  // one small number
  segStyle = new Int32Array(1024);
  styleLayer: number[] = [];
  styleRgb: number[] = [];
  n = 0;
  // the segments of each model-space entity that has any, one after the other: its index, first and end segment
  items = new Int32Array(3 * 1024);
  itemBoxes: Float64Array<ArrayBuffer> = new Float64Array(4 * 1024); // x0, y0, x1, y1 of each item's segments
  itemCount = 0;
  texts: TextItem[] = [];
  blocks: BlockItem[] = [];
  hatches: HatchItem[] = [];
  hatchPoints = 0;
  layerNames: string[] = [];
  private layerIdx = new Map<string, number>();
  drawn = 0;
  skipped: Record<string, number> = {};
  xrefs = new Set<string>();
  // door swings, where the unit is checked: the centre and radius of each quarter arc (x, y, r) and the ends and
  // length of each line (x1, y1, x2, y2, length), flat
  swings: Float64Array<ArrayBuffer> = new Float64Array(3 * 256);
  swingCount = 0;
  lineEnds: Float64Array<ArrayBuffer> = new Float64Array(5 * 1024);
  lineCount = 0;
  private top = 0;
  private visits = 0;
  private expanding = new Set<string>(); // blocks being drawn: a block inside itself is not drawn again
  private read = new Map<string, string[]>(); // a text's raw value -> its lines
  private readM = new Map<string, string[]>(); // the same for multiline texts
  private kinds = new Map<string, string | null>(); // block name -> display kind

  constructor(readonly d: Drawing) {
    // room for the line work of an ordinary drawing at once: a few segments per entity
    // (a power of two, as growing gives, so that the segment limit is met at the same count)
    const guess = Math.min(1 << 21, Math.max(1024, 2 ** Math.ceil(Math.log2(d.entities.length * 8 + 1))));
    this.segs = new Float64Array(guess * 4);
    this.segStyle = new Int32Array(guess);
    // an item per model-space entity at most, and about as many lines and swings; a larger drawing grows them
    const ents = Math.max(1024, d.entities.length);
    this.items = new Int32Array(3 * ents);
    this.itemBoxes = new Float64Array(4 * ents);
    this.lineEnds = new Float64Array(5 * ents);
    this.swings = new Float64Array(3 * ents);
  }

  layer(name: string): number {
    let i = this.layerIdx.get(name);
    if (i === undefined) {
      i = this.layerNames.length;
      this.layerNames.push(name);
      this.layerIdx.set(name, i);
    }
    return i;
  }

  private grow() {
    const s = new Float64Array(this.segs.length * 2);
    s.set(this.segs);
    this.segs = s;
    const a = new Int32Array(this.segStyle.length * 2);
    a.set(this.segStyle);
    this.segStyle = a;
  }

  // The layer of each segment drawn so far.
  get segLayer(): Int32Array {
    if (this.layerOfSeg.length !== this.n) {
      const out = new Int32Array(this.n), S = this.segStyle, L = this.styleLayer;
      for (let i = 0; i < this.n; i++) out[i] = L[S[i]];
      this.layerOfSeg = out;
    }
    return this.layerOfSeg;
  }
  private layerOfSeg = new Int32Array(0);

  private styles = new Map<number, number>();
  private lastStyleKey = -1;
  private lastStyle = 0;

  // The style of a layer and a colour (under 2^24), made on first use.
  private style(layer: number, rgb: number): number {
    const key = layer * 16_777_216 + rgb;
    if (key === this.lastStyleKey) return this.lastStyle;
    let st = this.styles.get(key);
    if (st === undefined) {
      st = this.styleLayer.length;
      this.styleLayer.push(layer);
      this.styleRgb.push(rgb);
      this.styles.set(key, st);
    }
    this.lastStyleKey = key;
    return (this.lastStyle = st);
  }

  private seg(m: M, x1: number, y1: number, x2: number, y2: number, style: number) {
    if (this.n * 4 + 4 > this.segs.length) {
      if (this.n >= LIMITS.segments) throw new TooComplex();
      this.grow();
    }
    const o = this.n * 4;
    this.segs[o] = m[0] * x1 + m[2] * y1 + m[4];
    this.segs[o + 1] = m[1] * x1 + m[3] * y1 + m[5];
    this.segs[o + 2] = m[0] * x2 + m[2] * y2 + m[4];
    this.segs[o + 3] = m[1] * x2 + m[3] * y2 + m[5];
    if (!Number.isFinite(this.segs[o] + this.segs[o + 1] + this.segs[o + 2] + this.segs[o + 3])) return;
    this.segStyle[this.n] = style;
    this.n++;
  }

  private path(m: M, pts: number[], closed: boolean, layer: number, rgb: number) {
    const k = pts.length / 2, st = this.style(layer, rgb);
    for (let i = 0; i + 1 < k; i++) this.seg(m, pts[2 * i], pts[2 * i + 1], pts[2 * i + 2], pts[2 * i + 3], st);
    if (closed && k > 2) this.seg(m, pts[2 * k - 2], pts[2 * k - 1], pts[0], pts[1], st);
  }

  // Model space in file order; each entity is one top-level item for clustering and counting. The walk stops every
  // few thousand entities, inside block inserts too, so that `onProgress` can let the page run.
  async run(onProgress?: (i: number) => Promise<void> | void): Promise<void> {
    const ents = this.d.entities;
    const walk = this.walkModel(ents);
    let at = 0;
    for (;;) {
      const r = walk.next();
      if (r.done) break;
      at = this.top;
      if (onProgress) await onProgress(at);
    }
  }

  private *walkModel(ents: Ent[]): Generator<void, void, void> {
    for (let i = 0; i < ents.length; i++) {
      const e = ents[i];
      if (e.paper || e.type === "VIEWPORT") continue;
      this.top = i;
      const start = this.n;
      // a leaf is drawn at once, without a walk of its own
      if (e.type !== "INSERT" && e.type !== "DIMENSION") this.leaf(e, ID, "", 0xffffff, i);
      else yield* this.entity(e, ID, 0, "", 0xffffff, i, true);
      if (this.n > start) this.item(i, start);
      if ((i & 255) === 0) yield;
    }
  }

  // Entity i drew segments start to n: kept with the box around them, found while they are at hand.
  private item(i: number, start: number) {
    if (this.itemCount * 3 + 3 > this.items.length) {
      const a = new Int32Array(this.items.length * 2);
      a.set(this.items);
      this.items = a;
      this.itemBoxes = doubled(this.itemBoxes);
    }
    const k = this.itemCount++, o = k * 3;
    this.items[o] = i;
    this.items[o + 1] = start;
    this.items[o + 2] = this.n;
    const S = this.segs, B = this.itemBoxes;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (let q = start * 4, end = this.n * 4; q < end; q += 2) {
      const x = S[q], y = S[q + 1];
      if (x < x0) x0 = x; if (x > x1) x1 = x;
      if (y < y0) y0 = y; if (y > y1) y1 = y;
    }
    B[4 * k] = x0; B[4 * k + 1] = y0; B[4 * k + 2] = x1; B[4 * k + 3] = y1;
  }

  // Paper-space entities of a layout, each a top-level item numbered from `top`; they are not counted as blocks.
  drawPaper(ents: Ent[], top: number): { segs: [number, number]; texts: [number, number] } {
    const s0 = this.n, t0 = this.texts.length;
    ents.forEach((e, i) => {
      if (e.type === "VIEWPORT") return;
      this.top = top + i;
      const walk = this.entity(e, ID, 0, "", 0xffffff, top + i, false);
      while (!walk.next().done);
    });
    return { segs: [s0, this.n], texts: [t0, this.texts.length] };
  }

  private layerRgb(name: string): number {
    const l = this.d.layers.get(name);
    if (!l) return aciRgb(7);
    return l.rgb >= 0 ? l.rgb : aciRgb(l.color);
  }

  private hidden(name: string): boolean {
    const l = this.d.layers.get(name);
    return !!l && (l.off || l.frozen);
  }

  *entity(e: Ent, m: M, depth: number, parentLayer: string, parentRgb: number, src: number, topLevel: boolean): Walk {
    if (e.type !== "INSERT" && e.type !== "DIMENSION") return this.leaf(e, m, parentLayer, parentRgb, src);
    if (e.invisible) return false;
    const lname = e.layer === "0" && parentLayer ? parentLayer : e.layer;
    if (this.hidden(lname)) return false;
    const rgb = this.rgbOf(e, lname, parentLayer, parentRgb);
    let ok = false;
    try {
      ok = yield* this.insert(e, this.mirrored(e, m), depth, lname, rgb, src, topLevel);
    } catch (err) {
      if (err instanceof TooComplex) throw err;
    }
    this.counted(e, ok);
    return ok;
  }

  // Any entity but an insert, drawn at once; `shared` when it belongs to a block, drawn again for every insert.
  leaf(e: Ent, m: M, parentLayer: string, parentRgb: number, src: number, shared = false): boolean {
    if (e.invisible) return false;
    const lname = e.layer === "0" && parentLayer ? parentLayer : e.layer;
    if (this.hidden(lname)) return false;
    let ok = false;
    try {
      ok = this.draw(e, this.mirrored(e, m), this.layer(lname), this.rgbOf(e, lname, parentLayer, parentRgb), src, shared);
    } catch (err) {
      if (err instanceof TooComplex) throw err;
    }
    this.counted(e, ok);
    return ok;
  }

  private rgbOf(e: Ent, lname: string, parentLayer: string, parentRgb: number): number {
    if (e.rgb >= 0) return e.rgb;
    if (e.color === 0) return parentRgb;
    if (e.color === 256 || e.color < 0) return e.layer === "0" && parentLayer ? parentRgb : this.layerRgb(lname);
    return aciRgb(e.color);
  }

  // an extrusion towards negative z mirrors the entity in its plane
  private mirrored(e: Ent, m: M): M {
    return e.flipped ? mul(m, [-1, 0, 0, 1, 0, 0]) : m;
  }

  private counted(e: Ent, ok: boolean) {
    if (ok) this.drawn++;
    else this.skipped[e.type] = (this.skipped[e.type] ?? 0) + 1;
  }

  // The entities of a block drawn through `m`; the walk pauses every few thousand and stops at the visit budget.
  private *children(b: Block, m: M, depth: number, lname: string, rgb: number, src: number): Generator<void, void, void> {
    for (const x of b.ents) {
      if (++this.visits > LIMITS.visits) throw new TooComplex();
      if ((this.visits & 4095) === 0) yield;
      if (x.type === "INSERT" || x.type === "DIMENSION") yield* this.entity(x, m, depth, lname, rgb, src, false);
      else this.leaf(x, m, lname, rgb, src, true);
    }
  }

  // A block's line work is read into points once, however many inserts draw it.
  private outlines = new Map<Ent, Outline | null>();

  private draw(e: Ent, m: M, layer: number, rgb: number, src: number, shared: boolean): boolean {
    switch (e.type) {
      case "LINE":
      case "LWPOLYLINE":
      case "POLYLINE":
      case "CIRCLE":
      case "ARC":
      case "ELLIPSE":
      case "SPLINE": {
        if (e.type === "LINE" && !shared) {
          // a line of its own is drawn from its values, without points kept
          const f = F.of(e), before = this.n;
          this.seg(m, f.num(10), f.num(20), f.num(11), f.num(21), this.style(layer, rgb));
          if (this.n > before) this.lineEnd();
          return true;
        }
        let o = shared ? this.outlines.get(e) : undefined;
        if (o === undefined) {
          o = outline(e);
          if (shared) this.outlines.set(e, o);
        }
        if (!o) return false;
        const before = this.n;
        this.path(m, o.pts, false, layer, rgb);
        if (e.type === "LINE") {
          // a line left out as not finite has no ends to tell the unit by
          if (this.n > before) this.lineEnd();
        } else if (o.swing) {
          const [cx, cy, r] = o.swing;
          const sc = Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
          if (this.swingCount * 3 + 3 > this.swings.length) this.swings = doubled(this.swings);
          const w = this.swings, k = this.swingCount++ * 3;
          w[k] = m[0] * cx + m[2] * cy + m[4];
          w[k + 1] = m[1] * cx + m[3] * cy + m[5];
          w[k + 2] = r * sc;
        }
        return o.ok;
      }
      case "TEXT":
      case "ATTRIB":
      case "ATTDEF":
      case "MTEXT":
        return this.text(e, m, layer);
      case "HATCH":
        return this.hatch(e, m, layer, rgb, src);
      default:
        return false;
    }
  }

  // The last segment drawn, kept as a line's ends and length.
  private lineEnd() {
    if (this.lineCount * 5 + 5 > this.lineEnds.length) this.lineEnds = doubled(this.lineEnds);
    const S = this.segs, k = this.n * 4 - 4, l = this.lineEnds, o = this.lineCount++ * 5;
    l[o] = S[k]; l[o + 1] = S[k + 1]; l[o + 2] = S[k + 2]; l[o + 3] = S[k + 3];
    l[o + 4] = Math.hypot(S[k + 2] - S[k], S[k + 3] - S[k + 1]);
  }

  private text(e: Ent, m: M, layer: number): boolean {
    const f = F.of(e);
    if (e.type === "ATTDEF" || (e.type === "ATTRIB" && f.num(70) & 1)) return e.type === "ATTRIB";
    if (this.texts.length >= LIMITS.texts) return false;
    const mtext = e.type === "MTEXT";
    const raw = mtext && f.has(3) ? strs(e, 3).join("") + f.str(1) : f.str(1);
    const ar = this.d.arStyles.size > 0 && this.d.arStyles.has(f.str(7, "STANDARD").toUpperCase());
    let x = f.num(10), y = f.num(20), ang = f.num(50), ha = 0, va = 0;
    const h = f.num(40, 1);
    if (mtext) {
      const ap = f.num(71, 1) - 1;
      ha = ap % 3;
      va = 3 - Math.floor(ap / 3); // 3 top, 2 middle, 1 bottom
      if (f.has(11)) ang = (Math.atan2(f.num(21), f.num(11)) * 180) / Math.PI;
    } else {
      ha = f.num(72);
      va = e.type === "ATTRIB" ? f.num(74) : f.num(73);
      if ((ha || va) && f.has(11)) { x = f.num(11); y = f.num(21); }
      if (ha > 2) ha = 1; // aligned, middle and fit are centred
    }
    // texts repeat (room names, notes): each raw text is read once
    const read = mtext ? this.readM : this.read;
    let lines = read.get(raw);
    if (!lines) {
      lines = cadText(raw, mtext);
      if (read.size < 100_000) read.set(raw, lines);
    }
    if (ar) lines = lines.map((l) => (looksArShx(l) || /[a-z]/i.test(l) ? shxArabic(l) : l));
    if (!lines.length) return true;
    const a = (ang * Math.PI) / 180, ca = Math.cos(a), sa = Math.sin(a);
    const wx = m[0] * x + m[2] * y + m[4], wy = m[1] * x + m[3] * y + m[5];
    const dx = m[0] * ca + m[2] * sa, dy = m[1] * ca + m[3] * sa;
    const ux = -m[0] * sa + m[2] * ca, uy = -m[1] * sa + m[3] * ca;
    const hh = h * Math.hypot(ux, uy);
    if (!Number.isFinite(wx + wy + hh) || hh <= 0) return false;
    this.texts.push({ x: wx, y: wy, h: hh, rot: (Math.atan2(dy, dx) * 180) / Math.PI, lines, ha, va, layer, top: this.top });
    return true;
  }

  private *insert(e: Ent, m: M, depth: number, lname: string, rgb: number, src: number, topLevel: boolean): Walk {
    // the insert's values are read before its attributes are drawn
    const f = F.of(e);
    const name = f.str(2);
    const sx = f.num(41, 1), sy = f.num(42, 1), cols = Math.max(1, Math.min(1000, f.num(70, 1))), rows = Math.max(1, Math.min(1000, f.num(71, 1)));
    const cs = f.num(44), rs = f.num(45), ix = f.num(10), iy = f.num(20), ia = f.num(50);
    const b = this.d.blocks.get(name);
    if (e.type === "INSERT") for (const at of e.attribs ?? []) this.leaf(at, m, lname, rgb, src);
    if (!b) return false;
    if (b.flags & 4 && !b.ents.length) {
      this.xrefs.add(b.path || name);
      return false;
    }
    // a block that inserts itself, directly or through others, is drawn once
    if (depth >= LIMITS.depth || this.expanding.has(name)) return false;
    this.expanding.add(name);
    const start = this.n;
    try {
      if (e.type === "DIMENSION") {
        yield* this.children(b, m, depth + 1, lname, rgb, src);
      } else {
        const base = mul(tr(ix, iy), rot(ia));
        const local = mul([sx, 0, 0, sy, 0, 0], tr(-b.bx, -b.by));
        for (let c = 0; c < cols; c++) {
          for (let r = 0; r < rows; r++) {
            if (++this.visits > LIMITS.visits) throw new TooComplex();
            const bm = mul(mul(m, mul(base, tr(c * cs, r * rs))), local);
            yield* this.children(b, bm, depth + 1, lname, rgb, src);
          }
        }
      }
    } finally {
      this.expanding.delete(name);
    }
    if (topLevel && e.type === "INSERT" && this.n > start && this.blocks.length < LIMITS.blocks) {
      let kind = this.kinds.get(name);
      if (kind === undefined) {
        kind = blockKind(name) ?? blockKind(this.d.recordName.get(this.d.dynSource.get(name) ?? "") ?? "") ?? null;
        this.kinds.set(name, kind);
      }
      if (kind) this.blocks.push({ kind, layer: this.layer(lname), src, box: this.boxOf(start) });
    }
    return true;
  }

  // The box around the segments from `start` on; a plain method, as loops inside a walk run slower.
  private boxOf(start: number): [number, number, number, number] {
    const S = this.segs, end = this.n * 4;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (let i = start * 4; i < end; i += 2) {
      x0 = Math.min(x0, S[i]); x1 = Math.max(x1, S[i]);
      y0 = Math.min(y0, S[i + 1]); y1 = Math.max(y1, S[i + 1]);
    }
    return [x0, y0, x1, y1];
  }

  private hatch(e: Ent, m: M, layer: number, rgb: number, src: number): boolean {
    const loops = hatchLoops(e);
    if (!loops.length) return false;
    const world = loops.map((l) => {
      const w: number[] = [];
      for (let i = 0; i + 1 < l.length; i += 2) w.push(m[0] * l[i] + m[2] * l[i + 1] + m[4], m[1] * l[i] + m[3] * l[i + 1] + m[5]);
      return w;
    });
    for (const w of world) this.path(ID, w, true, layer, rgb);
    const pts = world.reduce((s, w) => s + w.length / 2, 0);
    if (this.hatches.length < LIMITS.hatches && this.hatchPoints + pts <= LIMITS.hatchPoints) {
      this.hatchPoints += pts;
      this.hatches.push({ layer, pattern: str(e, 2), loops: world, src, solid: num(e, 70) === 1, rgb });
    }
    return true;
  }
}

// The points of a line-work entity in its own plane, drawn as one path; `swing` the centre and radius of an arc
// of about a quarter turn. Null for a kind without line work.
interface Outline { pts: number[]; ok: boolean; swing: [number, number, number] | null }

function outline(e: Ent): Outline | null {
  switch (e.type) {
    case "LINE": {
      const f = F.of(e);
      return { pts: [f.num(10), f.num(20), f.num(11), f.num(21)], ok: true, swing: null };
    }
    case "LWPOLYLINE": {
      const v: number[] = [], bulge: number[] = [];
      const t = e.t;
      for (let i = e.p0; i < e.p1; i++) {
        const c = t.code[i];
        if (c === 10) { v.push(t.number(i) || 0, 0); bulge.push(0); }
        else if (c === 20 && v.length) v[v.length - 1] = t.number(i) || 0;
        else if (c === 42 && bulge.length) bulge[bulge.length - 1] = t.number(i) || 0;
      }
      return { pts: withBulges(v, bulge, (num(e, 70) & 1) === 1), ok: true, swing: null };
    }
    case "POLYLINE": {
      const v: number[] = [], bulge: number[] = [];
      for (const x of e.vertices ?? []) {
        const f = F.of(x);
        if (f.num(70) & 16) continue; // spline frame control point
        v.push(f.num(10), f.num(20));
        bulge.push(f.num(42));
      }
      return { pts: withBulges(v, bulge, (num(e, 70) & 1) === 1), ok: true, swing: null };
    }
    case "CIRCLE": {
      const f = F.of(e);
      return { pts: arcPoints(f.num(10), f.num(20), f.num(40), 0, 360), ok: true, swing: null };
    }
    case "ARC": {
      const f = F.of(e);
      const cx = f.num(10), cy = f.num(20), r = f.num(40), a0 = f.num(50), a1 = f.num(51);
      const pts = arcPoints(cx, cy, r, a0, a1);
      const sweep = arcSweep(a0, a1);
      return { pts, ok: true, swing: sweep >= 80 && sweep <= 100 ? [cx, cy, r] : null };
    }
    case "ELLIPSE": {
      const f = F.of(e);
      const cx = f.num(10), cy = f.num(20), ax = f.num(11), ay = f.num(21), ratio = f.num(40, 1);
      let t0 = f.num(41), t1 = f.num(42, Math.PI * 2);
      if (t1 <= t0) t1 += Math.PI * 2;
      const bx = -ay * ratio, by = ax * ratio;
      const pts: number[] = [];
      for (let i = 0; i <= 48; i++) {
        const t = t0 + ((t1 - t0) * i) / 48;
        pts.push(cx + ax * Math.cos(t) + bx * Math.sin(t), cy + ay * Math.cos(t) + by * Math.sin(t));
      }
      return { pts, ok: true, swing: null };
    }
    case "SPLINE": {
      const fx = all(e, 11), fy = all(e, 21);
      const xs = fx.length >= 2 ? fx : all(e, 10), ys = fx.length >= 2 ? fy : all(e, 20);
      const pts: number[] = [];
      for (let i = 0; i < Math.min(xs.length, ys.length); i++) pts.push(xs[i], ys[i]);
      return { pts, ok: pts.length >= 4, swing: null };
    }
    default:
      return null;
  }
}

function doubled(a: Float64Array<ArrayBuffer>): Float64Array<ArrayBuffer> {
  const b = new Float64Array(a.length * 2);
  b.set(a);
  return b;
}

function arcSweep(a0: number, a1: number): number {
  let sweep = a1 - a0;
  while (sweep <= 0) sweep += 360;
  return sweep > 360 ? 360 : sweep;
}

// An arc as points, one every 7.5 degrees at most.
function arcPoints(cx: number, cy: number, r: number, a0: number, a1: number): number[] {
  const sweep = arcSweep(a0, a1);
  const k = Math.max(4, Math.min(64, Math.ceil(sweep / 7.5)));
  const pts: number[] = [];
  for (let i = 0; i <= k; i++) {
    const a = ((a0 + (sweep * i) / k) * Math.PI) / 180;
    pts.push(cx + r * Math.cos(a), cy + r * Math.sin(a));
  }
  return pts;
}

// Polyline vertices with bulges as arc points.
export function withBulges(v: number[], bulge: number[], closed: boolean): number[] {
  const k = v.length / 2;
  if (k < 2) return v.slice();
  const out: number[] = [];
  const last = closed ? k : k - 1;
  for (let i = 0; i < last; i++) {
    const j = (i + 1) % k;
    const x1 = v[2 * i], y1 = v[2 * i + 1], x2 = v[2 * j], y2 = v[2 * j + 1];
    out.push(x1, y1);
    const b = bulge[i] ?? 0;
    if (b && Number.isFinite(b)) {
      const theta = 4 * Math.atan(b);
      const chord = Math.hypot(x2 - x1, y2 - y1);
      if (chord > 0) {
        const r = chord / (2 * Math.sin(Math.abs(theta) / 2));
        const mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        const d = Math.sqrt(Math.max(0, r * r - (chord / 2) ** 2)) * (Math.abs(theta) > Math.PI ? -1 : 1);
        const nx = -(y2 - y1) / chord, ny = (x2 - x1) / chord;
        const cx = mx + nx * d * Math.sign(b), cy = my + ny * d * Math.sign(b);
        const a1 = Math.atan2(y1 - cy, x1 - cx);
        const n = Math.max(4, Math.min(64, Math.ceil((Math.abs(theta) * 180) / Math.PI / 7.5)));
        for (let s = 1; s < n; s++) {
          const a = a1 + (theta * s) / n;
          out.push(cx + r * Math.cos(a), cy + r * Math.sin(a));
        }
      }
    }
  }
  out.push(v[2 * (last % k)], v[2 * (last % k) + 1]);
  return out;
}

// Boundary loops of a HATCH as flat x, y lists in its own plane.
export function hatchLoops(e: Ent): number[][] {
  // indices run over the entity's own pairs, from 0
  const t = e.t, p0 = e.p0;
  const c = t.code.subarray(p0, e.p1);
  let i = c.indexOf(91);
  if (i < 0) return [];
  const n = (k: number) => t.number(p0 + k) || 0;
  const count = n(i);
  const loops: number[][] = [];
  i++;
  for (let l = 0; l < count && i < c.length; l++) {
    while (i < c.length && c[i] !== 92) i++;
    if (i >= c.length) break;
    const flag = n(i++);
    const pts: number[] = [];
    if (flag & 2) {
      let hasBulge = false;
      const closed = true; // a boundary is closed whatever its flag says
      const xs: number[] = [], bulges: number[] = [];
      for (; i < c.length && c[i] !== 92 && c[i] !== 97; i++) {
        if (c[i] === 72) hasBulge = n(i) === 1;
        else if (c[i] === 10) { xs.push(n(i), 0); bulges.push(0); }
        else if (c[i] === 20 && xs.length) xs[xs.length - 1] = n(i);
        else if (c[i] === 42 && hasBulge && bulges.length) bulges[bulges.length - 1] = n(i);
      }
      pts.push(...withBulges(xs, bulges, closed));
      if (pts.length >= 4 && pts[0] === pts[pts.length - 2] && pts[1] === pts[pts.length - 1]) pts.length -= 2;
    } else {
      while (i < c.length && c[i] !== 93) i++;
      const edges = n(i++);
      const list: number[][] = [];
      for (let k = 0; k < edges && i < c.length; k++) {
        const edge: number[] = [];
        list.push(edge);
        while (i < c.length && c[i] !== 72) i++;
        const type = n(i++);
        const g = (code: number) => {
          while (i < c.length && c[i] !== code && c[i] !== 72 && c[i] !== 97) i++;
          return c[i] === code ? n(i++) : 0;
        };
        if (type === 1) {
          const x1 = g(10), y1 = g(20), x2 = g(11), y2 = g(21);
          edge.push(x1, y1, x2, y2);
        } else if (type === 2 || type === 3) {
          const cx = g(10), cy = g(20);
          const mx = type === 3 ? g(11) : 0, my = type === 3 ? g(21) : 0;
          const r = g(40), a0 = g(50), a1 = g(51), ccw = g(73) !== 0;
          // a clockwise edge keeps its angles mirrored: it runs from -a0 down to -a1
          let sweep = a1 - a0;
          while (sweep <= 0) sweep += 360;
          if (sweep > 360) sweep = 360;
          const steps = Math.max(4, Math.min(64, Math.ceil(sweep / 7.5)));
          const major = type === 3 ? Math.hypot(mx, my) : r, minor = type === 3 ? major * r : r, base = type === 3 ? Math.atan2(my, mx) : 0;
          const cb = Math.cos(base), sb = Math.sin(base);
          for (let s = 0; s <= steps; s++) {
            const t = ((ccw ? a0 + (sweep * s) / steps : -a0 - (sweep * s) / steps) * Math.PI) / 180;
            const lx = major * Math.cos(t), ly = minor * Math.sin(t);
            edge.push(cx + lx * cb - ly * sb, cy + lx * sb + ly * cb);
          }
        } else if (type === 4) {
          for (; i < c.length && c[i] !== 72 && c[i] !== 97 && c[i] !== 92; i++) {
            if (c[i] === 10) edge.push(n(i), 0);
            else if (c[i] === 20 && edge.length) edge[edge.length - 1] = n(i);
          }
        }
      }
      pts.push(...joinEdges(list.filter((e) => e.length >= 4)));
    }
    if (pts.length >= 6) loops.push(pts);
  }
  return loops;
}

// Edges of a boundary joined end to end, each turned where its far end meets the chain, within 5 % of the mean
// edge length; of the rings that come out, the largest.
export function joinEdges(edges: number[][]): number[] {
  if (!edges.length) return [];
  const len = (e: number[]) => Math.hypot(e[e.length - 2] - e[0], e[e.length - 1] - e[1]) || Math.hypot(e[2] - e[0], e[3] - e[1]);
  const tol = (edges.reduce((s, e) => s + len(e), 0) / edges.length) * 0.05;
  const left = edges.slice();
  const rings: number[][] = [];
  while (left.length) {
    let ring = left.shift()!.slice();
    for (;;) {
      const ex = ring[ring.length - 2], ey = ring[ring.length - 1];
      let at = -1, flip = false;
      for (let k = 0; k < left.length && at < 0; k++) {
        const e = left[k];
        if (Math.hypot(e[0] - ex, e[1] - ey) <= tol) at = k;
        else if (Math.hypot(e[e.length - 2] - ex, e[e.length - 1] - ey) <= tol) { at = k; flip = true; }
      }
      if (at < 0) break;
      let e = left.splice(at, 1)[0];
      if (flip) {
        const r: number[] = [];
        for (let k = e.length - 2; k >= 0; k -= 2) r.push(e[k], e[k + 1]);
        e = r;
      }
      ring = ring.concat(e.slice(2));
    }
    rings.push(ring);
  }
  const area = (r: number[]) => {
    let a = 0;
    for (let k = 0; k + 3 < r.length; k += 2) a += r[k] * r[k + 3] - r[k + 2] * r[k + 1];
    return Math.abs(a + r[r.length - 2] * r[1] - r[0] * r[r.length - 1]);
  };
  return rings.reduce((best, r) => (area(r) > area(best) ? r : best));
}
