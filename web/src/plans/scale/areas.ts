// Room areas printed on the sheet ("A=12.5 m²"), and the check of a scale against them.
import type { PageViewport } from "pdfjs-dist";
import type { TextItem } from "../pdf/text";
import { CellTable } from "../cellTable";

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

// The runs' start points in cells about as big as the search round a run's end, so a sheet's texts are looked
// at a few at a time rather than all for each.
function startGrid(runs: readonly Run[]) {
  const hs = runs.map((r) => r.h).sort((a, b) => a - b);
  const c = Math.max(1, 1.5 * (hs[hs.length >> 1] ?? 1));
  const table = new CellTable(runs.length);
  const cellOf = runs.map((r) => {
    const i = Math.floor(r.sx / c), j = Math.floor(r.sy / c);
    table.add(i, j);
    return table.get(i, j);
  });
  // each cell's runs in reading order, packed in one array
  const start = new Int32Array(table.count + 1);
  for (const k of cellOf) start[k + 1]++;
  for (let k = 0; k < table.count; k++) start[k + 1] += start[k];
  const fill = start.slice(0, table.count);
  const list = new Int32Array(runs.length);
  cellOf.forEach((k, i) => (list[fill[k]++] = i));
  return {
    near(x: number, y: number, radius: number, visit: (i: number) => void) {
      const i0 = Math.floor((x - radius) / c), i1 = Math.floor((x + radius) / c), j0 = Math.floor((y - radius) / c), j1 = Math.floor((y + radius) / c);
      // a text far taller than most: fewer runs than cells to look at
      if ((i1 - i0 + 1) * (j1 - j0 + 1) > runs.length) {
        runs.forEach((_, k) => visit(k));
        return;
      }
      for (let i = i0; i <= i1; i++) {
        for (let j = j0; j <= j1; j++) {
          const k = table.get(i, j);
          if (k >= 0) for (let q = start[k]; q < start[k + 1]; q++) visit(list[q]);
        }
      }
    },
  };
}

export function printedAreasOf(items: readonly TextItem[], view: ToView): PrintedArea[] {
  const runs: Run[] = items.map((it) => {
    const [a, b, , , e, f] = it.t;
    const al = Math.hypot(a, b) || 1;
    const [sx, sy] = view.convertToViewportPoint(e, f);
    const [ex, ey] = view.convertToViewportPoint(e + (a / al) * it.w, f + (b / al) * it.w);
    return { s: it.s, sx, sy, ex, ey, h: it.h || 1 };
  });
  const starts = startGrid(runs);
  // the run that goes on where this one ends: the first in reading order that starts near its end, parallel to it
  const successor = runs.map((r, i) => {
    const dx = r.ex - r.sx, dy = r.ey - r.sy;
    let best = -1;
    starts.near(r.ex, r.ey, 1.5 * r.h, (j) => {
      if (j === i || (best >= 0 && j >= best)) return;
      const o = runs[j];
      if (Math.hypot(o.sx - r.ex, o.sy - r.ey) > 1.5 * r.h) return;
      const ox = o.ex - o.sx, oy = o.ey - o.sy;
      if (Math.abs(dx * oy - dy * ox) <= 0.1 * Math.hypot(dx, dy) * Math.hypot(ox, oy)) best = j;
    });
    return best;
  });
  const used = new Uint8Array(runs.length);
  // an area has a number in it: most texts of a sheet are no area
  const digits = runs.map((r) => /\d/.test(r.s));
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
      if (part.some((k) => used[k]) || !part.some((k) => digits[k])) continue;
      const v = readPrintedArea(part.map((k) => runs[k].s).join(" "));
      if (v === null || v < 0.5) continue;
      const xs = part.flatMap((k) => [runs[k].sx, runs[k].ex]);
      const ys = part.flatMap((k) => [runs[k].sy, runs[k].ey]);
      part.forEach((k) => (used[k] = 1));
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
