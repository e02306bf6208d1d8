// The room tool on an open sheet: the room traced around a click becomes shapes of a room item, and
// every new area shape takes its name, ceiling height and doors from the drawing.
import { current, type CompanyDb } from "../../data";
import { textKey, translate } from "../../i18n";
import type { PdfDoc } from "../../plans/pdf";
import { pageTextData, runOf } from "../../plans/pdf/text";
import { automaticRooms, doorsOfRoom, NO_SCALE, splitAtWallGaps, pointInPolygon, roomAtClicks, roomTypesOf, type RoomType, type TracedRoom } from "../../plans/rooms";
import { printedAreas } from "../../plans/scale";
import { mainDrawingArea, visibleSegments } from "../../plans/vectors";
import { readStrokeTextOf } from "../../plans/strokes";
import { ask, choose } from "../../shell/dialogs";
import { metresPerPoint, type Meas } from "../document";
import type { TakeoffSession } from "../session";
import { areasOf, newItem, replaceItem, type ActiveElement, type AreaShape } from "../measure/items";
import type { P } from "../measure/snap";
import { ceilingHeight, placeName, roomNames, TYPE_NOTICE, type NameText } from "./naming";
import { deriveFor, loadRoomOptions, previewKept, replacedShape, writtenAreas } from "./rooms";

export const VECTOR_SHEET = 30;

const FAILED = textKey("تعذّر قياس الغرفة من خطوط المخطط هنا. انقر في وسطها بعيداً عن الأثاث والكتابة، أو ارسمها بالمضلع (P).");
const SCANNED = textKey("هذه اللوحة ممسوحة ضوئياً (بلا خطوط رسم)، فلا تُقاس الغرفة فيها بنقرة. ارسمها بالمضلع (P).");
const SEVERAL = textKey("يضم القياس أكثر من غرفة ({a} م²): {names}. ارسم خطاً فاصلاً بين الغرف ثم انقر من جديد.");
const SPLIT = textKey("يبدو أن القياس ضمّ أكثر من غرفة. المكتوب داخله: {v} م². ارسم خطاً فاصلاً بين الغرف ثم انقر من جديد.");
const SPLIT_DONE = textKey("أُزيل القياس الذي ضمّ الغرف. ارسم خطاً فاصلاً عند كل فتحة بين الغرف (انقر طرفيه)، ثم انقر داخل الغرفة من جديد. للتراجع اضغط Ctrl+Z.");
const SPLIT_GAPS = textKey("ضمّ القياس أكثر من غرفة ({a} م²)، فقُسم عند فتحات الجدران: الغرفة {b} م² كما هو مكتوب داخلها.");
const CHOOSE = textKey("المساحة المكتوبة داخل الغرفة {w} م² والمقيسة {m} م². أيهما تعتمد؟");

const store = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);

export function types(): RoomType[] {
  try {
    return roomTypesOf(current() as CompanyDb);
  } catch {
    return roomTypesOf({ settings: {} } as CompanyDb);
  }
}

async function nameTexts(doc: PdfDoc, page: number): Promise<NameText[]> {
  const { items, viewport } = await pageTextData(doc, page);
  return items.map((it) => {
    const b = runOf(it, viewport).box;
    return { s: it.s, x: b.x0, y: b.y1, w: b.x1 - b.x0, h: b.y1 - b.y0 };
  });
}

// Room names a drawing program drew as strokes, read by OCR inside the room: for a room whose texts name nothing.
async function strokeNames(doc: PdfDoc, page: number, polys: readonly P[][]): Promise<NameText[]> {
  try {
    const rings = polys.map((poly) => poly.map(([x, y]) => ({ x, y })));
    const lines = await readStrokeTextOf(await visibleSegments(doc, page), (x, y) => rings.some((ring) => pointInPolygon(x, y, ring)));
    // the line's centre and height are known; its width is about that of its letters
    return lines.map((l) => {
      const w = 0.6 * l.h * l.s.length;
      return { s: l.s, x: l.x - w / 2, y: l.y + l.h / 2, w, h: l.h };
    });
  } catch {
    return [];
  }
}

/** What every room step works on: the sheet, its scale, the take-off and where to tell the user. */
interface OnSheet {
  doc: PdfDoc;
  page: number;
  scale: number;
  session: TakeoffSession;
  notify: (message: string) => void;
}

