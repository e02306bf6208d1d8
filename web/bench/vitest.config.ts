// Benchmarks of the page side: run by `make bench`, never part of the test suite. Files written as tests
// (one measurement printing its ratios) run here; files of bench() cases run under `vitest bench`
// (scripts/bench), which refuses them here.
import { readdirSync, readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";

const dir = new URL(".", import.meta.url).pathname;
const asTests = readdirSync(dir)
  .filter((f) => f.endsWith(".bench.ts") && !/\bbench\(/.test(readFileSync(dir + f, "utf8")))
  .map((f) => `bench/${f}`);

export default defineConfig({
  test: {
    root: new URL("..", import.meta.url).pathname,
    include: asTests,
    environment: "node",
    // One file at a time: run side by side, each file's timings were taken while the others started up and
    // worked on the other cores, and the shortest measurements (a first click, a few milliseconds of text)
    // missed their goals only then.
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 600_000,
  },
});
