// Rooms of a page seeded from its room labels: each label (those with an area first) is traced
// where it is written, and labels written beside a wall also from the far ends of the wall runs
// that start next to them. Tracing runs in batches within a time budget.
import type { PdfDoc } from "../../plans/pdf";
import { pageTexts, shownAnalysisVectors, roomAtClicks, type AutoRooms, type Box, type Room } from "../../plans/rooms";
import { metresPerPoint, pointInPolygon, polygonArea, type Pt, type TracedRoom } from "../../plans/rooms";
import { isRoomLabel } from "./warnings";

export interface Wall { x0: number; y0: number; x1: number; y1: number }
export interface LabelText { s: string; x: number; y: number }
type P = [number, number];
export type Tracer = (seed: Pt) => Promise<TracedRoom | string>;

export const BUDGET_MS = 8000;
const BATCH = 6;
const MIN_AREA = 1.5, MAX_AREA = 3000;

interface Seed { label: string; at: P }

const dist = (a: P, b: P) => Math.hypot(a[0] - b[0], a[1] - b[1]);

/** Extra points for a label: the far ends of wall runs (up to 3 segments) that start within 1.5 m of it. */
export function derivedPoints(label: P, walls: readonly Wall[], m: number): P[] {
  const len = (w: Wall) => Math.hypot(w.x1 - w.x0, w.y1 - w.y0) * m;
  const near = 1.5 / m, join = 0.02 / m;
  const ok = walls.filter((w) => len(w) >= 0.3 && len(w) <= 12);
  const ends: P[] = [];
  for (const w of ok) {
    const a: P = [w.x0, w.y0], b: P = [w.x1, w.y1];
    const na = dist(a, label) <= near, nb = dist(b, label) <= near;
    if (na === nb) continue;
    let at = na ? b : a;
    const used = new Set<Wall>([w]);
    for (let step = 1; step < 3; step++) {
      const next = ok.find((o) => !used.has(o) && (dist([o.x0, o.y0], at) <= join || dist([o.x1, o.y1], at) <= join));
      if (!next) break;
      used.add(next);
      at = dist([next.x0, next.y0], at) <= join ? [next.x1, next.y1] : [next.x0, next.y0];
    }
    ends.push(at);
  }
  return ends.sort((p, q) => dist(q, label) - dist(p, label)).slice(0, 3);
}

export interface AutoRoomsOptions {
  budgetMs?: number;
  now?: () => number;
  onAutoRoomsProgress?: (done: number, total: number) => void;
}

/** The label-seeded rooms of a page from its texts, its wall segments and a tracer. */
export async function labelRooms(page: number, scale: number, texts: readonly LabelText[], walls: readonly Wall[], trace: Tracer, o: AutoRoomsOptions = {}): Promise<AutoRooms> {
  const m = metresPerPoint(scale);
  const now = o.now ?? (() => Date.now());
  const labels = texts.filter((t) => isRoomLabel(t.s));
  const withArea = labels.filter((t) => /m²|م²|m2\b/i.test(t.s));
  const rest = labels.filter((t) => !withArea.includes(t));
  const seeds: Seed[] = [...withArea, ...rest].map((t) => ({ label: t.s.trim(), at: [t.x, t.y] as P }));
  for (const t of labels) for (const p of derivedPoints([t.x, t.y], walls, m)) seeds.push({ label: t.s.trim(), at: p });
  const rooms: (Room & { polys: Pt[][] })[] = [];
  const start = now();
  const budget = o.budgetMs ?? BUDGET_MS;
  for (let i = 0; i < seeds.length; i += BATCH) {
    if (now() - start > budget) break;
    const batch = seeds.slice(i, i + BATCH);
    const found = await Promise.all(batch.map((s) => trace({ x: s.at[0], y: s.at[1] }).catch(() => "empty" as const)));
    batch.forEach((s, k) => {
      const r = found[k];
      if (!r || typeof r === "string" || !(r.area >= MIN_AREA && r.area <= MAX_AREA) || !r.polys.length) return;
      const same = rooms.find((x) => Math.abs(x.area - r.area) <= 0.01 * x.area && x.polys.some((p) => pointInPolygon(s.at[0], s.at[1], p)));
      if (same) {
        if (!same.labels.includes(s.label)) same.labels.push(s.label);
        return;
      }
      const poly = r.polys[0]!;
      const xs = poly.map((p) => p.x), ys = poly.map((p) => p.y);
      rooms.push({
        id: "", area: Math.round(r.area * 100) / 100, perim: Math.round(r.perim * 100) / 100, poly, polys: r.polys,
        bbox: { x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) }, labels: [s.label],
      });
    });
    o.onAutoRoomsProgress?.(Math.min(seeds.length, i + BATCH), seeds.length);
  }
  const out: Room[] = rooms.map(({ polys: _polys, ...r }, i) => ({ ...r, id: `R${i + 1}` }));
  const roomAt = (x: number, y: number) => {
    let best: Room | null = null;
    for (const r of out) if (pointInPolygon(x, y, r.poly) && (!best || polygonArea(r.poly) < polygonArea(best.poly))) best = r;
    return best?.id ?? null;
  };
  return { page, scale, rooms: out, roomAt };
}

/** `autoRooms` of a drawing page: its labels, walls and the program's room tracer. */
export async function autoRooms(doc: PdfDoc, page: number, scale: number, exclusions: readonly Box[] = [], o: AutoRoomsOptions = {}): Promise<AutoRooms> {
  const outside = (x: number, y: number) => !exclusions.some((b) => x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
  const [texts, { vectors }] = await Promise.all([pageTexts(doc, page), shownAnalysisVectors(doc, page)]);
  const walls = vectors.segs.filter((s) => s.wl || !s.soft);
  const trace: Tracer = (seed) => roomAtClicks(doc, page, seed, scale);
  return labelRooms(page, scale, texts.filter((t) => outside(t.x, t.y)), walls, trace, o);
}
