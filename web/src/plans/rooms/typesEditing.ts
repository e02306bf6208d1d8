// Rules of the room types editor: the list kept in the company settings, a new type, numbers typed in Arabic
// digits, and the price-library item search.
import { edit } from "../../data/actions/common";
import type { CompanyDb, Item } from "../../data/model";
import { asciiDigits } from "../scale/common";
import { BUILT_IN_TYPES, type Basis, type RoomItem, type RoomType } from "./types";

export const ROOM_TYPES_KEY = "roomTypes";
const BASES: readonly Basis[] = ["area", "perim", "walls"];
const MAX_TYPES = 200, MAX_ITEMS = 50, MAX_TEXT = 200;

const text = (v: unknown) => (typeof v === "string" ? v.slice(0, MAX_TEXT) : "");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : undefined);

function itemOf(v: unknown): RoomItem | null {
  const o = v as Record<string, unknown>;
  if (!o || typeof o !== "object" || !BASES.includes(o.basis as Basis)) return null;
  const it: RoomItem = { name: text(o.name), basis: o.basis as Basis };
  for (const k of ["from", "to", "factor"] as const) if (num(o[k]) !== undefined) it[k] = num(o[k]);
  if (typeof o.minusDoors === "boolean") it.minusDoors = o.minusDoors;
  if (typeof o.desc === "string") it.desc = text(o.desc);
  if (typeof o.itemId === "string") it.itemId = text(o.itemId);
  return it;
}

// The stored list when it is one (outside data: each entry checked), else the built-in types.
export function roomTypesOf(db: Pick<CompanyDb, "settings">): RoomType[] {
  const raw = db.settings[ROOM_TYPES_KEY];
  if (!Array.isArray(raw)) return structuredClone(BUILT_IN_TYPES) as RoomType[];
  const out: RoomType[] = [];
  for (const v of raw.slice(0, MAX_TYPES)) {
    const o = v as Record<string, unknown>;
    if (!o || typeof o !== "object" || typeof o.id !== "string") continue;
    const items = Array.isArray(o.items) ? o.items.slice(0, MAX_ITEMS).map(itemOf).filter((x): x is RoomItem => !!x) : [];
    const t: RoomType = { id: text(o.id), name: text(o.name), h: num(o.h) && num(o.h)! > 0 ? num(o.h)! : 3, floor: text(o.floor), items };
    if (typeof o.floorDesc === "string") t.floorDesc = text(o.floorDesc);
    out.push(t);
  }
  return out;
}

// Each change saves the whole list.
export function saveRoomTypes(list: readonly RoomType[]): void {
  edit((db) => ({ ...db, settings: { ...db.settings, [ROOM_TYPES_KEY]: structuredClone(list) } }));
}

export function restoreBuiltInTypes(): RoomType[] {
  return structuredClone(BUILT_IN_TYPES) as RoomType[];
}

export function newRoomType(name: string): RoomType {
  return { id: "c:" + crypto.randomUUID().replace(/-/g, "").slice(0, 12), name, h: 3, floor: "", items: [{ name: "", basis: "walls", from: 0 }] };
}

// A typed number: Arabic-Indic digits and "٫" accepted, clamped at 0; null when blank or not a number.
export function readNumber(s: string): number | null {
  const t = asciiDigits(s).trim().replace(",", ".");
  if (!t) return null;
  const v = Number(t);
  return Number.isFinite(v) ? Math.max(0, v) : null;
}

// Room height: blank or zero means 3 m.
export const readHeight = (s: string) => {
  const v = readNumber(s);
  return v ? v : 3;
};

export const RUNNING_METRE = "م.ط";
export const unitFor = (basis: Basis) => (basis === "perim" ? RUNNING_METRE : "م²");

const normal = (s: string) => s.normalize("NFKC").toLowerCase().replace(/[أإآ]/g, "ا").replace(/ة/g, "ه").replace(/ى/g, "ي");

// Library items of the basis's unit whose code and name hold every word of the query; 60 at most.
export function searchLibrary(query: string, items: readonly Item[], basis: Basis): Item[] {
  const words = normal(query).split(/\s+/).filter(Boolean);
  const unit = unitFor(basis);
  const out: Item[] = [];
  for (const it of items) {
    if (it.unit.trim() !== unit) continue;
    const hay = normal(`${it.code} ${it.name}`);
    if (words.every((w) => hay.includes(w))) out.push(it);
    if (out.length >= 60) break;
  }
  return out;
}
