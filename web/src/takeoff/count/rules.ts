// How the answers of symbol search, the drawing's block index, the symbol library and the stair reader become
// count items of the take-off, and the edits on counted positions (exclusion box, marker size, split).
import { translate } from "../../i18n";
import type { Hit, SymbolEntry } from "../../plans/symbols";
import type { StairResult } from "../../plans/schedules/stair";
import { STAIR_TEMPLATE } from "../../plans/formula";
import type { BlockData, HatchOutline } from "../../plans/schedules/blocks";
import { blockPositions, hatchOutlines } from "../../plans/schedules/blocks";
import { metresPerPoint, round2, type Meas } from "../document";
import { PALETTE } from "../events";

export type Box4 = [number, number, number, number];
export interface CountHit { page: number; cx: number; cy: number; box: Box4; quad?: number[]; tag?: string; weak?: boolean }
export interface Tpl { segs: [number, number, number, number][]; page: number }

export interface CountResult { meas: Meas[]; notice: string; changed: string[] }

export const NAME_LIMIT_BLOCK = 60;
const CODE_LIMIT = 8;

const hitsOf = (m: Meas): CountHit[] => (Array.isArray(m.hits) ? (m.hits as CountHit[]) : []);
const fin = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
// Stored positions are outside input: the rules read only well-formed ones and leave the others where they are.
export const okHit = (h: unknown): h is CountHit => {
  const x = h as CountHit;
  return !!x && typeof x === "object" && fin(x.page) && fin(x.cx) && fin(x.cy) && Array.isArray(x.box) && x.box.length === 4 && x.box.every(fin);
};
const offOf = (m: Meas): number[] => (Array.isArray(m.off) ? (m.off as number[]).filter((n) => Number.isInteger(n)) : []);
export const counted = (m: Meas) => hitsOf(m).length - new Set(offOf(m)).size;

export function newId(now: number, suffix = ""): string {
  return `m${now.toString(36)}${suffix}`;
}

function base(meas: readonly Meas[], extra: number, id: string, name: string): Meas {
  return { id, name, kind: "count", color: PALETTE[(meas.length + extra) % PALETTE.length], hits: [], off: [] };
}

// A default name ("عدد 3", "Count 3") that a label read at the symbol may replace.
export const isDefaultName = (name: unknown) => typeof name === "string" && /^(عدد|Count)\s*\d*$/i.test(name.trim());

export function nextCountName(meas: readonly Meas[]): string {
  const n = meas.filter((m) => m.kind === "count").length + 1;
  return translate("عدد {n}", { n });
}

const samePlace = (a: CountHit, b: CountHit) =>
  a.page === b.page && Math.hypot(a.cx - b.cx, a.cy - b.cy) < Math.min(a.box[2] - a.box[0], b.box[2] - b.box[0]) / 2;

// New positions appended to an item: those already present are skipped, weak ones go in excluded.
function appendHits(item: Meas, add: readonly CountHit[], same: (a: CountHit, b: CountHit) => boolean = samePlace): { item: Meas; added: number } {
  const hits = hitsOf(item).slice();
  const off = offOf(item).slice();
  let added = 0;
  for (const h of add) {
    if (hits.some((o) => okHit(o) && same(o, h))) continue;
    if (h.weak) off.push(hits.length);
    hits.push(clean(h));
    added++;
  }
  return { item: { ...item, hits, off }, added };
}

function clean(h: Hit | CountHit): CountHit {
  const out: CountHit = { page: h.page, cx: h.cx, cy: h.cy, box: [h.box[0], h.box[1], h.box[2], h.box[3]] };
  if (h.quad) out.quad = [...h.quad];
  if (h.tag) out.tag = h.tag;
  if (h.weak) out.weak = true;
  return out;
}

export interface SimilarInput {
  hits: readonly Hit[];
  label?: string;
  template: Tpl;
  scale: number | null;
  // the selected count item when adding to it
  addTo?: string | null;
  lib?: SymbolEntry | null;
  now: number;
}

