// The census of a layered drawing read on the page: fixtures grouped into types by layer and size,
// doors per page (double leaves paired), the tags written beside each type, and the door and window
// tags per page. The facts text and the warnings are made from it.
import { metresPerPoint } from "../document";
import { classifyLayer, type LayerClass } from "./layers";

export type Box = [number, number, number, number];
export interface PageText { s: string; x: number; y: number; h: number }
/** A drawn form object on a layer: its box in page points (y down). */
export interface FormBox { layer: string; box: Box }
export interface CensusPageInput { page: number; boxes: readonly FormBox[]; texts: readonly PageText[] }

export interface TypeTag { text: string; hits: number; of: number }
export interface CensusType {
  id: string;
  layer: string;
  category: "fixtures";
  count: number;
  perPage: Record<number, number>;
  w: number;
  h: number;
  unit: "m" | "pt";
  sample: { page: number; box: Box };
  all: { page: number; box: Box }[];
  tag?: TypeTag;
  part_of?: string;
}
export interface CensusPage { page: number; layers: { name: string; category: Exclude<LayerClass, null>; symbols: number }[]; doors: number }
export interface TagCount { page: number; doors: Record<string, number>; windows: Record<string, number> }
export interface CensusRoom { page: number; id: string; area: number; perim: number; labels: string[]; symbols: Record<string, number>; poly: [number, number][]; bbox: Box }
export interface Census { layered: boolean; scale: number | null; pages: CensusPage[]; types: CensusType[]; rooms?: CensusRoom[]; tags?: TagCount[] }

export const MERGE_TOL = 1.2;
export const MAX_TYPES = 20;
export const MAX_POSITIONS = 300;
const MAX_BOXES = 200_000;

const w = (b: Box) => b[2] - b[0];
const h = (b: Box) => b[3] - b[1];
const big = (b: Box) => Math.max(w(b), h(b));
const small = (b: Box) => Math.min(w(b), h(b));
const centre = (b: Box): [number, number] => [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2];
const union = (a: Box, b: Box): Box => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
const overlaps = (a: Box, b: Box, tol: number) => a[0] <= b[2] + tol && b[0] <= a[2] + tol && a[1] <= b[3] + tol && b[1] <= a[3] + tol;

// One pass: boxes swept by their left edge, overlapping ones joined into their common box.
function mergePass(list: readonly Box[], tol: number): Box[] {
  const order = list.map((_, i) => i).sort((a, b) => list[a]![0] - list[b]![0]);
  const parent = list.map((_, i) => i);
  const find = (i: number): number => {
    while (parent[i] !== i) i = parent[i] = parent[parent[i]!]!;
    return i;
  };
  let active: number[] = [];
  for (const i of order) {
    const b = list[i]!;
    active = active.filter((a) => list[a]![2] + tol >= b[0]);
    for (const a of active) if (overlaps(list[a]!, b, tol)) parent[find(a)] = find(i);
    active.push(i);
  }
  const joined = new Map<number, Box>();
  list.forEach((b, i) => {
    const r = find(i);
    const was = joined.get(r);
    joined.set(r, was ? union(was, b) : [...b] as Box);
  });
  return [...joined.values()];
}

/** Overlapping boxes merged until none overlap (within the tolerance). */
export function mergeBoxes(boxes: readonly Box[], tol = MERGE_TOL): Box[] {
  let list = [...boxes];
  for (;;) {
    const next = mergePass(list, tol);
    if (next.length === list.length) return next;
    list = next;
  }
}

/**
 * Neighbouring door leaves of similar size become one double door: sizes within 35 %, touching
 * within 15 %, overlapping by more than 30 % along the shared side, joint box at most 2.3 × the larger.
 */
