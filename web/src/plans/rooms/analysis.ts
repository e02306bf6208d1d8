// Room-analysis vectors of a page: the extracted line work with each segment's weight for room finding (a wall
// width, 0 for soft lines, infinite for fills), curves flattened, door-like curves kept as arcs, and the packed
// form the room-tracing worker receives.
import type { PageVectors, Segment } from "../vectors/segment";
import { arabicNormal } from "../vectors/roles";
import { FLAG_SOFT, FLAG_SOFT_KNOWN, FLAG_WALL, FLAG_WALL_KNOWN, type Arc, type PageGeometry } from "./trace";

export interface AnalysisSegment { x0: number; y0: number; x1: number; y1: number; w: number; soft: boolean; wl: boolean; oc: string | null; cv: number }
export interface AnalysisVectors { segs: AnalysisSegment[]; arcs: Arc[]; pw: number; ph: number; src: Segment[] }

const SOFT_WORDS = [
  "dim", "text", "txt", "anno", "tag", "label", "grid", "axis", "title", "section", "elev", "symbol", "iden", "nplt",
  "标注", "標註", "尺寸", "文字", "注释", "轴", "軸", "符号", "索引", "ابعاد", "بعد", "مقاس", "نص", "كتاب", "ملاحظ", "عنوان", "محاور", "محور",
];
const SOFT_UNLESS_WALL = [
  "furn", "casework", "hatch", "pattern", "floor", "tile", "ceiling", "light", "power", "hvac", "plumb", "sanit", "fixture",
  "equip", "kitchen", "plant", "landscape", "border", "frame", "viewport", "defpoints",
  "家具", "填充", "地面", "天花", "照明", "电", "卫生", "厨", "图框", "اثاث", "تهشير", "ارضيات", "بلاط", "سقف", "اناره", "كهرب", "صحي", "مطبخ", "اطار",
];
const WALL_WORDS = [
  "wall", "partition", "gypsum", "drywall", "board", "glass", "curtain", "column", "block", "brick", "concrete", "struct",
  "window", "glazing", "shopfront", "shop front", "storefront", "store front",
  "墙", "牆", "隔断", "玻璃", "柱", "窗", "جدار", "جدران", "حائط", "حوائط", "فاصل", "قاطع", "زجاج", "جبس", "عمود", "اعمده", "طوب", "بلوك", "خرسان", "شباك", "نافذ",
];
const NOT_WALL = ["casework", "furn", "cladding", "kitchen", "sanit", "fixture", "equip", "light", "elec", "plant", "اثاث", "تكسيه", "مطبخ", "صحي", "اناره", "كهرب"];

const has = (n: string, words: readonly string[]) => words.some((w) => n.includes(arabicNormal(w)));

export function layerKind(name: string): "wall" | "soft" | null {
  const n = arabicNormal(name.toLowerCase());
  if (has(n, SOFT_WORDS)) return "soft";
  const wall = has(n, WALL_WORDS) && !has(n, NOT_WALL);
  if (wall) return "wall";
  if (has(n, SOFT_UNLESS_WALL)) return "soft";
  return null;
}

