// The column sets of the quantity and pricing tables, the stored layout merged with the
// defaults, and the pure layout operations the header and the columns dialog call.

import type { ColumnState } from "./model";

export interface ColumnDef {
  id: string;
  label: string;
  shown: boolean; // shown by default
  required?: boolean; // can never be hidden
  internal?: boolean; // a cost column, never for the client
}

export const CUSTOM_PREFIX = "c:";
export const CUSTOM_TITLE = "عمود إضافي";
export const MIN_WIDTH = 44;
export const MAX_WIDTH = 900;

export const QTY_COLUMNS: readonly ColumnDef[] = [
  { id: "code", label: "الرمز", shown: true },
  { id: "desc", label: "الوصف", shown: true, required: true },
  { id: "unit", label: "الوحدة", shown: true, required: true },
  { id: "qty", label: "الكمية", shown: true, required: true },
  { id: "src", label: "مصدر الكمية", shown: true },
  { id: "zone", label: "المنطقة", shown: false },
  { id: "breakdown", label: "التفصيل", shown: false },
  { id: "waste", label: "الهالك ٪", shown: false },
];

export const PRICE_COLUMNS: readonly ColumnDef[] = [
  { id: "code", label: "الرمز", shown: true },
  { id: "src", label: "مصدر الكمية", shown: false },
  { id: "zone", label: "المنطقة", shown: false },
  { id: "origin", label: "أصل البند", shown: false, internal: true },
  { id: "breakdown", label: "أجزاء البند من المخطط", shown: false },
  { id: "waste", label: "الهالك ٪", shown: false, internal: true },
  { id: "r:materials", label: "المواد للوحدة", shown: false, internal: true },
  { id: "r:labor", label: "العمالة للوحدة", shown: false, internal: true },
  { id: "r:equipment", label: "المعدات للوحدة", shown: false, internal: true },
  { id: "r:subcontract", label: "المقاول للوحدة", shown: false, internal: true },
  { id: "sources", label: "مصادر الأسعار", shown: false, internal: true },
  { id: "direct", label: "التكلفة المباشرة للوحدة", shown: true, internal: true },
];

/** Fixed columns of the pricing table, always shown, with their own labels. */
export const PRICE_FIXED_COLUMNS: readonly ColumnDef[] = [
  { id: "desc", label: "الوصف", shown: true, required: true },
  { id: "unit", label: "الوحدة", shown: true, required: true },
  { id: "qty", label: "الكمية", shown: true, required: true },
  { id: "price", label: "سعر الوحدة", shown: true, required: true },
  { id: "total", label: "الإجمالي", shown: true, required: true },
];

export function isCustomId(id: string): boolean {
  return typeof id === "string" && id.startsWith(CUSTOM_PREFIX) && id.length > CUSTOM_PREFIX.length;
}

export interface Column extends ColumnState {
  hidden: boolean;
  def: ColumnDef | null; // null for a custom column
}

function asStates(stored: unknown): ColumnState[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter((c): c is ColumnState => !!c && typeof c === "object" && typeof (c as ColumnState).id === "string");
}

function width(w: unknown): number | undefined {
  return typeof w === "number" && Number.isFinite(w) ? clampWidth(w) : undefined;
}

export function clampWidth(w: number): number {
  return Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, Math.round(w)));
}

/**
 * The layout in force: the stored list (known and custom ids, each once; required columns shown),
 * then every defined column it lacks, then for the price table the custom quantity columns it lacks.
 */
export function effectiveLayout(stored: unknown, defs: readonly ColumnDef[], customFromQty: unknown = []): Column[] {
  const byId = new Map(defs.map((d) => [d.id, d]));
  const out: Column[] = [];
  const seen = new Set<string>();
  for (const c of asStates(stored)) {
    const def = byId.get(c.id) ?? null;
    if ((!def && !isCustomId(c.id)) || seen.has(c.id)) continue;
    seen.add(c.id);
    const col: Column = { id: c.id, hidden: def?.required ? false : c.hidden === true, def };
    if (typeof c.name === "string") col.name = c.name;
    const w = width(c.w);
    if (w !== undefined) col.w = w;
    out.push(col);
  }
  for (const def of defs) if (!seen.has(def.id)) out.push({ id: def.id, hidden: !def.shown, def }), seen.add(def.id);
  for (const c of asStates(customFromQty)) {
    if (!isCustomId(c.id) || seen.has(c.id)) continue;
    seen.add(c.id);
    const col: Column = { id: c.id, hidden: true, def: null };
    if (typeof c.name === "string") col.name = c.name;
    out.push(col);
  }
  return out;
}

