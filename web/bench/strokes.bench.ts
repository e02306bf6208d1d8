// Stroke text and symbol search benchmarks: the same drawing repeated to four times the segments in the same run.
// Both work through cell grids: four times the lines of stroke text at most 4.5 times as long, four times the
// segments of symbol search at most six times (medians).
import { expect, it } from "vitest";
import { findStrokeText, MM, packSegments, type StrokeSeg } from "../src/plans/strokes/strokeText";
import { searchPageSync, type Seg } from "../src/plans/symbols/match";

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

const LETTERS = [[[0, 0, 0, 1], [0, 0, 0.6, 0], [0, 0.5, 0.45, 0.5], [0, 1, 0.6, 1]], [[0, 0, 0, 1], [0, 1, 0.6, 1]], [[0, 0, 0.6, 0], [0.3, 0, 0.3, 1]], [[0, 0, 0, 1], [0.6, 0, 0.6, 1], [0, 0.5, 0.6, 0.5]]];

// rooms of walls with a name drawn as strokes in each
function sheet(rooms: number): StrokeSeg[] {
  const out: StrokeSeg[] = [];
  const side = Math.ceil(Math.sqrt(rooms));
  for (let r = 0; r < rooms; r++) {
    const x = (r % side) * 120, y = Math.floor(r / side) * 90;
    out.push({ x0: x, y0: y, x1: x + 120, y1: y, lw: 0.7 }, { x0: x, y0: y, x1: x, y1: y + 90, lw: 0.7 });
    const h = 3 * MM;
    for (let k = 0; k < 6; k++) for (const [a, b, c, d] of LETTERS[(k + r) % 4]) out.push({ x0: x + 20 + k * 0.9 * h + a * h, y0: y + 40 + b * h, x1: x + 20 + k * 0.9 * h + c * h, y1: y + 40 + d * h, lw: 0.25 });
  }
  return out;
}

function time(run: () => void, n: number) {
  const xs: number[] = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    run();
    xs.push(performance.now() - t0);
  }
  return median(xs);
}

it("stroke text: four times the lines take at most 4.5 times as long, up to 64,000 lines", () => {
  const sizes = [4000, 16_000, 64_000];
  const packed = sizes.map((n) => packSegments(sheet(n)));
  // the answer is cached per packed array: each run gets a copy
  const fresh = (p: ReturnType<typeof packSegments>) => ({ ...p, xy: p.xy.slice() });
  const ms = packed.map((p, i) => time(() => findStrokeText(fresh(p)), i === 2 ? 3 : 5));
  for (let i = 1; i < sizes.length; i++) {
    const ratio = ms[i] / ms[i - 1];
    console.log(`stroke text: ${sizes[i - 1]} lines ${ms[i - 1].toFixed(0)} ms, ${sizes[i]} lines ${ms[i].toFixed(0)} ms, ratio ${ratio.toFixed(2)} (goal at most 4.5): ${ratio <= 4.5 ? "met" : "NOT met"}`);
  }
  expect(findStrokeText(fresh(packed[2])).lines).toHaveLength(64_000);
  for (let i = 1; i < sizes.length; i++) expect(ms[i]).toBeLessThanOrEqual(4.5 * ms[i - 1]);
});

it("symbol search on four times the segments takes at most six times as long", () => {
  const symbol: Seg[] = [{ x0: 0, y0: 0, x1: 20, y1: 0 }, { x0: 0, y0: 0, x1: 0, y1: 20 }, { x0: 0, y0: 20, x1: 12, y1: 16 }, { x0: 12, y0: 16, x1: 20, y1: 0 }, { x0: 18, y0: 2, x1: 22, y1: 2 }];
  const page = (n: number) => {
    const out: Seg[] = [];
    const side = Math.ceil(Math.sqrt(n));
    for (let r = 0; r < n; r++) {
      const x = (r % side) * 60, y = Math.floor(r / side) * 60;
      out.push(...symbol.map((s) => ({ x0: s.x0 + x, y0: s.y0 + y, x1: s.x1 + x, y1: s.y1 + y })), { x0: x, y0: y + 40, x1: x + 55, y1: y + 40 });
    }
    return out;
  };
  const small = page(1000), big = page(4000);
  const a = time(() => searchPageSync(symbol, small.slice(), 1), 3), b = time(() => searchPageSync(symbol, big.slice(), 1), 3);
  console.log(`symbol search: ${small.length} segments ${a.toFixed(1)} ms, ${big.length} segments ${b.toFixed(1)} ms, ratio ${(b / a).toFixed(2)}`);
  expect(searchPageSync(symbol, big, 1)).toHaveLength(4000);
  expect(b).toBeLessThanOrEqual(6 * a);
});
