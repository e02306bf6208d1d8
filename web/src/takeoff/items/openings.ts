// The openings of walls and rooms: door and window items counted near a wall or in a room, the ones
// listed or excluded on the item, detected doors and typed openings, with their sizes.
import type { Meas } from "../document";
import { distToPath, pointInPoly } from "./geometry";
import { areasOf, countedHits, isObj, linesOf, num, openingKind, openingSizeOf, pos, str, type Hit } from "./quantity";
import type { RowContext } from "./rows";

export interface RoomOpening { n: number; w: number; h: number; sill: number; name: string; dflt: boolean }

const idList = (v: unknown): Set<string> => new Set(Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);

function listedOps(v: unknown): { id: string; w: number | null; h: number | null; sill: number | null }[] {
  if (!Array.isArray(v)) return [];
  const out: { id: string; w: number | null; h: number | null; sill: number | null }[] = [];
  for (const o of v) {
    if (!isObj(o)) continue;
    const id = str(o.mid) || str(o.id);
    if (id) out.push({ id, w: pos(o.w), h: pos(o.h), sill: num(o.sill) });
  }
  return out;
}

export function wallOpenings(wall: Meas, ctx: RowContext): RoomOpening[] {
  const t = pos(isObj(wall.wall) ? wall.wall.t : undefined) ?? 20;
  const reach = (t / 100) / 2 + 0.3;
  const lines = linesOf(wall);
  const near = (h: Hit) => lines.some((l) => {
    const mpp = ctx.scaleOf(l.page);
    return l.page === h.page && mpp !== null && distToPath([h.cx, h.cy], l.pts, false) * mpp <= reach;
  });
  const listed = listedOps(wall.ops);
  const noOps = idList(wall.noOps);
  const out: RoomOpening[] = [];
  const take = (item: Meas, w: number | null, h: number | null) => {
    const n = countedHits(item).filter(near).length;
    if (n === 0) return;
    const size = openingSizeOf(item, ctx.schedule);
    out.push({ n, w: w ?? size.w, h: h ?? size.h, sill: 0, name: str(item.name), dflt: (w === null || h === null) && size.dflt });
  };
  for (const o of listed) {
    const item = ctx.all.find((x) => x.id === o.id);
    if (item) take(item, o.w, o.h);
  }
  const listedIds = new Set(listed.map((o) => o.id));
  for (const item of ctx.all) {
    if (item === wall || listedIds.has(item.id) || noOps.has(item.id) || !openingKind(item)) continue;
    take(item, null, null);
  }
  return out;
}

export function roomOpenings(room: Meas, d: Record<string, unknown>, ctx: RowContext): RoomOpening[] {
  const out: RoomOpening[] = [];
  const doorH = pos(d.doorH) ?? 2.1;
  if (d.noAuto !== true && Array.isArray(d.autoDoors)) {
    for (const w of d.autoDoors) {
      const width = pos(w);
      if (width !== null) out.push({ n: 1, w: width, h: doorH, sill: 0, name: "", dflt: false });
    }
  }
  const shapes = areasOf(room).filter((a) => !a.sub);
  const inside = (h: Hit) => shapes.some((a) => {
    if (a.page !== h.page) return false;
    if (pointInPoly(h.cx, h.cy, a.poly)) return true;
    const mpp = ctx.scaleOf(a.page);
    const dist = distToPath([h.cx, h.cy], a.poly, true);
    return mpp === null ? dist <= 10 : dist * mpp <= 0.5;
  });
  const listed = listedOps(d.ops);
  const listedIds = new Set(listed.map((o) => o.id));
  const noOps = idList(d.noOps);
  for (const item of ctx.all) {
    if (item === room || listedIds.has(item.id) || noOps.has(item.id) || openingKind(item) !== "window") continue;
    const n = countedHits(item).filter(inside).length;
    if (n === 0) continue;
    const s = openingSizeOf(item, ctx.schedule);
    out.push({ n, w: s.w, h: s.h, sill: 1, name: str(item.name), dflt: s.dflt });
  }
  for (const o of listed) {
    const item = ctx.all.find((x) => x.id === o.id);
    if (!item) continue;
    const n = countedHits(item).filter(inside).length;
    if (n === 0) continue;
    const s = openingSizeOf(item, ctx.schedule);
    out.push({ n, w: o.w ?? s.w, h: o.h ?? s.h, sill: o.sill ?? (openingKind(item) === "window" ? 1 : 0), name: str(item.name), dflt: (o.w === null || o.h === null) && s.dflt });
  }
  if (Array.isArray(d.extra)) {
    for (const e of d.extra) {
      if (!isObj(e)) continue;
      const n = pos(e.n), w = pos(e.w);
      if (n === null || w === null) continue;
      out.push({ n, w, h: pos(e.h) ?? doorH, sill: num(e.sill) ?? 0, name: str(e.name), dflt: false });
    }
  }
  return out;
}
