// Zone names read from the title blocks of a project folder's sheets: which pages are read, the two
// crops of each page, the names cleaned and kept, and one distinct name per zone.
import type { Sheet } from "../model/sheets";

export const MAX_TITLE_PAGES = 12;
export const TITLE_BATCH = 6;
export const RENDER_WIDTH = 3000;
export const NAME_LIMIT = 40;
export const ZONES_NAMED = "قرأ البرنامج أسماء {n} مناطق من إطار اللوحات. راجعها وعدّلها إن لزم.";

// One page per zone: a flooring or ceiling plan when the zone has one, else its first page.
export function titlePages(sheets: readonly Sheet[]): number[] {
  const byZone = new Map<string, Sheet[]>();
  for (const s of [...sheets].sort((a, b) => a.page - b.page)) if (s.zone) byZone.set(s.zone, [...(byZone.get(s.zone) ?? []), s]);
  const out: number[] = [];
  for (const list of byZone.values()) {
    const pick = list.find((s) => s.type === "flooring" || s.type === "ceiling") ?? list[0]!;
    out.push(pick.page);
    if (out.length >= MAX_TITLE_PAGES) break;
  }
  return out;
}

export function titleBatches(pages: readonly number[], known: ReadonlyMap<number, string>): number[][] {
  const todo = pages.filter((p) => !known.has(p));
  const out: number[][] = [];
  for (let i = 0; i < todo.length; i += TITLE_BATCH) out.push(todo.slice(i, i + TITLE_BATCH));
  return out;
}

export interface Crop { id: string; x: number; y: number; w: number; h: number; maxWidth: number }

// The bottom-right corner and the bottom strip of a page rendered RENDER_WIDTH pixels wide.
export function titleCrops(page: number, renderedHeight: number): Crop[] {
  const W = RENDER_WIDTH, H = renderedHeight;
  const px = (c: Crop): Crop => ({ ...c, x: Math.round(c.x), y: Math.round(c.y), w: Math.round(c.w), h: Math.round(c.h) });
  return [
    { id: `${page}a`, x: 0.8 * W, y: 0.7 * H, w: 0.2 * W, h: 0.3 * H, maxWidth: 600 },
    { id: `${page}b`, x: 0.55 * W, y: 0.85 * H, w: 0.45 * W, h: 0.15 * H, maxWidth: 1200 },
  ].map(px);
}

export function cleanName(name: unknown): string {
  if (typeof name !== "string") return "";
  return name.replace(/\s*\([^()]*\)\s*$/, "").trim().slice(0, NAME_LIMIT);
}

// The answer's names by page: the first usable one of a page's two crops wins.
export function namesOfAnswer(answer: unknown, known: ReadonlyMap<number, string> = new Map()): Map<number, string> {
  const out = new Map(known);
  const names = answer && typeof answer === "object" && Array.isArray((answer as { names?: unknown }).names) ? (answer as { names: unknown[] }).names : [];
  for (const n of names) {
    if (!n || typeof n !== "object") continue;
    const id = (n as { id?: unknown }).id;
    const m = typeof id === "string" ? /^(\d+)[ab]$/.exec(id) : null;
    const name = cleanName((n as { name?: unknown }).name);
    if (!m || !name) continue;
    const page = Number(m[1]);
    if (!out.has(page)) out.set(page, name);
  }
  return out;
}

// Each zone takes the name found most often among its pages; a name already taken gets " 2", " 3"...
export function zoneNames(sheets: readonly Sheet[], found: ReadonlyMap<number, string>): Map<string, string> {
  const byZone = new Map<string, Map<string, number>>();
  for (const s of [...sheets].sort((a, b) => a.page - b.page)) {
    const name = found.get(s.page);
    if (!s.zone || !name) continue;
    const counts = byZone.get(s.zone) ?? new Map<string, number>();
    counts.set(name, (counts.get(name) ?? 0) + 1);
    byZone.set(s.zone, counts);
  }
  const taken = new Set<string>();
  const out = new Map<string, string>();
  for (const [zone, counts] of byZone) {
    const best = [...counts].sort((a, b) => b[1] - a[1])[0]![0];
    let name = best;
    for (let k = 2; taken.has(name); k++) name = `${best} ${k}`;
    taken.add(name);
    out.set(zone, name);
  }
  return out;
}

// A failure that says nothing to the user: no such service here, or nothing found.
export const silentTitleFailure = (e: unknown) => {
  const code = e && typeof e === "object" ? (e as { code?: unknown }).code : undefined;
  return code === "not_found" || code === "no_service" || code === "not_available";
};
