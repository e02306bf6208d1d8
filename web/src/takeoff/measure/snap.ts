// Snapping of the cursor to the sheet's drawing lines, orthogonal drawing and the wall axis of the
// wall mode. Everything is in page points; screen sizes are divided by the zoom.
import { wallCentreSnap } from "../../plans/rooms";

export type P = [number, number];

/** A stored point: an array whose first two entries are finite numbers. */
export const isPoint = (v: unknown): v is P => Array.isArray(v) && v.length >= 2 && Number.isFinite(v[0]) && Number.isFinite(v[1]);

export interface SnapSeg {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
  oc?: string;
}

export type SnapKind = "end" | "int" | "mid" | "perp" | "near";

/** Best first. */
export const SNAP_ORDER: readonly SnapKind[] = ["end", "int", "mid", "perp", "near"];
export const SNAP_PX = 8;
export const INT_LIMIT = 60;
export const WALL_MIN_M = 0.05;
export const WALL_MAX_M = 0.45;
export const WALL_CANDIDATES = 80;

export type OsnapKinds = Record<SnapKind, boolean>;
export const DEFAULT_OSNAP: OsnapKinds = { end: true, mid: true, int: true, perp: true, near: false };

export interface SnapSettings {
  snap: boolean;
  ortho: boolean;
  osnap: OsnapKinds;
  plinner: boolean;
}

export const SNAP_KEY = "brs-tk-snap";
export const ORTHO_KEY = "brs-tk-ortho";
export const OSNAP_KEY = "brs-tk-osnap";
export const PLINNER_KEY = "brs-tk-plinner";

type Store = Pick<Storage, "getItem" | "setItem"> | null;

function flag(store: Store, key: string, dflt: boolean): boolean {
  try {
    const v = store?.getItem(key);
    return v === null || v === undefined ? dflt : v === "1";
  } catch {
    return dflt;
  }
}

export function loadSnapSettings(store: Store): SnapSettings {
  const osnap = { ...DEFAULT_OSNAP };
  try {
    const v: unknown = JSON.parse(store?.getItem(OSNAP_KEY) ?? "null");
    if (v && typeof v === "object" && !Array.isArray(v)) {
      for (const k of SNAP_ORDER) {
        const b = (v as Record<string, unknown>)[k];
        if (typeof b === "boolean") osnap[k] = b;
      }
    }
  } catch {
    // a damaged entry keeps the defaults
  }
  return { snap: flag(store, SNAP_KEY, true), ortho: flag(store, ORTHO_KEY, false), osnap, plinner: flag(store, PLINNER_KEY, true) };
}

export function saveSnapSettings(store: Store, s: SnapSettings): void {
  try {
    store?.setItem(SNAP_KEY, s.snap ? "1" : "0");
    store?.setItem(ORTHO_KEY, s.ortho ? "1" : "0");
    store?.setItem(OSNAP_KEY, JSON.stringify(s.osnap));
    store?.setItem(PLINNER_KEY, s.plinner ? "1" : "0");
  } catch {
    // only the choice is lost
  }
}

function nearestOn(s: SnapSeg, p: P): { pt: P; t: number; d: number } {
  const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
  const t = l2 > 0 ? Math.max(0, Math.min(1, ((p[0] - s.x0) * dx + (p[1] - s.y0) * dy) / l2)) : 0;
  const pt: P = [s.x0 + t * dx, s.y0 + t * dy];
  return { pt, t, d: Math.hypot(pt[0] - p[0], pt[1] - p[1]) };
}

function crossing(a: SnapSeg, b: SnapSeg): P | null {
  const rx = a.x1 - a.x0, ry = a.y1 - a.y0, sx = b.x1 - b.x0, sy = b.y1 - b.y0;
  const den = rx * sy - ry * sx;
  if (Math.abs(den) < 1e-12) return null;
  const qx = b.x0 - a.x0, qy = b.y0 - a.y0;
  const t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1 ? [a.x0 + t * rx, a.y0 + t * ry] : null;
}

/** A grid over a sheet's segments, so that the pointer looks only at the lines near it. */
export class SegmentIndex {
  private readonly cells = new Map<number, SnapSeg[]>();
  private readonly size: number;
  private readonly wide: SnapSeg[] = [];

