// The catalogue as the workspace uses it: the discipline chosen (kept between sessions, followed by
// the item list and by library counting) and the element active in the tool bar, turned into what
// the measuring tools give the items they make.
import { useSyncExternalStore } from "react";
import type { ActiveElement } from "../measure/items";
import { DISC_KEY, DISCIPLINES, kindOfMode, newItemFor, readDiscipline, toolsFor, type DisciplineId, type Element, type ReadyItem, type Tool } from "./catalogue";

const listeners = new Set<() => void>();
let current: DisciplineId | null = null;

const storage = (): Storage | null => {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
};

export function disciplineNow(): DisciplineId {
  if (current === null) {
    let stored: string | null = null;
    try {
      stored = storage()?.getItem(DISC_KEY) ?? null;
    } catch {
      // no storage: the default
    }
    current = readDiscipline(stored);
  }
  return current;
}

export function setDiscipline(d: DisciplineId): void {
  current = readDiscipline(d);
  try {
    storage()?.setItem(DISC_KEY, current);
  } catch {
    // only the choice is lost
  }
  listeners.forEach((l) => l());
}

/** Forgets the remembered choice (tests). */
export function resetDiscipline(): void {
  current = null;
}

export function useDiscipline(): DisciplineId {
  return useSyncExternalStore((l) => {
    listeners.add(l);
    return () => listeners.delete(l);
  }, disciplineNow);
}

/** The divisions of a discipline's items, which library counting keeps to. */
export function divisionsOf(d: DisciplineId): string[] {
  const x = DISCIPLINES.find((e) => e.id === d)!;
  return [...new Set([x.div, ...x.trades])];
}

/** What the measuring tools give a new item while the element (with a ready item chosen, or a name typed) is active. */
export function activeElementOf(el: Element, chosen?: ReadyItem, typed?: string): ActiveElement {
  // A typed name wins; else an element with a base name keeps it and the ready item becomes the description.
  const m = newItemFor({ element: el, chosen, name: typed?.trim() || (el.base ? undefined : chosen?.name), id: "", color: "" });
  const out: ActiveElement = { id: el.id, name: String(m.name), division: String(m.division) };
  if (typeof m.desc === "string") out.desc = m.desc;
  if (typeof m.code === "string") out.code = m.code;
  if (typeof m.qt === "string") out.qt = m.qt;
  if (typeof m.drop === "number") out.drop = m.drop;
  if (el.id === "clad" || el.id === "paint") out.wallsOnly = true;
  return out;
}

/** The element as the counting tools see it. */
export const countElementOf = (el: Element, active: ActiveElement) => ({ id: el.id, kind: kindOfMode(el.mode), name: active.name });

export type CanvasTool = "poly" | "arect" | "acircle" | "circle3" | "pick" | "room" | "line" | "count";
/** The counting panel's tools that measure from the drawing itself. */
export type PanelTool = "similar" | "pick" | "area" | "length";

// Picking from the drawing is one method per mode: a block or hatch counted, a hatch or outline taken
// as an area, a route or network taken as a length.
const PICK_OF: Record<Element["mode"], PanelTool> = { pt: "pick", area: "area", cable: "length", length: "length" };

function method(t: Tool, mode: Element["mode"]): { canvas?: CanvasTool[]; panel?: PanelTool } {
  switch (t) {
    case "polygon": return { canvas: ["poly"] };
    case "rect": return { canvas: ["arect"] };
    case "circle": return { canvas: ["acircle", "circle3"] };
    case "picklines": return { canvas: ["pick"] };
    case "room": return { canvas: ["room"] };
    case "sized": case "line": return { canvas: ["line"] };
    case "count": return { canvas: ["count"] };
    case "similar": return { panel: "similar" };
    case "pick": return { panel: PICK_OF[mode] };
  }
}

/** The canvas tools an element is measured with, its first the one taken when it is chosen. */
export const canvasToolsOf = (el: Element): CanvasTool[] => toolsFor(el.mode).flatMap((t) => method(t, el.mode).canvas ?? []);

/** The counting panel's tools among the element's methods. */
export const panelToolsOf = (el: Element): PanelTool[] => toolsFor(el.mode).flatMap((t) => method(t, el.mode).panel ?? []);
