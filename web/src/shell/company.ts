// The company store as the shell drives it: loaded once at start, its projects behind the shell's
// interface (open tabs, changes since opened or saved, save, discard, flush before closing).
import { revertProject, saveProject } from "../data/actions/lines";
import type { Project } from "../data/model";
import * as store from "../data/store";
import { startTakeoffMigration } from "../takeoff/migration";
import { projectReverts } from "../settings/reverts";
import { companyProjects, FLUSH_EVENT, type CompanyStoreLike, type ShellProjects } from "./projects";

const companyStore: CompanyStoreLike = {
  current: store.current,
  subscribe: store.subscribe,
  flush: store.flush,
  saveProject: (p) => saveProject(p as Project),
  revertProject: (p) => revertProject(p as Project),
  takeCopy: (p) => projectReverts.take(p as Project),
  discardCopy: (id) => projectReverts.discard(id, () => void window.dispatchEvent(new Event(FLUSH_EVENT))),
};

// The view the project was last shown in (kept per project in "brs-pview"); else a project still
// measuring its quantities opens on them, the others on pricing.
export function defaultView(p: { [member: string]: unknown }, stored: string | null = readViews()): string {
  try {
    const views: unknown = stored ? JSON.parse(stored) : null;
    const last = views && typeof views === "object" ? (views as Record<string, unknown>)[String(p.id)] : undefined;
    if (last === "qty" || last === "price" || last === "quote") return last;
  } catch {
    // an unreadable map counts as none
  }
  const stage = p.qtyStage as { status?: string } | undefined;
  return stage && stage.status !== "ready" ? "qty" : "price";
}

function readViews(): string | null {
  try {
    return window.localStorage.getItem("brs-pview");
  } catch {
    return null;
  }
}

let loading: Promise<ShellProjects> | null = null;

// Loads the company database once (a second mount gets the same answer); a failure reaches the caller.
export function loadCompany(): Promise<ShellProjects> {
  // The account's profile switch has loaded it already; loading again would read and save it twice.
  loading ??= (store.isLoaded() ? Promise.resolve() : store.load()).then(() => {
    // Runs in the background; whoever needs the per-project keys waits for the same promise.
    void startTakeoffMigration();
    return companyProjects(companyStore, (p) => defaultView(p));
  });
  return loading;
}
