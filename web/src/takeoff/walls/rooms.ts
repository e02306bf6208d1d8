// Rules of the room tool: options of new rooms, matching a traced room to a shape already measured,
// the areas written inside it, the preview's limits, and naming length lines after their room.
import { isCoveredBy, pointInPolygon, type RoomType } from "../../plans/rooms";
import type { Meas } from "../document";
import { areasOf, linesOf } from "../measure/items";
import { polyArea, type PageShape } from "../measure/shapes";
import type { P } from "../measure/snap";
import { DEFAULT_NAME } from "./naming";

export const ROOM_KEY = "brs-tk-room";
export const WALL_KEY = "brs-tk-wall";

export interface RoomOptions { ceil: boolean; skirt: boolean; walls: boolean; h: number }
export interface WallOptions { t: number; h: number; block: boolean; plaster: number; paint: number }

export const DEFAULT_ROOM: RoomOptions = { ceil: true, skirt: true, walls: true, h: 3 };
export const DEFAULT_WALL: WallOptions = { t: 20, h: 3, block: true, plaster: 2, paint: 2 };

type Store = Pick<Storage, "getItem" | "setItem"> | null;

function loadObject<T extends object>(store: Store, key: string, dflt: T): T {
  const out = { ...dflt } as Record<string, unknown>;
  try {
    const v: unknown = JSON.parse(store?.getItem(key) ?? "null");
    if (v && typeof v === "object" && !Array.isArray(v)) {
      for (const [k, d] of Object.entries(dflt)) {
        const x = (v as Record<string, unknown>)[k];
        if (typeof x === typeof d && (typeof x !== "number" || (Number.isFinite(x) && x >= 0))) out[k] = x;
      }
    }
  } catch {
    // a damaged entry keeps the defaults
  }
  return out as T;
}

export const loadRoomOptions = (store: Store) => loadObject(store, ROOM_KEY, DEFAULT_ROOM);
export const loadWallOptions = (store: Store) => loadObject(store, WALL_KEY, DEFAULT_WALL);

export function saveOptions(store: Store, key: string, v: object): void {
  try {
    store?.setItem(key, JSON.stringify(v));
  } catch {
    // only the choice is lost
  }
}

/** The `derive` of a new room: from the room options, from a room type, or walls only for cladding and paint. */
export function deriveFor(opts: RoomOptions, type?: RoomType | null, wallsOnly = false, descs?: Record<string, string>): Record<string, unknown> {
  if (wallsOnly) return { walls: true, ceil: false, skirt: false, h: opts.h, wallsOnly: true };
  if (type) {
    const d: Record<string, unknown> = { rt: type.name, h: type.h, items: type.items };
    if (type.floor) d.floor = type.floor;
    if (descs) d.descs = descs;
    return d;
  }
  return { ceil: opts.ceil, skirt: opts.skirt, walls: opts.walls, h: opts.h };
}

const pts = (p: readonly P[]) => p.map(([x, y]) => ({ x, y }));

/**
 * The shape a traced room replaces: one of the item's shapes on the sheet that the trace at most
 * 1.03 times outgrows, and that either holds the trace (within 0.5 %) or has the trace's vertex
 * mean inside it with the trace at least 0.95 of its area.
 */
export function replacedShape(traced: readonly P[], page: number, shapes: readonly PageShape[]): number {
  const a = polyArea(traced);
  const mean: P = [traced.reduce((s, p) => s + p[0], 0) / traced.length, traced.reduce((s, p) => s + p[1], 0) / traced.length];
  return shapes.findIndex((s) => {
    if (s.page !== page || s.sub || !Array.isArray(s.poly) || s.poly.length < 3) return false;
    const b = polyArea(s.poly);
    if (a > 1.03 * b) return false;
    if (isCoveredBy(pts(traced), [pts(s.poly)])) return true;
    return a >= 0.95 * b && pointInPolygon(mean[0], mean[1], pts(s.poly));
  });
}

export type Written = { kind: "split"; values: number[] } | { kind: "choose"; value: number } | null;

/** Areas written inside a traced room: several ask for a split, one that differs asks which to keep. */
export function writtenAreas(values: readonly number[], traced: number): Written {
  const distinct = [...new Set(values.map((v) => Math.round(v * 100) / 100))].sort((x, y) => y - x);
  if (distinct.length >= 2) return { kind: "split", values: distinct };
  if (distinct.length === 1 && distinct[0] !== Math.round(traced * 100) / 100) return { kind: "choose", value: distinct[0]! };
  return null;
}

/** A preview is kept only inside the main drawing area (widened by 5 %) and when it covers at most a quarter of the page. */
export function previewKept(polys: readonly (readonly P[])[], main: { x0: number; y0: number; x1: number; y1: number } | null, pw: number, ph: number): boolean {
  const area = polys.reduce((s, p) => s + polyArea(p), 0);
  if (area > 0.25 * pw * ph) return false;
  if (!main) return true;
  const m = 0.05 * Math.max(main.x1 - main.x0, main.y1 - main.y0);
  return polys.every((p) => p.every(([x, y]) => x >= main.x0 - m && x <= main.x1 + m && y >= main.y0 - m && y <= main.y1 + m));
}

/** A line's room: the smallest area shape of the sheet holding 80 % (rounded up) of its points. */
export function lineRoomName(line: readonly P[], page: number, list: readonly Meas[]): string | null {
  const need = Math.ceil(0.8 * line.length);
  let best: { a: number; name: string | null } | null = null;
  for (const m of list) {
    if (m.kind !== "area") continue;
    const shapes = areasOf(m);
    for (const s of shapes) {
      if (s.page !== page || s.sub || !Array.isArray(s.poly) || s.poly.length < 3) continue;
      const poly = pts(s.poly);
      if (line.filter(([x, y]) => pointInPolygon(x, y, poly)).length < need) continue;
      const a = polyArea(s.poly);
      if (best && a >= best.a) continue;
      const own = typeof s.name === "string" && s.name.trim() ? s.name : null;
      const itemName = shapes.length === 1 && typeof m.name === "string" && !DEFAULT_NAME.test(m.name.trim()) ? m.name : null;
      best = { a, name: own ?? itemName };
    }
  }
  return best?.name ?? null;
}

/** Lines of the list that have no name yet, named after their room. */
export function nameLinesByRoom(list: readonly Meas[], item: Meas): Meas {
  const lines = linesOf(item).map((l) => {
    if (typeof l.name === "string" && l.name) return l;
    const name = lineRoomName(l.pts, l.page, list);
    return name ? { ...l, name } : l;
  });
  return { ...item, lines };
}