// Similarity matches as items: added to the selected item, one item per tag, or one new item.
export function similarToItems(meas: readonly Meas[], input: SimilarInput): CountResult {
  const hits = input.hits.filter((h) => !h.legend);
  if (!hits.length) return { meas: meas.slice(), notice: translate("لم يُوجد رمز مشابه. أحِط بالرمز وحده دون خطوط من حوله، وجرّب الرسم الحر."), changed: [] };
  const target = input.addTo ? meas.find((m) => m.id === input.addTo && m.kind === "count") : undefined;
  if (target) {
    const { item, added } = appendHits(target, hits.map(clean));
    return {
      meas: meas.map((m) => (m === target ? item : m)),
      notice: translate("أُضيف {n} موضعاً إلى «{e}».", { n: added, e: String(target.name ?? "") }),
      changed: [target.id],
    };
  }
  const tpl = { tpl: input.template, tplScale: input.scale ?? undefined };
  const tags = [...new Set(hits.map((h) => h.tag).filter((t): t is string => !!t))];
  const out = meas.slice();
  const changed: string[] = [];
  const make = (name: string, list: CountHit[], serial: number, code?: string) => {
    const m = { ...base(meas, serial, newId(input.now, tags.length >= 2 ? String(serial) : ""), name), pending: true, ...tpl } as Meas;
    if (tpl.tplScale === undefined) delete m.tplScale;
    if (code) m.code = code;
    const { item } = appendHits(m, list, () => false);
    out.push(item);
    changed.push(item.id);
    return item;
  };
  if (tags.length >= 2) {
    const parts: string[] = [];
    tags.forEach((tag, i) => {
      const list = hits.filter((h) => h.tag === tag).map(clean);
      make(tag, list, i, tag.slice(0, CODE_LIMIT));
      parts.push(`${tag}: ${list.filter((h) => !h.weak).length}`);
    });
    const untagged = hits.filter((h) => !h.tag).map(clean);
    if (untagged.length) {
      const name = translate("رمز {v}", { v: input.label ?? "" }).trim();
      make(name, untagged, tags.length);
      parts.push(`${name}: ${untagged.filter((h) => !h.weak).length}`);
    }
    return { meas: out, notice: translate("عُدّت الرموز بأنواعها: {v}", { v: parts.join("، ") }), changed };
  }
  let name = nextCountName(meas);
  const item = make(name, hits.map(clean), 0);
  if (input.lib) Object.assign(item, { name: input.lib.name, division: input.lib.division || undefined, named: "lib", libId: input.lib.id });
  else if (isDefaultName(name) && (input.label || tags[0])) item.name = name = (input.label || tags[0])!;
  if (item.division === undefined) delete item.division;
  const strong = hits.filter((h) => !h.weak).length;
  return { meas: out, notice: translate("وُجد {n} موضعاً مشابهاً ({w} غير مؤكدة مستبعدة) في «{e}».", { n: strong, w: hits.length - strong, e: String(item.name) }), changed };
}

// ---- picks on a drawing with a block index

export interface Pt2 { x: number; y: number }

// The block instance under a click: boxes holding it, else the nearest centre within `near` page units.
export function blockAt(data: BlockData, page: number, at: Pt2, near: number): string | null {
  let best: string | null = null, bd = Infinity;
  for (const it of data.items) {
    if (it.page !== page) continue;
    const [x0, y0, x1, y1] = it.box;
    const inside = at.x >= x0 && at.x <= x1 && at.y >= y0 && at.y <= y1;
    const gap = inside ? 0 : Math.hypot(Math.max(x0 - at.x, 0, at.x - x1), Math.max(y0 - at.y, 0, at.y - y1));
    if (gap > near) continue;
    const d = (inside ? 0 : 1e9) + Math.hypot((x0 + x1) / 2 - at.x, (y0 + y1) / 2 - at.y);
    if (d < bd) { bd = d; best = data.kinds[it.kind]; }
  }
  return best;
}

