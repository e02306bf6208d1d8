// Search and the quick filters of the BOQ table.

import type { Line } from "./model";
import { isPendingLine } from "./line";

export const FILTERS_FROM = 8;

export type Quick = "all" | "suggested" | "fresh" | "pending" | "queries";

export function hasQuery(line: Line): boolean {
  const q = line.qtyQuery;
  return typeof q === "string" ? q.trim() !== "" : !!q && typeof q === "object";
}

const QUICK: Record<Quick, (l: Line) => boolean> = {
  all: () => true,
  suggested: (l) => l.suggested === true,
  fresh: (l) => l.fresh === true,
  pending: isPendingLine,
  queries: hasQuery,
};

export function quickCounts(lines: readonly Line[]): Record<Quick, number> {
  const out = { all: lines.length, suggested: 0, fresh: 0, pending: 0, queries: 0 };
  for (const l of lines) for (const k of ["suggested", "fresh", "pending", "queries"] as const) if (QUICK[k](l)) out[k]++;
  return out;
}

export function matchesSearch(line: Line, search: string): boolean {
  const q = search.trim().toLocaleLowerCase();
  if (!q) return true;
  return [line.description, line.code, line.zone].some((v) => String(v ?? "").toLocaleLowerCase().includes(q));
}

export function passesQuick(line: Line, quick: Quick): boolean {
  return QUICK[quick](line);
}

export function showFilterBar(lineCount: number, active: boolean): boolean {
  return lineCount >= FILTERS_FROM || active;
}