export interface StepsInput extends OnSheet {
  itemId: string;
  /** The index of the new shape among the item's shapes. */
  shape: number;
  /** Texts read from the drawing's strokes, beside its own. */
  strokeTexts?: readonly NameText[];
}

/** After a shape is added: the room's name and type, its ceiling height and, for its first shape, its doors. */
export async function roomSteps(s: StepsInput): Promise<void> {
  const find = () => s.session.state.meas.find((x) => x.id === s.itemId);
  const item0 = find();
  const shape0 = areasOf(item0)[s.shape];
  if (!item0 || !shape0) return;
  const m = metresPerPoint(s.scale);
  let texts: NameText[] = [];
  try {
    texts = await nameTexts(s.doc, s.page);
  } catch {
    texts = [];
  }
  texts = [...texts, ...(s.strokeTexts ?? [])];
  const names = roomNames(texts, shape0.poly, 2 / m);
  const isRoom = typeof item0.derive === "object" && item0.derive !== null;
  let doors: { w: number; at: [number, number] }[] | null = null;
  if (isRoom && s.shape === 0) {
    try {
      doors = await doorsOfRoom(s.doc, s.page, shape0.poly.map(([x, y]) => ({ x, y })), s.scale);
    } catch {
      doors = null;
    }
  }
  // The list may have changed while the texts were read: apply to what is there now.
  const item = find();
  if (!item || !areasOf(item)[s.shape]) return;
  const next: Meas = { ...item };
  const areas = [...areasOf(item)];
  let derive = isRoom ? { ...(item.derive as Record<string, unknown>) } : null;
  if (names.length === 1) {
    const placed = placeName(names[0]!, String(item.name ?? ""), derive && typeof derive.rt === "string" ? derive.rt : undefined, types());
    if (placed.itemName) next.name = placed.itemName;
    if (placed.shapeName) areas[s.shape] = { ...areas[s.shape]!, name: placed.shapeName };
    if (placed.type && derive) {
      derive = { ...derive, ...deriveFor(loadRoomOptions(store()), placed.type) };
      s.notify(translate(TYPE_NOTICE, { n: names[0]!, t: placed.type.name }));
    }
  }
  if (derive) {
    const h = ceilingHeight(texts, areas[s.shape]!.poly);
    if (h !== null) derive.h = h;
    if (doors && doors.length) {
      derive.autoDoors = doors.map((d) => d.w);
      derive.autoDoorAt = doors.map((d) => d.at);
    }
    next.derive = derive;
  }
  next.areas = areas;
  if (JSON.stringify(next) !== JSON.stringify(item)) s.session.change({ meas: replaceItem(s.session.state.meas, next) }, null);
}

export interface ClickInput extends OnSheet {
  at: P;
  /** The selected area item, which the room is added to. */
  selected: string | null;
  select: (id: string) => void;
  toSeparator: () => void;
  /** The room the preview already traced at this spot. */
  traced?: TracedRoom;
  /** The catalogue element in use and the room type chosen for new rooms. */
  element?: ActiveElement | null;
  roomType?: RoomType | null;
  /** The online reading that takes over on a scanned sheet or a failed trace (when signed in). */
  online?: (() => Promise<void>) | null;
}

export const PREVIEW_MS = 300;

const lastMade = new WeakMap<TakeoffSession, string>();

/** The room under a resting pointer, when it lies in the sheet's drawing area and covers at most a quarter of the page. */
export async function previewRoom(doc: PdfDoc, page: number, scale: number, at: P, size: { width: number; height: number }, signal: AbortSignal): Promise<TracedRoom | null> {
  const segs = await visibleSegments(doc, page);
  if (segs.length < VECTOR_SHEET) return null;
  const r = await roomAtClicks(doc, page, { x: at[0], y: at[1] }, scale, { signal });
  if (r === NO_SCALE || typeof r === "string") return null;
  const polys = r.polys.map((poly) => poly.map((q) => [q.x, q.y] as P));
  return previewKept(polys, mainDrawingArea(segs, size.width, size.height), size.width, size.height) ? r : null;
}

