// Labels of area shapes: the item's name, the shape's room name and place, its area and perimeter, at a
// point inside the shape, sized to the room around it and pushed below an earlier label they overlap.
import { textKey, translate } from "../../i18n";
import { unionArea, unionPerimeter } from "../../plans/rooms";
import type { Meas } from "../document";
import { areasOf, type AreaShape } from "./items";
import type { P } from "./snap";
import { pointIn } from "./shapes";

export interface LabelOptions { name: boolean; room: boolean; place: boolean; area: boolean; perim: boolean; size: "s" | "m" | "l"; pct: number }

export const LABELS_KEY = "brs-tk-labels";
export const DEFAULT_LABELS: LabelOptions = { name: true, room: true, place: false, area: true, perim: false, size: "m", pct: 100 };
const BASE: Record<LabelOptions["size"], number> = { s: 0.0055, m: 0.008, l: 0.011 };

export function readLabelOptions(stored: string | null): LabelOptions {
  try {
    const v = JSON.parse(stored ?? "null") as Partial<LabelOptions> | null;
    if (!v || typeof v !== "object") return DEFAULT_LABELS;
    const b = (k: keyof LabelOptions) => (typeof v[k] === "boolean" ? (v[k] as boolean) : (DEFAULT_LABELS[k] as boolean));
    return {
      name: b("name"), room: b("room"), place: b("place"), area: b("area"), perim: b("perim"),
      size: v.size === "s" || v.size === "l" ? v.size : "m",
      pct: typeof v.pct === "number" && v.pct >= 25 && v.pct <= 400 ? v.pct : 100,
    };
  } catch {
    return DEFAULT_LABELS;
  }
}

export interface Label {
  at: P;
  size: number;
  lines: string[];
  hidden?: number;
  /** The item and the index of its area shape, the label's own point and where the text lies, for dragging it. */
  id?: string;
  index?: number;
  spot?: P;
  box?: [number, number, number, number];
}

const xy = (poly: readonly P[]) => poly.map(([x, y]) => ({ x, y }));

// The crossings of a horizontal (or vertical) line with the outline, in order.
function crossings(poly: readonly P[], v: number, axis: 0 | 1): number[] {
  const o = axis === 0 ? 1 : 0;
  const out: number[] = [];
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const a = poly[j]!, b = poly[i]!;
    if ((a[axis] > v) !== (b[axis] > v)) out.push(a[o] + ((v - a[axis]) * (b[o] - a[o])) / (b[axis] - a[axis]));
  }
  return out.sort((x, y) => x - y);
}

/** A point inside the shape clear of the holes in it, with the free width and height around it. */
export function labelPoint(poly: readonly P[], holes: readonly (readonly P[])[] = []): { at: P; w: number; h: number } | null {
  if (poly.length < 3) return null;
  const ys = poly.map((p) => p[1]);
  const y0 = Math.min(...ys), y1 = Math.max(...ys);
  let best: { at: P; w: number; h: number; score: number } | null = null;
  // The widest free run on a few horizontal lines; the one with the most room both ways wins.
  for (let k = 1; k < 12; k++) {
    const y = y0 + ((y1 - y0) * k) / 12;
    const xs = [...crossings(poly, y, 1), ...holes.flatMap((h) => crossings(h, y, 1))].sort((a, b) => a - b);
    for (let i = 0; i + 1 < xs.length; i++) {
      const mid: P = [(xs[i]! + xs[i + 1]!) / 2, y];
      if (!pointIn(mid, poly) || holes.some((h) => pointIn(mid, h))) continue;
      const w = xs[i + 1]! - xs[i]!;
      const vs = [...crossings(poly, mid[0], 0), ...holes.flatMap((h) => crossings(h, mid[0], 0))];
      const above = Math.max(...vs.filter((v) => v <= y), y0), below = Math.min(...vs.filter((v) => v >= y), y1);
      const h = below - above;
      const score = Math.min(w, h * 2);
      if (!best || score > best.score) best = { at: [mid[0], (above + below) / 2], w, h, score };
    }
  }
  return best && { at: best.at, w: best.w, h: best.h };
}

const DEFAULT_NAME = /^(مساحة|غرفة|Area|Room)\s*\d+$/;

export interface LabelInput { opts: LabelOptions; sheet: { width: number; height: number }; mpp: number | null }

