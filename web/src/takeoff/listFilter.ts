// The item list's filter of an open take-off, shared by the list and the saved views: one per session,
// which a view sets when applied and writes back while it stays applied.
import { useSyncExternalStore } from "react";

/** The stored form of the filter (`vf` of a saved view): only texts and the dimensions flag. */
export interface ViewFilter {
  div?: string;
  place?: string;
  kind?: string;
  el?: string;
  dim?: boolean;
}

interface Cell {
  f: ViewFilter;
  listeners: Set<() => void>;
}

const cells = new WeakMap<object, Cell>();
const NONE: ViewFilter = {};

function cellOf(session: object): Cell {
  let c = cells.get(session);
  if (!c) cells.set(session, (c = { f: NONE, listeners: new Set() }));
  return c;
}

/** A stored filter as the list takes it: unknown fields and wrong types dropped. */
export function asViewFilter(v: unknown): ViewFilter {
  if (typeof v !== "object" || v === null || Array.isArray(v)) return {};
  const r = v as Record<string, unknown>;
  const out: ViewFilter = {};
  for (const k of ["div", "place", "kind", "el"] as const) if (typeof r[k] === "string") out[k] = r[k] as string;
  if (r.dim === true) out.dim = true;
  return out;
}

export const sameFilter = (a: ViewFilter, b: ViewFilter): boolean => JSON.stringify(asViewFilter(a)) === JSON.stringify(asViewFilter(b));

export const listFilterOf = (session: object): ViewFilter => cellOf(session).f;

export function setListFilter(session: object, f: ViewFilter): void {
  const c = cellOf(session);
  const next = asViewFilter(f);
  if (sameFilter(next, c.f)) return;
  c.f = next;
  c.listeners.forEach((l) => l());
}

export function useListFilter(session: object): [ViewFilter, (f: ViewFilter) => void] {
  const f = useSyncExternalStore((l) => {
    const c = cellOf(session);
    c.listeners.add(l);
    return () => c.listeners.delete(l);
  }, () => listFilterOf(session));
  return [f, (next) => setListFilter(session, next)];
}
