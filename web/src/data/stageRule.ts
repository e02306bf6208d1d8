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

/**
 * The tree after an action with the rule applied. An action that set the stage
 * itself (a hand-off, an imported priced bill) keeps the stage it set.
 */
export function applyStageRule(before: CompanyDb, after: CompanyDb): CompanyDb {
  if (before.projects === after.projects) return after;
  const old = new Map<string, Project>();
  for (const p of before.projects) old.set(p.id, p);
  let projects: Project[] | null = null;
  after.projects.forEach((p, i) => {
    const prev = old.get(p.id);
    if (!prev || prev === p || !ready(prev) || !ready(p) || prev.qtyStage !== p.qtyStage) return;
    if (!rowsChanged(prev.lines, p.lines)) return;
    projects ??= [...after.projects];
    projects[i] = { ...p, qtyStage: { ...p.qtyStage!, status: "draft" } };
  });
  return projects ? { ...after, projects } : after;
}
