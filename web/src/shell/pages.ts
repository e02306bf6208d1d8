// The screens of the other parts register here; the shell shows the one of the current route.
// Actions that belong to other screens (a new project, opening a project file, the search palette,
// feedback, help) are offered by the shell once their owner has registered them.
import type { ComponentType } from "react";
import type { FileEntry } from "./api/types";
import type { Route } from "./routes";

export interface PageProps {
  route: Route;
  go: (route: Route) => void;
}

const pages = new Map<string, ComponentType<PageProps>>();

export function registerPage(page: string, component: ComponentType<PageProps>): void {
  pages.set(page, component);
}

export function pageFor(page: string): ComponentType<PageProps> | null {
  return pages.get(page) ?? null;
}

/** Dispatched by Ctrl+P; a page that prints sets `detail.handled`, else the shell says nothing prints here. */
export const PRINT_EVENT = "brs-print";

/** Lets the shown page print on Ctrl+P: `print` answers whether it printed (or is already printing). */
export function listenPrint(print: () => boolean): () => void {
  const onPrint = (e: Event) => {
    const detail = (e as CustomEvent<{ handled?: boolean } | null>).detail;
    // A bare event asks for no answer; it prints all the same.
    if (print() && detail && typeof detail === "object") detail.handled = true;
  };
  window.addEventListener(PRINT_EVENT, onPrint);
  return () => window.removeEventListener(PRINT_EVENT, onPrint);
}

/** Asks the shell to save the current project, as its menu and Ctrl+S do. */
export const SAVE_PROJECT_EVENT = "brs-save-project";

export interface ShellHooks {
  newProject?: (go: (route: Route) => void) => void;
  // Opens a project file (pick when no entry is given); answers the project id, or null.
  openProjectFile?: (entry: FileEntry | null) => Promise<string | null>;
  saveProjectCopy?: (projectId: string) => Promise<unknown>;
  saveAsTemplate?: (projectId: string) => void;
  togglePalette?: () => void;
  feedback?: () => void;
  help?: (topic?: string) => void;
  unreadReplies?: () => number;
  // Replaces the top bar's help button; `screen` is the key of the shown route.
  HelpButton?: ComponentType<{ screen: string }>;
  // Drawn over every page (the search palette), with the current route.
  overlay?: ComponentType<PageProps>;
}

export const shellHooks: ShellHooks = {};

export function setShellHooks(next: Partial<ShellHooks>): void {
  Object.assign(shellHooks, next);
}

// What a route hands its screen (files chosen before it opened) is read once: the route is kept while its
// tab remembers it, so the screen shown again (the tab reopened, back) must not read it a second time.
const handedRead = new WeakSet<object>();
export const handedWasRead = (handed: object): boolean => handedRead.has(handed);
export function takeHanded(handed: object): boolean {
  if (handedRead.has(handed)) return false;
  handedRead.add(handed);
  return true;
}
