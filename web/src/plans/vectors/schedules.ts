// Tag schedules (door and window tables: D1, D2, W1 … stacked in a column) found from the text, so
// that counting leaves the tables out.
import type { TextRun } from "../pdf/text";
import type { Rect } from "./geometry";

const TAG = /^[A-Za-z\u0621-\u064A]{1,3}[-_. /]?\d{1,3}[A-Za-z]?$/;

interface Placed {
  run: TextRun;
  cx: number;
  cy: number;
  h: number;
  tag: boolean;
}

function placed(run: TextRun): Placed {
  const b = run.box;
  // Run boxes are 1.5 text heights tall (0.35 below the baseline, 1.15 above).
  return { run, cx: (b.x0 + b.x1) / 2, cy: (b.y0 + b.y1) / 2, h: (b.y1 - b.y0) / 1.5, tag: TAG.test(run.s) };
}

const median = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

export function tagScheduleRegions(runs: readonly TextRun[]): Rect[] {
  const all = runs.map(placed);
  const tags = all.filter((p) => p.tag);
  const used = new Set<Placed>();
  const regions: Rect[] = [];
  for (const t of tags) {
    if (used.has(t)) continue;
    const col = tags.filter((o) => Math.abs(o.cx - t.cx) <= Math.max(2, 0.8 * t.h)).sort((a, b) => a.cy - b.cy);
    if (col.length < 3 || new Set(col.map((c) => c.run.s)).size < 3) continue;
    const gaps: number[] = [];
    for (let i = 1; i < col.length; i++) if (col[i].cy - col[i - 1].cy > 0.5) gaps.push(col[i].cy - col[i - 1].cy);
    if (gaps.length < 2) continue;
    const g = median(gaps);
    if (Math.max(...gaps) > 1.6 * g || Math.min(...gaps) < 0.6 * g || g > 6 * t.h) continue;
    const rows = col.map((c) => c.cy);
    const onRow = (p: Placed) => rows.some((y) => Math.abs(p.cy - y) <= g / 2);
    const members = new Set(col);
    const others = all.filter((p) => !members.has(p) && onRow(p));
    // A text belongs to the table when texts in its own column of the table fill half the rows.
    const filled = others.filter((p) => {
      const rowsHit = rows.filter((y) => others.some((o) => Math.abs(o.cx - p.cx) <= g && Math.abs(o.cy - y) <= g / 2));
      return rowsHit.length >= col.length / 2;
    });
    let x0 = Math.min(...col.map((c) => c.run.box.x0));
    let x1 = Math.max(...col.map((c) => c.run.box.x1));
    for (const p of filled.filter((p) => p.run.box.x0 >= x0).sort((a, b) => a.run.box.x0 - b.run.box.x0)) {
      if (p.run.box.x0 - x1 > 10 * g) break;
      x1 = Math.max(x1, p.run.box.x1);
    }
    for (const p of filled.filter((p) => p.run.box.x1 <= x1).sort((a, b) => b.run.box.x1 - a.run.box.x1)) {
      if (x0 - p.run.box.x1 > 10 * g) break;
      x0 = Math.min(x0, p.run.box.x0);
    }
    const region = { x0: x0 - 2 * g, y0: rows[0] - g, x1: x1 + 4 * g, y1: rows[rows.length - 1] + g };
    col.forEach((c) => used.add(c));
    const inside = tags.filter((o) => !members.has(o) && o.cx >= region.x0 && o.cx <= region.x1 && o.cy >= region.y0 && o.cy <= region.y1);
    if (inside.length > col.length / 2) continue;
    regions.push(region);
  }
  return regions;
}
