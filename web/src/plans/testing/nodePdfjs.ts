// The real PDF.js in Node for tests and benches, reading the package's own worker and assets.
import { resolve } from "node:path";
import { configurePdfAssets } from "../pdf/document";
import { webRoot } from "./pdfFixtures";

// Node 20 lacks Promise.withResolvers, which PDF.js 4 expects (browsers have it).
const P = Promise as unknown as { withResolvers?: unknown };
if (!P.withResolvers) {
  P.withResolvers = function withResolvers<T>() {
    let resolve!: (v: T) => void, reject!: (e: unknown) => void;
    const promise = new Promise<T>((a, b) => { resolve = a; reject = b; });
    return { promise, resolve, reject };
  };
}

export function usePackagePdfjs(): void {
  const pkg = resolve(webRoot, "node_modules", "pdfjs-dist");
  configurePdfAssets({
    workerSrc: resolve(pkg, "build", "pdf.worker.mjs"),
    cMapUrl: resolve(pkg, "cmaps") + "/",
    standardFontDataUrl: resolve(pkg, "standard_fonts") + "/",
  });
}

