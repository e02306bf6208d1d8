// Helpers of the named actions: records replaced by id, one project edited at a
// time, and maps keyed by outside text kept free of prototype keys.

import { change } from "../store";
import type { CompanyDb, Line, Project } from "../model";

export function upsert<T extends { id: string }>(list: readonly T[] | undefined, rec: T): T[] {
  const out = [...(list ?? [])];
  const at = out.findIndex((r) => r.id === rec.id);
  if (at >= 0) out[at] = rec;
  else out.push(rec);
  return out;
}

/** Runs a change that answers nothing. */
export function edit(fn: (db: CompanyDb) => CompanyDb): void {
  change((db) => [fn(db), undefined]);
}

// Where each project sits, per projects array. Replacing a project keeps every
// position, so the index carries over to the new array and an edit does not
// have to visit every project of a large company.
const positions = new WeakMap<readonly Project[], Map<string, number>>();

export function projectIndex(projects: readonly Project[], id: string): number {
  let map = positions.get(projects);
  if (!map) {
    map = new Map();
    for (let i = 0; i < projects.length; i++) if (!map.has(projects[i]!.id)) map.set(projects[i]!.id, i);
    positions.set(projects, map);
  }
  return map.get(id) ?? -1;
}

export function replaceProject(db: CompanyDb, project: Project, at = projectIndex(db.projects, project.id)): CompanyDb {
  if (at < 0 || db.projects[at] === project) return db;
  const projects = db.projects.slice();
  projects[at] = project;
  const map = positions.get(db.projects);
  if (map && db.projects[at]!.id === project.id) positions.set(projects, map);
  return { ...db, projects };
}

/**
 * Edits one project. The function answers the new project (or the same one when
 * nothing changed) and a value; an unknown project changes nothing and answers `none`.
 */
export function onProject<R>(id: string, none: R, fn: (p: Project, db: CompanyDb) => [Project, R]): R {
  return change((db) => {
    const at = projectIndex(db.projects, id);
    const p = db.projects[at];
    if (!p) return [db, none];
    const [next, value] = fn(p, db);
    return [next === p ? db : replaceProject(db, next, at), value];
  });
}

/** Edits one project, answering nothing. */
export function editProject(id: string, fn: (p: Project, db: CompanyDb) => Project): void {
  onProject(id, undefined, (p, db) => [fn(p, db), undefined]);
}

/** Edits the lines of a project; lines answered unchanged keep the project unchanged. */
export function mapLines(p: Project, fn: (l: Line, index: number) => Line): Project {
  let changed = false;
  const lines = p.lines.map((l, i) => {
    const next = fn(l, i);
    if (next !== l) changed = true;
    return next;
  });
  return changed ? { ...p, lines } : p;
}

/** A copy of a record without the given keys. */
export function without<T extends object>(rec: T, keys: readonly string[]): T {
  const out = { ...rec } as Record<string, unknown>;
  for (const k of keys) delete out[k];
  return out as T;
}

export function hasOwn(obj: object | undefined | null, key: string): boolean {
  return !!obj && Object.prototype.hasOwnProperty.call(obj, key);
}

/** A text-keyed map with one key set (or removed with undefined), as a plain JSON object. */
export function withKey<V>(obj: Readonly<Record<string, V>> | undefined, key: string, value: V | undefined): Record<string, V> {
  const entries = Object.entries(obj ?? {}).filter(([k]) => k !== key);
  if (value !== undefined) entries.push([key, value]);
  // fromEntries defines "__proto__" as an ordinary own key.
  return Object.fromEntries(entries) as Record<string, V>;
}

/** Whether a selection (undefined = all) includes the id. */
export function selected(ids: readonly string[] | undefined): (id: string) => boolean {
  if (!ids) return () => true;
  const set = new Set(ids);
  return (id) => set.has(id);
}

export function round2(x: number): number {
  return Math.round(x * 100 + (x >= 0 ? 1e-7 : -1e-7)) / 100;
}

// Pictures from outside files are shown as images only in these forms.
const DATA_IMAGE = /^data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/=]*$/;

export function isDataImage(v: unknown): v is string {
  return typeof v === "string" && DATA_IMAGE.test(v);
}
