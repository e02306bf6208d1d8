// The selected items of an open take-off, shared by the canvas and the item list: one selection per
// session, which either side sets and both follow.
import { useSyncExternalStore } from "react";

interface Cell {
  ids: readonly string[];
  listeners: Set<() => void>;
}

const cells = new WeakMap<object, Cell>();
const EMPTY: readonly string[] = [];

function cellOf(session: object): Cell {
  let c = cells.get(session);
  if (!c) cells.set(session, (c = { ids: EMPTY, listeners: new Set() }));
  return c;
}

export const selectionOf = (session: object): readonly string[] => cellOf(session).ids;

export function setSelection(session: object, ids: readonly string[] | ((now: readonly string[]) => readonly string[])): void {
  const c = cellOf(session);
  const next = typeof ids === "function" ? ids(c.ids) : ids;
  if (next.length === c.ids.length && next.every((id, i) => id === c.ids[i])) return;
  c.ids = [...new Set(next)];
  c.listeners.forEach((l) => l());
}

export function subscribeSelection(session: object, listener: () => void): () => void {
  const c = cellOf(session);
  c.listeners.add(listener);
  return () => c.listeners.delete(listener);
}

export function useSelection(session: object): [readonly string[], (ids: readonly string[] | ((now: readonly string[]) => readonly string[])) => void] {
  const ids = useSyncExternalStore((l) => subscribeSelection(session, l), () => selectionOf(session));
  return [ids, (next) => setSelection(session, next)];
}