const rgbOf = (col: string | undefined) => {
  if (!col || !/^#[0-9a-f]{6}$/i.test(col)) return [0, 0, 0];
  return [1, 3, 5].map((i) => parseInt(col.slice(i, i + 2), 16));
};
const chromatic = (rgb: number[]) => Math.max(...rgb) - Math.min(...rgb) > 60;
const faint = (rgb: number[]) => rgb.every((v) => v > 200);

type P = [number, number];
const bez = (p0: P, p1: P, p2: P, p3: P, t: number): P => {
  const s = 1 - t;
  return [s * s * s * p0[0] + 3 * s * s * t * p1[0] + 3 * s * t * t * p2[0] + t * t * t * p3[0], s * s * s * p0[1] + 3 * s * s * t * p1[1] + 3 * s * t * t * p2[1] + t * t * t * p3[1]];
};

export function circleThrough(a: P, b: P, c: P): { cx: number; cy: number; r: number } | null {
  const d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  if (Math.abs(d) < 1e-9) return null;
  const a2 = a[0] ** 2 + a[1] ** 2, b2 = b[0] ** 2 + b[1] ** 2, c2 = c[0] ** 2 + c[1] ** 2;
  const cx = (a2 * (b[1] - c[1]) + b2 * (c[1] - a[1]) + c2 * (a[1] - b[1])) / d;
  const cy = (a2 * (c[0] - b[0]) + b2 * (a[0] - c[0]) + c2 * (b[0] - a[0])) / d;
  return { cx, cy, r: Math.hypot(a[0] - cx, a[1] - cy) };
}

// A cubic is an arc when its points at 0.2, 0.35, 0.65 and 0.8 lie within 1 % of the radius of the circle
// through its ends and middle.
export function cubicArc(p0: P, p1: P, p2: P, p3: P): Arc | null {
  const mid = bez(p0, p1, p2, p3, 0.5);
  const c = circleThrough(p0, mid, p3);
  if (!c || !(c.r > 0)) return null;
  for (const t of [0.2, 0.35, 0.65, 0.8]) {
    const q = bez(p0, p1, p2, p3, t);
    if (Math.abs(Math.hypot(q[0] - c.cx, q[1] - c.cy) - c.r) > 0.01 * c.r) return null;
  }
  const ang = (q: P) => Math.atan2(q[1] - c.cy, q[0] - c.cx);
  let sweep = Math.abs(ang(p3) - ang(p0));
  if (sweep > Math.PI) sweep = 2 * Math.PI - sweep;
  // the middle on the far side means the long way round
  const chordMid: P = [(p0[0] + p3[0]) / 2, (p0[1] + p3[1]) / 2];
  if ((mid[0] - chordMid[0]) * (chordMid[0] - c.cx) + (mid[1] - chordMid[1]) * (chordMid[1] - c.cy) < 0) sweep = 2 * Math.PI - sweep;
  return { cx: c.cx, cy: c.cy, r: c.r, a: p0, b: p3, deg: (sweep * 180) / Math.PI };
}

// Consecutive arcs of one circle whose ends touch become one.
export function mergeArcs(arcs: readonly Arc[]): Arc[] {
  const out: Arc[] = [];
  for (const a of arcs) {
    const last = out[out.length - 1];
    if (last && Math.hypot(last.cx - a.cx, last.cy - a.cy) <= 0.05 * a.r && Math.abs(last.r - a.r) <= 0.05 * a.r
      && Math.hypot(last.b[0] - a.a[0], last.b[1] - a.a[1]) <= 0.02 * a.r) {
      out[out.length - 1] = { ...last, b: a.b, deg: last.deg + a.deg };
    } else out.push({ ...a });
  }
  return out;
}

function pieces(s: Segment): P[] {
  const p0: P = [s.x0, s.y0], p3: P = [s.x1, s.y1];
  if (!s.c) return [p0, p3];
  const p1: P = [s.c[0], s.c[1]], p2: P = [s.c[2], s.c[3]];
  const L = Math.hypot(p3[0] - p0[0], p3[1] - p0[1]) || 1e-9;
  const off = (q: P) => Math.abs((q[0] - p0[0]) * (p3[1] - p0[1]) - (q[1] - p0[1]) * (p3[0] - p0[0])) / L;
  const dist = Math.max(off(p1), off(p2));
  const n = 0.75 * dist <= 0.4 ? 1 : Math.min(24, 2 * Math.ceil(Math.sqrt(dist / 0.4)));
  return Array.from({ length: n + 1 }, (_, k) => bez(p0, p1, p2, p3, k / n));
}

// `names` maps layer ids to their names; `cad` marks a PDF written from a CAD drawing (colours mean nothing there).
export function analysisOf(v: PageVectors, names: ReadonlyMap<string, string>, cad: boolean): AnalysisVectors {
  const kinds = new Map<string, "wall" | "soft" | null>();
  const kindOf = (oc: string | undefined) => {
    if (oc === undefined) return null;
    if (!kinds.has(oc)) kinds.set(oc, layerKind(names.get(oc) ?? oc));
    return kinds.get(oc)!;
  };
  const segs: AnalysisSegment[] = [];
  const src: Segment[] = [];
  const arcs: Arc[] = [];
  let cvId = 0;
  for (const s of v.segments) {
    const kind = kindOf(s.oc);
    const filled = s.f !== undefined && s.f > 0;
    if (filled && cad) continue;
    const rgb = cad ? [0, 0, 0] : rgbOf(s.col);
    let w: number, soft = false;
    if (kind === "wall") w = filled ? Infinity : Math.max(s.lw, 0.7);
    else if (kind === "soft") { w = 0; soft = true; }
    else if (filled) w = Infinity;
    else {
      w = chromatic(rgb) || s.d ? 0 : s.lw || 0.25;
      soft = !!s.d || faint(rgb);
    }
    const pts = pieces(s);
    const cv = s.c ? ++cvId : 0;
    // a nearly straight cubic fits a huge circle: only curves drawn in pieces count as arcs
    if (s.c && !filled && pts.length > 2) {
      const arc = cubicArc([s.x0, s.y0], [s.c[0], s.c[1]], [s.c[2], s.c[3]], [s.x1, s.y1]);
      if (arc) arcs.push(arc);
    }
    for (let k = 1; k < pts.length; k++) {
      segs.push({ x0: pts[k - 1][0], y0: pts[k - 1][1], x1: pts[k][0], y1: pts[k][1], w, soft, wl: kind === "wall", oc: s.oc ?? null, cv });
      src.push(s);
    }
  }
  return { segs, arcs: mergeArcs(arcs), pw: v.width, ph: v.height, src };
}

// The flat form for the worker; `ocNames` lists the layer ids in the order the `oc` indexes use.
export function packVectors(a: AnalysisVectors): PageGeometry {
  const n = a.segs.length;
  const xy = new Float64Array(4 * n), w = new Float64Array(n), flags = new Uint8Array(n), oc = new Int32Array(n), cv = new Int32Array(n);
  const ocIndex = new Map<string, number>();
  const ocNames: string[] = [];
  a.segs.forEach((s, i) => {
    xy[4 * i] = s.x0; xy[4 * i + 1] = s.y0; xy[4 * i + 2] = s.x1; xy[4 * i + 3] = s.y1;
    w[i] = s.w;
    flags[i] = FLAG_WALL_KNOWN | FLAG_SOFT_KNOWN | (s.wl ? FLAG_WALL : 0) | (s.soft ? FLAG_SOFT : 0);
    if (s.oc === null) oc[i] = -1;
    else {
      let k = ocIndex.get(s.oc);
      if (k === undefined) { k = ocNames.length; ocIndex.set(s.oc, k); ocNames.push(s.oc); }
      oc[i] = k;
    }
    cv[i] = s.cv;
  });
  return { xy, w, flags, oc, ocNames, cv, arcs: a.arcs, pw: a.pw, ph: a.ph };
}
