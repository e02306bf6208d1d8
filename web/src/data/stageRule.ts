// The quantity-stage rule: a project whose quantities were handed to pricing goes
// back to "draft" as soon as its rows change. Applied by the store after every
// action, so no action can forget it.

import type { CompanyDb, Line, Project } from "./model";

function rowKey(l: Line): string {
  return JSON.stringify([l.description, l.unit, l.qty, l.division]);
}

/** Whether a line was added, removed, moved to another division, or its quantity, description, unit or division changed. */
export function rowsChanged(before: readonly Line[], after: readonly Line[]): boolean {
  if (before === after) return false;
  if (before.length !== after.length) return true;
  const old = new Map<string, string>();
  for (const l of before) old.set(l.id, rowKey(l));
  for (const l of after) {
    const k = old.get(l.id);
    if (k === undefined || k !== rowKey(l)) return true;
  }
  return false;
}

function ready(p: Project | undefined): boolean {
  return p?.qtyStage?.status === "ready";
}

/** A hand-off happened between the two stages (a new version or hand-off time). */
function handedOff(prev: Project, next: Project): boolean {
  return prev.qtyStage!.version !== next.qtyStage!.version || prev.qtyStage!.handedAt !== next.qtyStage!.handedAt;
}

/**
 * The tree after an action with the rule applied. An action that handed the
 * quantities off itself (a hand-off, an imported priced bill) keeps its stage.
 */
export function applyStageRule(before: CompanyDb, after: CompanyDb): CompanyDb {
  if (before.projects === after.projects) return after;
  let byId: Map<string, Project> | null = null;
  // Actions keep the order of projects, so most are found at the same place, unchanged.
  const previous = (p: Project, i: number): Project | undefined => {
    const same = before.projects[i];
    if (same?.id === p.id) return same;
    byId ??= new Map(before.projects.map((x) => [x.id, x]));
    return byId.get(p.id);
  };
  let projects: Project[] | null = null;
  const list = after.projects;
  for (let i = 0; i < list.length; i++) {
    const p = list[i]!;
    if (p === before.projects[i]) continue;
    const prev = previous(p, i);
    if (!prev || prev === p || !ready(prev) || !ready(p) || handedOff(prev, p)) continue;
    if (!rowsChanged(prev.lines, p.lines)) continue;
    projects ??= [...list];
    projects[i] = { ...p, qtyStage: { ...p.qtyStage!, status: "draft" } };
  }
  return projects ? { ...after, projects } : after;
}
