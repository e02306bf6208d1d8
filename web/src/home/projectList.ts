// The projects list: search, status filter and the sort keys.
import type { CompanyDb, Project } from "../data/model";
import { stageOrder, statusOf } from "./status";
import type { RecentOpen } from "./prefs";

export const SORT_KEYS = ["opened", "name", "created", "status", "stage", "client", "city", "lines"] as const;
export type SortKey = (typeof SORT_KEYS)[number];
export interface Sort {
  k: SortKey;
  asc: boolean;
}

const TEXT_KEYS: readonly SortKey[] = ["name", "client", "city", "stage"];
export const DEFAULT_SORT: Sort = { k: "opened", asc: false };

export function readSort(value: unknown): Sort {
  const v = value as Partial<Sort> | null;
  if (v && (SORT_KEYS as readonly string[]).includes(v.k as string) && typeof v.asc === "boolean") return { k: v.k!, asc: v.asc };
  return DEFAULT_SORT;
}

/** Clicking a key: the active one flips, another starts ascending for text and descending otherwise. */
export function clickSort(sort: Sort, k: SortKey): Sort {
  return sort.k === k ? { k, asc: !sort.asc } : { k, asc: TEXT_KEYS.includes(k) };
}

export function clientName(db: Pick<CompanyDb, "parties">, p: Project): string {
  return p.clientId ? db.parties.find((x) => x.id === p.clientId)?.name ?? "" : "";
}

export function createdMs(p: Project): number {
  const t = p.createdAt ? Date.parse(p.createdAt) : NaN;
  return Number.isFinite(t) ? t : 0;
}

export function sortValue(db: Pick<CompanyDb, "parties">, p: Project, k: SortKey, opened: ReadonlyMap<string, number>): string | number {
  switch (k) {
    case "opened": return opened.get(p.id) ?? createdMs(p);
    case "name": return p.name ?? "";
    case "created": return createdMs(p);
    case "status": return statusOf(p);
    case "stage": return stageOrder(p);
    case "client": return clientName(db, p);
    case "city": return p.city ?? "";
    case "lines": return p.lines.length;
  }
}

// Made on first sort, not while the program starts.
let collator: Intl.Collator | null = null;

export function compareValues(a: string | number, b: string | number): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  return (collator ??= new Intl.Collator("ar")).compare(String(a), String(b));
}

export interface ListQuery {
  text: string;
  status: string | null;
  sort: Sort;
}

export function listProjects(db: Pick<CompanyDb, "parties">, projects: readonly Project[], q: ListQuery, recent: readonly RecentOpen[]): Project[] {
  const needle = q.text.trim().toLowerCase();
  const opened = new Map(recent.map((r) => [r.id, r.at]));
  const kept = projects.filter((p) => {
    if (q.status && statusOf(p) !== q.status) return false;
    if (!needle) return true;
    return [p.name ?? "", clientName(db, p), p.city ?? ""].join(" ").toLowerCase().includes(needle);
  });
  const dir = q.sort.asc ? 1 : -1;
  return kept
    .map((p) => ({ p, v: sortValue(db, p, q.sort.k, opened) }))
    .sort((a, b) => dir * compareValues(a.v, b.v))
    .map((x) => x.p);
}

/** A recent project file's name as offered: no ".brs", "_" as blanks, blanks collapsed. */
export function fileLabel(name: string): string {
  return name.replace(/\.brs$/i, "").replace(/_/g, " ").replace(/\s+/g, " ").trim();
}

/** Whole calendar days from `at` to `now` (local time). */
export function daysSince(at: number, now: number): number {
  const a = new Date(at);
  const b = new Date(now);
  const day = (d: Date) => Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
  return Math.round((day(b) - day(a)) / 86_400_000);
}
