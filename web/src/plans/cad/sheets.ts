// Several sheets drawn in one file: the drawing's boxes split at their widest empty gaps.
import type { DxfModel } from "./dxfModel";

export interface SheetBlocks { sheet: number; total: number; blocks: { name: string; count: number }[]; same?: number }
interface Part { minX: number; minY: number; maxX: number; maxY: number }

function extentOf(b: Float64Array, idx: Uint32Array): Part {
  const e = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const i of idx) {
    const o = i * 4;
    if (b[o] < e.minX) e.minX = b[o];
    if (b[o + 1] < e.minY) e.minY = b[o + 1];
    if (b[o + 2] > e.maxX) e.maxX = b[o + 2];
    if (b[o + 3] > e.maxY) e.maxY = b[o + 3];
  }
  return e;
}

export function splitParts(boxes: Float64Array, count: number): Part[] {
  const all = new Uint32Array(count);
  for (let i = 0; i < count; i++) all[i] = i;
  const whole = extentOf(boxes, all);
  const minGap = Math.max(whole.maxX - whole.minX, whole.maxY - whole.minY) * 0.002;
  const parts: Part[] = [];
  const split = (idx: Uint32Array, depth: number) => {
    const e = extentOf(boxes, idx);
    if (depth >= 12 || parts.length >= 59 || idx.length < 2) {
      parts.push(e);
      return;
    }
    const axis = e.maxX - e.minX >= e.maxY - e.minY ? 0 : 1;
    const sorted = Uint32Array.from(idx).sort((a, b) => boxes[a * 4 + axis] - boxes[b * 4 + axis]);
    let reach = -Infinity, bestGap = minGap, at = -1;
    for (let k = 0; k < sorted.length; k++) {
      const o = sorted[k] * 4;
      if (k > 0 && boxes[o + axis] - reach > bestGap) {
        bestGap = boxes[o + axis] - reach;
        at = k;
      }
      reach = Math.max(reach, boxes[o + axis + 2]);
    }
    if (at < 0) {
      parts.push(e);
      return;
    }
    split(sorted.subarray(0, at), depth + 1);
    split(sorted.subarray(at), depth + 1);
  };
  if (count) split(all, 0);
  return parts.slice(0, 60);
}

export function splitSheets(m: DxfModel, inserts: { name: string; x: number; y: number }[]): SheetBlocks[] {
  const parts = splitParts(m.boxes, m.boxCount);
  if (parts.length < 2) return [];
  const tallest = Math.max(...parts.map((p) => p.maxY - p.minY));
  const band = Math.max(tallest / 2, 1e-9);
  parts.sort((a, b) => Math.floor(-a.maxY / band) - Math.floor(-b.maxY / band) || a.minX - b.minX);
  const counts = parts.map(() => new Map<string, number>());
  for (const ins of inserts) {
    const k = parts.findIndex((p) => ins.x >= p.minX && ins.x <= p.maxX && ins.y >= p.minY && ins.y <= p.maxY);
    if (k >= 0) counts[k].set(ins.name, (counts[k].get(ins.name) ?? 0) + 1);
  }
  const keys = counts.map((c) => [...c].sort().map(([n, v]) => `${n}=${v}`).join(";"));
  const out: SheetBlocks[] = [];
  counts.forEach((c, i) => {
    if (out.length >= 15) return;
    const total = [...c.values()].reduce((a, b) => a + b, 0);
    const blocks = [...c].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)).slice(0, 8).map(([name, count]) => ({ name, count }));
    const sheet: SheetBlocks = { sheet: i + 1, total, blocks };
    const same = keys.indexOf(keys[i]);
    if (same < i && total > 0) sheet.same = same + 1;
    out.push(sheet);
  });
  return out;
}
