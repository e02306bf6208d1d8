// The run of connected lines of one style under a click: a pipe or a wall picked as one polyline.
import type { PdfDoc } from "../pdf/document";
import { pageTextData } from "../pdf/text";
import { distToSegment, type Pt, type Rect } from "./geometry";
import { styledSegments } from "./page";
import type { StyledSegment } from "./segment";

export interface LineRun {
  runs: Pt[][];
  count: number;
  at: number;
  net: number[];
}

const LEGEND_WORDS = new Set(["legend", "legends", "key", "symbol", "symbols", "مفتاح", "مفتاح الرموز", "دليل الرموز", "الرموز"]);

export function isLegendWord(s: string): boolean {
  return LEGEND_WORDS.has(s.replace(/:/g, "").trim().toLowerCase());
}

// Legend areas around each legend heading (viewport units, y down).
export function legendAreas(origins: readonly Pt[]): Rect[] {
  return origins.map((o) => ({ x0: o.x - 160, y0: o.y - 4, x1: o.x + 480, y1: o.y + 520 }));
}

const inRect = (x: number, y: number, r: Rect) => x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
const nodeKey = (x: number, y: number) => `${Math.round(x * 2)},${Math.round(y * 2)}`;
const MAX_STEPS = 10000;

export function lineRunAt(styled: readonly StyledSegment[], legends: readonly Rect[], point: Pt, maxDist: number): LineRun | null {
  let picked: StyledSegment | null = null;
  let best = maxDist;
  for (const s of styled) {
    const d = distToSegment(point.x, point.y, s.x0, s.y0, s.x1, s.y1);
    if (d <= best) { best = d; picked = s; }
  }
  if (!picked) return null;
  const cand = styled.filter((s) => s.key === picked!.key && (s === picked ||
    !legends.some((r) => inRect(s.x0, s.y0, r) && inRect(s.x1, s.y1, r))));
  const atNode = new Map<string, number[]>();
  cand.forEach((s, i) => {
    for (const k of [nodeKey(s.x0, s.y0), nodeKey(s.x1, s.y1)]) {
      const l = atNode.get(k);
      if (l) l.push(i);
      else atNode.set(k, [i]);
    }
  });
  const used = new Uint8Array(cand.length);
  const runOf = new Int32Array(cand.length).fill(-1);
  const runs: Pt[][] = [];
  const runNodes: string[][] = [];

  // From the end `tip` reached along direction (dx, dy), the unused segment that turns least.
  const next = (tip: Pt, dx: number, dy: number): { i: number; far: Pt } | null => {
    let bestI = -1, bestCos = -Infinity, far: Pt | null = null;
    for (const i of atNode.get(nodeKey(tip.x, tip.y)) ?? []) {
      if (used[i]) continue;
      const s = cand[i];
      const startHere = nodeKey(s.x0, s.y0) === nodeKey(tip.x, tip.y);
      const o = startHere ? { x: s.x1, y: s.y1 } : { x: s.x0, y: s.y0 };
      const ex = o.x - tip.x, ey = o.y - tip.y;
      const cos = (ex * dx + ey * dy) / ((Math.hypot(ex, ey) || 1) * (Math.hypot(dx, dy) || 1));
      if (cos > bestCos) { bestCos = cos; bestI = i; far = o; }
    }
    return bestI < 0 ? null : { i: bestI, far: far! };
  };

  for (let i0 = 0; i0 < cand.length; i0++) {
    if (used[i0]) continue;
    const r = runs.length;
    used[i0] = 1;
    runOf[i0] = r;
    const s = cand[i0];
    const pts: Pt[] = [{ x: s.x0, y: s.y0 }, { x: s.x1, y: s.y1 }];
    for (let step = 0; step < MAX_STEPS; step++) {
      const a = pts[pts.length - 2], b = pts[pts.length - 1];
      const n = next(b, b.x - a.x, b.y - a.y);
      if (!n) break;
      used[n.i] = 1; runOf[n.i] = r; pts.push(n.far);
    }
    for (let step = 0; step < MAX_STEPS; step++) {
      const a = pts[1], b = pts[0];
      const n = next(b, b.x - a.x, b.y - a.y);
      if (!n) break;
      used[n.i] = 1; runOf[n.i] = r; pts.unshift(n.far);
    }
    runs.push(pts);
    runNodes.push(pts.map((p) => nodeKey(p.x, p.y)));
  }
  const at = runOf[cand.indexOf(picked)];
  const runsAtNode = new Map<string, number[]>();
  runNodes.forEach((keys, r) => {
    for (const k of keys) {
      const l = runsAtNode.get(k);
      if (l) l.push(r);
      else runsAtNode.set(k, [r]);
    }
  });
  const net = new Set<number>([at]);
  const queue = [at];
  while (queue.length) {
    const r = queue.pop()!;
    for (const k of runNodes[r]) {
      for (const o of runsAtNode.get(k) ?? []) if (!net.has(o)) { net.add(o); queue.push(o); }
    }
  }
  return { runs, count: cand.length, at, net: [...net].sort((a, b) => a - b) };
}

export async function lineRunAtPoint(doc: PdfDoc, page: number, point: Pt, maxDist: number): Promise<LineRun | null> {
  const styled = await styledSegments(doc, page);
  const { items, viewport } = await pageTextData(doc, page);
  const origins = items.filter((it) => isLegendWord(it.s)).map((it) => {
    const [x, y] = viewport.convertToViewportPoint(it.x, it.y);
    return { x, y };
  });
  return lineRunAt(styled, legendAreas(origins), point, maxDist);
}
