import { textKey } from "../i18n";
import type { Meas } from "./document";

// The canvas's view and visibility rules: zoom, fit, rotation about the view centre, deleted sheets,
// the unit notice of CAD drawings, automatic rotation and the comparison of two renderings.

export const MIN_ZOOM = 0.05;
export const MAX_ZOOM = 20;
export const RENDER_SIZE = 3000;
export const COMPARE_SIZE = 1800;

/** The view: screen pixels per page point, and the page point at the view's centre. */
export interface View {
  zoom: number;
  cx: number;
  cy: number;
}

export type Rotation = 0 | 90 | 180 | 270;

export const clampZoom = (z: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));

/** The zoom factor of one wheel event (deltaMode 0 pixels, 1 lines, 2 pages). */
export function wheelFactor(deltaY: number, deltaMode: number, ctrl: boolean): number {
  const px = deltaY * (deltaMode === 1 ? 33 : deltaMode === 2 ? 800 : 1);
  const d = Math.abs(px);
  if (d === 0) return 1;
  const exp = d >= 50 ? 1 : ctrl ? Math.min(1, d / 25) : d / 100;
  const f = Math.pow(1.15, exp);
  return px < 0 ? f : 1 / f;
}

// Page point → screen offset from the view centre, in pixels, at a rotation (clockwise on screen).
function turn(x: number, y: number, rot: Rotation): [number, number] {
  switch (rot) {
    case 90: return [-y, x];
    case 180: return [-x, -y];
    case 270: return [y, -x];
    default: return [x, y];
  }
}

function unturn(x: number, y: number, rot: Rotation): [number, number] {
  return turn(x, y, ((360 - rot) % 360) as Rotation);
}

/** Screen position (from the view's top-left) of a page point (PDF.js viewport space: y down). */
export function toScreen(v: View, rot: Rotation, vw: number, vh: number, px: number, py: number): [number, number] {
  const [x, y] = turn((px - v.cx) * v.zoom, (py - v.cy) * v.zoom, rot);
  return [vw / 2 + x, vh / 2 + y];
}

export function toPage(v: View, rot: Rotation, vw: number, vh: number, sx: number, sy: number): [number, number] {
  const [x, y] = unturn(sx - vw / 2, sy - vh / 2, rot);
  return [v.cx + x / v.zoom, v.cy + y / v.zoom];
}

/** Zooms by a factor keeping the page point under the cursor in place. */
export function zoomAt(v: View, rot: Rotation, vw: number, vh: number, factor: number, sx: number, sy: number): View {
  const zoom = clampZoom(v.zoom * factor);
  const [px, py] = toPage(v, rot, vw, vh, sx, sy);
  const [ox, oy] = unturn(sx - vw / 2, sy - vh / 2, rot);
  return { zoom, cx: px - ox / zoom, cy: py - oy / zoom };
}

export function pan(v: View, rot: Rotation, dx: number, dy: number): View {
  const [x, y] = unturn(dx, dy, rot);
  return { ...v, cx: v.cx - x / v.zoom, cy: v.cy - y / v.zoom };
}

/** The whole sheet: 0.98 of the tighter side, sides swapped at 90 and 270 degrees, centred. */
export function fit(pw: number, ph: number, vw: number, vh: number, rot: Rotation): View {
  const [w, h] = rot === 90 || rot === 270 ? [ph, pw] : [pw, ph];
  return { zoom: clampZoom(0.98 * Math.min(vw / w, vh / h)), cx: pw / 2, cy: ph / 2 };
}

/**
 * The view framing a sheet's main drawing area at 0.94 of the view, or null when that zoom is not above
 * 1.15 times the fit's.
 */
export function drawingAreaView(area: { x0: number; y0: number; x1: number; y1: number }, rot: Rotation, vw: number, vh: number, fitZoom: number): View | null {
  const aw = Math.max(1, area.x1 - area.x0), ah = Math.max(1, area.y1 - area.y0);
  const [w, h] = rot === 90 || rot === 270 ? [ah, aw] : [aw, ah];
  const zoom = clampZoom(0.94 * Math.min(vw / w, vh / h));
  return zoom > 1.15 * fitZoom ? { zoom, cx: (area.x0 + area.x1) / 2, cy: (area.y0 + area.y1) / 2 } : null;
}