export function pairLeaves(leaves: readonly Box[]): Box[] {
  const used = new Set<number>();
  const out: Box[] = [];
  for (let i = 0; i < leaves.length; i++) {
    if (used.has(i)) continue;
    const a = leaves[i]!;
    let paired = false;
    for (let j = i + 1; j < leaves.length && !paired; j++) {
      if (used.has(j)) continue;
      const b = leaves[j]!;
      const la = big(a), lb = big(b), L = Math.max(la, lb);
      if (Math.abs(la - lb) > 0.35 * L) continue;
      // side by side horizontally or vertically
      const gapX = Math.max(a[0], b[0]) - Math.min(a[2], b[2]);
      const gapY = Math.max(a[1], b[1]) - Math.min(a[3], b[3]);
      const shareY = Math.min(a[3], b[3]) - Math.max(a[1], b[1]);
      const shareX = Math.min(a[2], b[2]) - Math.max(a[0], b[0]);
      const besideX = gapX >= -0.15 * L && gapX <= 0.15 * L && shareY > 0.3 * Math.min(h(a), h(b));
      const besideY = gapY >= -0.15 * L && gapY <= 0.15 * L && shareX > 0.3 * Math.min(w(a), w(b));
      if (!besideX && !besideY) continue;
      const joint = union(a, b);
      if (big(joint) > 2.3 * L) continue;
      used.add(j);
      out.push(joint);
      paired = true;
    }
    used.add(i);
    if (!paired) out.push(a);
  }
  return out;
}

const CEILING = /reflected\s+ceiling|ceiling\s+(?:plan|layout)|\bRCP\b|مسقط\s+(?:ال)?سقف|مساقط\s+(?:ال)?أسقف|(?:ال)?أسقف\s+(?:ال)?معلقة|(?:ال)?اسقف\s+(?:ال)?معلقة|(?:ال)?سقف\s+(?:ال)?مستعار/i;

/** A page titled as a ceiling plan shows no doors. */
export function isCeilingPlan(texts: readonly PageText[]): boolean {
  const top = texts.reduce((m, t) => Math.max(m, t.h), 0);
  return texts.some((t) => t.h >= top / 2 && CEILING.test(t.s));
}

const DOOR_TAG = /^(?:D|DR|د)\d{1,3}[A-Z]?$/i;
const WINDOW_TAG = /^(?:W|WN|ن|ش)\d{1,3}[A-Z]?$/i;

export const tagKey = (s: string) => s.replace(/[\s.\-–]+/g, "").toUpperCase();

/** Door and window tags written on a page, counted by tag. */
export function pageTags(page: number, texts: readonly PageText[]): TagCount {
  const doors = new Map<string, number>(), windows = new Map<string, number>();
  for (const t of texts) {
    const k = tagKey(t.s);
    if (k.length > 8) continue;
    if (DOOR_TAG.test(k)) doors.set(k, (doors.get(k) ?? 0) + 1);
    else if (WINDOW_TAG.test(k)) windows.set(k, (windows.get(k) ?? 0) + 1);
  }
  return { page, doors: Object.fromEntries(doors), windows: Object.fromEntries(windows) };
}

interface Pos { page: number; box: Box }

/** The tag written beside a type's positions, when one text sits beside nearly all of them. */
export function typeTag(positions: readonly Pos[], textsOf: (page: number) => readonly PageText[]): (TypeTag & { height: number; dist: number }) | null {
  if (positions.length < 2) return null;
  const found = new Map<string, { hits: number; rel: number; height: number }>();
  for (const p of positions) {
    const R = 0.75 * big(p.box) + 6;
    const [cx, cy] = centre(p.box);
    const nearest = new Map<string, { rel: number; h: number }>();
    for (const t of textsOf(p.page)) {
      const s = t.s.trim();
      if (s.length < 3 || s.length > 8 || /\s/.test(s) || !/\d/.test(s)) continue;
      const d = Math.hypot(t.x - cx, t.y - cy);
      if (d > R) continue;
      const was = nearest.get(s);
      if (!was || d / R < was.rel) nearest.set(s, { rel: d / R, h: t.h });
    }
    for (const [s, v] of nearest) {
      const f = found.get(s) ?? { hits: 0, rel: 0, height: 0 };
      f.hits++;
      f.rel += v.rel;
      f.height = Math.max(f.height, v.h);
      found.set(s, f);
    }
  }
  if (found.size === 0) return null;
  const tallest = Math.max(...[...found.values()].map((f) => f.height));
  const ok = [...found].filter(([, f]) => f.height >= 0.6 * tallest && f.hits >= 0.75 * positions.length);
  if (ok.length === 0) return null;
  const best = Math.max(...ok.map(([, f]) => f.hits));
  const [text, f] = ok.filter(([, x]) => x.hits >= 0.9 * best).sort((a, b) => a[1].rel / a[1].hits - b[1].rel / b[1].hits)[0]!;
  return { text, hits: f.hits, of: positions.length, height: f.height, dist: f.rel / f.hits };
}

