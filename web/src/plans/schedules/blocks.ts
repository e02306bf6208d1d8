// Block and hatch data that a PDF made from a DXF carries in its Subject field, for counting.
import { unionArea } from "../rooms/geometry";
import type { Pt } from "../rooms/trace";
import { BLOCKS_PREFIX } from "../dxfpdf/keys";

export type Box4 = [number, number, number, number];
export interface BlockItem { page: number; kind: number; box: Box4; src?: number; layer?: string }
export interface HatchItem { page: number; type: number; area: number; holes: number[]; loops: number[][]; src?: number }
export interface BlockData { kinds: string[]; items: BlockItem[]; hatchTypes: string[]; hatches: HatchItem[]; scales: Map<number, number> }

const MAX_ITEMS = 500_000;
const isNum = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

function pageScales(keywords: string | undefined): Map<number, number> {
  const out = new Map<number, number>();
  const m = /brs-cad-scale=([0-9.,]+)/.exec(String(keywords ?? ""));
  if (!m) return out;
  m[1].split(",").forEach((v, i) => { const n = Number(v); if (n > 0 && Number.isFinite(n)) out.set(i + 1, n); });
  return out;
}

export function readBlockData(info: { Subject?: unknown; Keywords?: unknown } | null | undefined): BlockData | null {
  const subject = info?.Subject;
  if (typeof subject !== "string" || !subject.startsWith(BLOCKS_PREFIX)) return null;
  let raw: Record<string, unknown>;
  try {
    const v: unknown = JSON.parse(subject.slice(BLOCKS_PREFIX.length));
    if (!v || typeof v !== "object" || Array.isArray(v)) return null;
    raw = v as Record<string, unknown>;
  } catch {
    return null;
  }
  if (!Array.isArray(raw.n) || !Array.isArray(raw.h)) return null;
  const kinds = raw.n.map((s) => String(s));
  const h = raw.h.slice(0, MAX_ITEMS);
  const hi = Array.isArray(raw.hi) && raw.hi.length === raw.h.length ? raw.hi : null;
  const hl = Array.isArray(raw.hl) && raw.hl.length === raw.h.length ? raw.hl : null;
  const hh = Array.isArray(raw.hh) ? raw.hh.slice(0, MAX_ITEMS) : [];
  const hhi = Array.isArray(raw.hhi) && Array.isArray(raw.hh) && raw.hhi.length === raw.hh.length ? raw.hhi : null;
  const hatchTypes = Array.isArray(raw.hn) ? raw.hn.map((s) => String(s)) : [];
  const items: BlockItem[] = [];
  const seen = new Set<number>();
  h.forEach((r, i) => {
    if (!Array.isArray(r) || r.length < 6 || !r.every(isNum)) return;
    const [page, kind, x0, y0, x1, y1] = r as number[];
    if (!Number.isInteger(page) || page < 1 || !Number.isInteger(kind) || kind < 0 || kind >= kinds.length) return;
    const src = hi && isNum(hi[i]) ? (hi[i] as number) : undefined;
    // one source block drawn on several sheets (or twice) counts once
    if (src !== undefined) { if (seen.has(src)) return; seen.add(src); }
    const it: BlockItem = { page, kind, box: [x0, y0, x1, y1] };
    if (src !== undefined) it.src = src;
    if (hl && typeof hl[i] === "string") it.layer = hl[i] as string;
    items.push(it);
  });
  const hatches: HatchItem[] = [];
  const seenH = new Set<number>();
  hh.forEach((r, i) => {
    if (!Array.isArray(r) || !Array.isArray(r[0])) return;
    const head = r[0] as unknown[];
    if (head.length < 3 || !head.every(isNum)) return;
    const [page, type, area, ...holes] = head as number[];
    if (!Number.isInteger(page) || page < 1 || !Number.isInteger(type) || type < 0 || type >= hatchTypes.length) return;
    const loops = r.slice(1).filter((l): l is number[] => Array.isArray(l) && l.length >= 6 && l.length % 2 === 0 && l.every(isNum));
    if (!loops.length) return;
    const src = hhi && isNum(hhi[i]) ? (hhi[i] as number) : undefined;
    if (src !== undefined) { if (seenH.has(src)) return; seenH.add(src); }
    const it: HatchItem = { page, type, area, holes: holes.filter((x) => Number.isInteger(x) && x >= 0 && x < loops.length), loops };
    if (src !== undefined) it.src = src;
    hatches.push(it);
  });
  return { kinds, items, hatchTypes, hatches, scales: pageScales(typeof info?.Keywords === "string" ? info.Keywords : undefined) };
}

export interface BlockPosition { page: number; cx: number; cy: number; box: Box4 }

