// Display-only sorting and value filtering of the bill tables. The saved order of lines never changes.

import type { Line } from "./model";
import { isPendingLine } from "./line";
import { formatQty } from "./money";
import { isCustomId } from "./columns";

export interface SortState {
  id: string;
  dir: 1 | -1;
}

/** A stored sort state, or null for anything else. */
export function readSortState(stored: unknown): SortState | null {
  if (!stored || typeof stored !== "object") return null;
  const { id, dir } = stored as { id?: unknown; dir?: unknown };
  if (typeof id !== "string" || !id || (dir !== 1 && dir !== -1)) return null;
  return { id, dir };
}

/** Header click: none, ascending, descending, none. */
export function cycleSort(state: SortState | null, id: string): SortState | null {
  if (!state || state.id !== id) return { id, dir: 1 };
  return state.dir === 1 ? { id, dir: -1 } : null;
}

export function sortKey(table: "qty" | "price", projectId: string): string {
  return `brs-sort:${table}:${projectId}`;
}

/** The sort this device remembers for a project's table. */
export function storedSort(table: "qty" | "price", projectId: string): SortState | null {
  try {
    return readSortState(JSON.parse(localStorage.getItem(sortKey(table, projectId)) ?? "null"));
  } catch {
    return null;
  }
}

export function keepSort(table: "qty" | "price", projectId: string, s: SortState | null) {
  try {
    if (s) localStorage.setItem(sortKey(table, projectId), JSON.stringify(s));
    else localStorage.removeItem(sortKey(table, projectId));
  } catch {
    // A device without local storage simply forgets the sort.
  }
}

/** One collator for every table: natural (numeric) and case-insensitive. */
export const naturalCollator = new Intl.Collator(["ar", "en"], { numeric: true, sensitivity: "base" });

export function naturalCompare(a: string, b: string): number {
  return naturalCollator.compare(a, b);
}

export const TAKEOFF_PREFIX = "tk:";
export const FROM_DRAWING = "من المخطط";

export function isDrawingLine(line: Pick<Line, "srcKey">): boolean {
  return typeof line.srcKey === "string" && line.srcKey.startsWith(TAKEOFF_PREFIX);
}

function text(v: unknown): string {
  return typeof v === "string" ? v : typeof v === "number" && Number.isFinite(v) ? String(v) : "";
}

/** The text a quantity-table cell shows, as sorting and filtering see it. */
export function cellText(line: Line, id: string, t: (s: string) => string = (s) => s): string {
  switch (id) {
    case "code":
      return text(line.code);
    case "desc":
      return isDrawingLine(line) && line.tkName ? text(line.tkName) : text(line.description);
    case "unit":
      return t(text(line.unit));
    case "qty":
      return isPendingLine(line) ? "" : formatQty(line.qty);
    case "src":
      return isDrawingLine(line) ? t(FROM_DRAWING) : text(line.qtySource);
    case "zone":
      return text(line.zone).trim();
    case "breakdown":
      return text(line.breakdown);
    case "waste":
      return line.wastePct ? String(line.wastePct) : "";
    default:
      if (isCustomId(id) && line.extra && Object.prototype.hasOwnProperty.call(line.extra, id)) return text(line.extra[id]);
      return "";
  }
}

type Key = { kind: "num"; v: number } | { kind: "last" } | { kind: "text"; v: string };

function keyOf(line: Line, id: string, cell: (l: Line, id: string) => string): Key {
  if (id === "qty") return isPendingLine(line) ? { kind: "last" } : { kind: "num", v: line.qty };
  if (id === "waste") return { kind: "num", v: typeof line.wastePct === "number" && Number.isFinite(line.wastePct) ? line.wastePct : 0 };
  const s = cell(line, id).trim();
  return s ? { kind: "text", v: s } : { kind: "last" };
}

/**
 * Lines sorted for display. Pending quantities and empty texts stay last in both directions;
 * equal keys keep their previous order.
 */