/** The labels of the items' area shapes on a page, laid out and kept apart. */
export function layoutLabels(meas: readonly Meas[], page: number, input: LabelInput): Label[] {
  const { opts, sheet, mpp } = input;
  const B = Math.max(sheet.width, sheet.height) * BASE[opts.size] * (opts.pct / 100);
  const out: (Label & { box: [number, number, number, number]; low: number; dragged: boolean; spot: P })[] = [];
  for (const m of meas) {
    // Each shape with the index it has in the item's list, which a dragged label's offset is stored on.
    const shapes = areasOf(m).map((s, index) => ({ s, index })).filter((x) => x.s && x.s.page === page && Array.isArray(x.s.poly));
    const subs = shapes.filter((x) => x.s.sub).map((x) => x.s);
    for (const { s, index } of shapes) {
      if (s.sub) continue;
      const holes = subs.filter((h) => h.poly.every((q) => pointIn(q, s.poly))).map((h) => h.poly);
      const lbl = labelOf(m, s, holes, opts, mpp, B);
      if (lbl) out.push({ ...lbl, id: m.id, index });
    }
  }
  // A label that overlaps an earlier one goes below it, at most six times; pushed out of its shape it hides.
  const shown: typeof out = [];
  for (const l of out) {
    if (!l.dragged) {
      for (let i = 0; i < 6; i++) {
        const hit = shown.find((o) => !o.hidden && overlaps(o.box, l.box));
        if (!hit) break;
        const dy = hit.box[3] + (l.box[3] - l.box[1]) / 2 + 0.3 * l.size - l.at[1];
        l.at = [l.at[0], l.at[1] + dy];
        l.box = [l.box[0], l.box[1] + dy, l.box[2], l.box[3] + dy];
        if (l.at[1] > l.low) {
          hit.hidden = (hit.hidden ?? 0) + 1;
          l.size = 0;
          break;
        }
      }
    }
    if (l.size > 0) shown.push(l);
  }
  return shown.map(({ at, size, lines, hidden, id, index, spot, box }) => ({ at, size, lines: hidden ? [...lines, translate("+{n} خلفه", { n: hidden })] : lines, id, index, spot, box }));
}

const overlaps = (a: readonly number[], b: readonly number[]) => a[0]! < b[2]! && b[0]! < a[2]! && a[1]! < b[3]! && b[1]! < a[3]!;

function labelOf(m: Meas, s: AreaShape, holes: readonly (readonly P[])[], opts: LabelOptions, mpp: number | null, B: number) {
  const itemName = typeof m.name === "string" ? m.name : "";
  const place = [m.bldg, m.floor].filter((v): v is string => typeof v === "string" && v !== "").join(" - ");
  const parts = [opts.name ? itemName : "", opts.room && typeof s.name === "string" && !DEFAULT_NAME.test(s.name) ? s.name : "", opts.place ? place : ""].filter(Boolean);
  const names = parts.length ? parts.join(" · ") : opts.name || opts.room || opts.place ? itemName || translate(AREA) : "";
  const printed = typeof s.printed === "number" && s.printed > 0 ? s.printed : null;
  const area = opts.area && (printed !== null || mpp) ? translate("{v} م²", { v: (printed ?? unionArea([xy(s.poly)], holes.map(xy)) * mpp! * mpp!).toFixed(2) }) : "";
  const perim = opts.perim && mpp ? translate("{v} م", { v: (unionPerimeter([xy(s.poly)]) * mpp).toFixed(2) }) : "";
  const dragged = Array.isArray(s.lbl) && s.lbl.length === 2;
  const spot = labelPoint(s.poly, holes);
  if (!spot) return null;
  const at: P = dragged ? [spot.at[0] + Number((s.lbl as number[])[0]), spot.at[1] + Number((s.lbl as number[])[1])] : spot.at;
  const layouts = [[names, area, perim], [names, area], [area || names]].map((l) => l.filter(Boolean)).filter((l) => l.length);
  if (!layouts.length) return null;
  const sizeOf = (lines: string[]) => {
    const chars = Math.max(...lines.map((t) => t.length), 1);
    if (dragged) return B;
    return Math.min(B, (0.9 * spot.w) / (0.56 * chars), (0.85 * spot.h) / (1.25 * lines.length));
  };
  let pick = layouts[layouts.length - 1]!;
  let size = sizeOf(pick);
  for (const l of layouts) {
    const z = sizeOf(l);
    if (z >= 0.6 * B) { pick = l; size = z; break; }
  }
  if (size < 0.3 * B) return null;
  const w = Math.max(...pick.map((t) => t.length)) * 0.56 * size, h = pick.length * 1.25 * size;
  const ys = s.poly.map((q) => q[1]);
  return { at, size, lines: pick, box: [at[0] - w / 2, at[1] - h / 2, at[0] + w / 2, at[1] + h / 2] as [number, number, number, number], low: Math.max(...ys), dragged, spot: spot.at };
}

const AREA = textKey("مساحة");

/** The label under a point of the page, if any. */
export function labelAt(labels: readonly Label[], p: P): Label | null {
  for (let i = labels.length - 1; i >= 0; i--) {
    const b = labels[i]!.box;
    if (b && labels[i]!.id && p[0] >= b[0] && p[0] <= b[2] && p[1] >= b[1] && p[1] <= b[3]) return labels[i]!;
  }
  return null;
}

/** The items with one area shape's label moved to `at`: its offset from the label's own point is stored in `lbl`. */
export function moveLabel(meas: readonly Meas[], l: Label, at: P): Meas[] {
  if (!l.id || l.index === undefined || !l.spot) return [...meas];
  const off: [number, number] = [Math.round((at[0] - l.spot[0]) * 100) / 100, Math.round((at[1] - l.spot[1]) * 100) / 100];
  return meas.map((m) => {
    if (m.id !== l.id || !Array.isArray(m.areas)) return m;
    const areas = m.areas.map((a, i) => (i === l.index && typeof a === "object" && a !== null ? { ...(a as Record<string, unknown>), lbl: off } : a));
    return { ...m, areas };
  });
}