const ID = (i: number) => String.fromCharCode(65 + i);

export interface CensusInput { pages: readonly CensusPageInput[]; layered: boolean; scale: number | null }

/** The census of a drawing from its pages' form boxes and texts. */
export function census(input: CensusInput): Census {
  const tags = input.pages.map((p) => pageTags(p.page, p.texts));
  if (!input.layered) return { layered: false, scale: input.scale, pages: [], types: [], tags };
  const m = input.scale ? metresPerPoint(input.scale) : null;
  const textsByPage = new Map(input.pages.map((p) => [p.page, p.texts]));
  const pages: CensusPage[] = [];
  const groups = new Map<string, { layer: string; long: number; short: number; pos: Pos[] }>();
  for (const p of input.pages) {
    const byLayer = new Map<string, Box[]>();
    for (const b of p.boxes.slice(0, MAX_BOXES)) {
      if (!b || typeof b.layer !== "string" || !Array.isArray(b.box) || b.box.length !== 4 || !b.box.every(Number.isFinite)) continue;
      if (!byLayer.has(b.layer)) byLayer.set(b.layer, []);
      byLayer.get(b.layer)!.push([Math.min(b.box[0], b.box[2]), Math.min(b.box[1], b.box[3]), Math.max(b.box[0], b.box[2]), Math.max(b.box[1], b.box[3])]);
    }
    const ceiling = isCeilingPlan(p.texts);
    let doors = 0;
    const layers: CensusPage["layers"] = [];
    for (const [layer, raw] of byLayer) {
      const kind = classifyLayer(layer);
      if (!kind) continue;
      const minSide = kind === "doors" && m ? 0.45 / m : 4;
      let boxes = mergeBoxes(raw).filter((b) => big(b) >= minSide && big(b) <= 120);
      if (kind === "doors") {
        boxes = pairLeaves(boxes);
        if (!ceiling) doors += boxes.length;
        layers.push({ name: layer, category: "doors", symbols: ceiling ? 0 : boxes.length });
        continue;
      }
      layers.push({ name: layer, category: "fixtures", symbols: boxes.length });
      for (const b of boxes) {
        const long = Math.round(big(b)), short = Math.round(small(b));
        const key = `${layer}\u0000${short}\u0000${long}`;
        if (!groups.has(key)) groups.set(key, { layer, long, short, pos: [] });
        groups.get(key)!.pos.push({ page: p.page, box: b });
      }
    }
    pages.push({ page: p.page, layers, doors });
  }
  const kept = [...groups.values()].filter((g) => {
    const s = g.pos[0]!.box;
    if (small(s) < 3) return false;
    return m ? big(s) * m >= 0.25 : big(s) >= 12;
  }).sort((a, b) => b.pos.length - a.pos.length).slice(0, MAX_TYPES);

  const types: CensusType[] = kept.map((g, i) => {
    const perPage: Record<number, number> = {};
    for (const p of g.pos) perPage[p.page] = (perPage[p.page] ?? 0) + 1;
    const s = g.pos[0]!;
    return {
      id: ID(i), layer: g.layer, category: "fixtures", count: g.pos.length, perPage,
      w: m ? Math.round(big(s.box) * m * 100) / 100 : Math.round(big(s.box) * 100) / 100,
      h: m ? Math.round(small(s.box) * m * 100) / 100 : Math.round(small(s.box) * 100) / 100,
      unit: m ? "m" : "pt", sample: { page: s.page, box: s.box }, all: g.pos.slice(0, MAX_POSITIONS),
    };
  });

  // tags beside the types; small ones against the other tags are dropped
  const found = types.map((t, i) => ({ t, tag: typeTag(kept[i]!.pos, (p) => textsByPage.get(p) ?? []) }));
  const heights = found.flatMap((f) => (f.tag ? [f.tag.height] : [])).sort((a, b) => a - b);
  const med = heights.length ? heights[heights.length >> 1]! : 0;
  for (const f of found) if (f.tag && f.tag.height >= 0.6 * med) f.t.tag = { text: f.tag.text, hits: f.tag.hits, of: f.tag.of };
  // a type tagged like a larger type, with most of its positions on that type's, is part of it
  for (const t of types) {
    if (!t.tag) continue;
    const host = types.find((o) => o !== t && o.tag?.text === t.tag!.text && o.count > t.count);
    if (!host) continue;
    const near = t.all.filter((p) => host.all.some((q) => q.page === p.page &&
      Math.hypot(centre(p.box)[0] - centre(q.box)[0], centre(p.box)[1] - centre(q.box)[1]) < (big(p.box) + big(q.box)) / 2)).length;
    if (near >= 0.75 * t.all.length) {
      t.part_of = host.id;
      delete t.tag;
    }
  }
  return { layered: true, scale: input.scale, pages, types, tags };
}