/** One click inside a room: trace it, refuse several rooms, add or replace its shapes, check the written areas. */
export async function roomClick(c: ClickInput): Promise<void> {
  let visible = 0;
  try {
    visible = (await visibleSegments(c.doc, c.page)).length;
  } catch {
    visible = 0;
  }
  if (visible < VECTOR_SHEET) {
    if (c.online) return c.online();
    c.notify(translate(SCANNED));
    return;
  }
  let r: Awaited<ReturnType<typeof roomAtClicks>>;
  try {
    r = c.traced ?? await roomAtClicks(c.doc, c.page, { x: c.at[0], y: c.at[1] }, c.scale);
  } catch {
    r = "empty";
  }
  if (r === NO_SCALE || typeof r === "string") {
    if (c.online) return c.online();
    c.notify(translate(FAILED));
    return;
  }
  const polys: P[][] = r.polys.map((poly) => poly.map((q) => [q.x, q.y] as P));
  const m = metresPerPoint(c.scale);
  let texts: NameText[] = [];
  try {
    texts = await nameTexts(c.doc, c.page);
  } catch {
    texts = [];
  }
  let names = [...new Set(polys.flatMap((poly) => roomNames(texts, poly, 2 / m)))];
  const strokeTexts = names.length ? [] : await strokeNames(c.doc, c.page, polys);
  if (strokeTexts.length) names = [...new Set(polys.flatMap((poly) => roomNames([...texts, ...strokeTexts], poly, 2 / m)))];
  if (names.length >= 2) {
    c.notify(translate(SEVERAL, { a: r.area.toFixed(2), names: names.slice(0, 6).join("، ") }));
    return;
  }
  const before = c.session.state.meas;
  // The item the last click made is selected only to show its quantity: the next room is a room of its own.
  const madeHere = c.selected !== null && lastMade.get(c.session) === c.selected;
  const host = madeHere ? undefined : before.find((x) => x.id === c.selected && x.kind === "area");
  const item: Meas = host ?? {
    ...newItem("area", before, Date.now(), c.session.state.places, c.element),
    derive: deriveFor(loadRoomOptions(store()), c.roomType, c.element?.wallsOnly === true),
  };
  if (!host && c.roomType && !c.element) item.name = `${c.roomType.name} ${before.filter((x) => x.kind === "area").length + 1}`;
  const areas: AreaShape[] = [...areasOf(item)];
  const touched: number[] = [];
  for (const poly of polys) {
    const at = replacedShape(poly, c.page, areas);
    if (at >= 0) {
      areas[at] = { ...areas[at]!, poly };
      touched.push(at);
    } else {
      areas.push({ page: c.page, poly });
      touched.push(areas.length - 1);
    }
  }
  // A scale the drawing confirms is not stored with the sheet: the room's quantity needs it kept.
  const scales = c.session.state.scales.has(c.page) ? {} : { scales: new Map(c.session.state.scales).set(c.page, c.scale) };
  c.session.change({ meas: replaceItem(before, { ...item, areas }), ...scales }, "m");
  if (!host) lastMade.set(c.session, item.id);
  c.select(item.id);

  let printed: { v: number; x: number; y: number }[] = [];
  try {
    printed = await printedAreas(c.doc, c.page);
  } catch {
    printed = [];
  }
  const inside = printed.filter((p) => polys.some((poly) => pointInPolygon(p.x, p.y, poly.map(([x, y]) => ({ x, y }))))).map((p) => p.v);
  const written = writtenAreas(inside, r.area);
  if (written?.kind === "split") {
    // Separators across the wall gaps inside it, when the room then measures what is written in it.
    const split = await splitAtWallGaps(c.doc, c.page, { x: c.at[0], y: c.at[1] }, c.scale, r).catch(() => null);
    const now = split && c.session.state.meas.find((x) => x.id === item.id);
    if (split && now) {
      const kept = areasOf(now).filter((_, i) => !touched.includes(i));
      const shapes = split.polys.map((poly) => ({ page: c.page, poly: poly.map((q) => [q.x, q.y] as P) }));
      c.session.change({ meas: replaceItem(c.session.state.meas, { ...now, areas: [...kept, ...shapes] }) }, null);
      c.notify(translate(SPLIT_GAPS, { a: r.area.toFixed(2), b: split.area.toFixed(2) }));
      for (let i = 0; i < shapes.length; i++) {
        await roomSteps({ doc: c.doc, page: c.page, scale: c.scale, session: c.session, itemId: item.id, shape: kept.length + i, notify: c.notify, strokeTexts });
      }
      return;
    }
    const yes = await ask(translate(SPLIT, { v: written.values.join("، ") }));
    if (!yes) return;
    // The item goes back to what it was before the click: without the new shapes, or gone when it was new.
    const list = host ? replaceItem(c.session.state.meas, host) : c.session.state.meas.filter((x) => x.id !== item.id);
    c.session.change({ meas: list }, "m");
    c.toSeparator();
    c.notify(translate(SPLIT_DONE));
    return;
  }
  if (written?.kind === "choose") {
    const pick = await choose(translate(CHOOSE, { w: written.value.toFixed(2), m: r.area.toFixed(2) }), translate("مساحة الغرفة"), [
      { label: translate("المكتوبة {v} م²", { v: written.value.toFixed(2) }), value: "printed" },
      { label: translate("المقيسة {v} م²", { v: r.area.toFixed(2) }), value: "measured" },
    ]);
    if (pick === "printed") {
      const now = c.session.state.meas.find((x) => x.id === item.id);
      if (now) {
        const next = areasOf(now).map((s, i) => (i === touched[0] ? { ...s, printed: written.value } : s));
        c.session.change({ meas: replaceItem(c.session.state.meas, { ...now, areas: next }) }, null);
      }
    }
  }
  for (const i of touched) await roomSteps({ doc: c.doc, page: c.page, scale: c.scale, session: c.session, itemId: item.id, shape: i, notify: c.notify, strokeTexts });
}

