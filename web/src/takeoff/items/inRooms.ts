// Counted positions and the rooms that hold them: each position belongs to the smallest area shape
// of any item around it.
import { translate } from "../../i18n";
import { polygonArea } from "../../plans/rooms";
import type { Meas, Point } from "../document";
import { pointInPoly } from "./geometry";
import { areasOf, countedHits, kindOf, str, type Hit } from "./quantity";

interface Holder { item: Meas; name: string; poly: Point[]; page: number; area: number }

function holders(all: readonly Meas[]): Holder[] {
  const out: Holder[] = [];
  for (const x of all) {
    if (kindOf(x) !== "area") continue;
    for (const a of areasOf(x)) if (!a.sub) out.push({ item: x, name: a.name || str(x.name), poly: a.poly, page: a.page, area: Math.abs(polygonArea(a.poly.map(([px, py]) => ({ x: px, y: py })))) });
  }
  return out;
}

/** The smallest area shape of any item that holds the position. */
const holderOf = (h: Hit, shapes: readonly Holder[]): Holder | undefined =>
  shapes.filter((s) => s.page === h.page && pointInPoly(h.cx, h.cy, s.poly)).sort((a, b) => a.area - b.area)[0];

/** Counted positions of count items, each given to the smallest area shape of any item holding it. */
export function countsPerRoom(m: Meas, all: readonly Meas[]): { rooms: [string, number][]; outside: number } {
  const shapes = holders(all);
  const rooms = new Map<string, number>();
  let outside = 0;
  for (const h of countedHits(m)) {
    const holder = holderOf(h, shapes);
    if (!holder) outside++;
    else rooms.set(holder.name, (rooms.get(holder.name) ?? 0) + 1);
  }
  return { rooms: [...rooms], outside };
}

/** The count items with counted positions given to the room, and how many. */
export function countsInRoom(room: Meas, all: readonly Meas[]): { item: Meas; n: number; first: Hit }[] {
  const shapes = holders(all);
  const out: { item: Meas; n: number; first: Hit }[] = [];
  for (const m of all) {
    if (kindOf(m) !== "count" || m.pending === true) continue;
    const inside = countedHits(m).filter((h) => holderOf(h, shapes)?.item === room);
    if (inside.length > 0) out.push({ item: m, n: inside.length, first: inside[0]! });
  }
  return out;
}

export function countBreakdown(m: Meas, all: readonly Meas[]): string {
  const { rooms, outside } = countsPerRoom(m, all);
  if (rooms.length === 0) return "";
  const parts = rooms.map(([n, c]) => `${n}: ${c}`);
  if (outside > 0) parts.push(translate("خارج الغرف: {n}", { n: outside }));
  return parts.join(" · ");
}
