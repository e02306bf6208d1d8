// Rules of the take-off page for a project's drawings: names, kept copies, revisions, earlier
// measurements of a drawing with the same name, the last opened drawing and the linked folder's sheets.
import type { Drawing, Line, Project } from "../data/model";

export const COPY_LIMIT = 150 * 1024 * 1024;
export const LAST_OPENED_KEY = "brs-tk-last";
const TK = "tk:";

export type DrawingKind = "pdf" | "dxf" | "dwg";

export function kindOf(name: string): DrawingKind | null {
  const m = /\.(pdf|dxf|dwg)$/i.exec(name);
  return m ? (m[1]!.toLowerCase() as DrawingKind) : null;
}

/** The name shown: without ".pdf", ".dwg" or ".dxf"; CAD drawings keep a marker of their type. */
export function shownName(name: string): string {
  const kind = kindOf(name);
  const bare = kind ? name.slice(0, -4) : name;
  return kind === "dwg" || kind === "dxf" ? `${bare} (${kind.toUpperCase()})` : bare;
}

const sameName = (name: string) => name.replace(/\.(pdf|dxf|dwg)$/i, "").trim().toLowerCase();

// The program's dropped-files folder holds each dropped file under a 16-digit folder.
const DROPPED = /[\\/]dropped[\\/][0-9a-f]{16}[\\/][^\\/]+$/i;

export function isRealFile(path: string | undefined | null): boolean {
  return typeof path === "string" && path !== "" && !DROPPED.test(path);
}

export const drawingsOf = (p: Project): Drawing[] => (Array.isArray(p.drawings) ? p.drawings : []);

/** A copy is kept of a real file the project has no copy of yet, up to the limit. */
export function wantsCopy(p: Project, key: string, path: string | undefined, size: number): boolean {
  if (!isRealFile(path) || size > COPY_LIMIT) return false;
  return !drawingsOf(p).some((d) => d.key === key && typeof d.copy === "string" && d.copy !== "");
}

/** The take-off row ids of lines that came from a drawing. */
export function linesFrom(p: Project, key: string): Line[] {
  const prefix = `${TK}${key}:`;
  return (p.lines ?? []).filter((l) => typeof l.srcKey === "string" && l.srcKey.startsWith(prefix));
}

/** The drawing this file revises: the same path, another key, not yet replaced, with work on it. */
export function revisionOf(p: Project, path: string | undefined, key: string, measured: (key: string) => number): Drawing | null {
  if (!path) return null;
  const norm = normPath(path);
  for (const d of drawingsOf(p)) {
    if (d.key === key || d.replaced || !d.path || normPath(d.path) !== norm) continue;
    if (measured(d.key) > 0 || linesFrom(p, d.key).length > 0) return d;
  }
  return null;
}

/** Drawings of the same path that this file replaces (marked whatever the answer). */
export function replacedBy(p: Project, path: string | undefined, key: string): Drawing[] {
  if (!path) return [];
  const norm = normPath(path);
  return drawingsOf(p).filter((d) => d.key !== key && !d.replaced && d.path && normPath(d.path) === norm);
}

export interface StoredDoc {
  n: number;
  savedAt: number;
}

export interface Earlier {
  key: string;
  n: number;
  lines: number;
}

/**
 * Earlier measurements for a drawing name: the keys of project lines whose source names a drawing
 * of the same name, not a drawing of the project nor a removed one; the one with measurements and
 * the latest save wins.
 */
export function earlierFor(p: Project, name: string, key: string, docs: ReadonlyMap<string, StoredDoc>): Earlier | null {
  const want = sameName(name);
  const known = new Set([...drawingsOf(p).map((d) => d.key), ...(p.droppedDrawings ?? []), key]);
  const counts = new Map<string, number>();
  for (const l of p.lines ?? []) {
    const src = typeof l.srcKey === "string" ? l.srcKey : "";
    if (!src.startsWith(TK)) continue;
    const k = src.slice(TK.length).split(":")[0] ?? "";
    if (!k || known.has(k)) continue;
    const source = typeof l.qtySource === "string" ? l.qtySource : "";
    const at = source.indexOf(": ");
    const drawing = at >= 0 ? source.slice(at + 2) : source;
    if (sameName(drawing) !== want) continue;
    counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  let best: Earlier | null = null;
  let bestAt = -Infinity;
  for (const [k, lines] of counts) {
    const doc = docs.get(k);
    if (!doc || doc.n <= 0) continue;
    if (doc.savedAt > bestAt) {
      best = { key: k, n: doc.n, lines };
      bestAt = doc.savedAt;
    }
  }
  return best;
}

function readLast(storage: Pick<Storage, "getItem"> | null): Map<string, string> {
  const out = new Map<string, string>();
  try {
    const v: unknown = JSON.parse(storage?.getItem(LAST_OPENED_KEY) ?? "null");
    if (v && typeof v === "object" && !Array.isArray(v)) {
      for (const [k, key] of Object.entries(v)) if (typeof key === "string") out.set(k, key);
    }
  } catch {
    // a damaged entry counts as none
  }
  return out;
}

export function rememberLast(storage: Pick<Storage, "getItem" | "setItem"> | null, projectId: string, key: string): void {
  const map = readLast(storage);
  map.set(projectId, key);
  try {
    storage?.setItem(LAST_OPENED_KEY, JSON.stringify(Object.fromEntries(map)));
  } catch {
    // storage full or off: only the default choice is lost
  }
}

/** The drawing offered first: the one opened last, else the one added most recently. */
export function lastOpened(p: Project, storage: Pick<Storage, "getItem"> | null): Drawing | null {
  const list = drawingsOf(p).filter((d) => !d.replaced);
  const stored = readLast(storage).get(p.id);
  const hit = list.find((d) => d.key === stored);
  if (hit) return hit;
  let best: Drawing | null = null;
  for (const d of list) if (!best || (d.addedAt ?? "") > (best.addedAt ?? "")) best = d;
  return best;
}

/** "{mb}" of the large-file notice: megabytes with one decimal, at least 0.1. */
export function sizeMb(bytes: number): string {
  return Math.max(0.1, Math.round(bytes / 104857.6) / 10).toFixed(1);
}

export const normPath = (path: string) => path.replace(/\\/g, "/").toLowerCase();

export interface FolderSheet {
  path: string;
  name: string;
  drawing: Drawing | null;
}

/** The folder's drawings, each matched to a project drawing by path, else by name. */
export function folderSheets(p: Project, files: readonly { path: string; name: string }[]): FolderSheet[] {
  const list = drawingsOf(p);
  return files.filter((f) => kindOf(f.name) !== null).map((f) => {
    const byPath = list.find((d) => d.path && normPath(d.path) === normPath(f.path));
    const byName = byPath ?? list.find((d) => d.name.toLowerCase() === f.name.toLowerCase());
    return { path: f.path, name: f.name, drawing: byName ?? null };
  });
}

/** Dropped files: the first PDF or DXF opens; a DWG alone is refused (its conversion needs a picked path). */
export function dropChoice(names: readonly string[]): { open: number } | { refuse: "dwg" } | null {
  const at = names.findIndex((n) => kindOf(n) === "pdf" || kindOf(n) === "dxf");
  if (at >= 0) return { open: at };
  return names.some((n) => kindOf(n) === "dwg") ? { refuse: "dwg" } : null;
}
