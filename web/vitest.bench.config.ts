import { defineConfig } from "vitest/config";

// Benchmarks: measured against their floor in the same run, never part of `vitest run`.
export default defineConfig({
  test: {
    include: ["src/**/*.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    fileParallelism: false,
  },
});
