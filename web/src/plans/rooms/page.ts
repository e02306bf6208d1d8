// Room finding on a document's pages: the analysis vectors (once per document and page), the wall segments the
// user removed, the separators drawn, and the clicked-room request routed to the worker or this thread.
import type { PdfDoc } from "../pdf/document";
import { docCache, docPromiseCache } from "../pdf/cache";
import { listLayers } from "../pdf/render";
import { hiddenLayers, pageVectors, removedSegments } from "../vectors/page";
import { letteringStrokes } from "../strokes/lettering";
import { analysisOf, packVectors, type AnalysisVectors } from "./analysis";
import { RoomTracer } from "./tracer";
import type { PageGeometry, Pt, TracedRoom, TraceResult } from "./trace";
import { autoRoomsOf, sheetFrameOf, type AutoRooms, type Box, type PageText } from "./auto";
import { pageTextData } from "../pdf/text";
import { printedAreas, resolveScale, scaleConfirmed, type RoomsAtScale } from "../scale/resolve";
import { roomsSummary, type PageRooms, type RoomFacts } from "./summary";
import { doorsOf, pointInPolygon, printedAreaIn, splitAccepted, splitCandidatesIn } from "./checks";
import { wallGaps } from "./closing";
import { metresPerPoint } from "./trace";
import { labelSeededRooms } from "./seeded";

export const NO_SCALE = "no-scale" as const;
export type RoomAtClicks = TraceResult | typeof NO_SCALE;
export type Separator = [number, number, number, number];

const WORKER_FROM = 500;
const analysisCache = docPromiseCache<number, AnalysisVectors>();
const packedCache = docCache<number, PageGeometry>();

async function isCadPdf(doc: PdfDoc): Promise<boolean> {
  try {
    const meta = await doc.getMetadata();
    const kw = (meta.info as { Keywords?: unknown } | undefined)?.Keywords;
    return typeof kw === "string" && kw.includes("brs-cad-scale=");
  } catch {
    return false;
  }
}

export function analysisVectors(doc: PdfDoc, page: number): Promise<AnalysisVectors> {
  return analysisCache.get(doc, page, async () => {
    const [v, layers, cad] = await Promise.all([pageVectors(doc, page), listLayers(doc), isCadPdf(doc)]);
    return analysisOf(v, new Map(layers.map((l) => [l.id, l.name])), cad);
  });
}

interface PageEdits { removed: Set<number>; seps: Separator[] }
const edits = docCache<number, PageEdits>();
const editsOf = (doc: PdfDoc, page: number) => edits.get(doc, page, () => ({ removed: new Set(), seps: [] }));

// Keys are indexes into the page's analysis segments.
export function setRemovedWallSegments(doc: PdfDoc, page: number, keys: Iterable<number>): void {
  editsOf(doc, page).removed = new Set([...keys].filter((k) => Number.isInteger(k) && k >= 0));
}

export function setSeparators(doc: PdfDoc, page: number, lines: readonly Separator[]): void {
  editsOf(doc, page).seps = lines.filter((l) => l.length === 4 && l.every(Number.isFinite)).map((l) => [...l] as Separator);
}

export function separators(doc: PdfDoc, page: number): readonly Separator[] {
  return editsOf(doc, page).seps;
}

const docIds = new WeakMap<PdfDoc, number>();
let nextDoc = 1;
const pageId = (doc: PdfDoc, page: number) => {
  let id = docIds.get(doc);
  if (id === undefined) docIds.set(doc, (id = nextDoc++));
  return `${id}:${page}`;
};

let tracer: RoomTracer | null = null;
const roomTracer = () => (tracer ??= new RoomTracer());
export function setRoomTracer(t: RoomTracer | null) {
  tracer = t;
}

// Which analysis segments take part: not on a hidden layer and not removed by the user.
export function keepMask(a: AnalysisVectors, hidden: ReadonlySet<string>, removed: ReadonlySet<number>): Uint8Array | null {
  if (!hidden.size && !removed.size) return null;
  const keep = new Uint8Array(a.segs.length);
  a.segs.forEach((s, i) => (keep[i] = (s.oc !== null && hidden.has(s.oc)) || removed.has(i) ? 0 : 1));
  return keep;
}

