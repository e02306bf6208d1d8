// Room areas printed on the sheet ("A=12.5 m²"), and the check of a scale against them.
import type { PageViewport } from "pdfjs-dist";
import type { TextItem } from "../pdf/text";

export interface PrintedArea {
  v: number;
  x: number;
  y: number;
}

const NUMBER = String.raw`(\d{1,4}(?:[.,]\d{1,2})?)`;
const UNIT = String.raw`(?:m²|m2|m[\uFFFD\uE000-\uF8FF]|sq\.?\s?m|م²|م2)`;
// The label is what makes a bare number an area; without it a unit must follow.
const LABEL_FORM = new RegExp(String.raw`^(?:A|AREA|S|مساحة|م)\s*[=:]?\s*${NUMBER}\s*(?:${UNIT}|m)?$`, "iu");
const BARE_FORM = new RegExp(String.raw`^${NUMBER}\s*${UNIT}$`, "iu");

export function readPrintedArea(text: string, computed?: number): number | null {
  const s = text.trim();
  const m = LABEL_FORM.exec(s) ?? BARE_FORM.exec(s);
  if (!m) return null;
  const v = Number(m[1].replace(",", "."));
  if (!(v > 0)) return null;
  if (computed !== undefined && computed > 0 && (v < 0.5 * computed || v > 2 * computed)) return null;
  return v;
}

interface Run {
  s: string;
  sx: number;
  sy: number;
  ex: number;
  ey: number;
  h: number;
}

type ToView = Pick<PageViewport, "convertToViewportPoint">;

export function printedAreasOf(items: readonly TextItem[], view: ToView): PrintedArea[] {
  const runs: Run[] = items.map((it) => {
    const [a, b, , , e, f] = it.t;
    const al = Math.hypot(a, b) || 1;
    const [sx, sy] = view.convertToViewportPoint(e, f);
    const [ex, ey] = view.convertToViewportPoint(e + (a / al) * it.w, f + (b / al) * it.w);
    return { s: it.s, sx, sy, ex, ey, h: it.h || 1 };
  });
  const successor = runs.map((r, i) => {
    const dx = r.ex - r.sx, dy = r.ey - r.sy;
    return runs.findIndex((o, j) => {
      if (j === i || Math.hypot(o.sx - r.ex, o.sy - r.ey) > 1.5 * r.h) return false;
      const ox = o.ex - o.sx, oy = o.ey - o.sy;
      return Math.abs(dx * oy - dy * ox) <= 0.1 * Math.hypot(dx, dy) * Math.hypot(ox, oy);
    });
  });
  const used = new Set<number>();
  const out: PrintedArea[] = [];
  runs.forEach((r, i) => {
    const chain = [i];
    while (chain.length < 3) {
      const n = successor[chain[chain.length - 1]];
      if (n < 0 || chain.includes(n)) break;
      chain.push(n);
    }
    for (let len = chain.length; len >= 1; len--) {
      const part = chain.slice(0, len);
      if (part.some((k) => used.has(k))) continue;
      const v = readPrintedArea(part.map((k) => runs[k].s).join(" "));
      if (v === null || v < 0.5) continue;
      const xs = part.flatMap((k) => [runs[k].sx, runs[k].ex]);
      const ys = part.flatMap((k) => [runs[k].sy, runs[k].ey]);
      part.forEach((k) => used.add(k));
      out.push({ v, x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2 - r.h / 2 });
      break;
    }
  });
  return out;
}

// A room traced at the assumed scale, with the texts that label it (from the room reader).
export interface MeasuredRoom {
  area: number;
  labels: readonly string[];
}

export interface AreaCheck {
  ratio: number;
  pct: number;
  rooms: number;
  of: number;
  scale: number;
}

export function areaRatioCheck(rooms: readonly MeasuredRoom[], scale: number): AreaCheck | null {
  const ratios: number[] = [];
  for (const room of rooms) {
    const printed = room.labels.map((l) => readPrintedArea(l, room.area)).filter((v): v is number => v !== null);
    if (printed.length !== 1 || printed[0] < 1 || room.area < 1) continue;
    ratios.push(printed[0] / room.area);
  }
  if (ratios.length < 4) return null;
  let group: number[] = [];
  for (const r of ratios) {
    const g = ratios.filter((x) => Math.abs(x - r) <= 0.08 * r);
    if (g.length > group.length) group = g;
  }
  if (group.length < 4 || group.length < 0.6 * ratios.length) return null;
  const sorted = group.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const r = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  if (Math.abs(r - 1) < 0.15) return null;
  return { ratio: r, pct: Math.round((r - 1) * 100), rooms: group.length, of: ratios.length, scale: Math.round(scale * Math.sqrt(r)) };
}
