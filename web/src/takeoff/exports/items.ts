// The measured items as the exports see them: quantities, units, places and the counted positions
// left after exclusions. Stored records are outside input, so every field is checked here.
import { metresPerPoint, type Meas, type Point, type TakeoffState } from "../document";
import { multOf } from "../items/handoff";
import { measure } from "../items/quantity";
import { placeKeyOf } from "../items/rows";

export type Box = [number, number, number, number];

export interface Hit {
  page: number;
  cx: number;
  cy: number;
  box: Box;
  /** Degrees, from the turned symbol's corners; 0 without them. */
  rot: number;
  turned: boolean;
}

export interface AreaShape { page: number; poly: Point[]; sub: boolean; name?: string }
export interface LineShape { page: number; pts: Point[] }

export interface ExportItem {
  id: string;
  name: string;
  desc: string;
  code: string;
  division: string;
  kind: "count" | "length" | "area";
  color: string;
  mk: string;
  mks: string;
  bldg: string;
  floor: string;
  qty: number;
  unit: string;
  mult: number;
  hidden: boolean;
  hits: Hit[];
  areas: AreaShape[];
  lines: LineShape[];
  source: Meas;
}

export const UNIT_TEXT = { count: "عدد", length: "م.ط", area: "م²" } as const;
export const PLACE_JOIN = " › ";
export const MAX_ITEMS = 20_000;
const MAX_POINTS = 200_000;

const num = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const str = (v: unknown) => (typeof v === "string" ? v : "");
const isObj = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function points(v: unknown): Point[] {
  if (!Array.isArray(v)) return [];
  const out: Point[] = [];
  for (const p of v.slice(0, MAX_POINTS)) if (Array.isArray(p) && num(p[0]) && num(p[1])) out.push([p[0], p[1]]);
  return out;
}

const pageOf = (v: unknown) => (num(v) && Number.isInteger(v) && v > 0 ? v : null);

function hitsOf(m: Meas): Hit[] {
  const off = new Set(Array.isArray(m.off) ? m.off.filter(num) : []);
  const out: Hit[] = [];
  (Array.isArray(m.hits) ? m.hits : []).forEach((h: unknown, i: number) => {
    if (off.has(i) || !isObj(h)) return;
    const page = pageOf(h.page);
    if (page === null || !num(h.cx) || !num(h.cy)) return;
    const b = Array.isArray(h.box) && h.box.length === 4 && h.box.every(num) ? (h.box as Box) : ([h.cx - 5, h.cy - 5, h.cx + 5, h.cy + 5] as Box);
    const q = points(h.quad);
    const turned = q.length === 4;
    const rot = turned ? (Math.atan2(q[1]![1] - q[0]![1], q[1]![0] - q[0]![0]) * 180) / Math.PI : 0;
    out.push({ page, cx: h.cx, cy: h.cy, box: [Math.min(b[0], b[2]), Math.min(b[1], b[3]), Math.max(b[0], b[2]), Math.max(b[1], b[3])], rot, turned });
  });
  return out;
}

export function centroid(poly: readonly Point[]): Point {
  let a = 0, x = 0, y = 0;
  for (let i = 0; i < poly.length; i++) {
    const p = poly[i]!, q = poly[(i + 1) % poly.length]!;
    const c = p[0] * q[1] - q[0] * p[1];
    a += c;
    x += (p[0] + q[0]) * c;
    y += (p[1] + q[1]) * c;
  }
  if (Math.abs(a) < 1e-9) {
    const n = poly.length || 1;
    return [poly.reduce((s, p) => s + p[0], 0) / n, poly.reduce((s, p) => s + p[1], 0) / n];
  }
  return [x / (3 * a), y / (3 * a)];
}

export function insidePolygon(p: Point, poly: readonly Point[]): boolean {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const a = poly[i]!, b = poly[j]!;
    if (a[1] > p[1] !== b[1] > p[1] && p[0] < ((b[0] - a[0]) * (p[1] - a[1])) / (b[1] - a[1]) + a[0]) inside = !inside;
  }
  return inside;
}

export interface ItemOptions {
  /** The sheet's scale denominator: the user's or the detected one; null without one. */
  scaleOf: (page: number) => number | null;
  /** The repetition multiplier of a place; 1 by default. */
  multiplierOf?: (bldg: string, floor: string) => number;
}

/** The place multiplier stored in the document, by the item list's place key. */
export function storedMultiplier(state: Pick<TakeoffState, "places">): (bldg: string, floor: string) => number {
  const of = multOf(state.places);
  return (bldg, floor) => of(placeKeyOf({ id: "", bldg, floor }));
}

const KINDS = new Set(["count", "length", "area"]);

/** The exportable items of the document, in list order. */
export function exportItems(meas: readonly Meas[], opts: ItemOptions): ExportItem[] {
  const mult = opts.multiplierOf ?? (() => 1);
  const out: ExportItem[] = [];
  for (const m of meas.slice(0, MAX_ITEMS)) {
    const kind = KINDS.has(m.kind as string) ? (m.kind as ExportItem["kind"]) : Array.isArray(m.hits) ? "count" : Array.isArray(m.lines) ? "length" : "area";
    const areas: AreaShape[] = (Array.isArray(m.areas) ? m.areas : []).flatMap((a: unknown) => {
      if (!isObj(a)) return [];
      const page = pageOf(a.page), poly = points(a.poly);
      return page !== null && poly.length >= 3 ? [{ page, poly, sub: a.sub === true, ...(typeof a.name === "string" ? { name: a.name } : {}) }] : [];
    });
    const lines: LineShape[] = (Array.isArray(m.lines) ? m.lines : []).flatMap((l: unknown) => {
      if (!isObj(l)) return [];
      const page = pageOf(l.page), pts = points(l.pts);
      return page !== null && pts.length >= 2 ? [{ page, pts }] : [];
    });
    const bldg = str(m.bldg), floor = str(m.floor);
    const item: ExportItem = {
      id: m.id, name: str(m.name), desc: str(m.desc), code: str(m.code).trim(), division: str(m.division), kind,
      color: str(m.color) || "#d97706", mk: str(m.mk) || "sq", mks: str(m.mks) || "m", bldg, floor,
      qty: 0, unit: UNIT_TEXT[kind], mult: mult(bldg, floor), hidden: m.hidden === true,
      hits: kind === "count" ? hitsOf(m) : [], areas: kind === "area" ? areas : [], lines: kind === "length" ? lines : [], source: m,
    };
    // the item list's own measure: overlapping shapes once, printed areas, subtracted shapes
    item.qty = measure(m, (p) => {
      const sc = opts.scaleOf(p);
      return sc ? metresPerPoint(sc) : null;
    }).qty;
    out.push(item);
  }
  return out;
}

export function placeLabel(item: Pick<ExportItem, "bldg" | "floor">): string {
  return [item.bldg, item.floor].filter(Boolean).join(PLACE_JOIN);
}

/** The sheets an item has shapes on, ascending. */
export function itemPages(item: ExportItem): number[] {
  return [...new Set([...item.hits.map((h) => h.page), ...item.areas.map((a) => a.page), ...item.lines.map((l) => l.page)])].sort((a, b) => a - b);
}

export const hasShapes = (item: ExportItem, page?: number) =>
  page === undefined ? itemPages(item).length > 0 : itemPages(item).includes(page);
