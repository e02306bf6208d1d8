// Build side: the OCR engine's worker, core and language files become the program's own assets under "tesseract/",
// so that recognition never fetches anything from elsewhere.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

export const TESSERACT_FILES: Record<string, string> = {
  "worker.min.js": "tesseract.js/dist/worker.min.js",
  "tesseract-core-lstm.wasm.js": "tesseract.js-core/tesseract-core-lstm.wasm.js",
  "tesseract-core-simd-lstm.wasm.js": "tesseract.js-core/tesseract-core-simd-lstm.wasm.js",
  "eng.traineddata.gz": "@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz",
  "ara.traineddata.gz": "@tesseract.js-data/ara/4.0.0_best_int/ara.traineddata.gz",
};

export function tesseractAssets(modules: string): Plugin {
  const files = new Map(Object.entries(TESSERACT_FILES));
  return {
    name: "brs-tesseract-assets",
    generateBundle() {
      for (const [name, from] of files) this.emitFile({ type: "asset", fileName: `tesseract/${name}`, source: readFileSync(join(modules, from)) });
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const m = /^\/tesseract\/([\w.-]+)$/.exec(req.url ?? "");
        const from = m ? files.get(m[1]) : undefined;
        if (!from) return next();
        try {
          res.end(readFileSync(join(modules, from)));
        } catch {
          next();
        }
      });
    },
  };
}
