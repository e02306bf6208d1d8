// The two work spaces (take-off and pricing): which projects belong to each and the figures of a
// work space's home.
import type { CompanyDb, Project } from "../data/model";
import { isStale } from "../pricing/prices";

export type WorkspaceKind = "takeoff" | "pricing";

function measuring(p: Project): boolean {
  return p.qtyStage !== undefined && p.qtyStage.status !== "ready";
}

/** Take-off: projects still measuring or with drawings; pricing: projects whose quantities are in. */
export function inWorkspace(p: Project, ws: WorkspaceKind): boolean {
  if (ws === "takeoff") return p.kind !== "design" && (measuring(p) || (Array.isArray(p.drawings) && p.drawings.length > 0));
  return !measuring(p);
}

export interface WorkspaceFigures {
  projects: number;
  measuring: number;
  quoted: number;
  updatedTakeoffs: number;
  stalePrices: number;
}

export function workspaceFigures(db: CompanyDb, ws: WorkspaceKind, today: Date = new Date()): WorkspaceFigures {
  const mine = db.projects.filter((p) => inWorkspace(p, ws));
  const days = Number(db.settings.staleDays) || 90;
  return {
    projects: mine.length,
    measuring: db.projects.filter(measuring).length,
    quoted: mine.filter((p) => typeof p.quoteNo === "string" || typeof p.quoteNo === "number").length,
    // A take-off changed after its quantities were handed over to pricing.
    updatedTakeoffs: mine.filter((p) => {
      const d = p.qtyStage?.lastDiff;
      return !!d && d.added.length + d.removed.length + d.changed.length > 0;
    }).length,
    stalePrices: (db.prices ?? []).filter((e) => typeof e.date === "string" && isStale({ date: e.date }, days, today)).length,
  };
}
