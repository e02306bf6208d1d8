// The measured quantity of an item and its quantity in another unit. Items are stored records that
// older versions and other screens wrote, so every field is read defensively.
import { translate } from "../../i18n";
import { unionArea, unionPerimeter } from "../../plans/rooms";
import { metresPerPoint, type Meas, type Point } from "../document";

export type Kind = "count" | "length" | "area";
export type Unit = Kind | "vol";

export const UNIT_LABEL: Readonly<Record<Unit, string>> = { count: "عدد", length: "م.ط", area: "م²", vol: "م³" };
export const TONNE = "طن";

/** The billing units an item of each kind may take. */
export const BILL_UNITS: Readonly<Record<Kind, readonly Unit[]>> = {
  count: ["count", "length", "area", "vol"],
  length: ["length", "count", "area", "vol"],
  area: ["area", "count", "length", "vol"],
};

export const round2 = (x: number): number => Math.round(x * 100) / 100;
export const round3 = (x: number): number => Math.round(x * 1000) / 1000;

export const isObj = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
export const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
export const pos = (v: unknown): number | null => {
  const n = num(v);
  return n !== null && n > 0 ? n : null;
};
export const str = (v: unknown): string => (typeof v === "string" ? v : "");

export function kindOf(m: Meas): Kind | null {
  return m.kind === "count" || m.kind === "length" || m.kind === "area" ? m.kind : null;
}

export interface Hit { page: number; cx: number; cy: number; box: [number, number, number, number] }
export interface AreaShape { page: number; poly: Point[]; sub: boolean; printed: number | null; name: string }
export interface LineShape { page: number; pts: Point[]; g: string | null }

const isPoint = (p: unknown): p is Point => Array.isArray(p) && p.length >= 2 && num(p[0]) !== null && num(p[1]) !== null;
const points = (v: unknown): Point[] => (Array.isArray(v) ? v.filter(isPoint).map((p) => [p[0], p[1]] as Point) : []);
const pageOf = (v: unknown): number | null => {
  const n = num(v);
  return n !== null && Number.isInteger(n) && n >= 1 ? n : null;
};

export function hitsOf(m: Meas): Hit[] {
  if (!Array.isArray(m.hits)) return [];
  const out: Hit[] = [];
  for (const h of m.hits) {
    if (!isObj(h)) continue;
    const page = pageOf(h.page), cx = num(h.cx), cy = num(h.cy);
    if (page === null || cx === null || cy === null) continue;
    const b = Array.isArray(h.box) && h.box.length === 4 && h.box.every((x) => num(x) !== null) ? (h.box as [number, number, number, number]) : [cx, cy, cx, cy] as [number, number, number, number];
    out.push({ page, cx, cy, box: b });
  }
  return out;
}

/** Indices of excluded positions that point at a real position, each once. */
export function offOf(m: Meas): Set<number> {
  const n = Array.isArray(m.hits) ? m.hits.length : 0;
  const out = new Set<number>();
  if (Array.isArray(m.off)) for (const i of m.off) if (typeof i === "number" && Number.isInteger(i) && i >= 0 && i < n) out.add(i);
  return out;
}

/** The positions that count: not excluded, well formed. */
export function countedHits(m: Meas): Hit[] {
  if (!Array.isArray(m.hits)) return [];
  const off = offOf(m);
  const out: Hit[] = [];
  m.hits.forEach((h, i) => {
    if (off.has(i)) return;
    const one = hitsOf({ id: "", hits: [h] });
    if (one[0]) out.push(one[0]);
  });
  return out;
}

export function areasOf(m: Meas): AreaShape[] {
  if (!Array.isArray(m.areas)) return [];
  const out: AreaShape[] = [];
  for (const a of m.areas) {
    if (!isObj(a)) continue;
    const page = pageOf(a.page), poly = points(a.poly);
    if (page === null || poly.length < 3) continue;
    out.push({ page, poly, sub: a.sub === true, printed: pos(a.printed), name: str(a.name).trim() });
  }
  return out;
}

export function linesOf(m: Meas): LineShape[] {
  if (!Array.isArray(m.lines)) return [];
  const out: LineShape[] = [];
  for (const l of m.lines) {
    if (!isObj(l)) continue;
    const page = pageOf(l.page), pts = points(l.pts);
    if (page === null || pts.length < 2) continue;
    out.push({ page, pts, g: typeof l.g === "string" || typeof l.g === "number" ? String(l.g) : null });
  }
  return out;
}

