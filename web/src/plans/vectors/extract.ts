// Walking a PDF.js operator list into segments: transforms, dashes, colours, widths, layers and
// fills tracked as the drawing program wrote them.
import { yieldNow } from "./yieldNow";
import type { LayerStats, PageVectors, Segment, StrokeRun } from "./segment";

// PDF.js operator numbers (pdfjs-dist 4.10 OPS).
const OP = {
  setLineWidth: 2, setDash: 6, setGState: 9, save: 10, restore: 11, transform: 12,
  moveTo: 13, lineTo: 14, curveTo: 15, curveTo2: 16, curveTo3: 17, closePath: 18, rectangle: 19,
  stroke: 20, closeStroke: 21, fill: 22, eoFill: 23, fillStroke: 24, eoFillStroke: 25,
  closeFillStroke: 26, closeEOFillStroke: 27, endPath: 28,
  showText: 44, showSpacedText: 45, nextLineShowText: 46, nextLineSetSpacingShowText: 47,
  setStrokeGray: 56, setStrokeRGBColor: 58, setStrokeTransparent: 92,
  paintFormXObjectBegin: 74, paintFormXObjectEnd: 75,
  beginMarkedContent: 69, beginMarkedContentProps: 70, endMarkedContent: 71,
  constructPath: 91,
} as const;

type M = [number, number, number, number, number, number];

export interface OperatorList {
  fnArray: ArrayLike<number>;
  argsArray: ArrayLike<unknown>;
}

interface GState {
  ctm: M;
  dash: number[];
  color: string;
  rgb: number[];
  width: number;
}

const mul = (m: M, n: readonly number[]): M => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
  m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];

const hex2 = (v: number) => Math.round(Math.max(0, Math.min(255, v))).toString(16).padStart(2, "0");

export function strokeColor(args: unknown): { color: string; rgb: number[] } {
  const a = args as ArrayLike<unknown> & { 0?: unknown };
  if (typeof a?.[0] === "string") return { color: a[0] as string, rgb: [] };
  const nums = Array.from((a?.length === 1 && typeof a[0] === "object" ? (a[0] as ArrayLike<number>) : a) ?? [], Number);
  if (nums.length >= 3) return { color: `#${hex2(nums[0])}${hex2(nums[1])}${hex2(nums[2])}`, rgb: nums.slice(0, 3) };
  if (nums.length >= 1) {
    const g = nums[0] <= 1 ? nums[0] * 255 : nums[0];
    return { color: `#${hex2(g)}${hex2(g)}${hex2(g)}`, rgb: [g, g, g] };
  }
  return { color: "#000000", rgb: [0, 0, 0] };
}

function dashOf(v: unknown): number[] {
  const arr = Array.isArray(v) ? v[0] : null;
  return Array.isArray(arr) ? arr.map(Number).filter((x) => Number.isFinite(x)) : [];
}

const isDashed = (d: number[]) => d.some((x) => x > 0);
const isShortDash = (d: number[]) => d.length >= 4 && Math.min(...d) < Math.max(...d) / 4;

const DIGIT = /[0-9\u0660-\u0669\u06F0-\u06F9]/;


