// Runs inside Chromium for the render benchmark: our renderPage against bare PDF.js, and the
// longest task of vector extraction seen by the Long Tasks API.
import * as pdfjs from "pdfjs-dist";
import workerSrc from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { openPdf } from "../src/plans/pdf/document";
import { renderPage } from "../src/plans/pdf/render";
import { pageVectors } from "../src/plans/vectors/page";

const assets = new URL("/node_modules/pdfjs-dist/", location.href).href;
// The same worker script for both sides.
pdfjs.GlobalWorkerOptions.workerSrc = workerSrc;

async function bareRender(bytes: Uint8Array, size: number): Promise<number> {
  const t0 = performance.now();
  const doc = await pdfjs.getDocument({ data: bytes.slice(), isEvalSupported: false, cMapUrl: `${assets}cmaps/`, cMapPacked: true,
    standardFontDataUrl: `${assets}standard_fonts/` }).promise;
  const page = await doc.getPage(1);
  const base = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: size / Math.max(base.width, base.height) });
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(viewport.width);
  canvas.height = Math.round(viewport.height);
  await page.render({ canvasContext: canvas.getContext("2d")!, viewport, intent: "print" }).promise;
  const t = performance.now() - t0;
  await doc.destroy();
  return t;
}

async function ourRender(bytes: Uint8Array, size: number): Promise<number> {
  const t0 = performance.now();
  const doc = await openPdf(bytes);
  await renderPage(doc, 1, size);
  const t = performance.now() - t0;
  await doc.destroy();
  return t;
}

async function longestTask(run: () => Promise<unknown>): Promise<number> {
  let longest = 0;
  const obs = new PerformanceObserver((list) => {
    for (const e of list.getEntries()) longest = Math.max(longest, e.duration);
  });
  obs.observe({ type: "longtask", buffered: false });
  await run();
  await new Promise((r) => setTimeout(r, 50));
  obs.disconnect();
  return longest;
}

// Extraction on a fresh document, and PDF.js's own getOperatorList on another as the floor
// (receiving the operator list from the worker is one task of its own).
async function extractionTasks(bytes: Uint8Array): Promise<{ ours: number; floor: number }> {
  const a = await openPdf(bytes);
  const ours = await longestTask(() => pageVectors(a, 1));
  await a.destroy();
  const b = await openPdf(bytes);
  const floor = await longestTask(async () => (await b.getPage(1)).getOperatorList({ intent: "print" }));
  await b.destroy();
  return { ours, floor };
}

const median = (xs: number[]) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];

(window as unknown as { runBench: unknown }).runBench = async (b64: string, heavyB64: string) => {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const heavy = Uint8Array.from(atob(heavyB64), (c) => c.charCodeAt(0));
  const ours: number[] = [], bare: number[] = [];
  for (let i = 0; i < 7; i++) {
    bare.push(await bareRender(bytes, 2400));
    ours.push(await ourRender(bytes, 2400));
  }
  return { ours: median(ours), bare: median(bare), tasks: await extractionTasks(heavy) };
};
(window as unknown as { benchReady: boolean }).benchReady = true;
