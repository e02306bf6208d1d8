// Door swings: quarter arcs with a leaf from their centre. Their radius is the door width on paper.
import type { Segment } from "../vectors/segment";
import { MM_PER_PT } from "./common";

export interface DoorCheck {
  count: number;
  widthCm: number;
  ok: boolean;
}

const KAPPA = 0.5523;
const CELL = 4;

export function doorRadiiOf(segs: readonly Segment[]): number[] {
  const grid = new Map<string, Segment[]>();
  const put = (x: number, y: number, s: Segment) => {
    const k = `${Math.floor(x / CELL)},${Math.floor(y / CELL)}`;
    const l = grid.get(k);
    if (l) l.push(s);
    else grid.set(k, [s]);
  };
  for (const s of segs) {
    if (s.c) continue;
    put(s.x0, s.y0, s);
    put(s.x1, s.y1, s);
  }
  const centres: { x: number; y: number }[] = [];
  const radii: number[] = [];
  for (const s of segs) {
    if (!s.c) continue;
    const [c1x, c1y, c2x, c2y] = s.c;
    const u = Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
    const m = u / Math.SQRT2;
    const mm = m * MM_PER_PT;
    if (mm < 2 || mm > 80) continue;
    const arm1 = Math.hypot(c1x - s.x0, c1y - s.y0) / m;
    const arm2 = Math.hypot(s.x1 - c2x, s.y1 - c2y) / m;
    if (Math.abs(arm1 - KAPPA) > 0.08 || Math.abs(arm2 - KAPPA) > 0.08) continue;
    const dl = Math.hypot(c2x - s.x1, c2y - s.y1) || 1;
    const cx = s.x0 - (m * (c2x - s.x1)) / dl;
    const cy = s.y0 - (m * (c2y - s.y1)) / dl;
    const t = Math.max(0.6, 0.08 * m);
    let leaf = false;
    for (let gx = Math.floor((cx - t) / CELL); gx <= Math.floor((cx + t) / CELL) && !leaf; gx++) {
      for (let gy = Math.floor((cy - t) / CELL); gy <= Math.floor((cy + t) / CELL) && !leaf; gy++) {
        for (const l of grid.get(`${gx},${gy}`) ?? []) {
          const len = Math.hypot(l.x1 - l.x0, l.y1 - l.y0);
          if (Math.abs(len - m) > 0.12 * m) continue;
          if (Math.hypot(l.x0 - cx, l.y0 - cy) <= t || Math.hypot(l.x1 - cx, l.y1 - cy) <= t) { leaf = true; break; }
        }
      }
    }
    if (!leaf || centres.some((c) => Math.hypot(c.x - cx, c.y - cy) <= 0.3 * m)) continue;
    centres.push({ x: cx, y: cy });
    radii.push(mm);
  }
  return radii;
}

export function doorCheckOf(radii: readonly number[], scale: number): DoorCheck | null {
  if (radii.length < 2) return null;
  const sorted = radii.slice().sort((a, b) => a - b);
  const widthCm = Math.round((sorted[Math.floor(sorted.length / 2)] * scale) / 10);
  return { count: radii.length, widthCm, ok: widthCm >= 65 && widthCm <= 110 };
}
