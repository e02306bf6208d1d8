// Parallel line runs on a plan: stair treads (filled as obstacles) and hatch patterns (left out of the walls).
import type { Line, Pt } from "./trace";

export interface Run { lines: Line[]; box: Pt[] }

// Chains of parallel lines of a length in [minLen, maxLen] (page units), each next one at a spacing in
// [minGap, maxGap] and overlapping the previous by half; chains of at least `minCount`.
export function parallelRuns(lines: readonly Line[], minLen: number, maxLen: number, minGap: number, maxGap: number, minCount: number, regular = false): Run[] {
  // lines grouped by direction: sorted by angle, a new group wherever the next angle is more than 1 degree on
  const items: { l: Line; deg: number }[] = [];
  for (const l of lines) {
    const len = Math.hypot(l.x1 - l.x0, l.y1 - l.y0);
    if (len < minLen || len > maxLen) continue;
    const deg = (((Math.atan2(l.y1 - l.y0, l.x1 - l.x0) * 180) / Math.PI) % 180 + 180) % 180;
    items.push({ l, deg });
  }
  items.sort((a, b) => a.deg - b.deg);
  const groups = new Map<number, { l: Line; t: number; s0: number; s1: number }[]>();
  const framed = (members: { l: Line; deg: number }[]) => {
    const mean = members.reduce((a, m) => a + m.deg, 0) / members.length;
    const a = (mean * Math.PI) / 180, ux = Math.cos(a), uy = Math.sin(a);
    groups.set(mean, members.map(({ l }) => {
      const s0 = l.x0 * ux + l.y0 * uy, s1 = l.x1 * ux + l.y1 * uy;
      return { l, t: -l.x0 * uy + l.y0 * ux, s0: Math.min(s0, s1), s1: Math.max(s0, s1) };
    }));
  };
  for (let i = 0; i < items.length; ) {
    let j = i + 1;
    while (j < items.length && items[j].deg - items[j - 1].deg <= 1) j++;
    framed(items.slice(i, j));
    i = j;
  }
  const runs: Run[] = [];
  for (const [mean, g] of groups) {
    if (g.length < minCount) continue;
    const a = (mean * Math.PI) / 180, ux = Math.cos(a), uy = Math.sin(a);
    g.sort((p, q) => p.t - q.t);
    const used = new Uint8Array(g.length);
    for (let i = 0; i < g.length; i++) {
      if (used[i]) continue;
      const chain = [i];
      let last = i;
      for (let j = i + 1; j < g.length; j++) {
        if (used[j]) continue;
        const gap = g[j].t - g[last].t;
        if (gap > maxGap) break;
        if (gap < minGap) continue;
        const ov = Math.min(g[j].s1, g[last].s1) - Math.max(g[j].s0, g[last].s0);
        if (ov < 0.5 * Math.min(g[j].s1 - g[j].s0, g[last].s1 - g[last].s0)) continue;
        if (regular && chain.length >= 2 && Math.abs(gap - (g[chain[1]].t - g[chain[0]].t)) > 0.1 * gap) continue;
        chain.push(j);
        last = j;
      }
      if (chain.length < minCount) continue;
      for (const k of chain) used[k] = 1;
      const m = chain.map((k) => g[k]);
      const s0 = Math.min(...m.map((x) => x.s0)), s1 = Math.max(...m.map((x) => x.s1));
      const t0 = m[0].t, t1 = m[m.length - 1].t;
      const at = (s: number, t: number) => ({ x: s * ux - t * uy, y: s * uy + t * ux });
      runs.push({ lines: m.map((x) => x.l), box: [at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)] });
    }
  }
  return runs;
}

// Stairs: four or more treads 0.6-2.5 m long spaced 0.22-0.4 m.
export const stairsOf = (lines: readonly Line[], u: number) => parallelRuns(lines, 0.6 / u, 2.5 / u, 0.22 / u, 0.4 / u, 4);

// Hatch: five or more evenly spaced diagonal lines (10-80 degrees off the axes).
export function hatchLines(lines: readonly Line[]): Set<Line> {
  const diagonal = lines.filter((l) => {
    const a = ((Math.atan2(l.y1 - l.y0, l.x1 - l.x0) * 180) / Math.PI + 360) % 90;
    return a >= 10 && a <= 80 && Number.isFinite(l.w);
  });
  const out = new Set<Line>();
  for (const r of parallelRuns(diagonal, 0, Infinity, 0.5, 20, 5, true)) for (const l of r.lines) out.add(l);
  return out;
}

// Furniture and fixtures: small clusters of thin strokes (ends within `join` of one another), thin meaning under
// half the widest stroke on the plan, small meaning a box of at most `size` across.
// `widest` may come from a larger set of lines than those looked at.
export function furnitureLines(lines: readonly Line[], join: number, size: number, widest = lines.reduce((m, l) => (Number.isFinite(l.w) && l.w < 99 ? Math.max(m, l.w) : m), 0)): Set<Line> {
  const thin = lines.filter((l) => Number.isFinite(l.w) && l.w < 0.5 * widest);
  const out = new Set<Line>();
  if (!thin.length) return out;
  const up = thin.map((_, i) => i);
  const find = (i: number): number => (up[i] === i ? i : (up[i] = find(up[i])));
  const cells = new Map<string, number[]>();
  const keyOf = (x: number, y: number) => `${Math.floor(x / join)},${Math.floor(y / join)}`;
  thin.forEach((l, i) => {
    for (const [x, y] of [[l.x0, l.y0], [l.x1, l.y1]]) {
      const gx = Math.floor(x / join), gy = Math.floor(y / join);
      for (let dx = -1; dx <= 1; dx++) for (let dy = -1; dy <= 1; dy++) for (const j of cells.get(`${gx + dx},${gy + dy}`) ?? []) up[find(i)] = find(j);
      const k = keyOf(x, y);
      const list = cells.get(k) ?? [];
      list.push(i);
      cells.set(k, list);
    }
  });
  const boxes = new Map<number, [number, number, number, number]>();
  thin.forEach((l, i) => {
    const r = find(i);
    const b = boxes.get(r) ?? [Infinity, Infinity, -Infinity, -Infinity];
    boxes.set(r, [Math.min(b[0], l.x0, l.x1), Math.min(b[1], l.y0, l.y1), Math.max(b[2], l.x0, l.x1), Math.max(b[3], l.y0, l.y1)]);
  });
  thin.forEach((l, i) => {
    const b = boxes.get(find(i))!;
    if (Math.hypot(b[2] - b[0], b[3] - b[1]) <= size) out.add(l);
  });
  return out;
}
