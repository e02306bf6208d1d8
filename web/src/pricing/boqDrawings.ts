// The project's drawings as the drawings dialog shows them, and the workspace choice kept on the device.

import type { Drawing, Project } from "./model";
import { TAKEOFF_PREFIX } from "./tableView";

const DRAWING_EXT = /\.(pdf|dwg|dxf)$/i;

export function drawingTitle(d: Pick<Drawing, "name">): string {
  return String(d.name ?? "").replace(DRAWING_EXT, "");
}

/** Lines measured on a drawing: their source key is "tk:", the drawing key, ":" and the row id. */
export function measuredLines(p: Pick<Project, "lines">, key: string): number {
  const prefix = `${TAKEOFF_PREFIX}${key}:`;
  return p.lines.filter((l) => typeof l.srcKey === "string" && l.srcKey.startsWith(prefix)).length;
}

/** Only pictures the page can show safely. */
export function safeThumb(src: unknown): string | undefined {
  return typeof src === "string" && /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/=]+$/.test(src) ? src : undefined;
}

/** The file name a typed title gives, keeping the drawing's ending; null when nothing changes. */
export function drawingFileName(d: Pick<Drawing, "name">, typed: string): string | null {
  const name = typed.trim();
  if (!name || name === drawingTitle(d)) return null;
  return name + (DRAWING_EXT.exec(d.name)?.[0] ?? "");
}

export const SKIP_KEY = "brs-ws-skip";
export const WORKSPACE_KEY = "brs-ws";
export type Workspace = "takeoff" | "pricing";

interface KeyValue {
  getItem(k: string): string | null;
  setItem(k: string, v: string): void;
  removeItem(k: string): void;
}

function device(): KeyValue | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** The workspace to open straight away, or null when the chooser is to be shown. */
export function startWorkspace(store: KeyValue | null = device()): Workspace | null {
  if (store?.getItem(SKIP_KEY) !== "1") return null;
  const w = store.getItem(WORKSPACE_KEY);
  return w === "takeoff" || w === "pricing" ? w : null;
}

export function chooseWorkspace(w: Workspace, skipChooser: boolean, store: KeyValue | null = device()): void {
  if (!store) return;
  store.setItem(WORKSPACE_KEY, w);
  if (skipChooser) store.setItem(SKIP_KEY, "1");
  else store.removeItem(SKIP_KEY);
}
