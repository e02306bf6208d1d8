// Room finishes from each zone's area, perimeter, height and openings; the measures read from level
// marks and AI items; the finish quantities written into the review rows.
import type { ResultItem } from "../model/manifest";
import type { ReviewRow } from "../review/rows";
import { FINISH_KINDS, FINISH_UNIT, finishKind, normaliseArabic, type FinishKind } from "./finishKind";
import { asciiDigits, round2, typedNumber } from "./numbers";

export interface RoomInputs {
  area: string;
  perim: string;
  h: string;
  openL: string;
  openA: string;
  measured?: boolean;
  fromAi?: boolean;
  hFromLevel?: boolean;
  fromSite?: boolean;
  openFromAi?: { doors: number; windows: number; noSize: number };
}

export type ZoneFinishes = Partial<Record<FinishKind, number>>;

export function zoneFinishes(z: RoomInputs): ZoneFinishes {
  const area = typedNumber(z.area), perim = typedNumber(z.perim), h = typedNumber(z.h);
  const doors = typedNumber(z.openL) ?? 0, openings = typedNumber(z.openA) ?? 0;
  const out: ZoneFinishes = {};
  if (area !== null) out.floor = out.ceiling = area;
  if (perim !== null) {
    out.skirting = round2(Math.max(0, perim - doors));
    out.cornice = perim;
    if (h !== null) out.walls = round2(Math.max(0, perim * h - openings));
  }
  return out;
}

export function finishDescription(kind: FinishKind, zone: string): string {
  const word = { floor: "أرضيات", ceiling: "أسقف", walls: "دهان حوائط", skirting: "وزرة", cornice: "كرنيش" }[kind];
  return `${word} ${zone}`.trim();
}

// ---- measures from other sources ----

const LEVEL_WORDS = ["سقف", "منسوب", "ceiling", "level"];

// The largest plus-signed level between 2.4 and 8 m among texts that speak of ceilings or levels.
export function heightFromLevels(texts: readonly string[]): number | null {
  let best: number | null = null;
  for (const raw of texts) {
    const t = asciiDigits(raw);
    if (!LEVEL_WORDS.some((w) => normaliseArabic(t).includes(w))) continue;
    for (const m of t.matchAll(/\+\s*(\d{1,2})[.,](\d{2})(?!\d)/g)) {
      const v = Number(`${m[1]}.${m[2]}`);
      if (v >= 2.4 && v <= 8 && (best === null || v > best)) best = v;
    }
  }
  return best;
}

const DOOR = /(?:باب|ابواب|door)|(?<![A-Z])(?:DR|GD|SD|D)[\s-]?\d/i;
const WINDOW = /(?:نافذه|نوافذ|شباك|شبابيك|window)|(?<![A-Z])(?:WD|W)[\s-]?\d/i;
const SKIP = /(?:مقبض|مقابض|مفصل|مفصلات|كالون|اكسسوار|ستار|ستائر|برادي|hardware|handle|hinge|lock|curtain|blind|skylight|سماوي|مرتفع|علوي|high)/i;

export interface Size { w: number; h: number | null }

// A size written as two numbers (millimetres above 20), or a width in metres.
export function sizeOf(text: string): Size | null {
  const t = asciiDigits(text);
  const pair = /(\d+(?:\.\d+)?)\s*[×xX*]\s*(\d+(?:\.\d+)?)/.exec(t);
  if (pair) {
    const read = (s: string) => (Number(s) > 20 ? Number(s) / 1000 : Number(s));
    const [a, b] = [read(pair[1]!), read(pair[2]!)].sort((x, y) => x - y) as [number, number];
    if (a >= 0.3 && b <= 8) return { w: a, h: b };
  }
  const width = /(\d+(?:\.\d+)?)\s*م(?!²|2|\s*مربع)/.exec(t);
  if (width) {
    const w = Number(width[1]);
    if (w >= 0.5 && w <= 6) return { w, h: null };
  }
  return null;
}

export const DOOR_HEIGHT = 2.1;

