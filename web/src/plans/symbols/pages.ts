// Symbol search over chosen sheets: per-page hits, then the layer, label, legend and tag rules over all of them.
import { legendAreas } from "../vectors/lineRun";
import { tagScheduleRegions } from "../vectors/schedules";
import type { TextRun } from "../pdf/text";
import { searchPage, SearchCancelled, type Hit, type MatchHit, type Seg } from "./match";

export interface PlacedText { s: string; x: number; y: number; h?: number }
export interface SymbolPages {
  segments(page: number): Promise<readonly Seg[]>;
  texts(page: number): Promise<readonly PlacedText[]>;
}
export interface SelectionBox { x0: number; y0: number; x1: number; y1: number }
export interface SearchResult { hits: Hit[]; template: number; label?: string; legend?: string; cut?: boolean }
export interface PagesOptions { cancel?: { cancelled: boolean }; progress?: (done: number, total: number) => void }

const TYPE_CODE = /^[A-Z]{1,4}[-_ ]?\d{2,5}[A-Z]?$/;
const LEGEND_TITLES = new Set([
  "legend", "legends", "key", "symbol", "symbols", "symbol legend", "electrical legend", "lighting legend",
  "مفتاح", "مفتاح الرموز", "دليل الرموز", "الرموز", "مفتاح اللوحة",
]);
export const isLegendTitle = (s: string) => LEGEND_TITLES.has(s.replace(/[:：]/g, "").trim().toLowerCase());

const inBox = (x: number, y: number, b: SelectionBox, pad = 0) => x >= b.x0 - pad && x <= b.x1 + pad && y >= b.y0 - pad && y <= b.y1 + pad;

export function selectionLabel(texts: readonly PlacedText[], box: SelectionBox): string | undefined {
  const inside = texts.filter((t) => inBox(t.x, t.y, box, 2)).map((t) => t.s.trim()).filter(Boolean);
  return inside.find((s) => TYPE_CODE.test(s) && !/^\d{1,3}$/.test(s)) ?? inside.find((s) => /[A-Z]/.test(s) && s.length <= 8);
}

function templateLayer(template: readonly Seg[]): string | undefined {
  const by = new Map<string, number>();
  for (const s of template) if (s.oc) by.set(s.oc, (by.get(s.oc) ?? 0) + Math.hypot(s.x1 - s.x0, s.y1 - s.y0));
  let best: string | undefined, most = 0;
  for (const [k, v] of by) if (v > most) { most = v; best = k; }
  return best;
}

const NOT_TAG = /=|m2|m²|م²|م2|\d\s*[x×*]\s*\d|mm|cm|ffl|ssl|lvl|sqm|منسوب/i;
const tagPattern = (s: string) => s.replace(/\d+/g, "#").replace(/\s+/g, " ").trim();
const isTagText = (s: string) => s.length <= 18 && /\d/.test(s) && /[A-Z\u0621-\u064a]/.test(s) && !NOT_TAG.test(s);

// Type labels beside the hits of one page: the pattern met near most of them gives each hit its nearest text.
export function tagHits(hits: Hit[], texts: readonly PlacedText[]) {
  if (hits.length < 2) return;
  const size = (h: Hit) => Math.max(h.box[2] - h.box[0], h.box[3] - h.box[1]);
  const cands = texts.map((t) => ({ t, s: t.s.trim() })).filter((c) => isTagText(c.s));
  const near = hits.map((h) => {
    const r = Math.max(2 * size(h), 24);
    return cands.map((c) => ({ ...c, d: Math.hypot(c.t.x - h.cx, c.t.y - h.cy) })).filter((c) => c.d <= r);
  });
  const counts = new Map<string, number>();
  for (const list of near) for (const p of new Set(list.map((c) => tagPattern(c.s)))) counts.set(p, (counts.get(p) ?? 0) + 1);
  if (!counts.size) return;
  const slack = Math.max(1, 0.1 * hits.length);
  const top = Math.max(...counts.values());
  const best = [...counts].filter(([, n]) => n >= top - slack)
    .sort((a, b) => Number(/[/\\]/.test(a[0])) - Number(/[/\\]/.test(b[0])) || a[0].length - b[0].length || b[1] - a[1])[0];
  if (best[1] < 0.6 * hits.length) return;
  const tags = near.map((list) => list.filter((c) => tagPattern(c.s) === best[0]).sort((a, b) => a.d - b.d)[0]?.s);
  if (new Set(tags.filter(Boolean)).size < 2) return;
  hits.forEach((h, i) => { if (tags[i]) h.tag = tags[i]; });
}

