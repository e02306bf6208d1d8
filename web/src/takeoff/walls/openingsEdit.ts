// The openings of a room as its card edits them, kept in the room's `derive`: the height of the doors
// found on the drawing, whether those doors count, openings taken from count items and typed ones.
import type { Meas } from "../document";
import { isObj, num, openingKind, pos, str } from "../items/quantity";

export interface Listed { mid: string; w: number; h: number; sill: number }
export interface Extra { name: string; n: number; w: number; h: number; sill: number }

export const DOOR_H = 2.1;
const DOOR_W = 0.9;

export const deriveOf = (m: Meas): Record<string, unknown> => (isObj(m.derive) ? m.derive : {});
export const doorHeight = (d: Record<string, unknown>) => pos(d.doorH) ?? DOOR_H;
export const listedOf = (d: Record<string, unknown>): Listed[] =>
  (Array.isArray(d.ops) ? d.ops : []).filter(isObj).map((o) => ({ mid: str(o.mid), w: pos(o.w) ?? DOOR_W, h: pos(o.h) ?? DOOR_H, sill: num(o.sill) ?? 0 })).filter((o) => o.mid);
export const extrasOf = (d: Record<string, unknown>): Extra[] =>
  (Array.isArray(d.extra) ? d.extra : []).filter(isObj).map((e) => ({ name: str(e.name), n: pos(e.n) ?? 1, w: pos(e.w) ?? DOOR_W, h: pos(e.h) ?? DOOR_H, sill: num(e.sill) ?? 0 }));

const withDerive = (m: Meas, d: Record<string, unknown>): Meas => ({ ...m, derive: d });

/** A new door height; typed openings at floor level that had the old height follow it. */
export function setDoorHeight(m: Meas, h: number): Meas {
  const d = deriveOf(m);
  const old = doorHeight(d);
  const extra = extrasOf(d).map((e) => (e.sill === 0 && e.h === old ? { ...e, h } : e));
  return withDerive(m, { ...d, doorH: h, ...(Array.isArray(d.extra) ? { extra } : {}) });
}

export const toggleAuto = (m: Meas): Meas => withDerive(m, { ...deriveOf(m), noAuto: deriveOf(m).noAuto !== true });

/** Whether a count item's openings are in the room: listed ones, and windows unless excluded. */
export function isIn(m: Meas, item: Meas): boolean {
  const d = deriveOf(m);
  if (listedOf(d).some((o) => o.mid === item.id)) return true;
  return openingKind(item) === "window" && !(Array.isArray(d.noOps) && d.noOps.includes(item.id));
}

/** Ticking a count item: a door joins with 0.9 m, the door height and sill 0, and the drawn doors are then ignored. */
export function tick(m: Meas, item: Meas, on: boolean): Meas {
  const d = deriveOf(m);
  const listed = listedOf(d).filter((o) => o.mid !== item.id);
  const noOps = (Array.isArray(d.noOps) ? d.noOps.filter((x): x is string => typeof x === "string") : []).filter((x) => x !== item.id);
  const window = openingKind(item) === "window";
  if (window) return withDerive(m, { ...d, ops: listed, noOps: on ? noOps : [...noOps, item.id] });
  if (!on) return withDerive(m, { ...d, ops: listed });
  const autos = Array.isArray(d.autoDoors) && d.autoDoors.length > 0;
  return withDerive(m, { ...d, ops: [...listed, { mid: item.id, w: DOOR_W, h: doorHeight(d), sill: 0 }], ...(autos ? { noAuto: true } : {}) });
}

/** A listed opening's width, height or sill; a window in by default is listed with its new size. */
export function setListed(m: Meas, item: Meas, field: "w" | "h" | "sill", v: number, defaults: { w: number; h: number; sill: number }): Meas {
  const d = deriveOf(m);
  const listed = listedOf(d);
  const at = listed.findIndex((o) => o.mid === item.id);
  const row = at >= 0 ? listed[at]! : { mid: item.id, ...defaults };
  const next = { ...row, [field]: v };
  return withDerive(m, { ...d, ops: at >= 0 ? listed.map((o, i) => (i === at ? next : o)) : [...listed, next] });
}

export const setExtras = (m: Meas, extra: Extra[]): Meas => withDerive(m, { ...deriveOf(m), extra });