export function openingsFromItems(items: readonly ResultItem[]): { openL: number; openA: number; doors: number; windows: number; noSize: number } {
  const out = { openL: 0, openA: 0, doors: 0, windows: 0, noSize: 0 };
  for (const it of items) {
    const q = it.proposed.qty;
    if (it.proposed.unit !== "عدد" || q === null || !(q > 0)) continue;
    const text = `${it.proposed.code} ${it.proposed.description} ${it.proposed.spec}`;
    const norm = normaliseArabic(text);
    if (SKIP.test(norm)) continue;
    const door = DOOR.test(norm) || DOOR.test(text);
    const window = !door && (WINDOW.test(norm) || WINDOW.test(text));
    if (!door && !window) continue;
    const size = sizeOf(text);
    if (door) {
      out.doors += q;
      if (!size) { out.noSize += q; continue; }
      out.openL += size.w * q;
      out.openA += size.w * (size.h ?? DOOR_HEIGHT) * q;
    } else {
      out.windows += q;
      if (size && size.h !== null) out.openA += size.w * size.h * q;
      else out.noSize += q;
    }
  }
  return { ...out, openL: round2(out.openL), openA: round2(out.openA) };
}

export const ROOM_KIND = "room";

// The largest floor quantity and the largest skirting length that did not come from the room table.
export function measuresFromItems(items: readonly ResultItem[]): { area: number | null; perim: number | null } {
  let area: number | null = null, perim: number | null = null;
  for (const it of items) {
    if (it.basis.kind === ROOM_KIND || it.proposed.qty === null) continue;
    const k = finishKind(it.proposed);
    if (k === "floor" && (area === null || it.proposed.qty > area)) area = it.proposed.qty;
    if (k === "skirting" && (perim === null || it.proposed.qty > perim)) perim = it.proposed.qty;
  }
  return { area, perim };
}

export function tracedRoom(room: { area?: number; perimeter?: number; l?: number; w?: number }): { area: number; perim: number } | null {
  if (typeof room.l === "number" && typeof room.w === "number" && room.l > 0 && room.w > 0) return { area: round2(room.l * room.w), perim: round2(2 * (room.l + room.w)) };
  if (typeof room.area === "number" && typeof room.perimeter === "number" && room.area > 0) return { area: round2(room.area), perim: round2(room.perimeter) };
  return null;
}

// ---- finishes into the review rows ----

// Rows of the review table.
export type FinishRow = ReviewRow;

export const FINISH_TRADE = "finishes";
export const ALLOWED_GROUPS: Record<FinishKind, readonly string[]> = {
  floor: ["flooring"], ceiling: ["ceilings"], cornice: ["ceilings"], walls: ["paint", "plaster"], skirting: ["skirting", "flooring"],
};
const MAIN_WORDS = ["رئيس", "مستو", "معلق", "منخفض"];

const zoneOf = (r: FinishRow) => r.item.zone ?? "";

