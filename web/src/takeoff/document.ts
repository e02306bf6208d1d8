// The take-off document: everything measured on one drawing for one project, as one JSON text.
// Stored texts are outside input (older versions, other computers): loading keeps what is well
// formed and drops the rest without a word; saving writes only the fields that hold something.
import { textKey } from "../i18n";

export type Point = [number, number];

/** One measured item. The tools add their own optional fields, which every load and save keeps. */
export interface Meas {
  id: string;
  name?: string;
  kind?: "count" | "length" | "area";
  [field: string]: unknown;
}

export interface Places {
  bldgs: unknown[];
  cur: Record<string, unknown> | null;
  folded: unknown[];
  mult?: Record<string, unknown>;
  order?: string[];
}

export interface SavedView {
  id: string;
  name?: unknown;
  vf: unknown;
  hiddenL: unknown[];
  chid: unknown[];
  [field: string]: unknown;
}

export interface EmbeddedBackup {
  at: number;
  meas: unknown[];
}

/** The workspace's state that the document keeps. Page-keyed maps use numbers, never outside text. */
export interface TakeoffState {
  meas: Meas[];
  hidden: string[];
  scales: Map<number, number>;
  places: Places;
  seps: Record<string, unknown>[];
  dims: Record<string, unknown>[];
  chidden: string[];
  tkeep: string[];
  views: SavedView[];
  drop: number[];
  rots: Map<number, number>;
  /** The sheets in the order the user set by hand (page numbers as text); absent: by building and floor. */
  sorder?: string[];
}

export const DOC_VERSION = 1;
export const MIN_SCALE = 5;
export const MAX_SCALE = 500;
export const EMBED_LIMIT = 23 * 1024 * 1024;

export const RESTORED_NOTICE = textKey("استُعيد حصرك السابق لهذا الملف ({n} بند). يُحفظ كل تعديل تلقائياً.");

export function emptyState(): TakeoffState {
  return {
    meas: [], hidden: [], scales: new Map(), places: { bldgs: [], cur: null, folded: [] }, seps: [], dims: [],
    chidden: [], tkeep: [], views: [], drop: [], rots: new Map(),
  };
}

/** Metres per page point on a sheet drawn at 1:scale. */
export function metresPerPoint(scale: number): number {
  return ((25.4 / 72) * scale) / 1000;
}

export function round2(x: number): number {
  return Math.round(x * 100) / 100;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((s): s is string => typeof s === "string") : []);

/** The stored text as an object, or null when it is not a JSON object. */
export function parseDocument(text: string | null | undefined): Record<string, unknown> | null {
  if (typeof text !== "string") return null;
  try {
    const doc: unknown = JSON.parse(text);
    return isObject(doc) ? doc : null;
  } catch {
    return null;
  }
}

export function validScale(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v) && v >= MIN_SCALE && v <= MAX_SCALE;
}

// Page numbers travel as object keys: only whole positive numbers count.
function pageNumber(key: string): number | null {
  if (!/^[1-9][0-9]{0,6}$/.test(key)) return null;
  return Number(key);
}

