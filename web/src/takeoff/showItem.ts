// Bringing an item into view: the page that holds it and the box of its shapes there, its counted
// positions one after the other, and the item behind a line of the project's bill.
import type { Meas } from "./document";
import { areasOf, countedHits, linesOf } from "./items/quantity";
import type { QtyRow } from "./items/rows";

export type Box = [number, number, number, number];

const grow = (b: Box | null, x0: number, y0: number, x1: number, y1: number): Box =>
  b ? [Math.min(b[0], x0), Math.min(b[1], y0), Math.max(b[2], x1), Math.max(b[3], y1)] : [x0, y0, x1, y1];

function boxOn(m: Meas, page: number): { box: Box; points: number } | null {
  let box: Box | null = null;
  let points = 0;
  for (const a of areasOf(m)) if (a.page === page) for (const [x, y] of a.poly) { box = grow(box, x, y, x, y); points++; }
  for (const l of linesOf(m)) if (l.page === page) for (const [x, y] of l.pts) { box = grow(box, x, y, x, y); points++; }
  for (const h of countedHits(m)) if (h.page === page) { box = grow(box, h.box[0], h.box[1], h.box[2], h.box[3]); points++; }
  return box ? { box, points } : null;
}

/**
 * Where an item shows: the current page when it has something there, else the first shown page with a
 * shape, an area or a counted position of it. `single` is true for an item of at most two points.
 */
export function itemView(m: Meas, current: number, pages: readonly number[]): { page: number; box: Box; single: boolean } | null {
  for (const p of [current, ...pages.filter((x) => x !== current)]) {
    if (!pages.includes(p)) continue;
    const b = boxOn(m, p);
    if (b) return { page: p, box: b.box, single: b.points <= 2 };
  }
  return null;
}

/** The counted positions of an item in the order they are stepped through: by page, then as counted. */
export function countStops(m: Meas, pages: readonly number[]): { page: number; box: Box }[] {
  const hits = countedHits(m).filter((h) => pages.includes(h.page));
  return hits.map((h, i) => ({ h, i })).sort((a, b) => a.h.page - b.h.page || a.i - b.i).map(({ h }) => ({ page: h.page, box: h.box }));
}

/** The next stop from `at` (-1 before the first), wrapping around both ways. */
export function nextStop(at: number, n: number, step: 1 | -1): number {
  if (n <= 0) return -1;
  if (at < 0) return step === 1 ? 0 : n - 1;
  return (at + step + n) % n;
}

const norm = (s: unknown) => (typeof s === "string" ? s.trim() : "");

/**
 * The item behind a bill row: by the row id, by the item id before "#", among the items of a merged
 * row, by the row's marks, or, for a merged-by-description row, by the description.
 */
export function rowItem(meas: readonly Meas[], rows: readonly QtyRow[], rowId: string, desc = ""): Meas | null {
  const byId = new Map(meas.map((m) => [m.id, m]));
  const row = rows.find((r) => r.id === rowId);
  if (row) {
    const own = byId.get(row.card);
    if (own) return own;
  }
  const head = byId.get(rowId.split("#")[0]!);
  if (head) return head;
  if (row) {
    for (const id of [...(row.cards ?? []), ...(row.members ?? []).map((x) => x.split("#")[0]!)]) {
      const m = byId.get(id);
      if (m) return m;
    }
    for (const mark of row.marks) {
      const m = meas.find((x) => itemView(x, mark.page, [mark.page]) && (!mark.box || overlaps(boxOn(x, mark.page)!.box, mark.box)));
      if (m) return m;
    }
  }
  if (rowId.startsWith("std#")) {
    const want = norm(desc) || norm(row?.std) || norm(row?.name);
    if (want) return meas.find((m) => norm(m.std) === want || norm(m.desc) === want || norm(m.name) === want) ?? null;
  }
  return null;
}

const overlaps = (a: Box, b: readonly number[]) => a[0] <= b[2]! && b[0]! <= a[2] && a[1] <= b[3]! && b[1]! <= a[3];