export function columnTitle(col: Pick<Column, "name" | "def">, t: (s: string) => string = (s) => s): string {
  if (col.name && col.name.trim()) return col.name;
  return col.def ? t(col.def.label) : t(CUSTOM_TITLE);
}

/** What is saved: the plain column states. */
export function toStored(cols: readonly Column[]): ColumnState[] {
  return cols.map((c) => {
    const s: ColumnState = { id: c.id, hidden: c.hidden };
    if (c.name !== undefined) s.name = c.name;
    if (c.w !== undefined) s.w = c.w;
    return s;
  });
}

export function moveBy(cols: readonly Column[], id: string, step: -1 | 1): Column[] {
  const i = cols.findIndex((c) => c.id === id);
  const j = i + step;
  if (i < 0 || j < 0 || j >= cols.length) return [...cols];
  const out = [...cols];
  [out[i], out[j]] = [out[j], out[i]];
  return out;
}

/** Drag: moving forward lands after the target, moving back lands before it. */
export function moveTo(cols: readonly Column[], id: string, targetId: string): Column[] {
  const from = cols.findIndex((c) => c.id === id);
  const to = cols.findIndex((c) => c.id === targetId);
  if (from < 0 || to < 0 || from === to) return [...cols];
  const out = [...cols];
  const [moved] = out.splice(from, 1);
  const target = out.findIndex((c) => c.id === targetId);
  out.splice(from < to ? target + 1 : target, 0, moved);
  return out;
}

export function toggleHidden(cols: readonly Column[], id: string): Column[] {
  return cols.map((c) => (c.id === id && !c.def?.required ? { ...c, hidden: !c.hidden } : c));
}

export function setHidden(cols: readonly Column[], id: string, hidden: boolean): Column[] {
  return cols.map((c) => (c.id === id && !c.def?.required ? { ...c, hidden } : c));
}

/** An empty name restores the default title; a custom column keeps its old name instead. */
export function rename(cols: readonly Column[], id: string, name: string): Column[] {
  const n = String(name ?? "").trim();
  return cols.map((c) => {
    if (c.id !== id) return c;
    if (n) return { ...c, name: n };
    if (!c.def) return c;
    const { name: _old, ...rest } = c;
    return rest;
  });
}

export function addCustom(cols: readonly Column[], name: string, newId: string): Column[] {
  const n = String(name ?? "").trim();
  if (!n) return [...cols];
  return [...cols, { id: CUSTOM_PREFIX + newId, name: n, hidden: false, def: null }];
}

export function removeCustom(cols: readonly Column[], id: string): Column[] {
  return isCustomId(id) ? cols.filter((c) => c.id !== id) : [...cols];
}

export function setWidth(cols: readonly Column[], id: string, w: number | undefined): Column[] {
  return cols.map((c) => {
    if (c.id !== id) return c;
    if (w === undefined) {
      const { w: _old, ...rest } = c;
      return rest;
    }
    return { ...c, w: clampWidth(w) };
  });
}

/** Width while resizing: right-to-left mirrors the mouse movement. */
export function resizedWidth(startWidth: number, dx: number, rtl: boolean): number {
  return clampWidth(startWidth + (rtl ? -dx : dx));
}

/** Lines holding a value in a custom column (the columns dialog asks before deleting it). */
export function customValueCount(lines: readonly { extra?: Record<string, string> }[], id: string): number {
  let n = 0;
  for (const l of lines) {
    const v = l.extra && Object.prototype.hasOwnProperty.call(l.extra, id) ? l.extra[id] : "";
    if (typeof v === "string" && v.trim() !== "") n++;
  }
  return n;
}