function pageMap(v: unknown, keep: (value: unknown) => value is number): Map<number, number> {
  const out = new Map<number, number>();
  if (!isObject(v)) return out;
  for (const [k, value] of Object.entries(v)) {
    const page = pageNumber(k);
    if (page !== null && keep(value)) out.set(page, value);
  }
  return out;
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

export interface DrawingFacts {
  /** The drawing's page numbers, in order. */
  pages: number[];
  /** The drawing's PDF layers with the visibility the PDF gives them. */
  layers: { id: string; visible: boolean }[];
  /** The page shown when loading started. */
  page: number;
}

export interface Restored {
  state: TakeoffState;
  /** The backups the document carried because the native store once refused them. */
  embedded: unknown[];
  /** The page to show: the first remaining one when the shown page was dropped. */
  page: number;
  /** Items restored from the document (the notice is shown when above 0). */
  restored: number;
  /** The layers the PDF itself hides: the visibility that an absent `hidden` means. */
  defaultHidden: string[];
}

/** The workspace's state from a stored document, as far as its fields are well formed. */
export function restoreDocument(text: string | null, drawing: DrawingFacts): Restored {
  const doc = parseDocument(text) ?? {};
  const state = emptyState();
  const layerIds = new Set(drawing.layers.map((l) => l.id));
  const defaultHidden = drawing.layers.filter((l) => !l.visible).map((l) => l.id);
  state.hidden = Array.isArray(doc.hidden) ? [...new Set(strings(doc.hidden).filter((id) => layerIds.has(id)))] : defaultHidden;
  state.scales = pageMap(doc.scales, validScale);
  state.dims = Array.isArray(doc.dims) ? doc.dims.filter(isObject) : [];
  state.rots = pageMap(doc.rots, finite);
  if (Array.isArray(doc.sorder)) {
    const order = [...new Set(strings(doc.sorder).filter((k) => drawing.pages.includes(Number(k))))];
    if (order.length) state.sorder = order;
  }

  let page = drawing.page;
  const pages = new Set(drawing.pages);
  const drop = [...new Set((Array.isArray(doc.drop) ? doc.drop : []).filter((n): n is number => typeof n === "number" && pages.has(n)))];
  // At least one sheet always stays.
  if (drop.length < pages.size) {
    state.drop = drop;
    if (drop.includes(page)) page = drawing.pages.find((p) => !drop.includes(p)) ?? page;
  }

  const places = isObject(doc.places) ? doc.places : {};
  state.places = {
    bldgs: Array.isArray(places.bldgs) ? places.bldgs : [],
    cur: isObject(places.cur) ? places.cur : null,
    folded: Array.isArray(places.folded) ? places.folded : [],
  };
  if (Array.isArray(places.order)) state.places.order = strings(places.order);
  if (isObject(places.mult)) state.places.mult = places.mult;

  state.chidden = strings(doc.chidden);
  state.tkeep = strings(doc.tkeep);
  state.views = (Array.isArray(doc.views) ? doc.views : [])
    .filter((v): v is Record<string, unknown> => isObject(v) && typeof v.id === "string" && v.vf !== undefined && Array.isArray(v.hiddenL))
    .map((v) => ({ ...v, id: v.id as string, vf: v.vf, hiddenL: v.hiddenL as unknown[], chid: Array.isArray(v.chid) ? v.chid : [] }));
  state.seps = (Array.isArray(doc.seps) ? doc.seps : []).filter((s): s is Record<string, unknown> => isObject(s) && Array.isArray(s.a) && Array.isArray(s.b));

  let restored = 0;
  if (Array.isArray(doc.meas) && doc.meas.length > 0) {
    state.meas = doc.meas.filter((m): m is Meas => isObject(m) && typeof m.id === "string");
    restored = state.meas.length;
  }
  return { state, embedded: Array.isArray(doc.backups) ? doc.backups : [], page, restored, defaultHidden };
}

function pageObject(map: Map<number, number>): Record<string, number> {
  return Object.fromEntries([...map].sort((a, b) => a[0] - b[0]).map(([k, v]) => [String(k), v]));
}

/** The number of bytes of the text in UTF-8. */
export function utf8Length(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      n += 4;
      i++;
    } else n += 3;
  }
  return n;
}

export interface BuildOptions {
  now: number;
  /** Backups the native store refused, still holding their measurements. */
  memoryBackups?: readonly EmbeddedBackup[];
  /** The layers the PDF hides by itself; `hidden` is written whenever the user's choice differs. */
  defaultHidden?: readonly string[];
}

function sameSet(a: readonly string[], b: readonly string[]): boolean {
  const s = new Set(a);
  return s.size === new Set(b).size && b.every((x) => s.has(x));
}

/** The document text of the state; optional fields only when they hold something. */
export function buildDocument(state: TakeoffState, opts: BuildOptions): string {
  const doc: Record<string, unknown> = { v: DOC_VERSION, meas: state.meas };
  // An empty list still matters when the user showed layers the PDF hides: absent would hide them again.
  if (state.hidden.length > 0 || (opts.defaultHidden && !sameSet(state.hidden, opts.defaultHidden))) doc.hidden = state.hidden;
  if (state.scales.size > 0) doc.scales = pageObject(state.scales);
  doc.saved_at = opts.now;
  const p = state.places;
  if (p.bldgs.length > 0 || p.cur !== null || p.folded.length > 0 || (p.mult && Object.keys(p.mult).length > 0) || (p.order && p.order.length > 0)) {
    const places: Record<string, unknown> = { bldgs: p.bldgs, cur: p.cur, folded: p.folded };
    if (p.mult && Object.keys(p.mult).length > 0) places.mult = p.mult;
    if (p.order && p.order.length > 0) places.order = p.order;
    doc.places = places;
  }
  if (state.seps.length > 0) doc.seps = state.seps;
  if (state.dims.length > 0) doc.dims = state.dims;
  if (state.chidden.length > 0) doc.chidden = state.chidden;
  if (state.tkeep.length > 0) doc.tkeep = state.tkeep;
  if (state.views.length > 0) doc.views = state.views;
  if (state.drop.length > 0) doc.drop = state.drop;
  if (state.rots.size > 0) doc.rots = pageObject(state.rots);
  if (state.sorder?.length) doc.sorder = state.sorder;

  const body = JSON.stringify(doc);
  const held = [...(opts.memoryBackups ?? [])].filter((b) => Array.isArray(b.meas)).sort((a, b) => b.at - a.at);
  if (held.length === 0) return body;
  // `,"backups":[` and `]` around the entries, which are joined by commas.
  let size = utf8Length(body) + 13;
  const parts: string[] = [];
  for (const b of held) {
    const entry = JSON.stringify({ at: b.at, meas: b.meas });
    const add = utf8Length(entry) + (parts.length > 0 ? 1 : 0);
    if (size + add + 16 > EMBED_LIMIT) break;
    parts.push(entry);
    size += add;
  }
  if (parts.length === 0) return body;
  return `${body.slice(0, -1)},"backups":[${parts.join(",")}]}`;
}