// The wall segments the user removed, with the drawing's lines hidden by a click or by their colour group: the
// same lines in the analysis vectors, found by their ends.
function hiddenHere(a: AnalysisVectors, hidden: ReadonlySet<{ x0: number; y0: number; x1: number; y1: number }>, removed: ReadonlySet<number>): ReadonlySet<number> {
  if (!hidden.size) return removed;
  const key = (x0: number, y0: number, x1: number, y1: number) => `${x0.toFixed(2)},${y0.toFixed(2)},${x1.toFixed(2)},${y1.toFixed(2)}`;
  const gone = new Set<string>();
  for (const s of hidden) gone.add(key(s.x0, s.y0, s.x1, s.y1)).add(key(s.x1, s.y1, s.x0, s.y0));
  const out = new Set(removed);
  a.segs.forEach((s, i) => gone.has(key(s.x0, s.y0, s.x1, s.y1)) && out.add(i));
  return out;
}

// The analysis segments the sheet shows: not on a hidden layer, not removed or hidden by the user, and not
// lettering drawn as strokes (no wall); null when every one is.
async function shownMask(doc: PdfDoc, page: number, a: AnalysisVectors): Promise<Uint8Array | null> {
  const lettering = await letteringStrokes(doc, page);
  const removed = removedSegments(doc, page);
  const gone = lettering.size ? new Set([...removed, ...lettering]) : removed;
  return keepMask(a, hiddenLayers(doc), hiddenHere(a, gone, editsOf(doc, page).removed));
}

/** The room-analysis vectors as the sheet shows them, with a key naming what was left out. */
export async function shownAnalysisVectors(doc: PdfDoc, page: number): Promise<{ vectors: AnalysisVectors; key: string }> {
  const a = await analysisVectors(doc, page);
  const keep = await shownMask(doc, page, a);
  if (!keep) return { vectors: a, key: "" };
  let n = 0, sum = 0;
  keep.forEach((k, i) => { if (!k) { n++; sum = (sum + i) % 1e9; } });
  return { vectors: { ...a, segs: a.segs.filter((_, i) => keep[i]) }, key: `${n}:${sum}` };
}

export async function roomAtClicks(
  doc: PdfDoc, page: number, clicks: Pt | Pt[], scale: number | null,
  opts: { seps?: readonly Separator[]; signal?: AbortSignal } = {},
): Promise<RoomAtClicks> {
  if (opts.signal?.aborted) throw new DOMException("The room trace was cancelled.", "AbortError");
  if (!(scale && scale > 0)) return NO_SCALE;
  const a = await analysisVectors(doc, page);
  const geo = packedCache.get(doc, page, () => packVectors(a));
  const e = editsOf(doc, page);
  const job = {
    page: pageId(doc, page), geo, keep: await shownMask(doc, page, a),
    seps: [...e.seps, ...(opts.seps ?? [])].map((l) => [...l] as Separator), scale, n: page, clicks, signal: opts.signal,
  };
  const t = roomTracer();
  return a.segs.length >= WORKER_FROM ? t.trace(job) : t.runHere(job);
}

// Texts of a page at their origins, in the same top-left page units as the vectors.
export async function pageTexts(doc: PdfDoc, page: number): Promise<PageText[]> {
  const { items, viewport } = await pageTextData(doc, page);
  return items.map((it) => {
    const [x, y] = viewport.convertToViewportPoint(it.x, it.y);
    return { s: it.s, x, y };
  });
}

export { setLabelSeededRooms, type LabelSeededRooms } from "./seeded";

const autoCache = docPromiseCache<string, AutoRooms>();