// Whether the selection cut through longer lines: free template ends continued by a nearly parallel page line.
export function selectionCut(template: readonly Seg[], page: readonly Seg[]): boolean {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of template) { x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1); y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1); }
  const size = Math.max(x1 - x0, y1 - y0);
  const tol = Math.max(0.3, 0.01 * size);
  const ends = template.flatMap((s, i) => [{ x: s.x0, y: s.y0, i }, { x: s.x1, y: s.y1, i }]);
  const free = ends.filter((e) => !ends.some((o) => o !== e && Math.hypot(o.x - e.x, o.y - e.y) <= tol));
  if (!free.length || free.length > 4) return false;
  const mine = new Set(template);
  const same = (a: Seg, b: Seg) => a.x0 === b.x0 && a.y0 === b.y0 && a.x1 === b.x1 && a.y1 === b.y1;
  const angle = (s: Seg) => Math.atan2(s.y1 - s.y0, s.x1 - s.x0);
  const others = page.filter((q) => !mine.has(q) && !template.some((t) => same(t, q)));
  return free.some((e) => {
    const ts = template[e.i];
    const tl = Math.hypot(ts.x1 - ts.x0, ts.y1 - ts.y0);
    return others.some((q) => {
      const ql = Math.hypot(q.x1 - q.x0, q.y1 - q.y0);
      if (ql > size || ql === 0) return false;
      const d = Math.min(Math.hypot(q.x0 - e.x, q.y0 - e.y), Math.hypot(q.x1 - e.x, q.y1 - e.y));
      if (d > 0.5 * tl) return false;
      let da = Math.abs(angle(q) - angle(ts)) % Math.PI;
      da = Math.min(da, Math.PI - da);
      return da < 0.6;
    });
  });
}

function legendText(texts: readonly PlacedText[], template: readonly Seg[]): string | undefined {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of template) { x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1); y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1); }
  const size = Math.max(x1 - x0, y1 - y0), cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const dyMax = Math.max(0.6 * size, 8), dxMax = Math.max(6 * size, 200);
  let best: string | undefined, bd = Infinity;
  for (const t of texts) {
    const s = t.s.trim();
    if (s.length < 4 || !/\p{L}{3}/u.test(s) || isLegendTitle(s)) continue;
    const dy = Math.abs(t.y - cy), dx = Math.abs(t.x - cx);
    if (dy > dyMax || dx > dxMax) continue;
    const d = 4 * dy + dx;
    if (d < bd) { bd = d; best = s; }
  }
  return best;
}

// Door and window schedules (tags stacked in a column with their rows): the symbols drawn in them are no copies
// on the plan. Texts come by their centres; their runs are rebuilt about as wide as their letters.
function scheduleAreas(texts: readonly PlacedText[]) {
  const runs = texts.map((t): TextRun => {
    const h = t.h ?? 7, w = 0.6 * h * t.s.length;
    return { s: t.s, fk: "", box: { x0: t.x - w / 2, y0: t.y - 0.75 * h, x1: t.x + w / 2, y1: t.y + 0.75 * h } };
  });
  return tagScheduleRegions(runs);
}

export async function searchPages(src: SymbolPages, templatePage: number, template: readonly Seg[], box: SelectionBox, pages: readonly number[], opts: PagesOptions = {}): Promise<SearchResult> {
  const tTexts = await src.texts(templatePage);
  const label = selectionLabel(tTexts, box);
  const all: MatchHit[] = [];
  const textsOf = new Map<number, readonly PlacedText[]>();
  for (let i = 0; i < pages.length; i++) {
    if (opts.cancel?.cancelled) throw new SearchCancelled();
    const p = pages[i];
    const segs = await src.segments(p);
    all.push(...(await searchPage(template, segs, p, { cancel: opts.cancel })));
    textsOf.set(p, await src.texts(p));
    opts.progress?.(i + 1, pages.length);
    await new Promise((r) => setTimeout(r, 0));
  }
  if (opts.cancel?.cancelled) throw new SearchCancelled();
  const hits: Hit[] = all.map(({ matched: _m, score: _s, ...h }) => h);
  const L = templateLayer(template);
  const strong = () => hits.filter((h) => !h.weak);
  if (L) {
    const s = strong();
    if (s.length >= 3 && s.filter((h) => h.layer === L).length >= 0.6 * s.length) for (const h of s) if (h.layer !== L) h.weak = true;
  }
  if (label && hits.some((h) => h.weak)) {
    const marked = new Set<Hit>();
    for (const h of hits) {
      const q = (h.box[2] - h.box[0]) / 4;
      const b = { x0: h.box[0] - q, y0: h.box[1] - q, x1: h.box[2] + q, y1: h.box[3] + q };
      if ((textsOf.get(h.page) ?? []).some((t) => t.s.trim() === label && inBox(t.x, t.y, b))) marked.add(h);
    }
    const s = strong();
    if (s.length && s.filter((h) => marked.has(h)).length >= 0.6 * s.length) {
      for (const h of hits) if (h.weak && marked.has(h) && (!h.layer || h.layer === L)) delete h.weak;
    }
  }
  for (const [p, texts] of textsOf) {
    const areas = [...legendAreas(texts.filter((t) => isLegendTitle(t.s)).map((t) => ({ x: t.x, y: t.y }))), ...scheduleAreas(texts)];
    for (const h of hits) if (h.page === p && areas.some((a) => inBox(h.cx, h.cy, a))) h.legend = true;
    tagHits(hits.filter((h) => h.page === p && !h.legend && !h.weak), texts);
  }
  const out: SearchResult = { hits, template: template.length };
  if (label) out.label = label;
  const legend = legendText(tTexts, template);
  if (legend) out.legend = legend;
  if (selectionCut(template, await src.segments(templatePage))) out.cut = true;
  return out;
}
