// The wall mode of the length tool: the thickness taken from the drawing, and the doors and
// windows that sit on a wall.
import { openingSize } from "../../plans/rooms";
import type { Meas } from "../document";
import type { P } from "../measure/snap";
import type { WallOptions } from "./rooms";

/** The options take a detected thickness of at least 5 cm that differs from theirs by 1 cm or more. */
export function adoptThickness(opts: WallOptions, detectedCm: number | null | undefined): WallOptions | null {
  if (typeof detectedCm !== "number" || !(detectedCm >= 5)) return null;
  const t = Math.round(detectedCm);
  return Math.abs(t - opts.t) >= 1 ? { ...opts, t } : null;
}

const WINDOW = /window|\bwin\b|\bw\s?\d|نافذ|نوافذ|شباك|شبابيك|واجه(ة|ات) زجاج/i;
const DOOR = /door|\bd\s?\d|باب|أبواب|ابواب/i;

export interface WallOpening {
  id: string;
  kind: "door" | "window";
  n: number;
  w: number;
  h: number;
}

function toAxis(p: P, line: readonly P[]): number {
  let best = Infinity;
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1]!, b = line[i]!;
    const dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    const t = l2 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2)) : 0;
    best = Math.min(best, Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy));
  }
  return best;
}

/** Door and window items with counted positions within t / 200 + 0.3 m of the wall's axis. */
export function wallOpenings(axis: readonly P[], page: number, thicknessCm: number, metresPerPoint: number, list: readonly Meas[]): WallOpening[] {
  if (!(metresPerPoint > 0) || axis.length < 2) return [];
  const reach = (thicknessCm / 200 + 0.3) / metresPerPoint;
  const out: WallOpening[] = [];
  for (const m of list) {
    if (m.kind !== "count" || !Array.isArray(m.hits)) continue;
    const name = `${typeof m.name === "string" ? m.name : ""} ${typeof m.desc === "string" ? m.desc : ""}`;
    const kind = WINDOW.test(name) ? "window" : DOOR.test(name) ? "door" : null;
    if (!kind) continue;
    const off = new Set(Array.isArray(m.off) ? m.off : []);
    const n = (m.hits as { page?: unknown; cx?: unknown; cy?: unknown }[]).filter((h, i) =>
      !off.has(i) && h.page === page && typeof h.cx === "number" && typeof h.cy === "number" && toAxis([h.cx, h.cy], axis) <= reach).length;
    if (n === 0) continue;
    const size = openingSize(name);
    const [w, h] = size.known ? [size.w, size.h] : kind === "door" ? [0.9, 2.1] : [1.2, 1.5];
    out.push({ id: m.id, kind, n, w, h });
  }
  return out;
}
