// The item list's rules: grouping by place, sorting, filters, multipliers, selection and the
// operations on several items (lock, delete, merge, split, move, reorder, approve, batch edit).
// Each operation answers a new list; the workspace records it as one undoable step.
import { translate } from "../../i18n";
import type { Meas, Places } from "../document";
import { PALETTE } from "../events";
import { isObj, kindOf, str } from "./quantity";
import { placeKeyOf } from "./rows";
import { MULT_MAX } from "./handoff";

export const NO_PLACE = "بلا مبنى ولا دور";
export const SORT_KEY = "brs-tk-sort";
export const CARD_POS_KEY = "brs-tk-cardpos";
export const PALETTE_KEY = "brs-tk-palette";
export type SortBy = "place" | "division" | "color" | "desc" | "code";
const SORTS: readonly SortBy[] = ["place", "division", "color", "desc", "code"];

export function readSort(stored: string | null): SortBy {
  return SORTS.includes(stored as SortBy) ? (stored as SortBy) : "place";
}

export function readCardPos(stored: string | null): "inline" | "panel" {
  return stored === "inline" ? "inline" : "panel";
}

/** The user's colours: "#" and six hex digits, anything else dropped. */
export function readPalette(stored: string | null): string[] {
  try {
    const v: unknown = JSON.parse(stored ?? "[]");
    return Array.isArray(v) ? [...new Set(v.filter((c): c is string => typeof c === "string" && /^#[0-9a-fA-F]{6}$/.test(c)).map((c) => c.toLowerCase()))] : [];
  } catch {
    return [];
  }
}

export interface Group { key: string; label: string; items: Meas[]; folded: boolean }

export function placeLabel(m: Meas): string {
  const b = str(m.bldg).trim(), f = str(m.floor).trim();
  return b || f ? [b, f].filter(Boolean).join(" › ") : translate(NO_PLACE);
}

/** Items grouped by place in the user's order of groups (others after, in list order). */
export function groupByPlace(items: readonly Meas[], places: Places): Group[] {
  const groups = new Map<string, Group>();
  const folded = new Set(places.folded.filter((x): x is string => typeof x === "string"));
  for (const m of items) {
    const key = placeKeyOf(m);
    if (!groups.has(key)) groups.set(key, { key, label: placeLabel(m), items: [], folded: folded.has(key) });
    groups.get(key)!.items.push(m);
  }
  const order = places.order ?? [];
  const rank = (k: string) => {
    const i = order.indexOf(k);
    return i < 0 ? order.length : i;
  };
  return [...groups.values()].map((g, i) => ({ g, i })).sort((a, b) => rank(a.g.key) - rank(b.g.key) || a.i - b.i).map((x) => x.g);
}

/** The list order of a sort other than by place. */
export function sorted(items: readonly Meas[], by: SortBy): Meas[] {
  if (by === "place") return [...items];
  const field = by === "division" ? "division" : by === "color" ? "color" : by === "desc" ? "desc" : "code";
  return items.map((m, i) => ({ m, i })).sort((a, b) => str(a.m[field]).localeCompare(str(b.m[field]), "ar") || a.i - b.i).map((x) => x.m);
}

export interface ListFilter {
  div?: string;
  place?: string;
  kind?: string;
  el?: string;
  /** Only items with dimensions. */
  dim?: boolean;
  ids?: ReadonlySet<string>;
  /** The current discipline's elements, when the list shows only that discipline (free items stay). */
  discipline?: (m: Meas) => boolean;
}

const hasDims = (m: Meas) => isObj(m.size) || isObj(m.pc) || isObj(m.wall) || isObj(m.tv);

export function filtered(items: readonly Meas[], f: ListFilter): Meas[] {
  return items.filter((m) =>
    (!f.div || str(m.division) === f.div) && (f.place === undefined || placeKeyOf(m) === f.place) && (!f.kind || m.kind === f.kind)
    && (!f.el || str(m.el) === f.el) && (!f.dim || hasDims(m)) && (!f.ids || f.ids.has(m.id)) && (!f.discipline || f.discipline(m)));
}

/** Sets a place's multiplier: whole numbers up to 200; 1 is not stored. */
export function setMultiplier(places: Places, key: string, value: number): Places {
  const v = Number.isFinite(value) ? Math.min(MULT_MAX, Math.max(1, Math.round(value))) : 1;
  const mult: Record<string, unknown> = {};
  for (const [k, x] of Object.entries(places.mult ?? {})) if (k !== key) mult[k] = x;
  if (v > 1) mult[key] = v;
  const next: Places = { ...places, mult };
  if (Object.keys(mult).length === 0) delete next.mult;
  return next;
}

export function toggleFold(places: Places, key: string): Places {
  const folded = places.folded.includes(key) ? places.folded.filter((k) => k !== key) : [...places.folded, key];
  return { ...places, folded };
}

// ---- Selection ---------------------------------------------------------------------------------

export interface ClickMods { toggle: boolean; range: boolean }

/** The selection after a click on an item in the list (`order` is the list order). */
export function clickSelect(selected: readonly string[], clicked: string, mods: ClickMods, order: readonly string[]): string[] {
  if (mods.range && selected.length > 0) {
    const from = order.indexOf(selected[selected.length - 1]!), to = order.indexOf(clicked);
    if (from >= 0 && to >= 0) {
      const [a, b] = from <= to ? [from, to] : [to, from];
      return [...new Set([...selected, ...order.slice(a, b + 1)])];
    }
  }
  if (mods.toggle) return selected.includes(clicked) ? selected.filter((id) => id !== clicked) : [...selected, clicked];
  return [clicked];
}

// ---- Operations --------------------------------------------------------------------------------

export interface Done { meas: Meas[]; notice: string }

/** Locks the selection when any of it is unlocked, else unlocks it. */
export function toggleLock(meas: readonly Meas[], ids: readonly string[]): Done {
  const chosen = meas.filter((m) => ids.includes(m.id));
  const lock = chosen.some((m) => m.locked !== true);
  const out = meas.map((m) => {
    if (!ids.includes(m.id)) return m;
    if (lock) return { ...m, locked: true };
    const { locked: _, ...rest } = m;
    return rest as Meas;
  });
  return { meas: out, notice: lock ? translate("قُفل {n} بنداً.", { n: chosen.length }) : translate("فُتح قفل {n} بنداً.", { n: chosen.length }) };
}

export function unlockAll(meas: readonly Meas[]): Done {
  const n = meas.filter((m) => m.locked === true).length;
  if (n === 0) return { meas: [...meas], notice: translate("لا بنود مقفلة.") };
  return { meas: meas.map((m) => (m.locked === true ? (({ locked: _, ...rest }) => rest as Meas)(m) : m)), notice: translate("فُتح قفل {n} بنداً.", { n }) };
}

/** Removes the selected items; locked ones stay. */
export function removeItems(meas: readonly Meas[], ids: readonly string[]): Done {
  const gone = meas.filter((m) => ids.includes(m.id) && m.locked !== true);
  const kept = ids.length - gone.length;
  return {
    meas: meas.filter((m) => !gone.includes(m)),
    notice: kept > 0 ? translate("حُذف {n} بنداً، وبقي {k} مقفلاً.", { n: gone.length, k: kept }) : translate("حُذف {n} بنداً.", { n: gone.length }),
  };
}

const arr = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

/** Merges the selected items of one kind into the target (the first selected in list order unless given). */
export function mergeItems(meas: readonly Meas[], ids: readonly string[], target?: string): Done | { refused: string } {
  const chosen = meas.filter((m) => ids.includes(m.id));
  if (chosen.length < 2) return { refused: translate("اختر بندين أو أكثر لدمجها.") };
  const kinds = new Set(chosen.map((m) => m.kind));
  if (kinds.size > 1) return { refused: translate("لا تُدمج بنود من أنواع مختلفة (عدد وطول ومساحة).") };
  const into = chosen.find((m) => m.id === target) ?? chosen[0]!;
  const merged: Meas = { ...into };
  let hits = arr(into.hits).slice();
  let off = arr(into.off).slice();
  let areas = arr(into.areas).slice();
  let lines = arr(into.lines).slice();
  for (const m of chosen) {
    if (m === into) continue;
    const shift = hits.length;
    off = [...off, ...arr(m.off).filter((i): i is number => typeof i === "number").map((i) => i + shift)];
    hits = [...hits, ...arr(m.hits)];
    areas = [...areas, ...arr(m.areas)];
    lines = [...lines, ...arr(m.lines)];
  }
  if (hits.length) merged.hits = hits;
  if (off.length) merged.off = off;
  if (areas.length) merged.areas = areas;
  if (lines.length) merged.lines = lines;
  const others = new Set(chosen.filter((m) => m !== into).map((m) => m.id));
  return { meas: meas.filter((m) => !others.has(m.id)).map((m) => (m === into ? merged : m)), notice: translate("دُمج {n} بنداً في «{d}».", { n: chosen.length, d: str(into.name) }) };
}

export type ShapeRef = { list: "areas" | "lines" | "hits"; index: number };

function takeShapes(m: Meas, shapes: readonly ShapeRef[]): { left: Meas; taken: Meas } {
  const left: Meas = { ...m };
  const taken: Meas = { id: "" };
  for (const list of ["areas", "lines", "hits"] as const) {
    const all = arr(m[list]);
    const pick = new Set(shapes.filter((s) => s.list === list).map((s) => s.index));
    if (!all.length) continue;
    left[list] = all.filter((_, i) => !pick.has(i));
    taken[list] = all.filter((_, i) => pick.has(i));
    if (list === "hits") {
      const off = arr(m.off).filter((i): i is number => typeof i === "number");
      const remap = (keep: (i: number) => boolean) => {
        const idx: number[] = [];
        all.forEach((_, i) => keep(i) && idx.push(i));
        return off.filter((i) => keep(i)).map((i) => idx.indexOf(i));
      };
      left.off = remap((i) => !pick.has(i));
      taken.off = remap((i) => pick.has(i));
    }
  }
  return { left, taken };
}

const NOT_COPIED = ["tpl", "tplScale", "named", "alts", "itemId", "locked", "aiKey", "aiQty", "libId"];

/** Chosen shapes of an item (not all of them) become a new item with the same fields. */
export function splitItem(meas: readonly Meas[], id: string, shapes: readonly ShapeRef[], newId: string): Done | { refused: string } {
  const m = meas.find((x) => x.id === id);
  if (!m) return { refused: translate("البند غير موجود.") };
  const total = arr(m.areas).length + arr(m.lines).length + arr(m.hits).length;
  if (shapes.length === 0 || shapes.length >= total) return { refused: translate("اختر بعض أشكال البند لا كلها.") };
  const { left, taken } = takeShapes(m, shapes);
  const first = shapes[0]!;
  const shapeName = str((arr(m[first.list])[first.index] as Record<string, unknown> | undefined)?.name);
  const item: Meas = { ...m, ...taken, id: newId, name: shapeName || `${str(m.name)} 2`, color: PALETTE[meas.length % PALETTE.length] };
  for (const k of NOT_COPIED) delete item[k];
  const at = meas.indexOf(m);
  const out = [...meas];
  out.splice(at, 1, left, item);
  return { meas: out, notice: translate("فُصل «{n}» بنداً.", { n: str(item.name) }) };
}

/** Moves chosen shapes of an item to another item of the same kind. */
export function moveShapes(meas: readonly Meas[], from: string, shapes: readonly ShapeRef[], to: string): Done | { refused: string } {
  const a = meas.find((x) => x.id === from), b = meas.find((x) => x.id === to);
  if (!a || !b || a === b) return { refused: translate("البند غير موجود.") };
  if (a.kind !== b.kind) return { refused: translate("لا تُنقل الأشكال إلا إلى بند من نوعها.") };
  const { left, taken } = takeShapes(a, shapes);
  const into: Meas = { ...b };
  const shift = arr(b.hits).length;
  for (const list of ["areas", "lines", "hits"] as const) if (arr(taken[list]).length) into[list] = [...arr(b[list]), ...arr(taken[list])];
  if (arr(taken.off).length) into.off = [...arr(b.off), ...arr(taken.off).map((i) => (i as number) + shift)];
  return { meas: meas.map((m) => (m === a ? left : m === b ? into : m)), notice: translate("نُقل {n} شكلاً إلى «{d}».", { n: shapes.length, d: str(b.name) }) };
}

/** Swaps an item with the nearest item of the same place above (-1) or below (1). */
export function moveItem(meas: readonly Meas[], id: string, dir: -1 | 1): Meas[] {
  const i = meas.findIndex((m) => m.id === id);
  if (i < 0) return [...meas];
  const key = placeKeyOf(meas[i]!);
  for (let j = i + dir; j >= 0 && j < meas.length; j += dir) {
    if (placeKeyOf(meas[j]!) !== key) continue;
    const out = [...meas];
    [out[i], out[j]] = [out[j]!, out[i]!];
    return out;
  }
  return [...meas];
}

/** Drops an item before (or after) another, taking that item's building and floor. */
export function dropItem(meas: readonly Meas[], id: string, onto: string, after: boolean): Meas[] {
  const m = meas.find((x) => x.id === id), t = meas.find((x) => x.id === onto);
  if (!m || !t || m === t) return [...meas];
  const moved: Meas = { ...m };
  for (const k of ["bldg", "floor"] as const) {
    if (str(t[k])) moved[k] = t[k];
    else delete moved[k];
  }
  const out = meas.filter((x) => x !== m);
  out.splice(out.indexOf(t) + (after ? 1 : 0), 0, moved);
  return out;
}

/** Approves items awaiting review (all of them without ids). */
export function approve(meas: readonly Meas[], ids?: readonly string[]): Meas[] {
  return meas.map((m) => (m.pending === true && (!ids || ids.includes(m.id)) ? (({ pending: _, ...rest }) => rest as Meas)(m) : m));
}

export const removePending = (meas: readonly Meas[]): Meas[] => meas.filter((m) => m.pending !== true);

export const BATCH_FIELDS = ["floor", "bldg", "code", "division", "desc", "color"] as const;
export type BatchField = (typeof BATCH_FIELDS)[number];

/** The typed fields applied to every selected item (an empty field is left alone). */
export function batchEdit(meas: readonly Meas[], ids: readonly string[], fields: Partial<Record<BatchField, string>>): Meas[] {
  const set = Object.entries(fields).filter(([k, v]) => BATCH_FIELDS.includes(k as BatchField) && typeof v === "string" && v.trim() !== "");
  if (!set.length) return [...meas];
  return meas.map((m) => (ids.includes(m.id) ? { ...m, ...Object.fromEntries(set.map(([k, v]) => [k, k === "color" ? v!.trim().toLowerCase() : v!.trim()])) } : m));
}

/** Gives an item a colour; every selected item when it is one of several selected. */
export function recolour(meas: readonly Meas[], id: string, colour: string, selected: readonly string[]): Meas[] {
  const ids = selected.length > 1 && selected.includes(id) ? selected : [id];
  return meas.map((m) => (ids.includes(m.id) ? { ...m, color: colour.toLowerCase() } : m));
}

export function itemKindLabel(m: Meas): string {
  const k = kindOf(m);
  return k === "count" ? translate("عدد") : k === "length" ? translate("طول") : k === "area" ? translate("مساحة") : "";
}