export const sameView = (a: View, b: View): boolean =>
  Math.abs(a.zoom - b.zoom) < 1e-9 && Math.abs(a.cx - b.cx) < 1e-6 && Math.abs(a.cy - b.cy) < 1e-6;

export function rotated(rot: number, dir: 1 | -1): Rotation {
  return ((((rot + dir * 90) % 360) + 360) % 360) as Rotation;
}

export const asRotation = (r: unknown): Rotation => (r === 90 || r === 180 || r === 270 ? r : 0);

/** The sheets left after deleting one; the last remaining sheet stays. */
export function deleteSheet(pages: readonly number[], drop: readonly number[], page: number): number[] | null {
  const left = pages.filter((p) => !drop.includes(p));
  if (!left.includes(page) || left.length <= 1) return null;
  return [...drop, page].sort((a, b) => a - b);
}

export const visibleSheets = (pages: readonly number[], drop: readonly number[]) => pages.filter((p) => !drop.includes(p));

const UNIT_NAMES: ReadonlyArray<[number, string]> = [
  [0.001, textKey("المليمتر")], [0.01, textKey("السنتيمتر")], [0.0254, textKey("البوصة")], [0.1, textKey("الديسيمتر")], [0.3048, textKey("القدم")], [1, textKey("المتر")], [1000, textKey("الكيلومتر")],
];

/** The unit names of the CAD marker "brs-cad-unit=a>b" in the PDF keywords, or null. */
/** The sheet order after moving one sheet to a position (0 first); the other sheets keep their order. */
export function movedSheet(order: readonly string[], key: string, to: number): string[] {
  const rest = order.filter((k) => k !== key);
  if (rest.length === order.length) return [...order];
  rest.splice(Math.max(0, Math.min(rest.length, to)), 0, key);
  return rest;
}

export function cadUnitNote(keywords: unknown): { a: string; b: string } | null {
  if (typeof keywords !== "string") return null;
  const m = /brs-cad-unit=([0-9.eE+-]+)>([0-9.eE+-]+)/.exec(keywords);
  if (!m) return null;
  const name = (raw: string) => {
    const v = Number(raw);
    const hit = UNIT_NAMES.find(([u]) => Math.abs(u - v) <= u * 1e-9);
    return hit ? hit[1] : raw;
  };
  if (!Number.isFinite(Number(m[1])) || !Number.isFinite(Number(m[2]))) return null;
  return { a: name(m[1]!), b: name(m[2]!) };
}

/** A text's direction from its matrix, rounded to a quarter turn. */
export function textDirection(a: number, b: number): Rotation {
  const deg = ((Math.round(Math.atan2(b, a) / (Math.PI / 2)) * 90) % 360 + 360) % 360;
  return asRotation(deg);
}

/** The rotation that makes the sheet's texts read left to right, or null to leave it. */
export function autoRotation(texts: readonly { dir: Rotation; chars: number }[]): Rotation | null {
  const sums = new Map<Rotation, number>();
  let all = 0;
  for (const t of texts) {
    if (t.chars <= 0) continue;
    sums.set(t.dir, (sums.get(t.dir) ?? 0) + t.chars);
    all += t.chars;
  }
  if (all < 20) return null;
  let dom: Rotation = 0;
  let most = -1;
  for (const [d, n] of sums) if (n > most) [dom, most] = [d, n];
  if (dom === 0 || most < 0.6 * all) return null;
  return asRotation((360 - dom) % 360);
}

