// New measurement records made by the drawing tools, and adding shapes to an item. The item list
// and its cards belong to the item panel; the tools only write the records it reads.
import { textKey, translate } from "../../i18n";
import type { Meas, Places } from "../document";
import { PALETTE } from "../events";
import type { P } from "./snap";

export type Kind = "count" | "length" | "area";

const DEFAULT_NAMES: Record<Kind, string> = {
  area: textKey("مساحة {n}"),
  length: textKey("طول {n}"),
  count: textKey("عدد {n}"),
};

/** An active element of the trade catalogue: new items take its name, description, code and type. */
export interface ActiveElement {
  id: string;
  name: string;
  desc?: string;
  code?: string;
  qt?: string;
  /** The division of the element's items (its own, else its discipline's). */
  division?: string;
  /** Wall cladding or paint: a room made with it gets wall rows only. */
  wallsOnly?: boolean;
  /** The vertical drop of a counted point, in metres. */
  drop?: number;
}

export function newId(now: number, suffix = ""): string {
  return `m${now.toString(36)}${suffix}`;
}

/** An id not yet in the list: the creation time, and a serial digit when that time is taken. */
export function freshId(list: readonly Meas[], now: number): string {
  const taken = new Set(list.map((m) => m.id));
  let id = newId(now);
  for (let i = 1; taken.has(id); i++) id = newId(now, String(i));
  return id;
}

export function defaultName(kind: Kind, list: readonly Meas[]): string {
  const n = list.filter((m) => m.kind === kind).length + 1;
  return translate(DEFAULT_NAMES[kind], { n });
}

export function newItem(kind: Kind, list: readonly Meas[], now: number, places: Places, element?: ActiveElement | null): Meas {
  const m: Meas = {
    id: freshId(list, now),
    name: element ? element.name : defaultName(kind, list),
    kind,
    color: PALETTE[list.length % PALETTE.length],
  };
  if (element) {
    m.el = element.id;
    if (element.desc) m.desc = element.desc;
    if (element.code) m.code = element.code;
    if (element.qt) m.qt = element.qt;
    if (element.drop) m.drop = element.drop;
    if (element.division) m.division = element.division;
  }
  const cur = places.cur;
  if (cur && typeof cur.b === "string") m.bldg = cur.b;
  if (cur && typeof cur.f === "string") m.floor = cur.f;
  return m;
}

export interface AreaShape {
  page: number;
  poly: P[];
  ell?: boolean;
  sub?: boolean;
  name?: string;
  printed?: number;
  [field: string]: unknown;
}

export interface LineShape {
  page: number;
  pts: P[];
  [field: string]: unknown;
}

export const areasOf = (m: Meas | undefined): AreaShape[] => (m && Array.isArray(m.areas) ? (m.areas as AreaShape[]) : []);
export const linesOf = (m: Meas | undefined): LineShape[] => (m && Array.isArray(m.lines) ? (m.lines as LineShape[]) : []);

function replaceItem(list: readonly Meas[], item: Meas): Meas[] {
  const at = list.findIndex((m) => m.id === item.id);
  return at < 0 ? [...list, item] : list.map((m, i) => (i === at ? item : m));
}

/** The list with a shape added to the item (the item is appended when it is new). */
export function withArea(list: readonly Meas[], item: Meas, shape: AreaShape): Meas[] {
  return replaceItem(list, { ...item, areas: [...areasOf(item), shape] });
}

export function withLine(list: readonly Meas[], item: Meas, shape: LineShape): Meas[] {
  return replaceItem(list, { ...item, lines: [...linesOf(item), shape] });
}

export { replaceItem };
