// Door and window inserts that are no doors or windows to price: tag bubbles and marks drawn as door blocks,
// a leaf or frame block inside a door already counted, copies left outside the plan, Revit's other views of the
// same element, and the symbols of a legend.
import type { DxfInsert, DxfModel } from "./dxfModel";
import { countOpenings } from "./dxf";

export interface AsideItem { name: string; count: number }
export interface OpeningsAside {
  bubbles?: AsideItem[];
  doorMarks?: AsideItem[];
  innerDoors?: AsideItem[];
  strayOpenings?: AsideItem[];
  revitSkip?: AsideItem[];
  legend?: AsideItem[];
  // how many to take off each counted name
  less: { doors: Map<string, number>; windows: Map<string, number> };
  // names that are legend or sample blocks: dropped whole
  dropped: string[];
}

const MARK_NAME = /tag|mark|bubble|label|number|\bno\b|علامة|رقم/i;
const BUBBLE_NAME = /bubble|balloon|فقاعة/i;
const SAMPLE_NAME = /legend|sample|typical|\bkey\b|مفتاح|نموذج|عينة/i;
const LEGEND_TITLE = /^(legend|symbols?|symbols? legend|legend of symbols|key|door legend|window legend|مفتاح|مفتاح الرموز|دليل الرموز|الرموز)\s*:?$/i;
// Revit writes one block per element and view: family-type, the element id, then the view
const REVIT_NAME = /^(.+)-(\d{5,})-([^-]+)$/;
const OTHER_VIEW = /section|elevation|3d|callout|detail|drafting|قطاع|مقطع|واجهة|تفصيل/i;
const TEXT_KINDS = new Set(["ATTDEF", "TEXT", "MTEXT"]);
const BUBBLE_SHAPES = new Set(["CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "HATCH", "SOLID"]);

interface Box { minX: number; minY: number; maxX: number; maxY: number }

function insertBox(m: DxfModel, ins: DxfInsert): Box | null {
  const b = m.blocks.get(ins.name);
  if (!b || !(b.maxX >= b.minX) || !Number.isFinite(ins.x) || !Number.isFinite(ins.y)) return null;
  const a = (ins.rot * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  const out = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const [px, py] of [[b.minX, b.minY], [b.maxX, b.minY], [b.maxX, b.maxY], [b.minX, b.maxY]]) {
    const x = px * ins.sx, y = py * ins.sy;
    const gx = ins.x + x * c - y * s, gy = ins.y + x * s + y * c;
    out.minX = Math.min(out.minX, gx); out.maxX = Math.max(out.maxX, gx);
    out.minY = Math.min(out.minY, gy); out.maxY = Math.max(out.maxY, gy);
  }
  return out;
}

// A door-named block holding only a ring (or frame) and text fields is a tag bubble; one holding only text, or
// named as a tag or number, is a door mark.
function markKind(m: DxfModel, raw: string, name: string): "bubble" | "mark" | null {
  const b = m.blocks.get(raw);
  const types = b ? [...b.types.keys()] : [];
  const texts = types.some((t) => TEXT_KINDS.has(t));
  const ring = types.includes("CIRCLE") || types.includes("ELLIPSE");
  if (BUBBLE_NAME.test(name) || (texts && ring && types.every((t) => TEXT_KINDS.has(t) || BUBBLE_SHAPES.has(t)))) return "bubble";
  if (MARK_NAME.test(name) || (types.length > 0 && types.every((t) => TEXT_KINDS.has(t)))) return "mark";
  return null;
}

function legendAreas(m: DxfModel, unit: number): Box[] {
  const out: Box[] = [];
  for (const t of m.texts) {
    if (!LEGEND_TITLE.test(t.text.trim())) continue;
    const h = t.h > 0 ? t.h : 0.25 / unit;
    out.push({ minX: t.x - 5 * h, minY: t.y - 40 * h, maxX: t.x + 40 * h, maxY: t.y + h });
  }
  return out;
}

interface Counted { ins: DxfInsert; key: string; door: boolean }

// 1 for each door drawn from about the base point of a larger door block of another name, inside its outline.
// Doors are looked up in the order of their base points' x, so that each meets only those within reach of it
// rather than every other door.
function innerDoors(left: Counted[], boxes: (Box | null)[], eps: number): Uint8Array {
  const n = left.length;
  const inner = new Uint8Array(n);
  const within = (i: number, j: number) => {
    const bi = boxes[i]!, bj = boxes[j], c = left[i], o = left[j];
    if (j === i || !bj || !o.door || o.key === c.key) return false;
    const ai = (bi.maxX - bi.minX) * (bi.maxY - bi.minY), aj = (bj.maxX - bj.minX) * (bj.maxY - bj.minY);
    const near = Math.hypot(c.ins.x - o.ins.x, c.ins.y - o.ins.y) <= 0.02 * Math.max(bj.maxX - bj.minX, bj.maxY - bj.minY);
    return near && aj > ai && bi.minX >= bj.minX - eps && bi.minY >= bj.minY - eps && bi.maxX <= bj.maxX + eps && bi.maxY <= bj.maxY + eps;
  };
  // the farthest a larger door reaches: no door farther than that along x can hold another
  let reach = 0;
  const order: number[] = [];
  for (let j = 0; j < n; j++) {
    const bj = boxes[j];
    if (!bj || !left[j].door) continue;
    reach = Math.max(reach, 0.02 * Math.max(bj.maxX - bj.minX, bj.maxY - bj.minY));
    order.push(j);
  }
  if (!Number.isFinite(reach)) {
    for (let i = 0; i < n; i++) if (boxes[i] && left[i].door && order.some((j) => within(i, j))) inner[i] = 1;
    return inner;
  }
  // base points are finite wherever there is a box
  order.sort((a, b) => left[a].ins.x - left[b].ins.x || a - b);
  const xs = new Float64Array(order.length);
  for (let k = 0; k < order.length; k++) xs[k] = left[order[k]].ins.x;
  for (let i = 0; i < n; i++) {
    if (!boxes[i] || !left[i].door) continue;
    const x = left[i].ins.x;
    const w = reach * (1 + 1e-9) + Math.abs(x) * 1e-12; // a little wider than the reach, past rounding
    let lo = 0, hi = xs.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (xs[mid] < x - w) lo = mid + 1;
      else hi = mid;
    }
    for (let k = lo; k < xs.length && xs[k] <= x + w; k++) {
      if (within(i, order[k])) {
        inner[i] = 1;
        break;
      }
    }
  }
  return inner;
}

const inside = (b: Box, x: number, y: number) => x >= b.minX && x <= b.maxX && y >= b.minY && y <= b.maxY;

export function openingsAside(m: DxfModel, unit: number): OpeningsAside {
  const counted: Counted[] = [];
  countOpenings(m, (ins, key, door) => counted.push({ ins, key, door }));
  const res: OpeningsAside = { less: { doors: new Map(), windows: new Map() }, dropped: [] };
  const lists = new Map<string, Map<string, number>>();
  const aside = (field: string, c: { key: string; door: boolean }) => {
    const l = lists.get(field) ?? new Map<string, number>();
    l.set(c.key, (l.get(c.key) ?? 0) + 1);
    lists.set(field, l);
    const less = c.door ? res.less.doors : res.less.windows;
    less.set(c.key, (less.get(c.key) ?? 0) + 1);
  };
  const dropped = new Set<string>();
  for (const c of counted) if (SAMPLE_NAME.test(c.key)) dropped.add(c.key);
  res.dropped = [...dropped];
  const left: typeof counted = [];
  // Revit: the same element id seen again, or an element shown in a section, elevation or 3D view
  const seenIds = new Set<string>();
  const marks = new Map<string, "bubble" | "mark" | null>();
  const legends = legendAreas(m, unit);
  for (const c of counted) {
    if (dropped.has(c.key)) continue;
    const rv = REVIT_NAME.exec(c.ins.name);
    if (rv) {
      if (OTHER_VIEW.test(rv[3]) || seenIds.has(rv[2])) { aside("revitSkip", c); continue; }
      seenIds.add(rv[2]);
    }
    if (legends.some((b) => inside(b, c.ins.x, c.ins.y))) { aside("legend", c); continue; }
    let mk = marks.get(c.ins.name);
    if (mk === undefined) marks.set(c.ins.name, (mk = markKind(m, c.ins.name, c.key)));
    if (mk) { aside(mk === "bubble" ? "bubbles" : "doorMarks", c); continue; }
    left.push(c);
  }
  // a door block drawn from the same base point as a larger door block, inside its outline, is a part of it
  const boxes = left.map((c) => insertBox(m, c.ins));
  const inner = innerDoors(left, boxes, 1e-6 / unit);
  const kept: typeof counted = [];
  left.forEach((c, i) => {
    if (inner[i]) aside("innerDoors", c);
    else kept.push(c);
  });
  // copies left off the plan: more than 2 m outside the walls and room outlines
  const w = m.wallSegs;
  if (w.length >= 16) {
    let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
    for (let i = 0; i < w.length; i += 2) {
      minX = Math.min(minX, w[i]); maxX = Math.max(maxX, w[i]);
      minY = Math.min(minY, w[i + 1]); maxY = Math.max(maxY, w[i + 1]);
    }
    for (const p of m.polys) {
      minX = Math.min(minX, p.minX); maxX = Math.max(maxX, p.maxX);
      minY = Math.min(minY, p.minY); maxY = Math.max(maxY, p.maxY);
    }
    const g = 2 / unit, plan = { minX: minX - g, minY: minY - g, maxX: maxX + g, maxY: maxY + g };
    for (const c of kept) if (!inside(plan, c.ins.x, c.ins.y)) aside("strayOpenings", c);
  }
  const record = res as unknown as Record<string, AsideItem[]>;
  for (const [field, l] of lists) record[field] = [...l].map(([name, count]) => ({ name, count })).sort((a, b) => b.count - a.count);
  return res;
}

const LABELS: [keyof OpeningsAside, string][] = [
  ["bubbles", "فقاعات علامات"], ["doorMarks", "علامات أبواب مرسومة ككتل"], ["innerDoors", "أجزاء داخل أبواب معدودة"],
  ["strayOpenings", "نسخ خارج المسقط"], ["revitSkip", "مشاهد أخرى من Revit للعنصر نفسه"], ["legend", "رموز في مفتاح الرموز"],
];

// The note that says what was left out of the door and window counts, and why.
export function asideNote(a: OpeningsAside): string | null {
  const parts: string[] = [];
  for (const [field, label] of LABELS) {
    const items = a[field] as AsideItem[] | undefined;
    if (!items?.length) continue;
    parts.push(label + ": " + items.slice(0, 6).map((i) => `${i.name} ×${i.count}`).join("، "));
  }
  if (a.dropped.length) parts.push("كتل مفتاح أو نموذج: " + a.dropped.slice(0, 6).join("، "));
  return parts.length ? "لم تُعدّ هذه الكتل أبواباً أو شبابيك — " + parts.join("؛ ") + "." : null;
}
