// Builds the page benchmarks that run inside a browser (the real window's and Chromium's) into one script,
// bench/out/roomsPage.js, which sets `window.__roomsBench`.
import { build } from "vite";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
await build({
  root,
  configFile: false,
  logLevel: "warn",
  build: {
    outDir: "bench/out",
    emptyOutDir: true,
    minify: false,
    lib: { entry: "bench/roomsPage.ts", formats: ["iife"], name: "__roomsBench", fileName: () => "roomsPage.js" },
  },
});