// Rooms of a whole sheet; null when the sheet has no scale.
export async function automaticRooms(doc: PdfDoc, page: number, scale: number | null = null, exclusions: readonly Box[] = []): Promise<AutoRooms | null> {
  const s = scale ?? (await resolveScale(doc, page)).scale;
  if (!(s && s > 0)) return null;
  const labelSeeded = labelSeededRooms();
  if (labelSeeded) {
    const seeded = await labelSeeded(doc, page, s, exclusions);
    if (seeded && seeded.rooms.length) return seeded;
  }
  const shown = await shownAnalysisVectors(doc, page);
  const key = `${s}|${JSON.stringify(exclusions)}|${shown.key}`;
  return autoCache.get(doc, key + `|${page}`, async () => autoRoomsOf(shown.vectors, await pageTexts(doc, page), s, page, exclusions));
}

// The rooms the scale check compares with the areas printed on the sheet.
// Every text written inside a room counts among its labels: the label-seeded finder keeps only the room names,
// and the check reads the areas written beside them.
export const roomsAtScale: RoomsAtScale = async (doc, page, scale) => {
  const rooms = (await automaticRooms(doc, page, scale))?.rooms ?? [];
  if (!rooms.length) return rooms;
  const texts = await pageTexts(doc, page);
  return rooms.map((r) => ({ ...r, labels: [...new Set([...r.labels, ...texts.filter((t) => pointInPolygon(t.x, t.y, r.poly)).map((t) => t.s.trim())])] }));
};

export async function sheetFrame(doc: PdfDoc, page: number): Promise<Box | null> {
  const a = await analysisVectors(doc, page);
  return sheetFrameOf(a.segs, a.pw, a.ph);
}

export async function doorsOfRoom(doc: PdfDoc, page: number, polygon: readonly Pt[], scale: number): Promise<{ w: number; at: [number, number] }[]> {
  const a = await analysisVectors(doc, page);
  return doorsOf(a.arcs, a.segs, polygon, metresPerPoint(scale));
}

export interface RoomOnPage { page: number; area: number; polys: readonly (readonly Pt[])[] }

export async function printedAreaOfRoom(doc: PdfDoc, room: RoomOnPage): Promise<number | null> {
  return printedAreaIn(await printedAreas(doc, room.page), room.polys, room.area);
}

export async function splitCandidates(doc: PdfDoc, room: RoomOnPage): Promise<number[] | null> {
  return splitCandidatesIn(await printedAreas(doc, room.page), room.polys, room.area);
}

// The rooms summary of the pages sent for analysis: the facts' rooms, then the other pages measured here.
export async function roomsSummaryOf(doc: PdfDoc, pages: readonly number[], facts: RoomFacts | null) {
  const covered = new Set(facts?.pages ?? []);
  const list: PageRooms[] = [];
  for (const page of pages) {
    if (covered.has(page)) continue;
    const s = await resolveScale(doc, page);
    const [auto, texts, a] = await Promise.all([automaticRooms(doc, page, s.scale), pageTexts(doc, page), analysisVectors(doc, page)]);
    list.push({ page, auto, text: texts.map((t) => t.s).join(" "), confirmed: scaleConfirmed(s), pw: a.pw, ph: a.ph });
  }
  return roomsSummary(facts, list);
}

/**
 * A trace that swallowed rooms whose areas are written inside it, traced again with separators across the wall
 * gaps within it; the new room when its written area then matches what it measures, else null.
 */
export async function splitAtWallGaps(doc: PdfDoc, page: number, at: Pt, scale: number, traced: { area: number; polys: readonly (readonly Pt[])[] }): Promise<TracedRoom | null> {
  const a = await analysisVectors(doc, page);
  const u = metresPerPoint(scale);
  const walls = a.segs.filter((s) => !s.soft && s.w !== 0).map((s) => ({ x0: s.x0, y0: s.y0, x1: s.x1, y1: s.y1, w: s.w }));
  const within = (x: number, y: number) => traced.polys.some((poly) => pointInPolygon(x, y, poly));
  const seps: Separator[] = wallGaps(walls, u).filter((g) => within((g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2)).map((g) => [g.x0, g.y0, g.x1, g.y1]);
  if (!seps.length) return null;
  const again = await roomAtClicks(doc, page, at, scale, { seps });
  if (again === NO_SCALE || typeof again === "string") return null;
  return splitAccepted(traced.area, again, await printedAreas(doc, page)) ? again : null;
}
