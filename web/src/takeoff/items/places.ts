// The building and floor structure of a take-off (`places.bldgs`, `places.cur`): the buildings the user
// named, each with the floors it uses, and the current place that new items take.
import type { Places } from "../document";
import { FLOOR_NAMES } from "../catalogue/catalogue";

export interface Building {
  name: string;
  floors: string[];
}

const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

/** The stored buildings as records; plain names from older documents count as buildings without floors. */
export function buildingsOf(places: Places): Building[] {
  const out: Building[] = [];
  for (const b of places.bldgs) {
    const name = typeof b === "string" ? b.trim() : b && typeof b === "object" ? text((b as { name?: unknown }).name) : "";
    if (!name || out.some((x) => x.name === name)) continue;
    const floors = b && typeof b === "object" && Array.isArray((b as { floors?: unknown }).floors) ? (b as { floors: unknown[] }).floors.map(text).filter(Boolean) : [];
    out.push({ name, floors: [...new Set(floors)] });
  }
  return out;
}

export function currentPlace(places: Places): { b: string; f: string } {
  return { b: text(places.cur?.b), f: text(places.cur?.f) };
}

/** The floors offered for a building: the standard names, then the building's own. */
export function floorsFor(places: Places, building: string): string[] {
  const own = buildingsOf(places).find((b) => b.name === building)?.floors ?? [];
  return [...FLOOR_NAMES, ...own.filter((f) => !FLOOR_NAMES.includes(f))];
}

/** Adds a building (once) and makes it current, keeping the floor. */
export function addBuilding(places: Places, name: string): Places {
  const n = name.trim();
  if (!n) return places;
  const list = buildingsOf(places);
  const bldgs = list.some((b) => b.name === n) ? list : [...list, { name: n, floors: [] }];
  return { ...places, bldgs, cur: { ...currentPlace(places), b: n } };
}

/** Sets the current place; a floor of its own name joins the building's floors. */
export function setPlace(places: Places, b: string, f: string): Places {
  const list = buildingsOf(places);
  const floor = f.trim();
  const bldgs = list.map((x) => (x.name === b && floor && !FLOOR_NAMES.includes(floor) && !x.floors.includes(floor) ? { ...x, floors: [...x.floors, floor] } : x));
  return { ...places, bldgs, cur: { b: b.trim(), f: floor } };
}
