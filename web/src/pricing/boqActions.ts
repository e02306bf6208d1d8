// What the BOQ editor needs beside the store's named actions: whether a line can step, a typed
// quantity, a blank line, and the undo that puts deleted lines back beside their neighbours.

import { emptyRates, type Line, type Project } from "./model";
import { divisionId } from "./external";
import { restoreLines, type RemovedLine } from "./boqUndo";

export function canStep(p: Pick<Project, "lines">, id: string, step: -1 | 1): boolean {
  const i = p.lines.findIndex((l) => l.id === id);
  if (i < 0) return false;
  const div = divisionId(p.lines[i].division);
  for (let j = i + step; j >= 0 && j < p.lines.length; j += step) if (divisionId(p.lines[j].division) === div) return true;
  return false;
}

/** A quantity typed in the table; a value above 0 ends the line's pending state. */
export function typedQty(l: Line, qty: number): Line {
  const next: Line = { ...l, qty };
  if (qty > 0) delete next.qtyPending;
  return next;
}

/** A new empty line in the last line's division. */
export function blankLine(p: Pick<Project, "lines">, id: string): Line {
  const last = p.lines[p.lines.length - 1];
  return { id, division: last ? last.division : "structural", code: "", description: "", unit: "", qty: 0, rates: emptyRates() };
}

/**
 * Undo of a delete: the lines return beside their neighbours, and their take-off keys leave the
 * skipped list the delete put them on, so the drawing can update them again.
 */
export function restoreDeleted(p: Project, removed: readonly RemovedLine[]): Project {
  const keys = new Set(removed.map((r) => r.line.srcKey).filter((k): k is string => typeof k === "string" && k !== ""));
  const next: Project = { ...p, lines: restoreLines(p.lines, removed) };
  const skip = p.tkSkip as string[] | undefined;
  if (Array.isArray(skip)) next.tkSkip = skip.filter((k) => !keys.has(k));
  return next;
}
