// Room names and ceiling heights read from the texts written inside a room on the drawing.
import { textKey } from "../../i18n";
import { roomTypeOf, type RoomType } from "../../plans/rooms";
import { pointInPolygon } from "../../plans/rooms";
import { westernDigits } from "../measure/scale";
import type { P } from "../measure/snap";

/** A text run in page points: its left end on the baseline, width and height. */
export interface NameText {
  s: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

const inside = (poly: readonly P[], x: number, y: number) => pointInPolygon(x, y, poly.map(([px, py]) => ({ x: px, y: py })));

/** Runs on one line joined: vertical offset below half the larger height, gap at most 3 heights. */
export function joinRuns(texts: readonly NameText[]): NameText[] {
  const sorted = [...texts].filter((t) => t.s.trim() !== "").sort((a, b) => a.y - b.y || a.x - b.x);
  const used = new Set<number>();
  const out: NameText[] = [];
  for (let i = 0; i < sorted.length; i++) {
    if (used.has(i)) continue;
    used.add(i);
    let cur = { ...sorted[i]! };
    for (let grew = true; grew;) {
      grew = false;
      for (let j = 0; j < sorted.length; j++) {
        if (used.has(j)) continue;
        const t = sorted[j]!;
        const hh = Math.max(cur.h, t.h);
        const gap = t.x - (cur.x + cur.w);
        if (Math.abs(t.y - cur.y) < hh / 2 && gap <= 3 * hh && gap >= -hh) {
          cur = { s: `${cur.s} ${t.s}`, x: cur.x, y: cur.y, w: t.x + t.w - cur.x, h: hh };
          used.add(j);
          grew = true;
        }
      }
    }
    out.push(cur);
  }
  return out;
}

const TRIM = /^[\s\-–—.:,،]+|[\s\-–—.:,،]+$/g;
const LETTER = /[A-Za-z\u0621-\u064a]/g;
const ROOM_CODE = /^[A-Za-z]{2,4}[ \-/]?\d{1,4}[A-Za-z]?$/;
const NOT_A_NAME = /m2|m²|م2|م²|sqm|\b(FFL|SSL|FL|LVL)\b|منسوب/i;
const BARE_NUMBER = /^[+-]?\d+([.,]\d+)?\s*(m|cm|mm)?$/i;

export const cleanLabel = (s: string) => s.replace(TRIM, "");

/** A room label: 2-40 characters, a word of 3 letters or a room code, and no area, level or dimension. */
export function isRoomLabel(raw: string): boolean {
  const s = cleanLabel(raw);
  if (s.length < 2 || s.length > 40) return false;
  if (s.startsWith("+") || NOT_A_NAME.test(s) || BARE_NUMBER.test(westernDigits(s))) return false;
  return (s.match(LETTER)?.length ?? 0) >= 3 || ROOM_CODE.test(s);
}

const sameKey = (s: string) => s.replace(/[\s/\\._:-]/g, "");

/**
 * The distinct room names written inside a shape: qualified labels grouped when closer than
 * `near` points (2 m at the sheet scale), each group named by its biggest text.
 */
export function roomNames(texts: readonly NameText[], poly: readonly P[], near: number): string[] {
  const labels = joinRuns(texts.filter((t) => inside(poly, t.x + t.w / 2, t.y - t.h / 2)))
    .map((t) => ({ ...t, s: cleanLabel(t.s) }))
    .filter((t) => isRoomLabel(t.s))
    .sort((a, b) => b.h - a.h);
  const groups: NameText[] = [];
  const mid = (t: NameText): P => [t.x + t.w / 2, t.y - t.h / 2];
  for (const t of labels) {
    const [x, y] = mid(t);
    if (groups.some((g) => Math.hypot(mid(g)[0] - x, mid(g)[1] - y) < near)) continue;
    groups.push(t);
  }
  const seen = new Set<string>();
  const names: string[] = [];
  for (const g of groups) {
    const k = sameKey(g.s);
    if (seen.has(k)) continue;
    seen.add(k);
    names.push(g.s);
  }
  return names;
}

export const DEFAULT_NAME = /^(مساحة|غرفة|Area|Room)\s*\d+$/i;

export const TYPE_NOTICE = textKey("سُمّيت الغرفة «{n}» من المخطط، وصار نوعها «{t}» حسب اسمها. غيّره من «نوع الغرفة» إن لزم.");

export interface Named {
  /** The item's new name, when the name goes to the item. */
  itemName?: string;
  /** The shape's name, when the item keeps its own. */
  shapeName?: string;
  /** The room type the name points to, when it differs from the room's. */
  type?: RoomType;
}

/** Where a name read from the drawing goes: to a room still carrying a default or type name, else to its shape. */
export function placeName(name: string, current: string, currentType: string | undefined, types: readonly RoomType[]): Named {
  const out: Named = {};
  const typed = types.some((t) => t.name.length >= 2 && current.startsWith(t.name));
  if (DEFAULT_NAME.test(current.trim()) || typed) out.itemName = name;
  else out.shapeName = name;
  const type = roomTypeOf(name, types);
  if (type && type.name !== currentType) out.type = type;
  return out;
}

const CEILING = new RegExp(
  String.raw`(?:(?:ceiling|clg)\.?\s*(?:height|ht|level|lvl)\.?|c\.\s?h\.?|f\.c\.l\.?|(?:ارتفاع|منسوب)\s+(?:ال)?(?:سقف|دور))\s*[:=]?\s*\+?\s*(\d+(?:\.\d+)?)\s*(mm|cm|m|م)?(?![a-z])`,
  "iu",
);

/** A ceiling height in metres from one text, or null when none in 2-12 m is written there. */
export function ceilingOf(text: string): number | null {
  const m = CEILING.exec(westernDigits(text));
  if (!m) return null;
  let v = Number(m[1]);
  const unit = m[2]?.toLowerCase();
  if (unit === "mm" || (!unit && v > 100)) v /= 1000;
  else if (unit === "cm" || (!unit && v > 20)) v /= 100;
  if (!(v >= 2 && v <= 12)) return null;
  return Math.round(v * 100) / 100;
}

/** The room's ceiling height: from the texts inside it, else the single value on the whole sheet. */
export function ceilingHeight(texts: readonly NameText[], poly: readonly P[]): number | null {
  const lines = joinRuns(texts);
  for (const t of lines) {
    if (!inside(poly, t.x + t.w / 2, t.y - t.h / 2)) continue;
    const v = ceilingOf(t.s);
    if (v !== null) return v;
  }
  const all = new Set(lines.map((t) => ceilingOf(t.s)).filter((v): v is number => v !== null));
  return all.size === 1 ? [...all][0]! : null;
}