const ALL_NONE = textKey("لم يُعثر على غرف مغلقة في هذه اللوحة. قِس كل غرفة بنقرة داخلها.");
const ALL_DONE = textKey("أُضيفت {n} غرفة من اللوحة كلها ({a} م²). راجع أسماءها وأنواعها.");
const ALL_KNOWN = textKey("غرف اللوحة كلها مقيسة من قبل.");

export interface SheetRoomsInput extends OnSheet {
  select: (ids: string[]) => void;
  element?: ActiveElement | null;
  roomType?: RoomType | null;
}

/** Every closed room of the sheet becomes a room item of its own; rooms measured already are left as they are. */
export async function sheetRooms(c: SheetRoomsInput): Promise<void> {
  const found = await automaticRooms(c.doc, c.page, c.scale).catch(() => null);
  if (!found || !found.rooms.length) {
    c.notify(translate(ALL_NONE));
    return;
  }
  const shapes = c.session.state.meas.filter((x) => x.kind === "area").flatMap((x) => areasOf(x));
  const fresh = found.rooms.filter((r) => replacedShape(r.poly.map((q) => [q.x, q.y] as P), c.page, shapes) < 0);
  if (!fresh.length) {
    c.notify(translate(ALL_KNOWN));
    return;
  }
  let list = c.session.state.meas;
  const ids: string[] = [];
  const now = Date.now();
  for (const [k, r] of fresh.entries()) {
    const item: Meas = {
      ...newItem("area", list, now + k, c.session.state.places, c.element),
      derive: deriveFor(loadRoomOptions(store()), c.roomType, c.element?.wallsOnly === true),
    };
    if (c.roomType && !c.element) item.name = `${c.roomType.name} ${list.filter((x) => x.kind === "area").length + 1}`;
    item.areas = [{ page: c.page, poly: r.poly.map((q) => [q.x, q.y] as P) }];
    list = [...list, item];
    ids.push(item.id);
  }
  const scales = c.session.state.scales.has(c.page) ? {} : { scales: new Map(c.session.state.scales).set(c.page, c.scale) };
  c.session.change({ meas: list, ...scales }, "m");
  c.select(ids);
  c.notify(translate(ALL_DONE, { n: fresh.length, a: fresh.reduce((s, r) => s + r.area, 0).toFixed(2) }));
  for (const id of ids) await roomSteps({ doc: c.doc, page: c.page, scale: c.scale, session: c.session, itemId: id, shape: 0, notify: () => undefined });
}