function inPoly(pts: readonly Pt2[], x: number, y: number): boolean {
  let inside = false;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const a = pts[i], b = pts[j];
    if ((a.y > y) !== (b.y > y) && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}
export function polyArea(pts: readonly Pt2[]): number {
  let s = 0;
  for (let i = 0; i < pts.length; i++) {
    const a = pts[i], b = pts[(i + 1) % pts.length];
    s += a.x * b.y - b.x * a.y;
  }
  return Math.abs(s) / 2;
}

// The smallest hatch (by its outer loop) whose outline holds the point: its type and its loops.
export function hatchAt(data: BlockData, page: number, at: Pt2): { type: string; outlines: HatchOutline[] } | null {
  let best: { type: string; outlines: HatchOutline[] } | null = null, ba = Infinity;
  for (const h of data.hatches) {
    if (h.page !== page) continue;
    const loops = h.loops.map((l) => {
      const pts: Pt2[] = [];
      for (let k = 0; k + 1 < l.length; k += 2) pts.push({ x: l[k], y: l[k + 1] });
      return pts;
    });
    const outer = loops.filter((_, i) => !h.holes.includes(i));
    const hit = outer.find((p) => inPoly(p, at.x, at.y));
    if (!hit || loops.some((p, i) => h.holes.includes(i) && inPoly(p, at.x, at.y))) continue;
    const a = polyArea(hit);
    if (a < ba) {
      ba = a;
      best = { type: data.hatchTypes[h.type], outlines: loops.map((pts, i) => ({ page, pts, hole: h.holes.includes(i) })) };
    }
  }
  return best;
}

const centreOf = (pts: readonly Pt2[]): CountHit => {
  const xs = pts.map((p) => p.x), ys = pts.map((p) => p.y);
  const box: Box4 = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
  return { page: 0, cx: (box[0] + box[2]) / 2, cy: (box[1] + box[3]) / 2, box };
};

const within1 = (a: CountHit, b: CountHit) => a.page === b.page && Math.hypot(a.cx - b.cx, a.cy - b.cy) < 1;

export interface PickInput { data: BlockData; page: number; at: Pt2; near: number; pages: ReadonlySet<number>; name: string; addTo?: string | null; now: number }

// A pick of a counted element: every instance of the block (or hatch type) under the click on the chosen sheets.
export function pickCount(meas: readonly Meas[], p: PickInput): CountResult | null {
  const name = p.name.trim();
  if (!name) return { meas: meas.slice(), notice: translate("اكتب اسم العنصر أولاً."), changed: [] };
  const block = blockAt(p.data, p.page, p.at, p.near);
  let marker: string, list: CountHit[], kindWord: "block" | "hatch";
  if (block) {
    marker = block;
    kindWord = "block";
    list = blockPositions(p.data, block, p.pages).map((b) => ({ page: b.page, cx: b.cx, cy: b.cy, box: b.box }));
  } else {
    const h = hatchAt(p.data, p.page, p.at);
    if (!h) return null;
    marker = "hatch:" + h.type;
    kindWord = "hatch";
    list = hatchOutlines(p.data, h.type, p.pages).filter((o) => !o.hole).map((o) => ({ ...centreOf(o.pts), page: o.page }));
  }
  const shown = kindWord === "block" ? marker : marker.slice(6);
  const target = (p.addTo && meas.find((m) => m.id === p.addTo && m.kind === "count")) || meas.find((m) => m.kind === "count" && m.blk === marker && m.name === name);
  if (target) {
    const { item, added } = appendHits(target, list, within1);
    if (!added) {
      return {
        meas: meas.slice(),
        notice: kindWord === "block" ? translate("كل مواضع الكتلة «{b}» معدودة من قبل في بندها.", { b: shown }) : translate("كل مواضع التهشير «{b}» معدودة من قبل في بندها.", { b: shown }),
        changed: [],
      };
    }
    return { meas: meas.map((m) => (m === target ? item : m)), notice: translate("أُضيف {n} موضعاً من الكتلة «{b}» إلى «{e}».", { n: added, b: shown, e: String(target.name ?? "") }), changed: [target.id] };
  }
  const fresh = { ...base(meas, 0, newId(p.now, kindWord === "block" ? "b" : "h"), name), blk: marker, desc: shown } as Meas;
  const { item, added } = appendHits(fresh, list, within1);
  return { meas: [...meas, item], notice: translate("أُضيف {n} موضعاً من الكتلة «{b}» إلى «{e}».", { n: added, b: shown, e: name }), changed: [item.id] };
}

export interface AreaShape { page: number; poly: [number, number][]; sub?: boolean }

// A pick of an area element: the smallest hatch under the click, else a closed polyline drawn round it.
export function pickArea(
  data: BlockData | null, page: number, at: Pt2, polylines: readonly Pt2[][], scale: number | null,
): { shapes: AreaShape[]; area: number | null; ask: boolean; notice: string } {
  const h = data ? hatchAt(data, page, at) : null;
  const m = scale ? metresPerPoint(scale) : null;
  const toShape = (pts: readonly Pt2[], sub?: boolean): AreaShape => (sub ? { page, poly: pts.map((q) => [q.x, q.y]), sub: true } : { page, poly: pts.map((q) => [q.x, q.y]) });
  if (h) {
    const shapes = h.outlines.map((o) => toShape(o.pts, o.hole));
    const a = m ? round2(shapes.reduce((s, sh) => s + (sh.sub ? -1 : 1) * polyArea(sh.poly.map(([x, y]) => ({ x, y }))), 0) * m * m) : null;
    return { shapes, area: a, ask: false, notice: "" };
  }
  let best: Pt2[] | null = null, ba = Infinity;
  for (const pl of polylines) {
    if (pl.length < 4) continue;
    const f = pl[0], l = pl[pl.length - 1];
    if (Math.hypot(f.x - l.x, f.y - l.y) > 1) continue;
    const ring = pl.slice(0, -1);
    const onEdge = ring.some((a, i) => {
      const b = ring[(i + 1) % ring.length];
      const dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
      const t = l2 ? Math.max(0, Math.min(1, ((at.x - a.x) * dx + (at.y - a.y) * dy) / l2)) : 0;
      return Math.hypot(at.x - (a.x + t * dx), at.y - (a.y + t * dy)) <= 2;
    });
    if (!onEdge && !inPoly(ring, at.x, at.y)) continue;
    const a = polyArea(ring);
    if (a < ba) { ba = a; best = ring; }
  }
  if (!best) return { shapes: [], area: null, ask: false, notice: translate("لا تهشير ولا شكل مغلق تحت النقرة. انقر داخل التهشير، أو على حافة الشكل المغلق نفسها (كبّر اللوحة إن لزم).") };
  const area = m ? round2(ba * m * m) : null;
  return {
    shapes: [toShape(best)],
    area,
    ask: area !== null && area < 1,
    notice: area !== null ? translate("قِيست مساحة الشكل المغلق من ملف الرسم: {a} م².", { a: area }) : "",
  };
}

// Ticked block names become one count item each, ticked hatch types one area item each.
export function countByNames(meas: readonly Meas[], data: BlockData, blocks: readonly string[], hatches: readonly string[], pages: ReadonlySet<number> | undefined, now: number): CountResult {
  const out = meas.slice();
  const changed: string[] = [];
  let serial = 0;
  for (const b of blocks) {
    const list = blockPositions(data, b, pages).map((x) => ({ page: x.page, cx: x.cx, cy: x.cy, box: x.box }));
    if (!list.length) continue;
    const m = { ...base(meas, serial, newId(now, "b" + serial), b.slice(0, NAME_LIMIT_BLOCK)), blk: b, desc: b, pending: true, hits: list, off: [] } as Meas;
    serial++;
    out.push(m);
    changed.push(m.id);
  }
  for (const t of hatches) {
    const outl = hatchOutlines(data, t, pages);
    if (!outl.length) continue;
    const m: Meas = {
      id: newId(now, "h" + serial), name: t.slice(0, NAME_LIMIT_BLOCK), kind: "area", color: PALETTE[(meas.length + serial) % PALETTE.length], blk: "hatch:" + t, pending: true,
      areas: outl.map((o) => (o.hole ? { page: o.page, poly: o.pts.map((q) => [q.x, q.y]), sub: true } : { page: o.page, poly: o.pts.map((q) => [q.x, q.y]) })),
    };
    serial++;
    out.push(m);
    changed.push(m.id);
  }
  const names = out.slice(meas.length).map((m) => String(m.name)).slice(0, 12);
  return { meas: out, notice: translate("عُدّ من الكتل {n} أنواع: {v}. سمّ كل بند باسمه في المشروع وراجع مواضعه على اللوحة.", { n: changed.length, v: names.join("، ") }), changed };
}

// Library entries found on the sheets as items; entries counted before are skipped, others' disciplines held back.
export function libraryToItems(
  meas: readonly Meas[], found: readonly { sym: SymbolEntry; hits: readonly Hit[] }[], discipline: string | readonly string[] | null, now: number,
): CountResult {
  const have = new Set(meas.map((m) => m.libId).filter((v) => typeof v === "string"));
  const out = meas.slice();
  const changed: string[] = [];
  let held = 0;
  found.forEach(({ sym, hits }, i) => {
    if (have.has(sym.id)) return;
    const mine = typeof discipline === "string" ? [discipline] : discipline;
    if (mine && mine.length && sym.division && !mine.includes(sym.division)) { held++; return; }
    const m = { ...base(meas, changed.length, newId(now, String(i)), sym.name), pending: true, named: "lib", libId: sym.id } as Meas;
    if (sym.division) m.division = sym.division;
    const { item } = appendHits(m, hits.filter((h) => !h.legend).map(clean), () => false);
    out.push(item);
    changed.push(item.id);
  });
  let notice = translate("عُدّت {n} رموز من مكتبة الرموز.", { n: changed.length });
  if (held) notice += " " + translate("و{k} رمزاً في أقسام أخرى لم تُضف (افتح قسمها أو «كل الأقسام»).", { k: held });
  return { meas: out, notice, changed };
}

// A stair flight read inside a dragged rectangle: a position on the matching stair item, or a new one.
export function stairToItem(meas: readonly Meas[], stair: StairResult, rect: Box4, page: number, scale: number, now: number, curved = false): CountResult {
  const m = metresPerPoint(scale);
  const n = stair.steps;
  const g = Math.round(stair.going * m * 100 * 10) / 10;
  const w = round2((curved ? stair.width : Math.min(stair.width, Math.max(rect[2] - rect[0], rect[3] - rect[1]))) * m);
  const hit: CountHit = { page, cx: (rect[0] + rect[2]) / 2, cy: (rect[1] + rect[3]) / 2, box: [...rect] as Box4 };
  const match = meas.find((x) => {
    const tv = x.tv as { w?: number; n?: number; g?: number } | undefined;
    return x.kind === "count" && (x.qt === STAIR_TEMPLATE || x.qt === "stairs") && tv && Math.abs((tv.w ?? 0) - w) <= 0.05 && tv.n === n && Math.abs((tv.g ?? 0) - g) <= 1;
  });
  if (match) {
    const { item } = appendHits(match, [hit], () => false);
    return { meas: meas.map((x) => (x === match ? item : x)), notice: translate("أُضيف الدرج إلى «{e}».", { e: String(match.name ?? "") }), changed: [match.id] };
  }
  const item = { ...base(meas, 0, newId(now, "f"), translate("درج {n} نائمة", { n })), qt: STAIR_TEMPLATE, tv: { w, n, g }, hits: [hit], off: [] } as Meas;
  const notice = curved
    ? translate("قُرئ درج دائري: {n} نائمة ({r} قائم)، العرض {w} م، والنائمة {g} سم على خطه الأوسط (فمساحة النائمات مساحة القطاع نفسه). الخطوط التي عُدّت ملوّنة: صحّح العدد في البطاقة إن لزم، واكتب القائم.", { n, r: n + 1, w, g })
    : translate("قُرئ درج: {n} نائمة، النائمة {g} سم، العرض {w} م.", { n, g, w });
  return { meas: [...meas, item], notice, changed: [item.id] };
}

// Positions inside the rectangle excluded from the selected count item, or from every count item.
export function excludeInBox(meas: readonly Meas[], selected: string | null, rect: Box4, page: number): CountResult {
  let n = 0;
  const names: string[] = [];
  const changed: string[] = [];
  const out = meas.map((m) => {
    if (m.kind !== "count" || (selected && m.id !== selected)) return m;
    const off = new Set(offOf(m));
    let here = 0;
    hitsOf(m).forEach((h, i) => {
      if (okHit(h) && h.page === page && h.cx >= rect[0] && h.cx <= rect[2] && h.cy >= rect[1] && h.cy <= rect[3] && !off.has(i)) { off.add(i); here++; }
    });
    if (!here) return m;
    n += here;
    names.push(String(m.name ?? ""));
    changed.push(m.id);
    return { ...m, off: [...off].sort((a, b) => a - b) };
  });
  if (!n) return { meas: meas.slice(), notice: translate("لا مواضع معدودة داخل التحديد."), changed: [] };
  return { meas: out, notice: translate("استُبعد {n} موضعاً من «{g}». للتراجع اضغط «تراجع» (Ctrl+Z).", { n, g: names.join("، ") }), changed };
}

// A click on an excluded weak position counts it.
export function includeAt(item: Meas, index: number): Meas {
  const off = offOf(item).filter((i) => i !== index);
  const hits = hitsOf(item).map((h, i) => (i === index && h.weak ? (({ weak: _w, ...rest }) => rest)(h) : h));
  return { ...item, hits, off };
}

export function markerSize(item: Meas, scaleOf: (page: number) => number | null): { size: number | null; mixed: boolean } {
  const sizes = hitsOf(item).filter(okHit).flatMap((h) => {
    const s = scaleOf(h.page);
    return s ? [Math.round(Math.max(h.box[2] - h.box[0], h.box[3] - h.box[1]) * metresPerPoint(s) * 100)] : [];
  }).sort((a, b) => a - b);
  if (!sizes.length) return { size: null, mixed: false };
  const mid = sizes.length % 2 ? sizes[sizes.length >> 1] : Math.round((sizes[sizes.length / 2 - 1] + sizes[sizes.length / 2]) / 2);
  const spread = sizes[sizes.length - 1] - sizes[0];
  return { size: mid, mixed: spread > Math.max(2, 0.1 * mid) };
}

// Every position on a sheet with a scale becomes a square box of the size (cm) centred on it.
export function applyMarkerSize(item: Meas, cm: number, scaleOf: (page: number) => number | null): Meas | null {
  if (!(cm >= 5 && cm <= 1000) || cm % 5 !== 0) return null;
  const cur = markerSize(item, scaleOf);
  if (cur.size === cm && !cur.mixed) return null;
  const hits = hitsOf(item).map((h) => {
    const s = okHit(h) ? scaleOf(h.page) : null;
    if (!s) return h;
    const half = cm / 100 / metresPerPoint(s) / 2;
    const { quad: _q, ...rest } = h;
    return { ...rest, box: [h.cx - half, h.cy - half, h.cx + half, h.cy + half] as Box4 };
  });
  return { ...item, hits };
}

// Chosen positions of an item as a separate count item.
export function splitPositions(meas: readonly Meas[], itemId: string, indices: readonly number[], now: number): CountResult | null {
  const src = meas.find((m) => m.id === itemId && m.kind === "count");
  const pick = new Set(indices.filter((i) => Number.isInteger(i)));
  if (!src) return null;
  const hits = hitsOf(src), off = new Set(offOf(src));
  const moved = hits.map((h, i) => ({ h, i })).filter((x) => pick.has(x.i));
  if (!moved.length || moved.length === hits.length) return null;
  const keep = hits.map((h, i) => ({ h, i })).filter((x) => !pick.has(x.i));
  const reindex = (list: { h: CountHit; i: number }[]) => list.map((x, k) => (off.has(x.i) ? k : -1)).filter((k) => k >= 0);
  const rest = { ...src, hits: keep.map((x) => x.h), off: reindex(keep) };
  const item = { ...base(meas, 0, newId(now, "s"), `${String(src.name ?? "")} (2)`), hits: moved.map((x) => x.h), off: reindex(moved) } as Meas;
  for (const k of ["division", "color", "mk", "mks", "bldg", "floor"]) if (src[k] !== undefined && k !== "color") item[k] = src[k];
  return {
    meas: [...meas.map((m) => (m === src ? rest : m)), item],
    notice: translate("صارت {n} مواضع بنداً مستقلاً معدوداً: اكتب نوعها في وصفه (فيش جداري مثلاً).", { n: moved.length }),
    changed: [src.id, item.id],
  };
}

// ---- length elements picked from the drawing's lines

interface Line4 { x0: number; y0: number; x1: number; y1: number }

const distTo = (p: Pt2, s: Line4) => {
  const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
  const t = l2 ? Math.max(0, Math.min(1, ((p.x - s.x0) * dx + (p.y - s.y0) * dy) / l2)) : 0;
  return Math.hypot(p.x - (s.x0 + t * dx), p.y - (s.y0 + t * dy));
};

export interface Route { pts: [number, number][]; width: number }

// A cable tray or duct drawn as two parallel lines: the line under the click and its nearest parallel partner
// between 0.03 m and 1.6 m away (real size at the sheet scale); the route is their centre line over their overlap.
export function parallelRoute(segs: readonly Line4[], at: Pt2, near: number, scale: number): Route | null {
  const m = metresPerPoint(scale);
  let first: Line4 | null = null, fd = Infinity;
  for (const s of segs) {
    const d = distTo(at, s);
    if (d <= near && d < fd) { fd = d; first = s; }
  }
  if (!first) return null;
  const len = Math.hypot(first.x1 - first.x0, first.y1 - first.y0);
  if (!len) return null;
  const ux = (first.x1 - first.x0) / len, uy = (first.y1 - first.y0) / len;
  let best: { d: number; t0: number; t1: number; off: number } | null = null;
  for (const s of segs) {
    if (s === first) continue;
    const sl = Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
    if (!sl || Math.abs(((s.x1 - s.x0) * uy - (s.y1 - s.y0) * ux) / sl) > Math.sin((2 * Math.PI) / 180)) continue;
    const off = (s.x0 - first.x0) * -uy + (s.y0 - first.y0) * ux;
    const d = Math.abs(off);
    if (d * m < 0.03 || d * m > 1.6) continue;
    const a = (s.x0 - first.x0) * ux + (s.y0 - first.y0) * uy, b = (s.x1 - first.x0) * ux + (s.y1 - first.y0) * uy;
    const t0 = Math.max(0, Math.min(a, b)), t1 = Math.min(len, Math.max(a, b));
    if (t1 - t0 < 0.5 * Math.min(len, sl)) continue;
    if (!best || d < best.d) best = { d, t0, t1, off };
  }
  if (!best) return null;
  const cx = -uy * best.off / 2, cy = ux * best.off / 2;
  const p = (t: number): [number, number] => [first!.x0 + ux * t + cx, first!.y0 + uy * t + cy];
  return { pts: [p(best.t0), p(best.t1)], width: round2(best.d * m) };
}

const SIZE_IN_NAME = /(\d{2,4})\s*[x×*]\s*(\d{2,4})/i;

export interface LengthPickInput {
  page: number;
  name: string;
  scale: number;
  route?: Route | null;
  // the size written beside the route, in mm
  sizeBeside?: [number, number] | null;
  // the connected network of lines under the click, each run a point list
  network?: [number, number][][] | null;
  now: number;
}

// A length element picked on the drawing: a route with its width, or the connected network of lines.
export function lengthPick(meas: readonly Meas[], p: LengthPickInput): CountResult {
  const name0 = p.name.trim();
  if (!name0) return { meas: meas.slice(), notice: translate("اكتب اسم العنصر أولاً."), changed: [] };
  const m = metresPerPoint(p.scale);
  const g = newId(p.now, "g");
  const item: Meas = { id: newId(p.now, "l"), name: name0, kind: "length", color: PALETTE[meas.length % PALETTE.length], lines: [] };
  let notice: string;
  if (p.route) {
    item.lines = [{ page: p.page, pts: p.route.pts, g }];
    item.w = p.route.width;
    const l = round2(Math.hypot(p.route.pts[1][0] - p.route.pts[0][0], p.route.pts[1][1] - p.route.pts[0][1]) * m);
    notice = translate("قِيس المسار: {l} م بعرض {w} م.", { l, w: p.route.width });
    if (SIZE_IN_NAME.test(name0) && p.sizeBeside) {
      const s = `${p.sizeBeside[0]}×${p.sizeBeside[1]}`;
      item.name = name0.replace(SIZE_IN_NAME, s);
      notice += " " + translate("والمقاس {s} من النص المكتوب بجانبه.", { s });
    }
  } else if (p.network?.length) {
    const runs = p.network.filter((r) => r.length >= 2);
    item.lines = runs.map((pts) => ({ page: p.page, pts, g }));
    const total = runs.reduce((t, r) => t + r.slice(1).reduce((a, q, i) => a + Math.hypot(q[0] - r[i][0], q[1] - r[i][1]), 0), 0);
    notice = translate("قِيس طول الشبكة المتصلة من ملف الرسم: {l} م ({n} مسارات). احذف من أجزاء البند ما لا يلزم.", { l: round2(total * m), n: runs.length });
  } else {
    return { meas: meas.slice(), notice: translate("لا خطوط تحت النقرة. كبّر اللوحة وانقر على الخط نفسه."), changed: [] };
  }
  return { meas: [...meas, item], notice, changed: [item.id] };
}

// The block instance that holds at least 80 % of the template's lines (their centres inside its box, with a
// tolerance), so that the block can be judged against the catalogue element being counted.
export function blockCovering(data: BlockData, page: number, template: readonly Line4[], tol: number): { block: string; layer?: string } | null {
  if (!template.length) return null;
  let best: { block: string; layer?: string; n: number } | null = null;
  for (const it of data.items) {
    if (it.page !== page) continue;
    const [x0, y0, x1, y1] = it.box;
    let n = 0;
    for (const s of template) {
      const cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
      if (cx >= x0 - tol && cx <= x1 + tol && cy >= y0 - tol && cy <= y1 + tol) n++;
    }
    if (n >= 0.8 * template.length && (!best || n > best.n)) best = { block: data.kinds[it.kind], layer: it.layer, n };
  }
  return best ? (best.layer ? { block: best.block, layer: best.layer } : { block: best.block }) : null;
}
