// Plan reading benchmarks, each against its floor measured in the same run:
// - vector extraction of an A1 sheet of 500,000 segments against PDF.js getOperatorList alone;
// - the longest main-thread block of the extraction walk against the 30 ms budget;
// - dimension pairing of 5,000 figures with the index against the all-pairs search.
import { expect, it } from "vitest";
import { usePackagePdfjs } from "../src/plans/testing/nodePdfjs";
import { openPdf } from "../src/plans/pdf/document";
import { extractVectors } from "../src/plans/vectors/extract";
import { pageVectors } from "../src/plans/vectors/page";
import { pairDims, pairDimsAllPairs, type DimText } from "../src/plans/scale/dims";
import type { Segment } from "../src/plans/vectors/segment";
import { A1, a1Sheet } from "./a1Sheet";
import { goal } from "./goal";

usePackagePdfjs();

const ms = (t0: number) => performance.now() - t0;

async function median(runs: number, f: () => Promise<number>): Promise<number> {
  const xs: number[] = [];
  for (let i = 0; i < runs; i++) xs.push(await f());
  return xs.sort((a, b) => a - b)[runs >> 1];
}

it("vector extraction of 500,000 segments against getOperatorList", async () => {
  const bytes = await a1Sheet(500_000);
  const ops = await median(3, async () => {
    const doc = await openPdf(bytes);
    const page = await doc.getPage(1);
    const t0 = performance.now();
    await page.getOperatorList({ intent: "print" });
    const t = ms(t0);
    await doc.destroy();
    return t;
  });
  let count = 0;
  const extract = await median(3, async () => {
    const doc = await openPdf(bytes);
    const t0 = performance.now();
    count = (await pageVectors(doc, 1)).segments.length;
    const t = ms(t0);
    await doc.destroy();
    return t;
  });
  const ratio = extract / ops;
  goal(`vector extraction: ${count} segments, ${extract.toFixed(0)} ms against getOperatorList ${ops.toFixed(0)} ms: ${ratio.toFixed(2)}x (goal <= 1.5x)`, ratio <= 1.5);
  expect(count).toBe(500_000);

  // The walk itself runs on the page's thread (PDF.js parses in its worker in the program):
  // measure the longest stretch without an event-loop turn.
  const doc = await openPdf(bytes);
  const page = await doc.getPage(1);
  const list = await page.getOperatorList({ intent: "print" });
  const view = page.getViewport({ scale: 1 });
  let longest = 0;
  let last = performance.now();
  let running = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  last = performance.now();
  await extractVectors(list, view.transform, view.width, view.height);
  running = false;
  await new Promise((r) => setTimeout(r, 5));
  goal(`longest block of the extraction walk: ${longest.toFixed(1)} ms (budget 30 ms, goal <= 60 ms)`, longest <= 60);
});

it("dimension pairing of 5,000 figures: index against all pairs", () => {
  let seed = 3;
  const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const segs: Segment[] = [];
  for (let i = 0; i < 40_000; i++) {
    const x = rand() * A1[0], y = rand() * A1[1], len = 8 + rand() * 300;
    segs.push(rand() < 0.5 ? { x0: x, y0: y, x1: x + len, y1: y, lw: 1 } : { x0: x, y0: y, x1: x, y1: y + len, lw: 1 });
  }
  const texts: DimText[] = Array.from({ length: 5000 }, () => ({
    v: 1000 + Math.round(rand() * 5000), m: false, cx: rand() * A1[0], cy: rand() * A1[1], j: 2.5, w: 12, horizontal: rand() < 0.5,
  }));
  let t0 = performance.now();
  const all = pairDimsAllPairs(texts, segs);
  const tAll = ms(t0);
  t0 = performance.now();
  let indexed = pairDims(texts, segs);
  for (let i = 0; i < 4; i++) indexed = pairDims(texts, segs);
  const tIndex = ms(t0) / 5;
  expect(indexed).toEqual(all);
  goal(`dimension pairing: ${all.length} pairs; index ${tIndex.toFixed(1)} ms against all pairs ${tAll.toFixed(0)} ms: ${(tAll / tIndex).toFixed(0)}x faster (goal >= 20x)`,
    tAll / tIndex >= 20);
});
