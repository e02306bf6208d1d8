// Room tracing benchmark: a click on an A0 sheet at 1:100 (16 million cells at 2.5 cm) against the same plan on an
// A3 sheet (2 million cells) in the same run. The raster cap keeps the A0 trace within 2x the A3 one (medians).
import { expect, it } from "vitest";
import { traceRooms } from "../src/plans/rooms/trace";
import { planGeometry, at, box, type M } from "../src/plans/rooms/testPlans";

const MM = 72 / 25.4;

// A grid of 4 x 3 m rooms with 0.9 m doors filling a sheet of the given size in millimetres, at 1:100.
function sheet(wmm: number, hmm: number) {
  const wm = wmm / 10 - 2, hm = hmm / 10 - 2;
  const lines: M[] = [];
  for (let x = 0; x + 4 <= wm; x += 4) for (let y = 0; y + 3 <= hm; y += 3) lines.push(...box(x, y, x + 4, y + 3, [[0, x + 1, x + 1.9]]));
  return { ...planGeometry(lines), pw: wmm * MM, ph: hmm * MM };
}

function median(xs: number[]) {
  return [...xs].sort((a, b) => a - b)[xs.length >> 1];
}

function time(g: ReturnType<typeof sheet>, runs: number) {
  const xs: number[] = [];
  let area = 0;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const r = traceRooms(g, { scale: 100, n: 1 }, [at(2 + 4 * 3, 1.5 + 3 * 3)]);
    xs.push(performance.now() - t0);
    if (typeof r !== "string") area = r.area;
  }
  return { ms: median(xs), area };
}

it("a click on an A0 sheet traces within 2x the time of the same plan on A3", () => {
  const a3 = sheet(420, 297), a0 = sheet(1189, 841);
  time(a3, 1);
  const small = time(a3, 5), big = time(a0, 5);
  console.log(`room trace: A3 ${small.ms.toFixed(0)} ms (${a3.w.length} lines), A0 ${big.ms.toFixed(0)} ms (${a0.w.length} lines), ratio ${(big.ms / small.ms).toFixed(2)}`);
  expect(small.area).toBeCloseTo(12, 0);
  expect(big.area).toBeGreaterThan(10);
  expect(big.ms).toBeLessThanOrEqual(2 * small.ms);
});
