import react from "@vitejs/plugin-react";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { defineConfig, type Plugin } from "vitest/config";

// PDF.js character maps and standard fonts become our own assets under "pdfjs/", so that
// nothing is ever fetched from elsewhere.
function pdfjsAssets(): Plugin {
  const root = join(import.meta.dirname, "node_modules", "pdfjs-dist");
  const folders = ["cmaps", "standard_fonts"];
  return {
    name: "brs-pdfjs-assets",
    generateBundle() {
      for (const folder of folders) {
        for (const name of readdirSync(join(root, folder))) {
          if (name.endsWith(".md") || name === "LICENSE") continue;
          this.emitFile({ type: "asset", fileName: `pdfjs/${folder}/${name}`, source: readFileSync(join(root, folder, name)) });
        }
      }
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const m = /^\/pdfjs\/(cmaps|standard_fonts)\/([\w.-]+)$/.exec(req.url ?? "");
        if (!m) return next();
        try {
          res.end(readFileSync(join(root, m[1], m[2])));
        } catch {
          next();
        }
      });
    },
  };
}

// The OCR engine's worker, core and language files become our own assets under "tesseract/" as well.
const TESSERACT_FILES: Record<string, string> = {
  "worker.min.js": "tesseract.js/dist/worker.min.js",
  "tesseract-core-lstm.wasm.js": "tesseract.js-core/tesseract-core-lstm.wasm.js",
  "tesseract-core-simd-lstm.wasm.js": "tesseract.js-core/tesseract-core-simd-lstm.wasm.js",
  "eng.traineddata.gz": "@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz",
  "ara.traineddata.gz": "@tesseract.js-data/ara/4.0.0_best_int/ara.traineddata.gz",
  // The OCR library's licence goes with it.
  "LICENSE.md": "tesseract.js/LICENSE.md",
};

function tesseractAssets(): Plugin {
  const modules = join(import.meta.dirname, "node_modules");
  const files = new Map(Object.entries(TESSERACT_FILES));
  return {
    name: "brs-tesseract-assets",
    generateBundle() {
      for (const [name, from] of files) this.emitFile({ type: "asset", fileName: `tesseract/${name}`, source: readFileSync(join(modules, from)) });
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const from = files.get(/^\/tesseract\/([\w.-]+)$/.exec(req.url ?? "")?.[1] ?? "");
        if (!from) return next();
        res.end(readFileSync(join(modules, from)));
      });
    },
  };
}

// The page is served from the program's own scheme: relative asset paths, no inline scripts
// (the content security policy allows only script-src 'self').
export default defineConfig({
  base: "./",
  plugins: [react(), pdfjsAssets(), tesseractAssets()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: "es2022",
  },
  worker: { format: "es" },
  test: {
    include: ["src/**/*.test.{ts,tsx}"],
    exclude: ["e2e/**", "node_modules/**", "dist/**"],
    environment: "node",
    setupFiles: ["src/i18n/testing/everyTable.ts"],
    // Tests that read files back through python3 or LibreOffice share a loaded machine with the whole
    // suite: a slow start is not a failure.
    testTimeout: 30_000,
  },
});