/** The comparison image: grey where both are dark, red only before, green only now, else white. */
export function compareImages(before: Uint8ClampedArray, now: Uint8ClampedArray, out: Uint8ClampedArray): void {
  const dark = (d: Uint8ClampedArray, i: number) => i < d.length && d[i]! + d[i + 1]! + d[i + 2]! < 480;
  for (let i = 0; i < out.length; i += 4) {
    const a = dark(before, i), b = dark(now, i);
    const [r, g, bl] = a && b ? [150, 150, 150] : a ? [220, 38, 38] : b ? [22, 163, 74] : [255, 255, 255];
    out[i] = r; out[i + 1] = g; out[i + 2] = bl; out[i + 3] = 255;
  }
}

const onPage = (page: number) => (s: unknown) => typeof s === "object" && s !== null && (s as { page?: unknown }).page === page;

/** How many shapes and counted positions lie on the sheet. */
export function shapesOnSheet(meas: readonly Meas[], page: number): number {
  const on = onPage(page);
  return meas.reduce((n, m) => n + [m.areas, m.lines, m.hits].reduce<number>((k, l) => k + (Array.isArray(l) ? l.filter(on).length : 0), 0), 0);
}

/** The items without their shapes and positions on the sheet; items left with nothing go too. */
export function withoutSheet(meas: readonly Meas[], page: number): Meas[] {
  const on = onPage(page);
  const out: Meas[] = [];
  for (const m of meas) {
    const had = [m.areas, m.lines, m.hits].some((l) => Array.isArray(l) && l.length > 0);
    if (!had || shapesOnSheet([m], page) === 0) {
      out.push(m);
      continue;
    }
    const next: Meas = { ...m };
    if (Array.isArray(m.areas)) next.areas = m.areas.filter((s) => !on(s));
    if (Array.isArray(m.lines)) next.lines = m.lines.filter((s) => !on(s));
    if (Array.isArray(m.hits)) {
      // Excluded positions are kept by index: renumber them past the removed ones.
      const off = new Set(Array.isArray(m.off) ? m.off : []);
      const kept: unknown[] = [], keptOff: number[] = [];
      m.hits.forEach((h, i) => {
        if (on(h)) return;
        if (off.has(i)) keptOff.push(kept.length);
        kept.push(h);
      });
      next.hits = kept;
      if (Array.isArray(m.off)) next.off = keptOff;
    }
    if ([next.areas, next.lines, next.hits].some((l) => Array.isArray(l) && l.length > 0)) out.push(next);
  }
  return out;
}

/** The items drawn on the sheet: not hidden, and only the isolated ones while an isolation holds. */
export function drawnItems<T extends { id: string; hidden?: unknown }>(meas: readonly T[], tkeep: readonly string[]): T[] {
  const keep = tkeep.length > 0 ? new Set(tkeep) : null;
  return meas.filter((m) => m.hidden !== true && (!keep || keep.has(m.id)));
}

/**
 * The view that shows a box of the sheet: its box (at least 4 points wide) spans 1/1.5 of the view's
 * smaller side, or 1/7 for a single spot; the view stays when the box is already in sight with an
 * 8-pixel margin and at least 12 pixels large.
 */
export function showBoxView(v: View, rot: Rotation, vw: number, vh: number, box: readonly [number, number, number, number], single: boolean, span = 1.5): View {
  const w = Math.max(4, Math.abs(box[2] - box[0])), h = Math.max(4, Math.abs(box[3] - box[1]));
  const corners = [toScreen(v, rot, vw, vh, box[0], box[1]), toScreen(v, rot, vw, vh, box[2], box[3])];
  const sx0 = Math.min(corners[0]![0], corners[1]![0]), sx1 = Math.max(corners[0]![0], corners[1]![0]);
  const sy0 = Math.min(corners[0]![1], corners[1]![1]), sy1 = Math.max(corners[0]![1], corners[1]![1]);
  const inSight = sx0 >= 8 && sy0 >= 8 && sx1 <= vw - 8 && sy1 <= vh - 8 && Math.max(sx1 - sx0, sy1 - sy0) >= 12;
  if (inSight) return v;
  const zoom = clampZoom(Math.min(vw, vh) / (single ? 7 : span) / Math.max(w, h));
  return { zoom, cx: (box[0] + box[2]) / 2, cy: (box[1] + box[3]) / 2 };
}
