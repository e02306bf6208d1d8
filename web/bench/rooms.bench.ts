// Benchmarks of a room click, each side by side in the same run (medians):
// - room trace: a click on an A0 sheet at 1:100 of 300,000 segments (its walls drawn in short pieces) against the
//   same plan of 450 lines on an A3 sheet; goal at most 2x, and the A3 click at most 150 ms;
// - printed areas (read on the first room click of a sheet): 40,000 texts against 10,000; goal at most 4.5x.
import { expect, it } from "vitest";
import { traceRooms } from "../src/plans/rooms/trace";
import { benchSheet, sheetClicks } from "../src/plans/rooms/testing/benchSheets";
import { printedAreasOf } from "../src/plans/scale/areas";
import type { TextItem } from "../src/plans/pdf/text";

function median(xs: number[]) {
  return [...xs].sort((a, b) => a - b)[xs.length >> 1];
}

function time(run: (i: number) => void, runs: number) {
  const xs: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    run(i);
    xs.push(performance.now() - t0);
  }
  return median(xs);
}

const line = (what: string, ratio: number, goal: number) => `${what}: ratio ${ratio.toFixed(2)} (goal at most ${goal}): ${ratio <= goal ? "met" : "NOT met"}`;

it("a room click on an A0 sheet of 300,000 segments within 2x the same plan on A3", () => {
  const a3 = benchSheet("A3"), a0 = benchSheet("A0");
  const clicks = sheetClicks(6);
  const trace = (g: typeof a3, i: number) => traceRooms(g, { scale: 100, n: 1 }, [clicks[i % clicks.length]!]);
  // the first click of each sheet builds its lines once; the next clicks reuse them
  const first3 = time(() => trace(a3, 0), 1), first0 = time(() => trace(a0, 0), 1);
  const small = time((i) => trace(a3, i), 9), big = time((i) => trace(a0, i), 9);
  const r3 = trace(a3, 1), r0 = trace(a0, 1);
  console.log(`room trace: A3 ${a3.w.length} lines ${small.toFixed(1)} ms (first click ${first3.toFixed(0)} ms), A0 ${a0.w.length} segments ${big.toFixed(1)} ms (first click ${first0.toFixed(0)} ms)`);
  console.log(line("room trace A0 against A3", big / small, 2));
  console.log(`room trace A3: ${small.toFixed(1)} ms (goal at most 150 ms): ${small <= 150 ? "met" : "NOT met"}`);
  expect(typeof r3 !== "string" && r3.area).toBeCloseTo(12, 0);
  expect(typeof r0 !== "string" && r0.area).toBeGreaterThan(10);
  expect(big).toBeLessThanOrEqual(2 * small);
  expect(small).toBeLessThanOrEqual(150);
});

// Room labels over a sheet: a name, and its area written as a number and a unit apart.
function texts(n: number): TextItem[] {
  const out: TextItem[] = [];
  const side = Math.ceil(Math.sqrt(n / 3));
  for (let k = 0; out.length < n; k++) {
    const x = (k % side) * 60, y = Math.floor(k / side) * 40;
    const at = (s: string, dx: number, w: number): TextItem => ({ s, x: x + dx, y, h: 6, t: [6, 0, 0, 6, x + dx, y], w, font: "F1" });
    out.push(at(`ROOM ${k}`, 0, 30), at(`${(k % 90) + 10}.5`, 0, 14), at("m2", 15, 8));
    out[out.length - 2]!.y = out[out.length - 1]!.y = y - 8;
    out[out.length - 2]!.t[5] = out[out.length - 1]!.t[5] = y - 8;
  }
  return out.slice(0, n);
}

it("printed areas of 40,000 texts within 4.5x those of 10,000", () => {
  const view = { convertToViewportPoint: (x: number, y: number) => [x, 3000 - y] };
  const small = texts(10_000), big = texts(40_000);
  printedAreasOf(small, view);
  printedAreasOf(big, view);
  const a = time(() => printedAreasOf(small, view), 9), b = time(() => printedAreasOf(big, view), 9);
  console.log(`printed areas: 10,000 texts ${a.toFixed(1)} ms, 40,000 texts ${b.toFixed(1)} ms`);
  console.log(line("printed areas 40,000 against 10,000 texts", b / a, 4.5));
  expect(printedAreasOf(big, view).length).toBeGreaterThan(13_000);
  expect(b).toBeLessThanOrEqual(4.5 * a);
});
