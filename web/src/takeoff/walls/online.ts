// The online room reading for sheets without drawing lines (or where tracing failed): a picture of
// the area around the click with its texts goes to the analysis service, and the room it answers is
// mapped back to the sheet, traced again or snapped to the drawn lines, and added for review.
import { textKey, translate } from "../../i18n";
import type { PdfDoc } from "../../plans/pdf";
import { pageTextData, runOf } from "../../plans/pdf/text";
import { renderPage } from "../../plans/pdf";
import { analysisVectors, NO_SCALE, pointInPolygon, polygonArea, roomAtClicks } from "../../plans/rooms";
import { snapToLines, type Line } from "../../plans/rooms/trace";
import { visibleSegments } from "../../plans/vectors";
import { api } from "../../shell/api";
import type { Json } from "../../shell/api/types";
import { metresPerPoint, type Meas } from "../document";
import type { TakeoffSession } from "../session";
import { newItem } from "../measure/items";
import type { P } from "../measure/snap";

export const CROP_M = 16;
export const CROP_PX = 1600;
export const IMAGE_LIMIT = 3_900_000;
export const QUALITIES = [0.85, 0.7, 0.55] as const;
export const TEXT_LIMIT = 300;
export const TEXT_CUT = 40;
export const NOTE_LIMIT = 200;
export const NAME_LIMIT = 60;
export const SNAP_M = 0.45;
export const WALL_LAYER_SEGMENTS = 30;
const POINT_LIMIT = 2000;
const ROOM_LIMIT = 200;

export const READING = textKey("يقرأ الذكاء الاصطناعي الغرفة…");
const NONE_FOUND = textKey("لم يُعثر على غرفة مغلقة حول النقرة، فلم يُضف شيء.");
const TRACED = textKey("اقترح الذكاء الاصطناعي {n} غرفة، وقيست حدود {k} منها بدقة من خطوط الجدران.");
const REVIEW = textKey("راجعها قبل اعتمادها.");
const SNAPPED = textKey("اقترح الذكاء الاصطناعي {n} غرفة، وطابق {a} من {b} ضلعاً خطوط الرسم. راجعها قبل اعتمادها.");

/** The square around the click: 16 m of the building at the sheet scale, at most the page's larger side, kept on the page. */
export function cropAround(at: P, scale: number, pw: number, ph: number): { x0: number; y0: number; side: number } {
  const side = Math.min(CROP_M / metresPerPoint(scale), Math.max(pw, ph));
  const clamp = (v: number, size: number) => (side >= size ? (size - side) / 2 : Math.max(0, Math.min(size - side, v)));
  return { x0: clamp(at[0] - side / 2, pw), y0: clamp(at[1] - side / 2, ph), side };
}

const r3 = (v: number) => Math.round(v * 1000) / 1000;

/** The texts inside the crop: at least 2 characters, cut to 40, placed as fractions of the crop; 300 at most. */
export function cropTexts(texts: readonly { s: string; x: number; y: number }[], crop: { x0: number; y0: number; side: number }): { s: string; x: number; y: number }[] {
  const out: { s: string; x: number; y: number }[] = [];
  for (const t of texts) {
    const s = t.s.trim();
    if (s.length < 2) continue;
    const x = (t.x - crop.x0) / crop.side, y = (t.y - crop.y0) / crop.side;
    if (x < 0 || x > 1 || y < 0 || y > 1) continue;
    out.push({ s: s.slice(0, TEXT_CUT), x: r3(x), y: r3(y) });
    if (out.length >= TEXT_LIMIT) break;
  }
  return out;
}

/** The JPEG of the crop, lowering the quality while it is too long to send. */
export function encodeJpeg(encode: (quality: number) => string): string | null {
  for (const q of QUALITIES) {
    const url = encode(q);
    if (url.length <= IMAGE_LIMIT) return url;
  }
  return null;
}

export interface AnsweredRoom {
  name: string;
  /** In page points. */
  poly: P[];
}

const isFrac = (v: unknown): v is [number, number] => Array.isArray(v) && v.length >= 2 && Number.isFinite(v[0]) && Number.isFinite(v[1]);

/** The answered rooms with at least 3 points, mapped from fractions of the crop back to page points. */
export function answeredRooms(answer: unknown, crop: { x0: number; y0: number; side: number }): AnsweredRoom[] {
  const rooms = answer && typeof answer === "object" && Array.isArray((answer as { rooms?: unknown }).rooms) ? (answer as { rooms: unknown[] }).rooms : [];
  const out: AnsweredRoom[] = [];
  for (const r of rooms.slice(0, ROOM_LIMIT)) {
    if (!r || typeof r !== "object") continue;
    const o = r as Record<string, unknown>;
    const raw = Array.isArray(o.poly) ? o.poly : Array.isArray(o.polygon) ? o.polygon : [];
    const poly = raw.slice(0, POINT_LIMIT).filter(isFrac).map(([x, y]) => [crop.x0 + x * crop.side, crop.y0 + y * crop.side] as P);
    if (poly.length < 3) continue;
    out.push({ name: typeof o.name === "string" ? o.name.trim().slice(0, NAME_LIMIT) : "", poly });
  }
  return out;
}

