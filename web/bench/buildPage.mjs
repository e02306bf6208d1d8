// Builds the page benchmarks that run inside a browser (the real window's and Chromium's) into one script each:
// bench/out/roomsPage.js, which sets `window.__roomsBench`, and bench/out/heavyPage.js (`window.__heavyBench`);
// and writes bench/out/inputs.json, the files the heavy page reads: the same generated drawings, at the same
// places, as the Node benchmarks of the plan readers and of DXF to PDF.
import { build } from "vite";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
for (const [entry, name, first] of [["roomsPage", "__roomsBench", true], ["heavyPage", "__heavyBench", false]]) {
  await build({
    root,
    configFile: false,
    logLevel: "warn",
    // a worker the program starts from its own address is started from the page's (see workerShim in heavyPage.ts)
    define: { "import.meta.url": "self.location.href" },
    build: {
      outDir: "bench/out",
      emptyOutDir: first,
      minify: false,
      lib: { entry: `bench/${entry}.ts`, formats: ["iife"], name, fileName: () => `${entry}.js` },
    },
  });
}

const bench = path.join(root, "bench");
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const make = (dir, file, script, ...args) => {
  mkdirSync(dir, { recursive: true });
  const f = path.join(dir, file);
  if (!existsSync(f)) execFileSync(python, [path.join(bench, script), f, ...args.map(String)], { stdio: "inherit" });
  return f;
};
const plans = path.join(tmpdir(), "brs-plans-bench");
const kinds = (kb, seed) => make(plans, `kinds-${kb}kb-${seed}.dxf`, "make_kinds_dxf.py", kb, seed);
const inputs = {
  "plan-6mb": { file: make(path.join(tmpdir(), "brs-dxfpdf-bench"), "plan-6mb.dxf", "make_bench_dxf.py", 6) },
  "plan-10mb": { file: make(plans, "plan-10mb.dxf", "make_bench_dxf.py", 10) },
  "plan-50mb": { file: make(plans, "plan-50mb.dxf", "make_bench_dxf.py", 50) },
  warmup: { file: kinds(300, 99) },
  small: { list: Array.from({ length: 20 }, (_, i) => kinds(60, i + 1)) },
  middle: { list: Array.from({ length: 5 }, (_, i) => kinds(1200, i + 1)) },
  font: { file: path.join(root, "node_modules", "@fontsource", "noto-sans-arabic", "files", "noto-sans-arabic-latin-400-normal.woff"), binary: true },
};
inputs["web-ifc.wasm"] = { file: path.join(root, "node_modules", "web-ifc", "web-ifc.wasm"), binary: true };
writeFileSync(path.join(bench, "out", "inputs.json"), JSON.stringify(inputs, null, 1));