// `view` maps PDF user space to scale-1 viewport units.
export async function extractVectors(ops: OperatorList, view: readonly number[], width: number, height: number): Promise<PageVectors> {
  const segments: Segment[] = [];
  const strokes: StrokeRun[] = [];
  const stats = new Map<string, LayerStats>();
  const statOf = (oc: string) => {
    let s = stats.get(oc);
    if (!s) stats.set(oc, (s = { segs: 0, glyphs: 0, digits: 0 }));
    return s;
  };
  let g: GState = { ctm: [1, 0, 0, 1, 0, 0], dash: [], color: "#000000", rgb: [0, 0, 0], width: 1 };
  const stack: GState[] = [];
  const marks: (string | null)[] = [];
  let layer: string | undefined;
  const relayer = () => {
    layer = undefined;
    for (let i = marks.length - 1; i >= 0; i--) if (marks[i] !== null) { layer = marks[i]!; break; }
  };
  let fills = 0;
  let pending: Segment[] = [];
  // Current and start point of the last path, for the close-and-stroke forms.
  let closeFrom: [number, number, number, number] | null = null;

  const finish = (stroked: boolean, filled: boolean) => {
    if (!pending.length) return;
    const f = filled ? ++fills : 0;
    const scale = Math.sqrt(Math.abs(g.ctm[0] * g.ctm[3] - g.ctm[1] * g.ctm[2]));
    const key = stroked
      ? [
        Math.round(g.width * scale * 100) / 100,
        g.dash.map((x) => Math.round(x * 10) / 10).join(","),
        g.rgb.map((x) => Math.round(x)).join(","),
        layer ?? "",
      ].join("|")
      : "";
    const from = segments.length;
    for (const seg of pending) {
      if (f) seg.f = f;
      segments.push(seg);
      if (seg.oc !== undefined) statOf(seg.oc).segs++;
    }
    if (stroked) strokes.push({ from, to: segments.length, key });
    pending = [];
  };

  const buildPath = (pathOps: ArrayLike<number>, coords: ArrayLike<number>) => {
    const m = mul(view as M, g.ctm);
    const lw = Math.max(0.1, g.width * Math.sqrt(Math.abs(g.ctm[0] * g.ctm[3] - g.ctm[1] * g.ctm[2])));
    const dashed = isDashed(g.dash);
    const short = dashed && isShortDash(g.dash);
    const col = g.color !== "#000000" ? g.color : undefined;
    let cx = 0, cy = 0, sx = 0, sy = 0; // user space
    const add = (x0: number, y0: number, x1: number, y1: number, c?: number[]) => {
      const ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
      const bx = m[0] * x1 + m[2] * y1 + m[4], by = m[1] * x1 + m[3] * y1 + m[5];
      if (Math.abs(ax - bx) <= 0.05 && Math.abs(ay - by) <= 0.05) return;
      const seg: Segment = { x0: ax, y0: ay, x1: bx, y1: by, lw };
      if (layer !== undefined) seg.oc = layer;
      if (dashed) seg.d = true;
      if (short) seg.dd = true;
      if (col) seg.col = col;
      if (c) {
        seg.c = [m[0] * c[0] + m[2] * c[1] + m[4], m[1] * c[0] + m[3] * c[1] + m[5],
          m[0] * c[2] + m[2] * c[3] + m[4], m[1] * c[2] + m[3] * c[3] + m[5]];
      }
      pending.push(seg);
    };
    let j = 0;
    for (let i = 0; i < pathOps.length; i++) {
      switch (pathOps[i]) {
        case OP.moveTo:
          cx = sx = coords[j++]; cy = sy = coords[j++];
          break;
        case OP.lineTo: {
          const x = coords[j++], y = coords[j++];
          add(cx, cy, x, y); cx = x; cy = y;
          break;
        }
        case OP.curveTo: {
          const c = [coords[j++], coords[j++], coords[j++], coords[j++]];
          const x = coords[j++], y = coords[j++];
          add(cx, cy, x, y, c); cx = x; cy = y;
          break;
        }
        case OP.curveTo2: {
          const c2x = coords[j++], c2y = coords[j++], x = coords[j++], y = coords[j++];
          add(cx, cy, x, y, [cx, cy, c2x, c2y]); cx = x; cy = y;
          break;
        }
        case OP.curveTo3: {
          const c1x = coords[j++], c1y = coords[j++], x = coords[j++], y = coords[j++];
          add(cx, cy, x, y, [c1x, c1y, x, y]); cx = x; cy = y;
          break;
        }
        case OP.closePath:
          add(cx, cy, sx, sy); cx = sx; cy = sy;
          break;
        case OP.rectangle: {
          const x = coords[j++], y = coords[j++], w = coords[j++], h = coords[j++];
          add(x, y, x + w, y); add(x + w, y, x + w, y + h); add(x + w, y + h, x, y + h); add(x, y + h, x, y);
          cx = sx = x; cy = sy = y;
          break;
        }
      }
    }
    closeFrom = [cx, cy, sx, sy];
  };
  const closeLast = () => {
    if (!closeFrom) return;
    const [cx, cy, sx, sy] = closeFrom;
    if (cx !== sx || cy !== sy) buildPath([OP.moveTo, OP.lineTo], [cx, cy, sx, sy]);
  };

  const countGlyphs = (glyphs: unknown) => {
    if (layer === undefined || !Array.isArray(glyphs)) return;
    const s = statOf(layer);
    for (const gl of glyphs) {
      const u = (gl as { unicode?: string } | null)?.unicode;
      if (typeof u !== "string" || u.trim() === "") continue;
      s.glyphs++;
      if (DIGIT.test(u)) s.digits++;
    }
  };

  const n = ops.fnArray.length;
  // Work since the last yield check, in operators and path pieces (one operator may hold thousands).
  let work = 0;
  for (let i = 0; i < n; i++) {
    if (++work >= 1024) {
      work = 0;
      await yieldNow();
    }
    const fn = ops.fnArray[i];
    const args = ops.argsArray[i] as any;
    switch (fn) {
      case OP.save:
        stack.push({ ...g, dash: g.dash });
        break;
      case OP.restore:
        if (stack.length) g = stack.pop()!;
        break;
      case OP.transform:
        g.ctm = mul(g.ctm, args);
        break;
      case OP.paintFormXObjectBegin:
        stack.push({ ...g });
        if (Array.isArray(args?.[0]) && args[0].length === 6) g.ctm = mul(g.ctm, args[0]);
        break;
      case OP.paintFormXObjectEnd:
        if (stack.length) g = stack.pop()!;
        break;
      case OP.setLineWidth:
        g.width = typeof args?.[0] === "number" ? args[0] : 0;
        break;
      case OP.setDash:
        g.dash = dashOf(args);
        break;
      case OP.setGState:
        for (const [k, v] of (args?.[0] ?? []) as [string, unknown][]) {
          if (k === "D") g.dash = dashOf(v);
          else if (k === "LW") g.width = typeof v === "number" ? v : 0;
        }
        break;
      case OP.setStrokeRGBColor:
      case OP.setStrokeGray: {
        const c = strokeColor(args);
        g.color = c.color;
        g.rgb = c.rgb;
        break;
      }
      case OP.beginMarkedContentProps: {
        const id = args?.[0] === "OC" ? (args?.[1] as { id?: unknown } | null)?.id : undefined;
        marks.push(id === undefined || id === null ? null : String(id));
        relayer();
        break;
      }
      case OP.beginMarkedContent:
        marks.push(null);
        break;
      case OP.endMarkedContent:
        marks.pop();
        relayer();
        break;
      case OP.constructPath:
        buildPath(args[0], args[1]);
        work += args[0].length;
        break;
      case OP.moveTo: case OP.lineTo: case OP.curveTo: case OP.curveTo2: case OP.curveTo3:
      case OP.closePath: case OP.rectangle:
        buildPath([fn], args ?? []);
        break;
      case OP.stroke:
        finish(true, false);
        break;
      case OP.closeStroke:
        closeLast();
        finish(true, false);
        break;
      case OP.fill: case OP.eoFill:
        finish(false, true);
        break;
      case OP.fillStroke: case OP.eoFillStroke:
        finish(true, true);
        break;
      case OP.closeFillStroke: case OP.closeEOFillStroke:
        closeLast();
        finish(true, true);
        break;
      case OP.endPath:
        // A path ended without painting (a clip) draws nothing.
        pending = [];
        break;
      case OP.showText: case OP.nextLineShowText: case OP.nextLineSetSpacingShowText:
        countGlyphs(fn === OP.showText ? args?.[0] : args?.[args.length - 1]);
        break;
      case OP.showSpacedText:
        countGlyphs(args?.[0]);
        break;
    }
  }
  finish(false, false);
  return { segments, strokes, stats, width, height };
}
