// Room types: the finish items that turn a traced room into bill lines, the type a room's label names, and the
// quantity of each item in a room.
import { arabicNormal } from "../vectors/roles";

export type Basis = "area" | "perim" | "walls";
export interface RoomItem { name: string; basis: Basis; from?: number; to?: number; factor?: number; minusDoors?: boolean; desc?: string; itemId?: string }
export interface RoomType { id: string; name: string; h: number; floor: string; floorDesc?: string; items: RoomItem[] }
export interface Opening { n: number; w: number; h: number; sill: number }
export interface RoomForItems { area: number; perim: number; h?: number; openings?: readonly Opening[]; floorDeduct?: number }

export const BUILT_IN_TYPES: readonly RoomType[] = [
  {
    id: "bath", name: "حمام", h: 3, floor: "بلاط سيراميك مانع للانزلاق",
    items: [
      { name: "سيراميك جدران", basis: "walls", from: 0, to: 2.4 },
      { name: "دهان جدران مقاوم للرطوبة", basis: "walls", from: 2.4 },
      { name: "عزل مائي للأرضية", basis: "area", factor: 1.15 },
      { name: "سقف جبس بورد مقاوم للرطوبة", basis: "area" },
    ],
  },
  {
    id: "kitchen", name: "مطبخ", h: 3, floor: "بلاط سيراميك",
    items: [
      { name: "وزرة", basis: "perim" },
      { name: "سيراميك جدران", basis: "walls", from: 0 },
      { name: "سقف جبس بورد", basis: "area" },
    ],
  },
  {
    id: "bed", name: "غرفة نوم", h: 3, floor: "بلاط بورسلان",
    items: [
      { name: "وزرة", basis: "perim" },
      { name: "دهان جدران", basis: "walls", from: 0 },
      { name: "دهان أسقف", basis: "area" },
    ],
  },
  {
    id: "majlis", name: "مجلس", h: 3.2, floor: "رخام",
    items: [
      { name: "وزرة رخام", basis: "perim" },
      { name: "دهان جدران", basis: "walls", from: 0 },
      { name: "سقف جبس بورد مع إنارة مخفية", basis: "area" },
      { name: "كرانيش جبس", basis: "perim", minusDoors: false },
    ],
  },
  {
    id: "corridor", name: "ممر", h: 3, floor: "بلاط بورسلان",
    items: [
      { name: "وزرة", basis: "perim" },
      { name: "دهان جدران", basis: "walls", from: 0 },
      { name: "دهان أسقف", basis: "area" },
    ],
  },
];

const KEY_WORDS: readonly [string, readonly string[], readonly string[]][] = [
  ["bath", ["bath", "toilet", "wc", "w.c", "lav", "lavatory", "powder", "shower"], ["حمام", "دورة مياه", "دورات مياه", "مغاسل", "مرحاض"]],
  ["kitchen", ["kitchen", "pantry", "kitchenette"], ["مطبخ", "تحضير"]],
  ["corridor", ["corridor", "lobby", "passage", "entrance", "foyer"], ["ممر", "موزع", "مدخل", "ردهة"]],
  ["majlis", ["majlis", "living", "salon", "lounge", "reception", "sitting", "family", "hall", "diwan", "dining"], ["مجلس", "صالة", "صالون", "معيشة", "ديوانية", "استقبال", "طعام"]],
  ["bed", ["bed room", "bedroom", "bed", "master", "guest room", "maid"], ["غرفة نوم", "نوم", "خادمة"]],
];

const norm = (s: string) => arabicNormal(s.normalize("NFKC").toLowerCase());
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const wholeWord = (word: string) => new RegExp(`(?<![\\p{L}\\p{N}])${escape(word)}(?![\\p{L}\\p{N}])`, "iu");
const KEY_TESTS = KEY_WORDS.map(([id, en, ar]) => ({ id, tests: [...en.map(wholeWord), ...ar.map((w) => wholeWord(norm(w)))] }));

// A type's own name in the label first (the longest name wins), then the key words in a fixed order.
export function roomTypeOf(label: string, types: readonly RoomType[]): RoomType | null {
  const l = norm(label);
  const named = types.filter((t) => norm(t.name).trim().length >= 2 && l.includes(norm(t.name).trim()))
    .sort((a, b) => b.name.trim().length - a.name.trim().length);
  if (named.length) return named[0];
  for (const k of KEY_TESTS) {
    if (!k.tests.some((re) => re.test(l))) continue;
    const t = types.find((x) => x.id === k.id);
    if (t) return t;
  }
  return null;
}

const DOOR_ITEM = /وزر|نعل|skirt/i;
const round2 = (v: number) => Math.round(v * 100) / 100;
const num = (v: unknown, d: number) => (typeof v === "number" && Number.isFinite(v) ? v : d);

export function itemQuantity(item: RoomItem, room: RoomForItems): number {
  const f = num(item.factor, 0) > 0 ? item.factor! : 1;
  const openings = room.openings ?? [];
  if (item.basis === "area") return round2(room.area * f);
  if (item.basis === "perim") {
    const deduct = item.minusDoors ?? DOOR_ITEM.test(item.name);
    const doors = deduct ? openings.filter((o) => o.sill < 0.05).reduce((a, o) => a + o.n * o.w, 0) : 0;
    return round2(Math.max(0, room.perim - doors) * f);
  }
  const h = num(room.h, 3) > 0 ? room.h! : 3;
  const s = Math.max(0, num(item.from, 0)), e = Math.min(h, num(item.to, h));
  if (!(e > s)) return 0;
  const inBand = openings.reduce((a, o) => a + o.n * o.w * Math.max(0, Math.min(e, o.sill + o.h) - Math.max(s, o.sill)), 0);
  const floor = s === 0 ? Math.max(0, num(room.floorDeduct, 0)) : 0;
  return round2(Math.max(0, room.perim * (e - s) - inBand - floor) * f);
}

// A room's stored properties: its floor finish and one value per item.
export const itemKey = (item: RoomItem) => "x:" + item.name;

const SIZE = /(\d+(?:\.\d+)?)\s*[×xX*]\s*(\d+(?:\.\d+)?)/;
const WINDOW = /window|\bwin\b|\bw\s*\d|نافذ|نوافذ|شباك|شبابيك|واجه(?:ة|ات) زجاج/i;

// Width and height of an opening named like "باب 90×210" or "W1 1.2x1.5"; without a size a window or a door
// of the usual size, marked as not known.
export function openingSize(name: string): { w: number; h: number; known: boolean } {
  const m = SIZE.exec(name);
  if (m) {
    const fix = (v: number) => (v > 10 ? v / 100 : v);
    const w = fix(Number(m[1])), h = fix(Number(m[2]));
    if (w > 0 && h > 0 && w <= 10 && h <= 10) return { w, h, known: true };
  }
  return WINDOW.test(name) ? { w: 1.2, h: 1.2, known: false } : { w: 0.9, h: 2.1, known: false };
}
