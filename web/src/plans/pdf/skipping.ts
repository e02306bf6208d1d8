// A drawing context that leaves out chosen vectors, texts and images while PDF.js renders into it:
// the user's hidden colour groups, removed lines and lettering disappear from the sheet.
import type { Box } from "./text";

export interface SkipSegment {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface SkipSet {
  segs: readonly SkipSegment[];
  textBoxes: readonly Box[];
  images: readonly Box[];
}

// Device pixel → scale-1 viewport units.
export type PageMapper = (x: number, y: number) => [number, number];

type Pt = [number, number];

interface Piece {
  kind: "line" | "curve";
  // Device points: start, then the control points (curves), then the end.
  dev: Pt[];
  hidden: boolean;
  a: Pt;
  b: Pt;
}

const NEAR = 0.6;

export function skipIndex(segs: readonly SkipSegment[]): Map<string, SkipSegment[]> {
  const index = new Map<string, SkipSegment[]>();
  for (const s of segs) {
    const k = `${Math.round((s.x0 + s.x1) / 2)},${Math.round((s.y0 + s.y1) / 2)}`;
    const list = index.get(k);
    if (list) list.push(s);
    else index.set(k, [s]);
  }
  return index;
}

const near = (ax: number, ay: number, bx: number, by: number) => Math.hypot(ax - bx, ay - by) <= NEAR;

export function isSkipped(index: Map<string, SkipSegment[]>, a: Pt, b: Pt): boolean {
  const mx = Math.round((a[0] + b[0]) / 2);
  const my = Math.round((a[1] + b[1]) / 2);
  const degenerate = Math.abs(a[0] - b[0]) < 0.1 && Math.abs(a[1] - b[1]) < 0.1;
  for (let dx = -1; dx <= 1; dx++) {
    for (let dy = -1; dy <= 1; dy++) {
      const list = index.get(`${mx + dx},${my + dy}`);
      if (!list) continue;
      if (degenerate) return true;
      for (const s of list) {
        if ((near(s.x0, s.y0, a[0], a[1]) && near(s.x1, s.y1, b[0], b[1])) ||
          (near(s.x0, s.y0, b[0], b[1]) && near(s.x1, s.y1, a[0], a[1]))) return true;
      }
    }
  }
  return false;
}

const inBox = (p: Pt, b: Box) => p[0] >= b.x0 && p[0] <= b.x1 && p[1] >= b.y0 && p[1] <= b.y1;

const BOX_CELL = 32;

// Text boxes by grid cell, so that testing a point looks only at the boxes near it.
export function boxIndex(boxes: readonly Box[]): (p: Pt) => boolean {
  const cells = new Map<string, Box[]>();
  for (const b of boxes) {
    for (let x = Math.floor(b.x0 / BOX_CELL); x <= Math.floor(b.x1 / BOX_CELL); x++) {
      for (let y = Math.floor(b.y0 / BOX_CELL); y <= Math.floor(b.y1 / BOX_CELL); y++) {
        const k = `${x},${y}`;
        const l = cells.get(k);
        if (l) l.push(b);
        else cells.set(k, [b]);
      }
    }
  }
  return (p) => cells.get(`${Math.floor(p[0] / BOX_CELL)},${Math.floor(p[1] / BOX_CELL)}`)?.some((b) => inBox(p, b)) ?? false;
}

const TRANSFORMING = new Set(["setTransform", "resetTransform", "transform", "translate", "scale", "rotate", "save", "restore"]);

export function skipping(ctx: CanvasRenderingContext2D, mapper: PageMapper, skip: SkipSet): CanvasRenderingContext2D {
  const index = skipIndex(skip.segs);
  const texts = skip.textBoxes;
  let matrix: DOMMatrix | null = null;
  let pieces: Piece[] = [];
  let start: Pt | null = null; // device
  let current: Pt | null = null; // device

  const m = () => (matrix ??= ctx.getTransform());
  const dev = (x: number, y: number): Pt => {
    const t = m();
    return [t.a * x + t.c * y + t.e, t.b * x + t.d * y + t.f];
  };
  const page = (p: Pt): Pt => mapper(p[0], p[1]);
  const inText = boxIndex(texts);

  const addPiece = (kind: Piece["kind"], pts: Pt[]) => {
    if (!current) {
      current = start = pts[pts.length - 1];
      return;
    }
    const a = page(current);
    const b = page(pts[pts.length - 1]);
    pieces.push({ kind, dev: [current, ...pts], hidden: isSkipped(index, a, b), a, b });
    current = pts[pts.length - 1];
  };

  const trace = (list: Piece[]) => {
    let end: Pt | null = null;
    for (const p of list) {
      const s = p.dev[0];
      if (!end || end[0] !== s[0] || end[1] !== s[1]) ctx.moveTo(s[0], s[1]);
      if (p.kind === "line") ctx.lineTo(p.dev[1][0], p.dev[1][1]);
      else ctx.bezierCurveTo(p.dev[1][0], p.dev[1][1], p.dev[2][0], p.dev[2][1], p.dev[3][0], p.dev[3][1]);
      end = p.dev[p.dev.length - 1];
    }
  };

  const own: Record<string, (...args: any[]) => unknown> = {
    beginPath() {
      pieces = [];
      start = current = null;
      ctx.beginPath();
    },
    moveTo(x: number, y: number) {
      current = start = dev(x, y);
      ctx.moveTo(x, y);
    },
    lineTo(x: number, y: number) {
      addPiece("line", [dev(x, y)]);
      ctx.lineTo(x, y);
    },
    bezierCurveTo(a: number, b: number, c: number, d: number, x: number, y: number) {
      addPiece("curve", [dev(a, b), dev(c, d), dev(x, y)]);
      ctx.bezierCurveTo(a, b, c, d, x, y);
    },
    quadraticCurveTo(a: number, b: number, x: number, y: number) {
      const c = dev(a, b);
      addPiece("curve", [c, c, dev(x, y)]);
      ctx.quadraticCurveTo(a, b, x, y);
    },
    rect(x: number, y: number, w: number, h: number) {
      current = start = dev(x, y);
      addPiece("line", [dev(x + w, y)]);
      addPiece("line", [dev(x + w, y + h)]);
      addPiece("line", [dev(x, y + h)]);
      addPiece("line", [dev(x, y)]);
      ctx.rect(x, y, w, h);
    },
    closePath() {
      if (current && start && (current[0] !== start[0] || current[1] !== start[1])) addPiece("line", [start]);
      current = start;
      ctx.closePath();
    },
    stroke(...args: unknown[]) {
      if (args.length || !pieces.length || !pieces.some((p) => p.hidden)) return ctx.stroke(...(args as []));
      const visible = pieces.filter((p) => !p.hidden);
      if (!visible.length) return;
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.beginPath();
      trace(visible);
      ctx.stroke();
      ctx.beginPath();
      trace(pieces);
      ctx.restore();
      matrix = null;
    },
    fill(...args: unknown[]) {
      if (typeof Path2D !== "undefined" && args[0] instanceof Path2D) {
        if (texts.length && inText(page(dev(0, 0)))) return;
        return ctx.fill(...(args as [Path2D]));
      }
      if (pieces.some((p) => p.hidden)) return;
      if (texts.length && pieces.length && pieces.every((p) => inText(p.a) && inText(p.b))) return;
      return ctx.fill(...(args as []));
    },
    fillText(text: string, x: number, y: number, maxWidth?: number) {
      if (texts.length && inText(page(dev(x, y)))) return;
      return maxWidth === undefined ? ctx.fillText(text, x, y) : ctx.fillText(text, x, y, maxWidth);
    },
    strokeText(text: string, x: number, y: number, maxWidth?: number) {
      if (texts.length && inText(page(dev(x, y)))) return;
      return maxWidth === undefined ? ctx.strokeText(text, x, y) : ctx.strokeText(text, x, y, maxWidth);
    },
    drawImage(...args: any[]) {
      if (skip.images.length) {
        const [x, y, w, h] = args.length >= 9 ? args.slice(5, 9) : args.length >= 5 ? args.slice(1, 5) : [args[1], args[2], 1, 1];
        const corners = [dev(x, y), dev(x + w, y), dev(x, y + h), dev(x + w, y + h)].map(page);
        const bx0 = Math.min(...corners.map((c) => c[0])), bx1 = Math.max(...corners.map((c) => c[0]));
        const by0 = Math.min(...corners.map((c) => c[1])), by1 = Math.max(...corners.map((c) => c[1]));
        const hit = skip.images.some((b) => Math.abs(b.x0 - bx0) <= 2 && Math.abs(b.x1 - bx1) <= 2 &&
          Math.abs(b.y0 - by0) <= 2 && Math.abs(b.y1 - by1) <= 2);
        if (hit) return;
      }
      return (ctx.drawImage as (...a: unknown[]) => void)(...args);
    },
  };

  // Bound once per method: a heavy sheet calls the context hundreds of thousands of times.
  const bound = new Map<string, unknown>();
  return new Proxy(ctx, {
    get(target, prop) {
      if (typeof prop !== "string") return Reflect.get(target, prop, target);
      const f = own[prop];
      if (f) return f;
      const v = (target as unknown as Record<string, unknown>)[prop];
      if (typeof v !== "function") return v;
      let b = bound.get(prop);
      if (!b) {
        const fn = v as (...a: unknown[]) => unknown;
        b = TRANSFORMING.has(prop)
          ? (...args: unknown[]) => {
            matrix = null;
            return fn.apply(target, args);
          }
          : fn.bind(target);
        bound.set(prop, b);
      }
      return b;
    },
    set(target, prop, value) {
      return Reflect.set(target, prop, value, target);
    },
  });
}
