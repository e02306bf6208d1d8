// The rooms summary sent to the analysis service with the drawing: rooms already in the plan facts, rooms found
// on the other pages, and the room types of the facts; the room outlines stay here, by id.
import { readPrintedArea } from "../scale/areas";
import type { Pt } from "./trace";
import type { AutoRooms, Room } from "./auto";

export const SUMMARY_ABOUT =
  "Rooms measured on the drawing: area in m², perimeter in m, bounding box in page units, and the texts written inside each room.";
const MAX_ROOMS = 80, MAX_TYPES = 80, PER_PAGE = 20, MAX_LABELS = 12;

export interface FactsRoom { id: string; area_m2: number; perim_m: number; bbox: number[]; labels?: readonly string[]; symbols?: readonly string[]; page?: number; poly?: readonly Pt[] }
export interface FactsRoomType { id: string; w: number; h: number; count: number; tag?: string; part_of?: string }
// What the summary needs of the plan facts: their scale, units, pages, rooms and room types.
export interface RoomFacts { scale?: number | null; units?: "m" | "mm"; pages?: readonly number[]; rooms?: readonly FactsRoom[]; types?: readonly FactsRoomType[] }

export interface SummaryRoom { id: string; area_m2: number; perim_m: number; bbox: number[]; labels: string[]; symbols: string[]; printed_area_m2?: number }
export interface SummaryType { id: string; w_mm: number; h_mm: number; count: number; tag?: string; part_of?: string }
export interface RoomsSummary { about: string; scale: number | null; scale_confirmed: boolean; rooms: SummaryRoom[]; types: SummaryType[] }

// What the summary asks of each page not covered by the facts.
export interface PageRooms { page: number; auto: AutoRooms | null; text: string; confirmed: boolean; pw: number; ph: number }

const REINFORCEMENT = /\b[TYRH]\d{1,2}\s*(?:@|\/)\s*\d+|REINFORC|STIRRUP|FOOTING|COLUMN|BEAM|SLAB|تسليح|كانات|حديد/giu;
export const isReinforcementText = (text: string) => (text.match(REINFORCEMENT) ?? []).length >= 3;

const labelsOf = (ls: readonly string[] | undefined) => [...new Set((ls ?? []).map((l) => String(l).trim()).filter(Boolean))].slice(0, MAX_LABELS);

function printedOf(labels: readonly string[], area: number): number | undefined {
  for (const l of labels) {
    const v = readPrintedArea(l, area);
    if (v !== null) return v;
  }
  return undefined;
}

function contains(big: Room, small: Room): boolean {
  return small.area < big.area && small.bbox.x0 >= big.bbox.x0 && small.bbox.y0 >= big.bbox.y0 && small.bbox.x1 <= big.bbox.x1 && small.bbox.y1 <= big.bbox.y1;
}

export function roomsSummary(facts: RoomFacts | null, pages: readonly PageRooms[]): { summary: RoomsSummary; polys: Map<string, Pt[]> } | null {
  const polys = new Map<string, Pt[]>();
  const inMetres = facts?.units !== "mm";
  const types: SummaryType[] = (facts?.types ?? []).slice(0, MAX_TYPES).map((t) => ({
    id: String(t.id), w_mm: Math.round(inMetres ? t.w * 1000 : t.w), h_mm: Math.round(inMetres ? t.h * 1000 : t.h), count: t.count,
    ...(t.tag !== undefined ? { tag: t.tag } : {}), ...(t.part_of !== undefined ? { part_of: t.part_of } : {}),
  }));
  const rooms: SummaryRoom[] = [];
  for (const r of facts?.rooms ?? []) {
    const labels = labelsOf(r.labels);
    const printed = printedOf(labels, r.area_m2);
    rooms.push({ id: String(r.id), area_m2: r.area_m2, perim_m: r.perim_m, bbox: r.bbox.map(Math.round), labels, symbols: [...(r.symbols ?? [])], ...(printed !== undefined ? { printed_area_m2: printed } : {}) });
  }
  const covered = new Set(facts?.pages ?? []);
  let scale = facts?.scale ?? null;
  const scales: boolean[] = [];
  for (const p of pages) {
    if (covered.has(p.page) || !p.auto || isReinforcementText(p.text)) continue;
    scale ??= p.auto.scale;
    scales.push(p.confirmed);
    const found = p.auto.rooms;
    const kept = found.filter((r) => found.filter((o) => o !== r && contains(r, o)).length < 2);
    for (const r of kept.sort((a, b) => b.area - a.area).slice(0, PER_PAGE)) {
      const id = `${p.page}-${r.id}`;
      const labels = labelsOf(r.labels);
      const printed = printedOf(labels, r.area);
      rooms.push({
        id, area_m2: r.area, perim_m: r.perim, bbox: [r.bbox.x0, r.bbox.y0, r.bbox.x1, r.bbox.y1].map(Math.round), labels, symbols: [],
        ...(printed !== undefined ? { printed_area_m2: printed } : {}),
      });
      polys.set(id, r.poly.map((q) => ({ x: q.x / p.pw, y: q.y / p.ph })));
    }
  }
  if (!rooms.length && !types.length) return null;
  return {
    summary: { about: SUMMARY_ABOUT, scale, scale_confirmed: scales.every(Boolean), rooms: rooms.slice(0, MAX_ROOMS), types },
    polys,
  };
}

// Room ids name their page; the service sees only the pages sent, numbered from 1 in the order sent.
export function renumberRooms(summary: RoomsSummary, sentPages: readonly number[]): RoomsSummary {
  const pos = new Map(sentPages.map((p, i) => [p, i + 1]));
  return {
    ...summary,
    rooms: summary.rooms.map((r) => {
      const m = /^(\d+)-(.*)$/.exec(r.id);
      const at = m ? pos.get(Number(m[1])) : undefined;
      return at !== undefined ? { ...r, id: `${at}-${m![2]}` } : r;
    }),
  };
}