export function blockPositions(data: BlockData, kind: string, pages?: ReadonlySet<number>): BlockPosition[] {
  const k = data.kinds.indexOf(kind);
  if (k < 0) return [];
  return data.items
    .filter((it) => it.kind === k && (!pages || pages.has(it.page)))
    .map((it) => ({ page: it.page, cx: (it.box[0] + it.box[2]) / 2, cy: (it.box[1] + it.box[3]) / 2, box: it.box }));
}

export interface HatchOutline { page: number; pts: Pt[]; hole: boolean }

export function hatchOutlines(data: BlockData, type: string, pages?: ReadonlySet<number>): HatchOutline[] {
  const t = data.hatchTypes.indexOf(type);
  if (t < 0) return [];
  const out: HatchOutline[] = [];
  for (const h of data.hatches) {
    if (h.type !== t || (pages && !pages.has(h.page))) continue;
    h.loops.forEach((l, li) => {
      const pts: Pt[] = [];
      for (let k = 0; k + 1 < l.length; k += 2) pts.push({ x: l[k], y: l[k + 1] });
      out.push({ page: h.page, pts, hole: h.holes.includes(li) });
    });
  }
  return out;
}

const ANNOTATION_BLOCK = /grid|level|tag|callout|elevation|section|north|title|view|_rvt|spot|annotation|symbol|arrow|match ?line|scale|revision|cloud|ttl|logo/i;
const ANNOTATION_HATCH = /anno|dims|text|symb|iden|tag|title/i;

export interface KindInfo { name: string; count: number; hidden: boolean; repeated: boolean }

// Block kinds for the pick list: annotation kinds and, on the current page, kinds whose every item is huge, hidden by default.
export function blockKinds(data: BlockData, page: number, pageSize: { w: number; h: number }, hiddenLayers: ReadonlySet<string> = new Set()): KindInfo[] {
  const items = data.items.filter((it) => !(it.layer && hiddenLayers.has(it.layer)));
  return data.kinds.map((name, k) => {
    const mine = items.filter((it) => it.kind === k);
    const onPage = mine.filter((it) => it.page === page);
    const huge = onPage.length > 0 && onPage.every((it) => it.box[2] - it.box[0] > 0.4 * pageSize.w || it.box[3] - it.box[1] > 0.4 * pageSize.h);
    const perPage = new Map<number, number>();
    for (const it of mine) perPage.set(it.page, (perPage.get(it.page) ?? 0) + 1);
    const counts = [...perPage.values()];
    return { name, count: mine.length, hidden: ANNOTATION_BLOCK.test(name) || huge, repeated: counts.length > 1 && counts.every((c) => c === counts[0]) };
  }).filter((k) => k.count > 0);
}

export interface HatchTypeInfo { name: string; label: string; solid: boolean; hidden: boolean; perPage: Map<number, number>; total: number }

const toM2 = (scale: number) => ((25.4 / 72) * scale / 1000) ** 2;

// Hatch types with their areas (outer loops united, holes taken out) in m² per page and in all.
export function hatchTypes(data: BlockData, hiddenLayers: ReadonlySet<string> = new Set()): HatchTypeInfo[] {
  return data.hatchTypes.map((name, t) => {
    const layer = name.split(" · ")[0];
    const perPage = new Map<number, number>();
    const pages = new Set(data.hatches.filter((h) => h.type === t).map((h) => h.page));
    for (const p of pages) {
      const scale = data.scales.get(p);
      if (!scale) continue;
      const outl = hatchOutlines(data, name, new Set([p]));
      const a = unionArea(outl.filter((o) => !o.hole).map((o) => o.pts), outl.filter((o) => o.hole).map((o) => o.pts));
      perPage.set(p, Math.round(a * toM2(scale) * 100) / 100);
    }
    const total = Math.round([...perPage.values()].reduce((s, v) => s + v, 0) * 100) / 100;
    // the screen writes a solid fill as a word
    const solid = name.endsWith(" · SOLID");
    return { name, label: solid ? name.slice(0, -" · SOLID".length) : name, solid, hidden: ANNOTATION_HATCH.test(layer), perPage, total };
  // types on layers the user hid leave the data altogether
  }).filter((t) => !hiddenLayers.has(t.name.split(" · ")[0]) && data.hatches.some((h) => data.hatchTypes[h.type] === t.name));
}

// The data without the block items and hatch types of the layers the user hid.
export function withoutLayers(data: BlockData, hidden: ReadonlySet<string>): BlockData {
  if (!hidden.size) return data;
  return {
    ...data,
    items: data.items.filter((it) => !(it.layer && hidden.has(it.layer))),
    hatches: data.hatches.filter((h) => !hidden.has((data.hatchTypes[h.type] ?? "").split(" · ")[0])),
  };
}
