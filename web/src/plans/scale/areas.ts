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

type ToView = Pick<PageViewport, "convertToViewportPoint">;

// The k-th smallest of xs (reordering it), in time linear in its length: sorting every height of a large sheet
// to find the middle one grew faster than the sheet.
function middle(xs: Float64Array, k: number): number {
  let lo = 0, hi = xs.length - 1;
  while (lo < hi) {
    const p = xs[(lo + hi) >> 1];
    // three parts: below p, equal to it, above it (a sheet's heights are mostly equal)
    let lt = lo, i = lo, gt = hi;
    while (i <= gt) {
      const v = xs[i];
      if (v < p) { xs[i++] = xs[lt]; xs[lt++] = v; }
      else if (v > p) { xs[i] = xs[gt]; xs[gt--] = v; }
      else i++;
    }
    if (k < lt) hi = lt - 1;
    else if (k > gt) lo = gt + 1;
    else return p;
  }
  return xs[k];
}

// The runs' start points in cells about as big as the search round a run's end, so a sheet's texts are looked
// at a few at a time rather than all for each; each cell's runs in reading order, packed in one array.
function startGrid(sx: Float64Array, sy: Float64Array, h: Float64Array) {
  const n = sx.length;
  const c = Math.max(1, 1.5 * (n ? middle(h.slice(), n >> 1) : 1));
  const table = new CellTable(n);
  const cellOf = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const ci = Math.floor(sx[i] / c), cj = Math.floor(sy[i] / c);
    table.add(ci, cj);
    cellOf[i] = table.get(ci, cj);
  }
  const start = new Int32Array(table.count + 1);
  for (let i = 0; i < n; i++) start[cellOf[i] + 1]++;
  for (let k = 0; k < table.count; k++) start[k + 1] += start[k];
  const fill = start.slice(0, table.count);
  const list = new Int32Array(n);
  for (let i = 0; i < n; i++) list[fill[cellOf[i]]++] = i;
  return { c, table, start, list };
}

export function printedAreasOf(items: readonly TextItem[], view: ToView): PrintedArea[] {
  // The runs in flat arrays: a sheet has tens of thousands of texts, and an object per run, a callback per
  // neighbour and arrays per chain made the collector's work grow faster than the sheet.
  const n = items.length;
  const sx = new Float64Array(n), sy = new Float64Array(n), ex = new Float64Array(n), ey = new Float64Array(n), h = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const it = items[i], t = it.t;
    const a = t[0], b = t[1], e = t[4], f = t[5];
    const al = Math.hypot(a, b) || 1;
    const s = view.convertToViewportPoint(e, f);
    const end = view.convertToViewportPoint(e + (a / al) * it.w, f + (b / al) * it.w);
    sx[i] = s[0]; sy[i] = s[1]; ex[i] = end[0]; ey[i] = end[1]; h[i] = it.h || 1;
  }
  const { c, table, start, list } = startGrid(sx, sy, h);
  // the run that goes on where this one ends: the first in reading order that starts near its end, parallel to it
  const successor = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const x = ex[i], y = ey[i], radius = 1.5 * h[i];
    const dx = x - sx[i], dy = y - sy[i];
    const dl = Math.hypot(dx, dy);
    let best = -1;
    const i0 = Math.floor((x - radius) / c), i1 = Math.floor((x + radius) / c), j0 = Math.floor((y - radius) / c), j1 = Math.floor((y + radius) / c);
    // a text far taller than most: fewer runs than cells to look at
    const all = (i1 - i0 + 1) * (j1 - j0 + 1) > n;
    for (let ci = all ? 0 : i0; ci <= (all ? 0 : i1); ci++) {
      for (let cj = all ? 0 : j0; cj <= (all ? 0 : j1); cj++) {
        let q = 0, qe = n;
        if (!all) {
          const k = table.get(ci, cj);
          if (k < 0) continue;
          q = start[k]; qe = start[k + 1];
        }
        for (; q < qe; q++) {
          const j = all ? q : list[q];
          if (j === i || (best >= 0 && j >= best)) continue;
          if (Math.hypot(sx[j] - x, sy[j] - y) > radius) continue;
          const ox = ex[j] - sx[j], oy = ey[j] - sy[j];
          if (Math.abs(dx * oy - dy * ox) <= 0.1 * dl * Math.hypot(ox, oy)) best = j;
        }
      }
    }
    successor[i] = best;
  }
  const used = new Uint8Array(n);
  // an area has a number in it: most texts of a sheet are no area
  const digits = new Uint8Array(n);
  for (let i = 0; i < n; i++) digits[i] = /\d/.test(items[i].s) ? 1 : 0;
  const out: PrintedArea[] = [];
  const chain = [0, 0, 0];
  for (let i = 0; i < n; i++) {
    chain[0] = i;
    let len = 1;
    while (len < 3) {
      const next = successor[chain[len - 1]];
      if (next < 0 || next === chain[0] || (len > 1 && next === chain[1])) break;
      chain[len++] = next;
    }
    for (; len >= 1; len--) {
      let anyUsed = false, anyDigit = false;
      for (let q = 0; q < len; q++) {
        if (used[chain[q]]) anyUsed = true;
        if (digits[chain[q]]) anyDigit = true;
      }
      if (anyUsed || !anyDigit) continue;
      let text = items[chain[0]].s;
      for (let q = 1; q < len; q++) text += " " + items[chain[q]].s;
      const v = readPrintedArea(text);
      if (v === null || v < 0.5) continue;
      let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
      for (let q = 0; q < len; q++) {
        const k = chain[q];
        x0 = Math.min(x0, sx[k], ex[k]); x1 = Math.max(x1, sx[k], ex[k]);
        y0 = Math.min(y0, sy[k], ey[k]); y1 = Math.max(y1, sy[k], ey[k]);
        used[k] = 1;
      }
      out.push({ v, x: (x0 + x1) / 2, y: (y0 + y1) / 2 - h[i] / 2 });
      break;
    }
  }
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
