// The symbol library: named symbols kept in local storage in real millimetres, so that they can be found again on
// other drawings at any scale.
import { searchPage, searchPageSync, type MatchHit, type Seg } from "./match";
import type { Hit } from "./match";

export const LIBRARY_KEY = "brs-symbol-lib";
export const LIBRARY_MAX = 300;
const SEARCH_ALL_MAX = 80;

export interface SymbolEntry {
  id: string;
  name: string;
  unit: string;
  division: string;
  segs: [number, number, number, number][];
  w: number;
  h: number;
  uses: number;
  at: string;
}

export interface KeyStore { getItem(k: string): string | null; setItem(k: string, v: string): void }

const defaultStore = (): KeyStore | null => {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
};

const MM_PER_POINT = 25.4 / 72;
const fin = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

function validEntry(e: unknown): e is SymbolEntry {
  const x = e as SymbolEntry;
  return !!x && typeof x === "object" && typeof x.id === "string" && typeof x.name === "string" && fin(x.w) && fin(x.h) && fin(x.uses) &&
    Array.isArray(x.segs) && x.segs.length >= 2 && x.segs.length <= 5000 && x.segs.every((s) => Array.isArray(s) && s.length === 4 && s.every(fin));
}

export function readLibrary(store: KeyStore | null = defaultStore()): SymbolEntry[] {
  try {
    const v: unknown = JSON.parse(store?.getItem(LIBRARY_KEY) ?? "[]");
    return Array.isArray(v)
      ? v.filter(validEntry).map((e) => ({ ...e, unit: typeof e.unit === "string" ? e.unit : "", division: typeof e.division === "string" ? e.division : "", at: typeof e.at === "string" ? e.at : "" }))
      : [];
  } catch {
    return [];
  }
}

function writeLibrary(list: SymbolEntry[], store: KeyStore | null) {
  try {
    store?.setItem(LIBRARY_KEY, JSON.stringify(list));
  } catch {
    // a full or refused store keeps the old library
  }
}

// Template segments centred on their box, in real millimetres at the sheet's scale.
export function toReal(template: readonly Seg[], scale: number) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of template) { x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1); y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1); }
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, f = MM_PER_POINT * scale;
  const r = (v: number) => Math.round(v * 1000) / 1000;
  return {
    segs: template.map((s) => [r((s.x0 - cx) * f), r((s.y0 - cy) * f), r((s.x1 - cx) * f), r((s.y1 - cy) * f)] as [number, number, number, number]),
    w: r((x1 - x0) * f),
    h: r((y1 - y0) * f),
  };
}

// An entry's lines in page units at a sheet's scale, centred on (cx, cy).
export function toPage(e: SymbolEntry, scale: number, cx = 0, cy = 0): Seg[] {
  const f = 1 / (MM_PER_POINT * scale);
  return e.segs.map(([a, b, c, d]) => ({ x0: a * f + cx, y0: b * f + cy, x1: c * f + cx, y1: d * f + cy }));
}

const close = (a: number, b: number) => Math.abs(a - b) <= 0.08 * Math.max(a, b) + 1;

export function findInLibrary(template: readonly Seg[], scale: number, list: readonly SymbolEntry[] = readLibrary()): SymbolEntry | null {
  if (template.length < 2 || !(scale > 0)) return null;
  const real = toReal(template, scale);
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of template) { x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1); y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1); }
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  for (const e of list) {
    const sizeOk = (close(e.w, real.w) && close(e.h, real.h)) || (close(e.w, real.h) && close(e.h, real.w));
    if (!sizeOk) continue;
    if (Math.abs(e.segs.length - template.length) > Math.max(2, 0.25 * template.length)) continue;
    if (searchPageSync(toPage(e, scale, cx, cy), template, 0).length) return e;
  }
  return null;
}

const newId = (now: number) => "sym" + now.toString(36) + Array.from({ length: 4 }, () => Math.floor(Math.random() * 36).toString(36)).join("");

export function saveToLibrary(
  template: readonly Seg[],
  scale: number,
  info: { name: string; unit: string; division: string },
  store: KeyStore | null = defaultStore(),
  now = Date.now(),
): SymbolEntry[] {
  const list = readLibrary(store);
  const name = String(info.name ?? "").trim();
  if (template.length < 2 || !name || !(scale > 0)) return list;
  const at = new Date(now).toISOString();
  const found = findInLibrary(template, scale, list);
  if (found) Object.assign(found, { name, unit: info.unit, division: info.division, uses: found.uses + 1, at });
  else list.push({ id: newId(now), name, unit: info.unit, division: info.division, ...toReal(template, scale), uses: 1, at });
  const out = list.sort((a, b) => b.uses - a.uses).slice(0, LIBRARY_MAX);
  writeLibrary(out, store);
  return out;
}

export interface LibraryHits { sym: SymbolEntry; hits: Hit[] }

// The first entries of the library searched on every sheet with a scale.
export async function searchLibrary(
  segments: (page: number) => Promise<readonly Seg[]>,
  pages: readonly number[],
  scaleOf: (page: number) => number | null | undefined,
  progress?: (done: number, total: number) => void,
  list: readonly SymbolEntry[] = readLibrary(),
  cancel?: { cancelled: boolean },
): Promise<LibraryHits[]> {
  const entries = list.slice(0, SEARCH_ALL_MAX);
  const scaled = pages.filter((p) => (scaleOf(p) ?? 0) > 0);
  const out: LibraryHits[] = [];
  let done = 0;
  for (const sym of entries) {
    const hits: MatchHit[] = [];
    for (const p of scaled) {
      hits.push(...(await searchPage(toPage(sym, scaleOf(p)!), await segments(p), p, { cancel })));
    }
    if (hits.length) out.push({ sym, hits: hits.map(({ matched: _m, score: _s, ...h }) => h) });
    progress?.(++done, entries.length);
  }
  return out;
}
