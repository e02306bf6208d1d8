// Actions on the drawings of a project.

import type { Drawing, Project } from "../model";
import { change } from "../store";
import { editProject, mapLines, without } from "./common";
import { TK_PREFIX } from "./lines";

function drawingsOf(p: Project): Drawing[] {
  return Array.isArray(p.drawings) ? p.drawings : [];
}

/** Puts the drawing first; one with the same key or path is replaced, keeping what the user and the program gave it. */
export function addDrawing(projectId: string, drawing: Drawing): void {
  editProject(projectId, (p) => {
    const list = drawingsOf(p);
    // A version already replaced by a newer one stays beside it (its copy is what the newer one is compared with).
    const old = list.find((d) => d.key === drawing.key || (drawing.path !== "" && d.path === drawing.path && !d.replaced));
    let next: Drawing = { ...drawing };
    if (old) {
      if (old.path) next.path = old.path;
      if (old.thumb !== undefined) next.thumb = old.thumb;
      if (old.prev !== undefined) next.prev = old.prev;
      if (old.renamed) {
        next.name = old.name;
        next.renamed = true;
      }
      if (old.copy !== undefined) next = { ...next, copy: old.copy, copySize: old.copySize };
    }
    const out: Project = { ...p, drawings: [next, ...list.filter((d) => d !== old)] };
    if (p.droppedDrawings?.includes(drawing.key)) out.droppedDrawings = p.droppedDrawings.filter((k) => k !== drawing.key);
    return out;
  });
}

function retarget(key: string | undefined, from: string, to: string): string | undefined {
  return key && key.startsWith(`${TK_PREFIX}${from}:`) ? `${TK_PREFIX}${to}:${key.slice(TK_PREFIX.length + from.length + 1)}` : key;
}

/** A newer drawing takes over the take-off lines of the one it revises. */
export function reviseDrawing(projectId: string, oldKey: string, newKey: string): void {
  if (oldKey === newKey) return;
  editProject(projectId, (p) => {
    const list = drawingsOf(p);
    const old = list.find((d) => d.key === oldKey);
    const moved = mapLines(p, (l) => {
      const k = retarget(l.srcKey, oldKey, newKey);
      return k === l.srcKey ? l : { ...l, srcKey: k };
    });
    const drawings = list.map((d) => {
      if (d.key === oldKey) return { ...d, replaced: true };
      if (d.key === newKey) return { ...d, prev: oldKey };
      // Two revisions back, the program's own copy is no longer needed.
      if (old?.prev !== undefined && d.key === old.prev && d.copy !== undefined) return without(d, ["copy", "copySize"]);
      return d;
    });
    const out: Project = { ...moved, drawings };
    if (p.tkSkip) out.tkSkip = p.tkSkip.map((k) => retarget(k, oldKey, newKey)!);
    return out;
  });
}

function editDrawing(projectId: string, key: string, fn: (d: Drawing) => Drawing): void {
  editProject(projectId, (p) => {
    const list = drawingsOf(p);
    const at = list.findIndex((d) => d.key === key);
    if (at < 0) return p;
    const next = fn(list[at]!);
    if (next === list[at]) return p;
    const drawings = [...list];
    drawings[at] = next;
    return { ...p, drawings };
  });
}

export function setDrawingCopy(projectId: string, key: string, path: string, size: number): void {
  editDrawing(projectId, key, (d) => ({ ...d, copy: path, copySize: size }));
}

/** Forgets every copy the program keeps of drawings (after they were cleaned up). */
export function clearDrawingCopies(): void {
  change((db) => {
    let changed = false;
    const projects = db.projects.map((p) => {
      if (!drawingsOf(p).some((d) => d.copy !== undefined || d.copySize !== undefined)) return p;
      changed = true;
      return { ...p, drawings: drawingsOf(p).map((d) => without(d, ["copy", "copySize"])) };
    });
    return [changed ? { ...db, projects } : db, undefined];
  });
}

/** The drawing no longer points at the user's file: at the program's copy, or nowhere. */
export function detachDrawing(projectId: string, key: string): void {
  editDrawing(projectId, key, (d) => ({ ...d, path: typeof d.copy === "string" ? d.copy : "" }));
}

export function renameDrawing(projectId: string, key: string, name: string): void {
  const shown = name.trim();
  if (!shown) return;
  editDrawing(projectId, key, (d) => ({ ...d, name: shown, renamed: true }));
}

export function stepDrawing(projectId: string, key: string, step: number): void {
  editProject(projectId, (p) => {
    const list = drawingsOf(p);
    const at = list.findIndex((d) => d.key === key);
    const to = at + (step > 0 ? 1 : -1);
    if (at < 0 || step === 0 || to < 0 || to >= list.length) return p;
    const drawings = [...list];
    [drawings[at], drawings[to]] = [drawings[to]!, drawings[at]!];
    return { ...p, drawings };
  });
}

export function removeDrawing(projectId: string, key: string): void {
  editProject(projectId, (p) => {
    const list = drawingsOf(p);
    if (!list.some((d) => d.key === key)) return p;
    const dropped = p.droppedDrawings ?? [];
    return {
      ...p,
      drawings: list.filter((d) => d.key !== key),
      droppedDrawings: dropped.includes(key) ? dropped : [...dropped, key],
    };
  });
}
