// Closing with unsaved work: the unsaved-work guard asks about changed projects, and the close waits
// until the pending save has been answered by the native side. A failed save keeps the window open.
import { translate } from "../i18n";
import { errorMessage } from "./api";
import { FLUSH_EVENT, type ShellProjects } from "./projects";

export type ExitChoice = "save" | "discard" | "cancel";

export interface CloseDeps {
  projects: ShellProjects;
  openTabs(): string[];
  // Shows the exit question with the given title and names; answers the user's choice.
  askExit(title: string, names: string[], several: boolean): Promise<ExitChoice>;
  showError(message: string): Promise<void>;
  wait(ms: number): Promise<void>;
  dispatch(event: string): void;
}

export const FLUSH_WAIT_MS = 80;

// Work kept outside the company store (a tender's save queue) that the close waits for; a flush that
// fails keeps the window open.
const flushers = new Set<() => Promise<unknown>>();
export function flushBeforeClose(fn: () => Promise<unknown>): () => void {
  flushers.add(fn);
  return () => void flushers.delete(fn);
}

// Screens holding work that leaving them would drop (imported replies not saved, a tender save not yet
// on disk) answer whether the user may leave them for another screen; one false keeps the screen.
const leaveGuards = new Set<() => Promise<boolean>>();
export function guardLeave(fn: () => Promise<boolean>): () => void {
  leaveGuards.add(fn);
  return () => void leaveGuards.delete(fn);
}
export const hasLeaveGuards = () => leaveGuards.size > 0;
export async function mayLeave(): Promise<boolean> {
  for (const fn of [...leaveGuards]) if (!(await fn())) return false;
  return true;
}

export function createCloseFlow(deps: CloseDeps) {
  let asking = false;

  async function guard(): Promise<boolean> {
    if (asking) return false;
    deps.dispatch(FLUSH_EVENT);
    await deps.wait(FLUSH_WAIT_MS);
    const changed = deps.openTabs().filter((id) => deps.projects.changed(id));
    if (changed.length === 0) return true;
    const names = changed.map((id) => deps.projects.name(id) ?? "");
    const several = changed.length > 1;
    const title = several
      ? translate("حفظ التغييرات قبل الخروج؟")
      : translate("حفظ التغييرات في «{n}» قبل الخروج؟", { n: names[0] });
    asking = true;
    let choice: ExitChoice;
    try {
      choice = await deps.askExit(title, names, several);
    } finally {
      asking = false;
    }
    if (choice === "cancel") return false;
    try {
      for (const id of changed) {
        if (choice === "save") await deps.projects.save(id);
        else await deps.projects.discard(id);
      }
    } catch (failure) {
      await deps.showError(errorMessage(failure));
      return false;
    }
    return true;
  }

  // The window's close request and the update hand-over: nothing closes before the last save is on disk.
  async function mayClose(): Promise<boolean> {
    if (!(await guard())) return false;
    try {
      await deps.projects.flush();
      await Promise.all([...flushers].map((f) => f()));
    } catch (failure) {
      // The user chose to stay (work left that a question was asked about): nothing to report.
      if (typeof failure === "object" && failure !== null && (failure as { stay?: unknown }).stay === true) return false;
      await deps.showError(translate("لم تُحفظ آخر التعديلات، فبقي البرنامج مفتوحاً: {e}", { e: errorMessage(failure) }));
      return false;
    }
    return true;
  }

  return { guard, mayClose };
}

// The one function other parts (the update notice) call before the program closes.
let registered: (() => Promise<boolean>) | null = null;

export function registerUnsavedWorkGuard(fn: (() => Promise<boolean>) | null): void {
  registered = fn;
}

export function unsavedWorkGuard(): Promise<boolean> {
  return registered ? registered() : Promise.resolve(true);
}