// Fills the rooms' computed finishes into the rows; `groups` are the chosen catalogue groups (all when
// absent). Answers the rows and how many quantities were filled.
export function applyRoomFinishes(
  rows: readonly FinishRow[], zones: Readonly<Record<string, RoomInputs>>, groups?: readonly string[],
): { rows: FinishRow[]; filled: number } {
  let filled = 0;
  const out = rows.map((r) => ({ ...r }));
  const computed = new Map(Object.entries(zones).map(([z, inp]) => [z, { f: zoneFinishes(inp), measured: inp.measured === true }]));
  const kinds = out.map((r) => finishKind({ description: r.description, unit: r.unit, code: r.code, spec: r.spec }));
  const allowed = (k: FinishKind) => !groups || ALLOWED_GROUPS[k].some((g) => groups.includes(g));
  const seen = new Set<string>();
  // Existing rows, group by group.
  const byGroup = new Map<string, number[]>();
  out.forEach((r, i) => {
    const k = kinds[i];
    if (!k || r.key.startsWith("rm-")) return;
    const g = `${zoneOf(r)}\u0000${k}`;
    byGroup.set(g, [...(byGroup.get(g) ?? []), i]);
  });
  for (const [g, idx] of byGroup) {
    const [zone, kind] = g.split("\u0000") as [string, FinishKind];
    seen.add(g);
    const value = computed.get(zone)?.f[kind];
    if (value === undefined) continue;
    if (idx.some((i) => out[i]!.item.basis.kind !== ROOM_KIND && (out[i]!.qty ?? 0) > 0)) continue;
    const rep = idx.find((i) => out[i]!.item.basis.kind === ROOM_KIND)
      ?? idx.find((i) => MAIN_WORDS.some((w) => normaliseArabic(out[i]!.description).includes(w)))
      ?? idx[0]!;
    const confidence = computed.get(zone)!.measured ? 0.7 : 0.9;
    for (const i of idx) {
      const r = out[i]!;
      if (i === rep) {
        out[i] = withQty(r, value, confidence);
        filled++;
      } else if (r.item.basis.kind === ROOM_KIND) out[i] = withQty(r, null, undefined);
    }
  }
  // Generated rows for what no row covers.
  const result: FinishRow[] = [];
  for (const r of out) {
    if (!r.key.startsWith("rm-")) { result.push(r); continue; }
    const m = /^rm-(.*)-(floor|ceiling|walls|skirting|cornice)$/.exec(r.key);
    const zone = m?.[1] ?? "", kind = m?.[2] as FinishKind | undefined;
    const value = kind ? computed.get(zone)?.f[kind] : undefined;
    if (!kind || value === undefined || !allowed(kind) || seen.has(`${zone}\u0000${kind}`)) continue;
    result.push(withQty(r, value, computed.get(zone)!.measured ? 0.7 : 0.9));
    seen.add(`${zone}\u0000${kind}`);
    filled++;
  }
  for (const [zone, { f, measured }] of computed) {
    for (const kind of FINISH_KINDS) {
      const value = f[kind];
      if (value === undefined || !allowed(kind) || seen.has(`${zone}\u0000${kind}`)) continue;
      seen.add(`${zone}\u0000${kind}`);
      result.push(newRoomRow(zone, kind, value, measured ? 0.7 : 0.9));
      filled++;
    }
  }
  return { rows: result, filled };
}

function withQty(r: FinishRow, qty: number | null, confidence: number | undefined): FinishRow {
  const basis = { ...r.item.basis, kind: qty === null ? r.item.basis.kind : ROOM_KIND };
  if (confidence !== undefined) basis.confidence = confidence;
  return { ...r, qty, item: { ...r.item, basis, proposed: { ...r.item.proposed, qty } } };
}

function newRoomRow(zone: string, kind: FinishKind, qty: number, confidence: number): FinishRow {
  const description = finishDescription(kind, zone);
  const item: ResultItem = {
    key: `rm-${zone}-${kind}`, evidence: "drawn", marks: [], zone, trade: FINISH_TRADE,
    proposed: { code: "", description, spec: "", unit: FINISH_UNIT[kind], qty },
    basis: { kind: ROOM_KIND, text: "", confidence, sources: [], confirmed: false, review: false },
  };
  return { key: item.key, include: kind !== "cornice", division: FINISH_TRADE, code: "", description, spec: "", unit: FINISH_UNIT[kind], qty, item };
}

// ---- warnings of the room table ----

export interface RoomWarning { text: string; values?: Record<string, string | number> }

export function roomWarnings(z: RoomInputs, site?: { area?: number; height?: number }, disagree?: string[]): RoomWarning[] {
  const out: RoomWarning[] = [];
  const area = typedNumber(z.area), perim = typedNumber(z.perim), h = typedNumber(z.h);
  if (perim !== null && h === null) out.push({ text: "أدخل الارتفاع لحساب مساحة الحوائط." });
  if (disagree?.length) out.push({ text: "اختلفت القراءتان في الأبعاد، فراجعها مع اللوحة: {v}", values: { v: disagree.join("، ") } });
  if (area !== null && site?.area && Math.abs(area - site.area) / site.area > 0.1)
    out.push({ text: "المساحة المدخلة تبعد أكثر من 10٪ عن قراءة الموقع ({v} م²).", values: { v: site.area } });
  if (h !== null && site?.height && Math.abs(h - site.height) > 0.3)
    out.push({ text: "الارتفاع المدخل يبعد أكثر من 0.3 م عن المنسوب المقروء ({v} م).", values: { v: site.height } });
  const noSize = z.openFromAi?.noSize ?? 0;
  if (noSize > 0) out.push({ text: "{n} نافذة بلا مقاس لم تُطرح من الحوائط، فأضفها يدوياً.", values: { n: noSize } });
  return out;
}