export const polylineLength = (pts: readonly Point[]): number => {
  let s = 0;
  for (let i = 1; i < pts.length; i++) s += Math.hypot(pts[i]![0] - pts[i - 1]![0], pts[i]![1] - pts[i - 1]![1]);
  return s;
};

const xy = (poly: readonly Point[]) => poly.map(([x, y]) => ({ x, y }));

/** Metres per point of a page, or null when the page has no scale. */
export type ScaleOf = (page: number) => number | null;

export function scaleLookup(scales: ReadonlyMap<number, number>): ScaleOf {
  return (page) => {
    const s = scales.get(page);
    return s ? metresPerPoint(s) : null;
  };
}

export interface Measured {
  qty: number;
  /** Sum of the shapes' perimeters in metres (areas). */
  perimeter: number;
  /** Number of drawn shapes: areas not subtracted, or lines. */
  shapes: number;
  /** Excluded positions (counts). */
  excluded: number;
  /** A shape lies on a sheet without a scale. */
  unscaled: boolean;
  pages: number[];
}

/** The item's quantity in its own kind, rounded to 2 decimals. */
export function measure(m: Meas, scaleOf: ScaleOf): Measured {
  const kind = kindOf(m);
  const out: Measured = { qty: 0, perimeter: 0, shapes: 0, excluded: 0, unscaled: false, pages: [] };
  const pages = new Set<number>();
  if (kind === "count") {
    const hits = hitsOf(m);
    const off = offOf(m);
    hits.forEach((h) => pages.add(h.page));
    out.excluded = off.size;
    out.qty = Math.max(0, (Array.isArray(m.hits) ? m.hits.length : 0) - off.size);
  } else if (kind === "area") {
    const byPage = new Map<number, AreaShape[]>();
    for (const a of areasOf(m)) {
      pages.add(a.page);
      byPage.set(a.page, [...(byPage.get(a.page) ?? []), a]);
      if (!a.sub) out.shapes++;
    }
    let total = 0;
    for (const [page, shapes] of byPage) {
      for (const a of shapes) if (a.printed !== null && !a.sub) total += a.printed;
      const mpp = scaleOf(page);
      if (mpp === null) {
        out.unscaled = true;
        continue;
      }
      const add = shapes.filter((a) => !a.sub && a.printed === null).map((a) => xy(a.poly));
      const sub = shapes.filter((a) => a.sub).map((a) => xy(a.poly));
      total += unionArea(add, sub) * mpp * mpp;
      // A written area stands for the floor only: skirting and walls still run along the drawn outline.
      const outline = shapes.filter((a) => !a.sub).map((a) => xy(a.poly));
      if (outline.length) out.perimeter += unionPerimeter(outline) * mpp;
    }
    out.qty = round2(total);
    out.perimeter = round2(out.perimeter);
  } else if (kind === "length") {
    let total = 0;
    for (const l of linesOf(m)) {
      pages.add(l.page);
      out.shapes++;
      const mpp = scaleOf(l.page);
      if (mpp === null) {
        out.unscaled = true;
        continue;
      }
      total += polylineLength(l.pts) * mpp;
    }
    out.qty = round2(total);
  }
  out.pages = [...pages].sort((a, b) => a - b);
  return out;
}

export interface Conversion {
  qty: number;
  note: string;
}

export interface Params { l: number | null; w: number | null; h: number | null }

export function paramsOf(m: Meas): Params {
  const pc = isObj(m.pc) ? m.pc : {};
  return { l: pos(pc.l), w: pos(pc.w), h: pos(pc.h) ?? pos(pc.d) };
}

export interface ConvertContext {
  scaleOf: ScaleOf;
  /** The estimated length in metres of each counted symbol from the drawing lines around it. */
  symbolLengths?: (m: Meas, scaleOf: ScaleOf) => number[] | null;
}

const fmt = (x: number): string => String(round2(x));

/** Longest side of a polygon, in points. */
function longestSide(poly: readonly Point[]): number {
  let best = 0;
  for (let i = 0; i < poly.length; i++) {
    const a = poly[i]!, b = poly[(i + 1) % poly.length]!;
    best = Math.max(best, Math.hypot(b[0] - a[0], b[1] - a[1]));
  }
  return best;
}

