// Duct and pipe runs: parallel pairs of strokes give the drawn width, their shared length the run.
import { DUCT_LAYER, type DxfModel } from "./dxfModel";

export interface Duct { layer: string; color?: number; width_mm: number; length_m: number }
export interface Pipe { layer: string; color?: number; size_mm: number; length_m: number }

interface Seg { x1: number; y1: number; x2: number; y2: number; len: number; along0: number; along1: number; off: number; width: number; cover: number }
interface Group { duct: boolean; layer: string; color: number; bucket: number; segs: Seg[] }

const STEPS = 360; // half-degree buckets over 180 degrees

export function measureRuns(m: DxfModel, unit: number): { ducts: Duct[]; pipes: Pipe[] } {
  const groups = new Map<string, Group>();
  const add = (layer: string, color: number, x1: number, y1: number, x2: number, y2: number) => {
    const len = Math.hypot(x2 - x1, y2 - y1) * unit;
    if (len < 0.05) return;
    let deg = (Math.atan2(y2 - y1, x2 - x1) * 180) / Math.PI;
    deg = ((deg % 180) + 180) % 180;
    const bucket = Math.round(deg * 2) % STEPS;
    const duct = DUCT_LAYER.test(layer);
    const key = `${duct ? 1 : 0}|${layer}|${color}|${bucket}`;
    let g = groups.get(key);
    if (!g) groups.set(key, (g = { duct, layer, color, bucket, segs: [] }));
    g.segs.push({ x1: x1 * unit, y1: y1 * unit, x2: x2 * unit, y2: y2 * unit, len, along0: 0, along1: 0, off: 0, width: 0, cover: 0 });
  };
  for (const s of m.lineSegs) add(s.layer, s.color, s.x1, s.y1, s.x2, s.y2);
  for (const p of m.polys) {
    if (p.closed) continue;
    for (let i = 2; i < p.pts.length; i += 2) add(p.layer, p.color, p.pts[i - 2], p.pts[i - 1], p.pts[i], p.pts[i + 1]);
  }
  // Neighbouring buckets of the same layer and colour are searched together, in the frame of the middle one.
  const family = new Map<string, Group[]>();
  for (const g of groups.values()) {
    const k = `${g.duct ? 1 : 0}|${g.layer}|${g.color}`;
    const f = family.get(k);
    if (f) f.push(g);
    else family.set(k, [g]);
  }
  const totals = new Map<string, { duct: boolean; layer: string; color: number; width: number; length: number }>();
  for (const list of family.values()) {
    const byBucket = new Map(list.map((g) => [g.bucket, g]));
    for (const g of list) {
      const rad = ((g.bucket / 2) * Math.PI) / 180;
      const dx = Math.cos(rad), dy = Math.sin(rad);
      const frame = (s: Seg) => {
        const a = s.x1 * dx + s.y1 * dy, b = s.x2 * dx + s.y2 * dy;
        s.along0 = Math.min(a, b);
        s.along1 = Math.max(a, b);
        s.off = ((-s.x1 * dy + s.y1 * dx) + (-s.x2 * dy + s.y2 * dx)) / 2;
      };
      const pool: Seg[] = [];
      for (const b of [g.bucket - 1, g.bucket, g.bucket + 1]) {
        const n = byBucket.get((b + STEPS) % STEPS);
        if (n) pool.push(...n.segs);
      }
      pool.forEach(frame);
      pool.sort((a, b) => a.off - b.off);
      const [lo, hi] = g.duct ? [0.08, 2] : [0.012, 0.32];
      const lower = (v: number) => {
        let l = 0, h = pool.length;
        while (l < h) {
          const mid = (l + h) >> 1;
          if (pool[mid].off < v) l = mid + 1;
          else h = mid;
        }
        return l;
      };
      const overlap = (a: Seg, b: Seg) => Math.min(a.along1, b.along1) - Math.max(a.along0, b.along0);
      for (const s of g.segs) {
        frame(s);
        let best = Infinity;
        for (let i = lower(s.off - hi); i < pool.length && pool[i].off <= s.off + hi; i++) {
          const o = pool[i];
          const d = Math.abs(o.off - s.off);
          if (o === s || d < lo || d >= best) continue;
          if (overlap(s, o) > Math.min(s.len, o.len) / 2) best = d;
        }
        if (best === Infinity) continue;
        s.width = best;
        for (let i = lower(s.off - best * 1.15); i < pool.length && pool[i].off <= s.off + best * 1.15; i++) {
          const o = pool[i];
          const d = Math.abs(o.off - s.off);
          if (o !== s && Math.abs(d - best) <= best * 0.15) s.cover = Math.max(s.cover, Math.max(0, overlap(s, o)));
        }
      }
    }
  }
  for (const list of family.values()) {
    const all = list.flatMap((g) => g.segs);
    const len = all.reduce((a, s) => a + s.len, 0);
    const covered = all.reduce((a, s) => a + Math.min(s.cover, s.len), 0);
    const paired = covered >= len / 2;
    const widths = all.filter((s) => s.width > 0).map((s) => s.width).sort((a, b) => a - b);
    const typical = widths.length ? widths[widths.length >> 1] : 0;
    for (const s of all) {
      const w = s.width || typical;
      const length = paired ? (s.width ? s.len - Math.min(s.cover, s.len) / 2 : s.len / 2) : s.len;
      const mm = w * 1000;
      const rounded = list[0].duct ? Math.round(mm / 50) * 50 : mm < 100 ? Math.round(mm / 5) * 5 : Math.round(mm / 10) * 10;
      const k = `${list[0].duct ? 1 : 0}|${list[0].layer}|${list[0].color}|${paired ? rounded : 0}`;
      const t = totals.get(k);
      if (t) t.length += length;
      else totals.set(k, { duct: list[0].duct, layer: list[0].layer, color: list[0].color, width: paired ? rounded : 0, length });
    }
  }
  const colours = new Map<string, Set<number>>();
  for (const t of totals.values()) {
    const s = colours.get(t.layer) ?? new Set<number>();
    s.add(t.color);
    colours.set(t.layer, s);
  }
  const pick = (duct: boolean) => {
    const runs = [...totals.values()].filter((t) => t.duct === duct);
    const sum = runs.reduce((a, t) => a + t.length, 0);
    return runs
      .map((t) => ({ ...t, length: Math.round(t.length * 10) / 10 }))
      .filter((t) => t.length >= 1 && t.length >= sum * 0.02)
      .sort((a, b) => b.length - a.length);
  };
  const colourOf = (t: { layer: string; color: number }) => ((colours.get(t.layer)?.size ?? 0) > 1 ? { color: t.color } : {});
  return {
    ducts: pick(true).slice(0, 12).map((t) => ({ layer: t.layer, ...colourOf(t), width_mm: t.width, length_m: t.length })),
    pipes: pick(false).slice(0, 15).map((t) => ({ layer: t.layer, ...colourOf(t), size_mm: t.width, length_m: t.length })),
  };
}
