// DXF to PDF on a generated plan of several megabytes, beside the plan reader's one pass over the same text:
// total time, the share of each, and the longest stretch the page thread is held between two yields.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import { parseDxf as readerModel } from "../src/plans/cad/dxfModel";
import { dxfToPdf } from "../src/plans/dxfpdf/render";
import { hostileDxf } from "../src/plans/testing/hostileDrawings";
import { goal } from "./goal";

const here = path.dirname(fileURLToPath(import.meta.url));
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
let lastFrac = 0;
const font = readFileSync(path.join(here, "..", "node_modules", "@fontsource", "noto-sans-arabic", "files", "noto-sans-arabic-latin-400-normal.woff"));

it("DXF to PDF against the plan reader's pass", async () => {
  const work = path.join(tmpdir(), "brs-dxfpdf-bench");
  mkdirSync(work, { recursive: true });
  const file = path.join(work, "plan-6mb.dxf");
  if (!existsSync(file)) execFileSync(python, [path.join(here, "make_bench_dxf.py"), file, "6"]);
  const text = readFileSync(file, "utf8");

  const t0 = performance.now();
  readerModel(text);
  const readerMs = performance.now() - t0;

  // the timer of the page: how long since the renderer last let it run
  let lastTick = performance.now(), longest = 0, longestAt = 0;
  const over: string[] = [];
  const tick = setInterval(() => {
    const now = performance.now();
    if (now - lastTick > 120) over.push(`${(now - lastTick).toFixed(0)} ms after ${lastFrac.toFixed(2)}`);
    if (now - lastTick > longest) {
      longest = now - lastTick;
      longestAt = lastFrac;
    }
    lastTick = now;
  }, 10);
  const t1 = performance.now();
  // which step holds it: the progress fractions on both sides of the longest gap between two reports
  let shortest = Infinity;
  let lastReport = performance.now(), gap = { ms: 0, from: 0, to: 0 };
  const r = await dxfToPdf(text, font, (f) => {
    const now = performance.now();
    if (now - lastReport > gap.ms) gap = { ms: now - lastReport, from: lastFrac, to: f };
    if (lastFrac) shortest = Math.min(shortest, now - lastReport);
    lastReport = now;
    lastFrac = f;
  });
  const renderMs = performance.now() - t1;
  clearInterval(tick);

  console.log(
    `dxf ${(text.length / 1e6).toFixed(1)} MB: reader pass ${readerMs.toFixed(0)} ms, dxfToPdf ${renderMs.toFixed(0)} ms ` +
      `(ratio: time ${(renderMs / readerMs).toFixed(1)}x), pages ${r.scales.length}, segments ${r.stats.segments}, texts ${r.stats.texts}, ` +
      `PDF ${(r.bytes.length / 1e6).toFixed(1)} MB, longest hold of the page thread ${longest.toFixed(0)} ms after progress ${longestAt.toFixed(2)} (target 120), ` +
      `longest between reports ${gap.ms.toFixed(0)} ms from ${gap.from.toFixed(2)} to ${gap.to.toFixed(2)}; ` +
      `holds over 120 ms: ${over.length ? over.join(", ") : "none"}; shortest between reports ${shortest.toFixed(0)} ms (at least 120)`,
  );
  expect(r.stats.segments).toBeGreaterThan(0);

  // one insert of a 600 x 600 array: 360,000 copies drawn inside a single entity
  const array = hostileDxf.array();
  let arrayLongest = 0, arrayTick = performance.now();
  const arrayTimer = setInterval(() => {
    const now = performance.now();
    arrayLongest = Math.max(arrayLongest, now - arrayTick);
    arrayTick = now;
  }, 10);
  await dxfToPdf(array, null);
  clearInterval(arrayTimer);
  const ratio = renderMs / readerMs;
  goal(`dxf to pdf: time ${ratio.toFixed(1)}x the reader pass (goal <= 5)`, ratio <= 5);
  goal(`dxf to pdf: longest hold of the page thread ${longest.toFixed(0)} ms (goal <= 120)`, longest <= 120);
  goal(`dxf to pdf: longest hold on a 600 x 600 array ${arrayLongest.toFixed(0)} ms (goal <= 120)`, arrayLongest <= 120);
});