/** The item's quantity in `to`, with the text that explains it; null when the unit is not allowed. */
export function convert(m: Meas, to: Unit, ctx: ConvertContext): Conversion | null {
  const kind = kindOf(m);
  if (!kind || !BILL_UNITS[kind].includes(to)) return null;
  const own = measure(m, ctx.scaleOf);
  if (to === kind) return { qty: own.qty, note: "" };
  const p = paramsOf(m);
  const pc = isObj(m.pc) ? m.pc : {};
  const n = own.qty;
  if (kind === "count") {
    if (to === "length") {
      if (p.l !== null) return { qty: round2(n * p.l), note: translate("{n} × طول القطعة {l} م", { n, l: fmt(p.l) }) };
      const est = ctx.symbolLengths?.(m, ctx.scaleOf) ?? null;
      const total = est ? est.reduce((s, x) => s + (Number.isFinite(x) && x > 0 ? x : 0), 0) : 0;
      return { qty: round2(total), note: translate("مجموع أطوال {n} موضعاً من الرسم", { n }) };
    }
    const l = p.l ?? 0, w = p.w ?? 0;
    if (to === "area") return { qty: round2(n * l * w), note: `${n} × ${fmt(l)} × ${fmt(w)}` };
    const h = p.h ?? 0;
    return { qty: round2(n * l * w * h), note: `${n} × ${fmt(l)} × ${fmt(w)} × ${fmt(h)}` };
  }
  if (kind === "length") {
    const lines = linesOf(m);
    if (to === "count") {
      if (p.l === null) return { qty: lines.length, note: "" };
      const s = p.l;
      // Lines of one group `g` are one run.
      const runs = new Map<string, number>();
      lines.forEach((ln, i) => {
        const mpp = ctx.scaleOf(ln.page);
        if (mpp === null) return;
        const key = ln.g !== null ? `g:${ln.g}` : `i:${i}`;
        runs.set(key, (runs.get(key) ?? 0) + polylineLength(ln.pts) * mpp);
      });
      const points = pc.pts === true;
      let total = 0;
      for (const L of runs.values()) total += points ? Math.floor(L / s + 0.000001) + 1 : Math.max(1, Math.ceil(L / s - 0.000001));
      const note = points
        ? translate("نقطة كل {s} م على {n} خطاً، ومعها الطرفان", { s: fmt(s), n: runs.size })
        : translate("قطع كل {s} م على {n} خطاً (الطول ÷ التباعد مقرّباً لأعلى)", { s: fmt(s), n: runs.size });
      return { qty: total, note };
    }
    const w = p.w ?? 0;
    if (to === "area") return { qty: round2(n * w), note: `${fmt(n)} × ${fmt(w)}` };
    const h = p.h ?? 0;
    return { qty: round2(n * w * h), note: translate("الطول {l} م × {w} × {h} م", { l: fmt(n), w: fmt(w), h: fmt(h) }) };
  }
  // area
  const shapes = areasOf(m);
  if (to === "count") return { qty: shapes.filter((a) => !a.sub).length, note: translate("عدد الأشكال المرسومة") };
  if (to === "length") {
    if (pc.side === "long") {
      let total = 0;
      for (const a of shapes) {
        const mpp = ctx.scaleOf(a.page);
        if (!a.sub && mpp !== null) total += longestSide(a.poly) * mpp;
      }
      return { qty: round2(total), note: "" };
    }
    return { qty: own.perimeter, note: "" };
  }
  const t = p.h ?? 0;
  return { qty: round2(n * t), note: translate("المساحة {a} م² × السماكة {t} سم", { a: fmt(n), t: fmt(t * 100) }) };
}

// ---- Doors and windows -------------------------------------------------------------------------

export const DOOR_ELEMENT = "door";
export const WINDOW_ELEMENT = "window";
export const DEFAULT_WINDOW = { w: 1.2, h: 1.5 };
export const DEFAULT_DOOR = { w: 0.9, h: 2.1 };

const DOOR_WORDS = /door|(?<![\p{L}])d\s*\d|باب|أبواب|ابواب/iu;
const WINDOW_WORDS = /window|win|(?<![\p{L}])w\s*\d|نافذ|نوافذ|شباك|شبابيك|واجه(?:ة|ات) زجاج/iu;

export type Opening = "door" | "window";

