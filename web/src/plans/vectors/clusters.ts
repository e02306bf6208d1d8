// Splitting a sheet into its separate drawings (plan, details, sections) by connected line work.
import { boxGap, boxInside, boxOf, crossProperly, distToSegment, widen, type Rect } from "./geometry";
import { segLength, type Segment } from "./segment";

export function segmentsInBox<T extends Rect>(segs: readonly T[], box: Rect): T[] {
  const b = widen(box, 0.5);
  return segs.filter((s) => s.x0 >= b.x0 && s.x0 <= b.x1 && s.x1 >= b.x0 && s.x1 <= b.x1 &&
    s.y0 >= b.y0 && s.y0 <= b.y1 && s.y1 >= b.y0 && s.y1 <= b.y1);
}

interface Cluster {
  segs: Segment[];
  box: Rect;
  len: number;
}

function find(parent: Int32Array, i: number): number {
  while (parent[i] !== i) i = parent[i] = parent[parent[i]];
  return i;
}

function touches(a: Segment, b: Segment, t: number): boolean {
  return distToSegment(a.x0, a.y0, b.x0, b.y0, b.x1, b.y1) <= t || distToSegment(a.x1, a.y1, b.x0, b.y0, b.x1, b.y1) <= t ||
    distToSegment(b.x0, b.y0, a.x0, a.y0, a.x1, a.y1) <= t || distToSegment(b.x1, b.y1, a.x0, a.y0, a.x1, a.y1) <= t ||
    crossProperly(a, b);
}

export function drawingClusters(segs: readonly Segment[]): Segment[][] {
  if (segs.length < 4 || segs.length > 4000) return [segs.slice()];
  const all = boxOf(segs);
  const E = Math.max(all.x1 - all.x0, all.y1 - all.y0);
  const t = Math.max(0.3, 0.006 * E);
  const cell = Math.max(4 * t, E / 24);
  const grid = new Map<string, number[]>();
  const cellsOf = (s: Segment) => {
    const keys: string[] = [];
    const cx0 = Math.floor((Math.min(s.x0, s.x1) - t - all.x0) / cell), cx1 = Math.floor((Math.max(s.x0, s.x1) + t - all.x0) / cell);
    const cy0 = Math.floor((Math.min(s.y0, s.y1) - t - all.y0) / cell), cy1 = Math.floor((Math.max(s.y0, s.y1) + t - all.y0) / cell);
    for (let x = cx0; x <= cx1; x++) for (let y = cy0; y <= cy1; y++) keys.push(`${x},${y}`);
    return keys;
  };
  const parent = new Int32Array(segs.length).map((_, i) => i);
  segs.forEach((s, i) => {
    const seen = new Set<number>();
    for (const k of cellsOf(s)) {
      const list = grid.get(k);
      if (list) {
        for (const j of list) {
          if (seen.has(j)) continue;
          seen.add(j);
          const o = segs[j];
          if (s.oc !== undefined && o.oc !== undefined && s.oc !== o.oc) continue;
          if (find(parent, i) !== find(parent, j) && touches(s, o, t)) parent[find(parent, i)] = find(parent, j);
        }
        list.push(i);
      } else grid.set(k, [i]);
    }
  });
  const groups = new Map<number, Segment[]>();
  segs.forEach((s, i) => {
    const r = find(parent, i);
    const g = groups.get(r);
    if (g) g.push(s);
    else groups.set(r, [s]);
  });
  const area = (b: Rect) => (b.x1 - b.x0) * (b.y1 - b.y0);
  const sorted: Cluster[] = [...groups.values()]
    .map((g) => ({ segs: g, box: boxOf(g), len: g.reduce((n, s) => n + segLength(s), 0) }))
    .sort((a, b) => area(b.box) - area(a.box));
  const kept: Cluster[] = [];
  for (const c of sorted) {
    const host = kept.find((k) => boxInside(c.box, widen(k.box, 2 * t)));
    if (host) {
      host.segs.push(...c.segs);
      host.len += c.len;
    } else kept.push(c);
  }
  const lmax = Math.max(...kept.map((c) => c.len));
  const major = kept.filter((c) => c.len >= 0.08 * lmax);
  for (const c of kept) {
    if (major.includes(c)) continue;
    const m = major.find((k) => boxGap(c.box, k.box) <= 0.04 * E);
    if (m) {
      m.segs.push(...c.segs);
      m.len += c.len;
      m.box = boxOf([m.box, c.box].map((b) => ({ x0: b.x0, y0: b.y0, x1: b.x1, y1: b.y1 })));
    }
  }
  const side = (c: Cluster) => Math.max(c.box.x1 - c.box.x0, c.box.y1 - c.box.y0);
  const maxSide = Math.max(...major.map(side));
  const out = major
    .filter((c) => side(c) >= 0.2 * maxSide && c.segs.length >= 3)
    .sort((a, b) => b.len - a.len)
    .slice(0, 8)
    .map((c) => c.segs);
  return out.length ? out : [segs.slice()];
}
