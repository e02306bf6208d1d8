// Deleting lines with an undo: each deleted line remembers its neighbours, so lines edited,
// added or moved within the undo time do not push the restored ones out of place.

import type { Line } from "./model";

export const UNDO_MS = 10_000;

export interface RemovedLine {
  line: Line;
  index: number;
  prevId: string | null;
  nextId: string | null;
}

export function removeLines(lines: readonly Line[], ids: ReadonlySet<string>): { lines: Line[]; removed: RemovedLine[] } {
  const removed: RemovedLine[] = [];
  lines.forEach((line, index) => {
    if (ids.has(line.id)) removed.push({ line, index, prevId: lines[index - 1]?.id ?? null, nextId: lines[index + 1]?.id ?? null });
  });
  return { lines: lines.filter((l) => !ids.has(l.id)), removed };
}

/** Puts deleted lines back after their earlier neighbour, else before their later one, else at their old place. */
export function restoreLines(lines: readonly Line[], removed: readonly RemovedLine[]): Line[] {
  const out = lines.filter((l) => !removed.some((r) => r.line.id === l.id));
  for (const r of [...removed].sort((a, b) => a.index - b.index)) {
    const prev = r.prevId === null ? -1 : out.findIndex((l) => l.id === r.prevId);
    if (r.prevId === null) {
      out.splice(0, 0, r.line);
      continue;
    }
    if (prev >= 0) {
      out.splice(prev + 1, 0, r.line);
      continue;
    }
    const next = r.nextId === null ? -1 : out.findIndex((l) => l.id === r.nextId);
    out.splice(next >= 0 ? next : Math.min(r.index, out.length), 0, r.line);
  }
  return out;
}