export function sortLines<T extends Line>(lines: readonly T[], state: SortState | null, cell: (l: Line, id: string) => string = cellText): T[] {
  if (!state) return [...lines];
  const keyed = lines.map((l, i) => ({ l, i, k: keyOf(l, state.id, cell) }));
  keyed.sort((a, b) => {
    const ka = a.k, kb = b.k;
    if (ka.kind === "last" || kb.kind === "last") {
      if (ka.kind === kb.kind) return a.i - b.i;
      return ka.kind === "last" ? 1 : -1;
    }
    let c = 0;
    if (ka.kind === "num" && kb.kind === "num") c = ka.v - kb.v;
    else if (ka.kind === "text" && kb.kind === "text") c = naturalCompare(ka.v, kb.v);
    return c !== 0 ? c * state.dir : a.i - b.i;
  });
  return keyed.map((x) => x.l);
}

// Value filters. Up to the listing limit a filter keeps the values chosen; past it the filter keeps
// what was excluded, so that values the pop-up could not list are not dropped without a word.
export const FILTER_LIST_LIMIT = 400;

export type ValueFilter = { keep: string[] } | { drop: string[] };
export type Filters = Record<string, ValueFilter>;

export interface ValueCount {
  text: string;
  count: number;
}

/** Distinct cell texts with their counts: non-empty ones in natural order, then the empty one. */
export function distinctValues(lines: readonly Line[], id: string, cell: (l: Line, id: string) => string = cellText): ValueCount[] {
  const counts = new Map<string, number>();
  for (const l of lines) {
    const v = cell(l, id).trim();
    counts.set(v, (counts.get(v) ?? 0) + 1);
  }
  const out = [...counts].map(([text, count]) => ({ text, count }));
  out.sort((a, b) => (a.text === "" ? 1 : b.text === "" ? -1 : naturalCompare(a.text, b.text)));
  return out;
}

/** The values a pop-up lists for a search, at most the limit, with the total that matched. */
export function listedValues(values: readonly ValueCount[], search: string): { listed: ValueCount[]; total: number } {
  const q = search.trim().toLowerCase();
  const matched = q ? values.filter((v) => v.text.toLowerCase().includes(q)) : [...values];
  return { listed: matched.slice(0, FILTER_LIST_LIMIT), total: matched.length };
}

export function isSelected(filter: ValueFilter | undefined, value: string): boolean {
  if (!filter) return true;
  return "keep" in filter ? filter.keep.includes(value) : !filter.drop.includes(value);
}

/**
 * The filter made by applying a pop-up: `excluded` are the values the user left unticked.
 * Every value ticked removes the filter.
 */
export function makeFilter(all: readonly ValueCount[], excluded: ReadonlySet<string>): ValueFilter | null {
  const drop = all.filter((v) => excluded.has(v.text)).map((v) => v.text);
  if (drop.length === 0) return null;
  if (all.length > FILTER_LIST_LIMIT) return { drop };
  return { keep: all.filter((v) => !excluded.has(v.text)).map((v) => v.text) };
}

export function excludedOf(filter: ValueFilter | undefined, all: readonly ValueCount[]): Set<string> {
  if (!filter) return new Set();
  return new Set(all.filter((v) => !isSelected(filter, v.text)).map((v) => v.text));
}

export function passesFilters(line: Line, filters: Filters, cell: (l: Line, id: string) => string = cellText): boolean {
  for (const id of Object.keys(filters)) {
    if (!isSelected(filters[id], cell(line, id).trim())) return false;
  }
  return true;
}

export function withFilter(filters: Filters, id: string, f: ValueFilter | null): Filters {
  const out: Filters = { ...filters };
  if (f) out[id] = f;
  else delete out[id];
  return out;
}

/** Places a pop-up under its button, kept 8 px inside the window. */
export function placePopup(
  button: { left: number; right: number; bottom: number },
  size: { width: number; height: number },
  view: { width: number; height: number },
  rtl = true,
): { left: number; top: number } {
  const margin = 8;
  let left = rtl ? button.right - size.width : button.left;
  left = Math.max(margin, Math.min(left, view.width - margin - size.width));
  let top = button.bottom + 2;
  if (top + size.height > view.height - margin) top = Math.max(margin, view.height - margin - size.height);
  return { left, top };
}