/** Whether a count item is a door or a window item, and which. */
export function openingKind(m: Meas): Opening | null {
  if (kindOf(m) !== "count") return null;
  if (m.el === DOOR_ELEMENT) return "door";
  if (m.el === WINDOW_ELEMENT) return "window";
  if (typeof m.el === "string" && m.el !== "") return null;
  const text = `${str(m.name)} ${str(m.desc)}`;
  if (WINDOW_WORDS.test(text)) return "window";
  if (DOOR_WORDS.test(text)) return "door";
  return null;
}

const SIZE = /(\d+(?:\.\d+)?)\s*[×xX*]\s*(\d+(?:\.\d+)?)/;

/** A width and height written in a text, in metres (a number above 10 is in cm). */
export function sizeInText(text: string): { w: number; h: number } | null {
  const m = SIZE.exec(text);
  if (!m) return null;
  const fix = (v: number) => (v > 10 ? v / 100 : v);
  const w = fix(Number(m[1])), h = fix(Number(m[2]));
  return w > 0 && h > 0 && w <= 10 && h <= 10 ? { w, h } : null;
}

/** One row of the project's openings schedule (sizes in cm). */
export interface ScheduleRow { code: string; w: number; h: number; desc?: string }

export const DOOR_WINDOW_TYPE = "dw";

/** The size of a door or window item by the opening size rule; `dflt` when the default size was taken. */
export function openingSizeOf(m: Meas, schedule: readonly ScheduleRow[] = []): { w: number; h: number; dflt: boolean } {
  const kind = openingKind(m) ?? "door";
  const written = sizeInText(str(m.desc)) ?? sizeInText(str(m.name));
  if (written) return { ...written, dflt: false };
  if (m.qt === DOOR_WINDOW_TYPE) {
    const tv = isObj(m.tv) ? m.tv : {};
    const dflt = kind === "window" ? DEFAULT_WINDOW : DEFAULT_DOOR;
    let w = pos(tv.w), h = pos(tv.h);
    const code = str(m.code).trim().toLowerCase();
    const row = code ? schedule.find((r) => r.code.trim().toLowerCase() === code) : undefined;
    const missing = (v: number | null, d: number) => v === null || Math.abs(v - d * 100) < 0.05;
    if (row) {
      if (missing(w, dflt.w)) w = pos(row.w);
      if (missing(h, dflt.h)) h = pos(row.h);
    }
    if (w !== null && h !== null) return { w: w / 100, h: h / 100, dflt: false };
  }
  return { ...(kind === "window" ? DEFAULT_WINDOW : DEFAULT_DOOR), dflt: true };
}

export interface ShapeFact {
  list: "areas" | "lines";
  index: number;
  page: number;
  name: string;
  sub: boolean;
  /** m² of an area shape, or metres of a line; null on a sheet without a scale. */
  size: number | null;
  /** Perimeter of an area shape in metres. */
  perimeter: number | null;
  /** The shape's bounding box in page points. */
  box: [number, number, number, number];
}

const bounds = (pts: readonly Point[]): [number, number, number, number] => {
  const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
};

/** Each drawn shape of an item with its own measure, by its index in the stored list. */
export function shapeFacts(m: Meas, scaleOf: ScaleOf): ShapeFact[] {
  const out: ShapeFact[] = [];
  const list = kindOf(m) === "area" ? "areas" : kindOf(m) === "length" ? "lines" : null;
  if (!list || !Array.isArray(m[list])) return out;
  (m[list] as unknown[]).forEach((raw, index) => {
    if (list === "areas") {
      const a = areasOf({ id: "", areas: [raw] })[0];
      if (!a) return;
      const mpp = scaleOf(a.page);
      const poly = xy(a.poly);
      out.push({
        list, index, page: a.page, name: a.name, sub: a.sub,
        size: a.printed ?? (mpp === null ? null : round2(unionArea([poly]) * mpp * mpp)),
        perimeter: mpp === null ? null : round2(unionPerimeter([poly]) * mpp), box: bounds(a.poly),
      });
    } else {
      const l = linesOf({ id: "", lines: [raw] })[0];
      if (!l) return;
      const mpp = scaleOf(l.page);
      out.push({ list, index, page: l.page, name: isObj(raw) ? str(raw.name) : "", sub: false, size: mpp === null ? null : round2(polylineLength(l.pts) * mpp), perimeter: null, box: bounds(l.pts) });
    }
  });
  return out;
}