const fmt = (v: number) => String(Math.round(v * 100) / 100);
const perPageText = (o: Record<number, number>) => Object.entries(o).map(([p, n]) => `ص${p}=${n}`).join(" ");

/** The census as the Arabic facts text sent with the drawing. */
export function factsText(c: Census): string {
  const lines: string[] = [];
  lines.push(`رموز الرسم (المقياس ${c.scale ? `1:${c.scale}` : "غير معروف"}): رموز الأثاث والأدوات الصحية والأبواب مصنفة بالشكل والمقاس، والأعداد محسوبة من الرسم.`);
  const doorPages = c.pages.filter((p) => p.layers.some((l) => l.category === "doors"));
  if (doorPages.length) lines.push(`الأبواب: ${doorPages.map((p) => `ص${p.page}=${p.doors}`).join(" ")}`);
  for (const t of c.types) {
    const size = `${fmt(t.w)}×${fmt(t.h)} ${t.unit === "m" ? "م" : "نقطة"}`;
    const parts = [`${t.id}: ${t.count} رمز`, size, `طبقة ${t.layer}`];
    if (t.tag) parts.push(`الوسم ${t.tag.text} (${t.tag.hits}/${t.tag.of})`);
    if (t.part_of) parts.push(`جزء من ${t.part_of}`);
    parts.push(perPageText(t.perPage));
    lines.push(parts.join("، "));
  }
  for (const r of c.rooms ?? []) {
    const sym = Object.entries(r.symbols).map(([k, n]) => `${k}×${n}`).join(" ");
    lines.push(`${r.id}: ${fmt(r.area)} م²، محيط ${fmt(r.perim)} م${r.labels.length ? `، ${r.labels.join(" / ")}` : ""}${sym ? `، ${sym}` : ""}`);
  }
  for (const t of c.tags ?? []) {
    const d = Object.entries(t.doors).map(([k, n]) => `${k}×${n}`).join(" ");
    const w_ = Object.entries(t.windows).map(([k, n]) => `${k}×${n}`).join(" ");
    if (d || w_) lines.push(`وسوم ص${t.page}:${d ? ` أبواب ${d}` : ""}${w_ ? ` نوافذ ${w_}` : ""}`);
  }
  return lines.join("\n");
}