/** The first answered room that holds the picked point. */
export const roomAtPoint = (rooms: readonly AnsweredRoom[], at: P) =>
  rooms.find((r) => pointInPolygon(at[0], at[1], r.poly.map(([x, y]) => ({ x, y })))) ?? null;

/** The answered outline snapped to the drawn lines: the new outline and how many of its edges moved onto a line. */
export function snapAnswered(poly: readonly P[], lines: readonly Line[], tolerance: number): { poly: P[]; snapped: number; edges: number } {
  const pts = poly.map(([x, y]) => ({ x, y }));
  const out = snapToLines(pts, lines, 0, tolerance);
  if (out.length !== pts.length) return { poly: out.map((q) => [q.x, q.y]), snapped: 0, edges: pts.length };
  let snapped = 0;
  for (let i = 0; i < pts.length; i++) {
    const j = (i + 1) % pts.length;
    const moved = (k: number) => Math.hypot(out[k]!.x - pts[k]!.x, out[k]!.y - pts[k]!.y) > 1e-6;
    if (moved(i) || moved(j)) snapped++;
  }
  return { poly: out.map((q) => [q.x, q.y]), snapped, edges: pts.length };
}

export interface OnlineInput {
  doc: PdfDoc;
  page: number;
  scale: number;
  session: TakeoffSession;
  at: P;
  size: { width: number; height: number };
  title: string;
  note?: string;
  notify: (message: string) => void;
  select: (id: string) => void;
}

/** Reads the room around the click online and adds it as an item awaiting review. */
export async function readRoomOnline(c: OnlineInput): Promise<void> {
  c.notify(translate(READING));
  const crop = cropAround(c.at, c.scale, c.size.width, c.size.height);
  const frac = { x0: crop.x0 / c.size.width, y0: crop.y0 / c.size.height, x1: (crop.x0 + crop.side) / c.size.width, y1: (crop.y0 + crop.side) / c.size.height };
  const canvas = await renderPage(c.doc, c.page, CROP_PX, frac);
  const image = encodeJpeg((q) => canvas.toDataURL("image/jpeg", q));
  if (!image) return c.notify(translate("الصورة أكبر من أن تُرسل."));
  const { items, viewport } = await pageTextData(c.doc, c.page);
  const texts = cropTexts(items.map((it) => {
    const b = runOf(it, viewport).box;
    return { s: it.s, x: b.x0, y: b.y1 };
  }), crop);
  const body: Record<string, Json> = {
    image,
    texts,
    m_per_px: (crop.side * metresPerPoint(c.scale)) / Math.max(canvas.width, canvas.height),
    title: c.title,
    point: [r3((c.at[0] - crop.x0) / crop.side), r3((c.at[1] - crop.y0) / crop.side)],
    lang: "ar",
  };
  const note = c.note?.trim();
  if (note) body.focus = { note: note.slice(0, NOTE_LIMIT) };
  const answer = await api.roomsRead(body as Json);
  const rooms = answeredRooms(answer, crop);
  const hit = roomAtPoint(rooms, c.at);
  if (!hit) return c.notify(translate(NONE_FOUND));

  let poly = hit.poly;
  let traced = false;
  let snap: { snapped: number; edges: number } | null = null;
  const a = await analysisVectors(c.doc, c.page);
  if (a.segs.filter((s) => s.wl).length >= WALL_LAYER_SEGMENTS) {
    const r = await roomAtClicks(c.doc, c.page, { x: c.at[0], y: c.at[1] }, c.scale);
    const answered = polygonArea(poly.map(([x, y]) => ({ x, y })));
    if (r !== NO_SCALE && typeof r !== "string" && r.polys.length === 1) {
      const tracedArea = polygonArea(r.polys[0]!);
      if (tracedArea > 0.3 * answered && tracedArea < 3 * answered) {
        poly = r.polys[0]!.map((q) => [q.x, q.y]);
        traced = true;
      }
    }
  }
  if (!traced) {
    const lines: Line[] = (await visibleSegments(c.doc, c.page)).map((s) => ({ x0: s.x0, y0: s.y0, x1: s.x1, y1: s.y1, w: s.lw }));
    const s = snapAnswered(poly, lines, SNAP_M / metresPerPoint(c.scale));
    poly = s.poly;
    snap = s;
  }
  const list = c.session.state.meas;
  const base = newItem("area", list, Date.now(), c.session.state.places);
  const item: Meas = { ...base, name: hit.name || base.name, areas: [{ page: c.page, poly }], pending: true };
  c.session.change({ meas: [...list, item] }, "m");
  c.select(item.id);
  if (traced) c.notify(`${translate(TRACED, { n: 1, k: 1 })} ${translate(REVIEW)}`);
  else c.notify(translate(SNAPPED, { n: 1, a: snap?.snapped ?? 0, b: snap?.edges ?? poly.length }));
}
