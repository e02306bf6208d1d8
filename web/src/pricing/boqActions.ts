// The changes the BOQ editor makes to a project, as pure functions over the project; the
// screen runs each inside one store change.

import { emptyRates, type ColumnState, type Line, type Project, type QtyStage } from "./model";
import { divisionId } from "./external";
import { removeLines, restoreLines, type RemovedLine } from "./boqUndo";

export function saveLine(p: Project, line: Line): Project {
  return { ...p, lines: p.lines.map((l) => (l.id === line.id ? line : l)) };
}

/** A line edited in the table; editing a line that came fresh from the drawing accepts it. */
export function editedLine(line: Line): Line {
  if (!line.fresh) return line;
  const next = { ...line };
  delete next.fresh;
  delete next.noDiv;
  return next;
}

export function updateLines(p: Project, ids: ReadonlySet<string>, fn: (l: Line) => Line): Project {
  return { ...p, lines: p.lines.map((l) => (ids.has(l.id) ? fn(l) : l)) };
}

export function deleteLines(p: Project, ids: ReadonlySet<string>): { project: Project; removed: RemovedLine[] } {
  const { lines, removed } = removeLines(p.lines, ids);
  return { project: { ...p, lines }, removed };
}

export function restoreDeleted(p: Project, removed: readonly RemovedLine[]): Project {
  return { ...p, lines: restoreLines(p.lines, removed) };
}

/** Swaps a line with its neighbour of the same division. */
export function stepLine(p: Project, id: string, step: -1 | 1): Project {
  const i = p.lines.findIndex((l) => l.id === id);
  if (i < 0) return p;
  const div = divisionId(p.lines[i].division);
  let j = i + step;
  while (j >= 0 && j < p.lines.length && divisionId(p.lines[j].division) !== div) j += step;
  if (j < 0 || j >= p.lines.length) return p;
  const lines = [...p.lines];
  [lines[i], lines[j]] = [lines[j], lines[i]];
  return { ...p, lines };
}

export function canStep(p: Pick<Project, "lines">, id: string, step: -1 | 1): boolean {
  const i = p.lines.findIndex((l) => l.id === id);
  if (i < 0) return false;
  const div = divisionId(p.lines[i].division);
  for (let j = i + step; j >= 0 && j < p.lines.length; j += step) if (divisionId(p.lines[j].division) === div) return true;
  return false;
}

function toDivision(l: Line, division: string): Line {
  const next: Line = { ...l, division };
  delete next.noDiv;
  return next;
}

export function moveToDivision(p: Project, ids: ReadonlySet<string>, division: string): Project {
  return updateLines(p, ids, (l) => toDivision(l, division));
}

export type DropTarget = { lineId: string } | { division: string };

/** A dragged line goes before the line it is dropped on (taking its division), or to the end of a division. */
export function dropLine(p: Project, draggedId: string, target: DropTarget): Project {
  const dragged = p.lines.find((l) => l.id === draggedId);
  if (!dragged || ("lineId" in target && target.lineId === draggedId)) return p;
  const rest = p.lines.filter((l) => l.id !== draggedId);
  if ("lineId" in target) {
    const at = rest.findIndex((l) => l.id === target.lineId);
    if (at < 0) return p;
    rest.splice(at, 0, toDivision(dragged, rest[at].division));
    return { ...p, lines: rest };
  }
  const div = divisionId(target.division);
  let last = -1;
  rest.forEach((l, i) => {
    if (divisionId(l.division) === div) last = i;
  });
  rest.splice(last < 0 ? rest.length : last + 1, 0, toDivision(dragged, div));
  return { ...p, lines: rest };
}

export function acceptSuggested(p: Project, ids?: ReadonlySet<string>): Project {
  return updateLines(p, ids ?? new Set(p.lines.filter((l) => l.suggested).map((l) => l.id)), (l) => {
    const next = { ...l };
    delete next.suggested;
    return next;
  });
}

export function acceptFresh(p: Project, ids?: ReadonlySet<string>): Project {
  return updateLines(p, ids ?? new Set(p.lines.filter((l) => l.fresh).map((l) => l.id)), (l) => {
    const next = { ...l };
    delete next.fresh;
    delete next.noDiv;
    return next;
  });
}

export function resolveQuery(p: Project, id: string): Project {
  return updateLines(p, new Set([id]), (l) => {
    const next = { ...l };
    delete next.qtyQuery;
    return next;
  });
}

export function setQtyCols(p: Project, cols: ColumnState[]): Project {
  return { ...p, qtyCols: cols };
}

/** A quantity typed in the table; a value above 0 ends the line's pending state. */
export function typedQty(l: Line, qty: number): Line {
  const next: Line = { ...l, qty };
  if (qty > 0) delete next.qtyPending;
  return next;
}

/** The selection bar's action: accept the chosen suggested and fresh lines. */
export function acceptAll(p: Project, ids: ReadonlySet<string>): Project {
  return acceptFresh(acceptSuggested(p, ids), ids);
}

/** A new empty line at the end of the last line's division. */
export function addBlankLine(p: Project, id: string): Project {
  const last = p.lines[p.lines.length - 1];
  const line: Line = { id, division: last ? last.division : "structural", code: "", description: "", unit: "", qty: 0, rates: emptyRates() };
  return { ...p, lines: [...p.lines, line] };
}

type SnapshotRow = NonNullable<QtyStage["snapshot"]>[number];

function snapshotRow(l: Line): SnapshotRow {
  return { id: l.id, description: String(l.description ?? ""), unit: String(l.unit ?? ""), qty: Number(l.qty) || 0, division: String(l.division ?? "") };
}

/** Hands the quantities to pricing: a new version with its snapshot and the difference to the last one. */
export function handOver(p: Project, now: Date): [Project, number] {
  const old = p.qtyStage;
  const before = new Map((old?.snapshot ?? []).map((r) => [r.id, r]));
  const snapshot = p.lines.map(snapshotRow);
  const ids = new Set(snapshot.map((r) => r.id));
  const stage: QtyStage = {
    ...(old ?? {}),
    status: "ready",
    version: (old?.version ?? 0) + 1,
    handedAt: now.toISOString(),
    snapshot,
  };
  if (old?.snapshot) {
    stage.lastDiff = {
      added: snapshot.filter((r) => !before.has(r.id)).map((r) => r.id),
      removed: [...before.values()].filter((r) => !ids.has(r.id)),
      changed: snapshot.filter((r) => before.has(r.id) && before.get(r.id)!.qty !== r.qty).map((r) => ({ id: r.id, from: before.get(r.id)!.qty, to: r.qty })),
    };
  } else delete stage.lastDiff;
  return [{ ...p, qtyStage: stage }, snapshot.length];
}
