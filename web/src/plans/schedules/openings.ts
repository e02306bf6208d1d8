// Door and window schedules drawn as elevations: a row of tags (D1, D2 …) with their sizes under each.
import { asciiDigits, elementCode, letterCount, median, type SheetText } from "./codes";
import type { ScheduleUnit } from "./dimensions";
import { UNIT_METRES } from "./dimensions";

export interface OpeningRow { code: string; w: number; h: number; desc: string; qty: number }

const DESC_LABEL = /^(description|desc\.?|type|الوصف|وصف|النوع)$/i;
const QTY_LABEL = /^(quantity|qty|no\.?|nos|count|العدد|عدد|الكمية|كمية)$/i;
const OTHER_LABEL = /^(location|الموقع|المكان)$/i;
const labelOf = (s: string) => {
  const t = s.trim().replace(/[:：]$/, "").trim();
  return DESC_LABEL.test(t) ? "desc" : QTY_LABEL.test(t) ? "qty" : OTHER_LABEL.test(t) ? "other" : null;
};
const numberOf = (s: string) => {
  const t = asciiDigits(s).trim();
  return /^\d+(?:\.\d+)?$/.test(t) ? Number(t) : null;
};
const isVertical = (t: SheetText) => {
  const r = ((((t.r ?? 0) % 180) + 180) % 180);
  return Math.abs(r - 90) <= 15;
};

export function readOpeningSchedule(texts: readonly SheetText[]): OpeningRow[] {
  const codes = texts.filter((t) => elementCode(t.s));
  if (codes.length < 2) return [];
  const tallest = Math.max(...codes.map((c) => c.h));
  const tags = codes.filter((c) => c.h >= 0.7 * tallest).sort((a, b) => a.y - b.y);
  if (tags.length < 2) return [];
  // rows of tags
  const rows: SheetText[][] = [];
  for (const t of tags) {
    const row = rows.find((r) => Math.abs(r[0].y - t.y) <= 1.5 * Math.max(r[0].h, t.h));
    if (row) row.push(t);
    else rows.push([t]);
  }
  const tagSet = new Set(tags);
  const labels = texts.filter((t) => !tagSet.has(t) && labelOf(t.s));
  const others = texts.filter((t) => !tagSet.has(t) && !labelOf(t.s));
  const out: OpeningRow[] = [];
  const sizes: number[] = [];
  const seen = new Set<string>();
  const found: { code: string; hs: number[]; vs: number[]; desc: string; qty: number }[] = [];
  rows.sort((a, b) => a[0].y - b[0].y);
  for (let ri = 0; ri < rows.length; ri++) {
    const row = rows[ri].sort((a, b) => a.x - b.x);
    const rowY = median(row.map((t) => t.y));
    const hgt = median(row.map((t) => t.h));
    const gaps = row.slice(1).map((t, i) => t.x - row[i].x);
    const spacing = gaps.length ? median(gaps) : 40 * hgt;
    // labels below the tags: the elevations with their sizes stand above the tags
    const below = labels.length > 0 && labels.filter((l) => l.y > rowY).length >= labels.length / 2;
    // The texts of this row lie between it and the next row (or above it when the labels stand below the tags).
    const nextY = ri + 1 < rows.length ? median(rows[ri + 1].map((t) => t.y)) : Infinity;
    const prevY = ri > 0 ? median(rows[ri - 1].map((t) => t.y)) : -Infinity;
    const inBand = (t: SheetText) => (t.y > rowY && t.y < nextY) || (below && t.y < rowY && t.y > prevY);
    const half = spacing * (0.5 + 0.15);
    const columnOf = (t: SheetText) => {
      let best = -1, bd = Infinity;
      row.forEach((c, i) => { const d = Math.abs(t.x - c.x); if (d < bd) { bd = d; best = i; } });
      return bd <= half ? best : -1;
    };
    const bandLabel = (t: SheetText, kind: string) =>
      labels.some((l) => labelOf(l.s) === kind && l.x < t.x && Math.abs(l.y - t.y) <= 1.5 * Math.max(l.h, t.h) && (l.y > rowY) === (t.y > rowY));
    row.forEach((c, i) => {
      const code = elementCode(c.s)!;
      if (seen.has(code)) return;
      const mine = others.filter((t) => inBand(t) && columnOf(t) === i);
      const hs: number[] = [], vs: number[] = [];
      let desc = "", qty = 0;
      for (const t of mine) {
        if (bandLabel(t, "desc")) { if (letterCount(t.s) >= 2) desc = desc ? `${desc} ${t.s.trim()}` : t.s.trim(); continue; }
        const n = numberOf(t.s);
        if (bandLabel(t, "qty")) { if (n !== null) qty = n; continue; }
        if (n === null || n <= 0) continue;
        (isVertical(t) ? vs : hs).push(n);
      }
      if (!hs.length && !vs.length) return;
      seen.add(code);
      sizes.push(...hs, ...vs);
      found.push({ code, hs, vs, desc: desc.slice(0, 160), qty });
    });
  }
  if (found.length < 2) return [];
  const m = median(sizes);
  const unit: ScheduleUnit = m >= 300 ? "mm" : m >= 3 ? "cm" : "m";
  const f = UNIT_METRES[unit];
  const r = (v: number) => Math.round(v * f * 1e6) / 1e6;
  for (const x of found) {
    const w = x.hs.length ? Math.max(...x.hs) : 0;
    const h = x.vs.length ? Math.min(...x.vs) : 0;
    out.push({ code: x.code, w: r(w), h: r(h), desc: x.desc, qty: x.qty });
  }
  return out;
}