  constructor(readonly segments: readonly SnapSeg[], cell = 40) {
    this.size = cell;
    for (const s of segments) {
      const x0 = Math.floor(Math.min(s.x0, s.x1) / cell), x1 = Math.floor(Math.max(s.x0, s.x1) / cell);
      const y0 = Math.floor(Math.min(s.y0, s.y1) / cell), y1 = Math.floor(Math.max(s.y0, s.y1) / cell);
      // Long lines across many cells are kept apart and always looked at.
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
        this.wide.push(s);
        continue;
      }
      for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) {
        const k = this.key(x, y);
        const list = this.cells.get(k);
        if (list) list.push(s);
        else this.cells.set(k, [s]);
      }
    }
  }

  private key(x: number, y: number): number {
    return (x + 50_000) * 100_000 + (y + 50_000);
  }

  /** The segments whose cells lie within `r` of the point (a superset of those within `r`). */
  near(p: P, r: number): SnapSeg[] {
    const out = new Set<SnapSeg>(this.wide);
    const x0 = Math.floor((p[0] - r) / this.size), x1 = Math.floor((p[0] + r) / this.size);
    const y0 = Math.floor((p[1] - r) / this.size), y1 = Math.floor((p[1] + r) / this.size);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) return [...this.segments];
    for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) for (const s of this.cells.get(this.key(x, y)) ?? []) out.add(s);
    return [...out];
  }
}

export interface SnapInput {
  cursor: P;
  segments: readonly SnapSeg[];
  zoom: number;
  kinds: OsnapKinds;
  /** The last fixed point of the shape being drawn (for the perpendicular). */
  last?: P | null;
  /** Layers switched off; their lines take part only when `withHidden` (dimension, distance, calibration). */
  hidden?: ReadonlySet<string>;
  withHidden?: boolean;
}

export interface Snapped {
  pt: P;
  kind: SnapKind | null;
}

/** The segments near the cursor: their nearest point within the tolerance. */
export function candidates(input: Pick<SnapInput, "cursor" | "segments" | "zoom" | "hidden" | "withHidden">, tol = SNAP_PX / input.zoom): SnapSeg[] {
  const out: SnapSeg[] = [];
  for (const s of input.segments) {
    if (!input.withHidden && s.oc !== undefined && input.hidden?.has(s.oc)) continue;
    if (nearestOn(s, input.cursor).d <= tol) out.push(s);
  }
  return out;
}

export function snapPoint(input: SnapInput): Snapped {
  const tol = SNAP_PX / input.zoom;
  const near = candidates(input, tol);
  const k = input.kinds;
  let best: Snapped = { pt: input.cursor, kind: null };
  let bestRank = Infinity, bestD = Infinity;
  const offer = (pt: P, kind: SnapKind) => {
    const d = Math.hypot(pt[0] - input.cursor[0], pt[1] - input.cursor[1]);
    if (d > tol) return;
    const rank = SNAP_ORDER.indexOf(kind);
    if (rank < bestRank || (rank === bestRank && d < bestD)) {
      best = { pt, kind };
      bestRank = rank;
      bestD = d;
    }
  };
  for (const s of near) {
    if (k.end) {
      offer([s.x0, s.y0], "end");
      offer([s.x1, s.y1], "end");
    }
    if (k.mid) offer([(s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2], "mid");
    if (k.perp && input.last) {
      const f = nearestOn(s, input.last);
      const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
      const t = l2 > 0 ? ((input.last[0] - s.x0) * dx + (input.last[1] - s.y0) * dy) / l2 : -1;
      if (t > 0 && t < 1) offer(f.pt, "perp");
    }
    if (k.near) offer(nearestOn(s, input.cursor).pt, "near");
  }
  if (k.int && near.length <= INT_LIMIT) {
    for (let i = 0; i < near.length; i++) {
      for (let j = i + 1; j < near.length; j++) {
        const c = crossing(near[i]!, near[j]!);
        if (c) offer(c, "int");
      }
    }
  }
  return best;
}

/** Orthogonal drawing: onto the horizontal through the last point when the cursor is at least as far across as up. */
export function orthoPoint(cursor: P, last: P): P {
  return Math.abs(cursor[0] - last[0]) >= Math.abs(cursor[1] - last[1]) ? [cursor[0], last[1]] : [last[0], cursor[1]];
}

export interface WallAxis {
  pt: P;
  /** Wall thickness in centimetres. */
  cm: number;
}

/** In wall mode: the point on the axis between two parallel lines 0.05-0.45 m apart near the cursor. */
export function wallAxisSnap(cursor: P, segments: readonly SnapSeg[], zoom: number, metresPerPoint: number, hidden?: ReadonlySet<string>): WallAxis | null {
  if (!(metresPerPoint > 0)) return null;
  const tol = SNAP_PX / zoom;
  const reach = WALL_MAX_M / metresPerPoint + tol;
  const near = candidates({ cursor, segments, zoom, hidden }, reach)
    .map((s) => ({ s, d: nearestOn(s, cursor).d }))
    .sort((a, b) => a.d - b.d)
    .slice(0, WALL_CANDIDATES)
    .map((x) => x.s);
  const w = wallCentreSnap({ x: cursor[0], y: cursor[1] }, near, tol, WALL_MIN_M / metresPerPoint, WALL_MAX_M / metresPerPoint);
  if (!w) return null;
  return { pt: [w.x, w.y], cm: Math.round(w.thickness * metresPerPoint * 1000) / 10 };
}
