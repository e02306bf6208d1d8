// The page's heavy work in Chromium beside the same in the real window: the script of bench/heavyPage.ts run on a
// page of the built program served over loopback, with the program's workers, on the Node benchmarks' inputs
// (bench/out/inputs.json). The real window's figures come from native/bench/window_heavy_bench (run before this by
// `make bench`), read from its heavy-window.json. Goals in both, the Node benchmarks' own: DXF to PDF at most 5x
// the reader pass with the page thread held at most 120 ms; the DXF reader at least 3x dxf-parser's throughput;
// vector extraction at most 1.5x getOperatorList with no block over 60 ms; the IFC reader at most 0.5x web-ifc's
// time; the bill reader at most 1.3x ExcelJS loading the bill bare.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { expect, it } from "vitest";
import { chromiumPath } from "./fixtures";
import { repoRoot, webRoot } from "../src/plans/testing/pdfFixtures";
import { verdicts, type HeavyFigures } from "./heavyPage";
import { openInChromium, serveBuiltPage } from "./servePage";


interface Input { file?: string; list?: string[]; binary?: boolean }

// A named input as the page reads it: a drawing's text, a list of drawings as a JSON array, a binary as base64.
export function inputText(inputs: Record<string, Input>, name: string): string | null {
  const i = inputs[name];
  if (!i) return null;
  if (i.list) return JSON.stringify(i.list.map((f) => readFileSync(f, "utf8")));
  if (!i.file) return null;
  return i.binary ? readFileSync(i.file).toString("base64") : readFileSync(i.file, "utf8");
}

// The program's workers among the built page's assets, by the name before their hash ("deflate.worker").
export function workerAssets(dist: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const f of readdirSync(join(dist, "assets"))) {
    const m = /^(.*?\.worker)[.-].*\.m?js$/.exec(f);
    if (m) out[m[1]!] = `/assets/${f}`;
  }
  return out;
}

function serve(dist: string, inputs: Record<string, Input>) {
  return serveBuiltPage(dist, (url, res) => {
    if (url.startsWith("/bench-input/") && url.endsWith(".wasm")) {
      const i = inputs[decodeURIComponent(url.slice("/bench-input/".length))];
      if (!i?.file) res.writeHead(404).end();
      else res.writeHead(200, { "content-type": "application/wasm" }).end(readFileSync(i.file));
      return true;
    }
    if (url.startsWith("/bench-input/")) {
      const text = inputText(inputs, decodeURIComponent(url.slice("/bench-input/".length)));
      if (text === null) res.writeHead(404).end();
      else res.writeHead(200, { "content-type": "text/plain; charset=utf-8" }).end(text);
      return true;
    }
    return false;
  });
}

it("the page's heavy work in Chromium beside the real window", async () => {
  const exe = chromiumPath();
  const script = join(webRoot, "bench", "out", "heavyPage.js");
  const inputsFile = join(webRoot, "bench", "out", "inputs.json");
  const dist = join(webRoot, "dist");
  if (!exe || !existsSync(script) || !existsSync(inputsFile) || !existsSync(dist)) {
    console.log("heavy page benchmark in Chromium skipped: no system Chromium, built page or bench/out/heavyPage.js");
    return;
  }
  const only = (process.env.BRS_HEAVY_ONLY ?? "").split(",").filter(Boolean);
  const inputs = JSON.parse(readFileSync(inputsFile, "utf8")) as Record<string, Input>;
  const site = await serve(dist, inputs);
  const { browser, page } = await openInChromium(exe, site.url, script);
  try {
    const chrome = await page.evaluate(([assets, only]) => (window as unknown as { __heavyBench: { run: (h: unknown) => Promise<HeavyFigures> } }).__heavyBench.run({
      input: (n: string) => fetch(`/bench-input/${encodeURIComponent(n)}`).then((r) => (r.ok ? r.text() : Promise.reject(new Error(`no input ${n}`)))),
      assets, only, engine: "heavy work in Chromium",
    }), [workerAssets(dist), only] as const);
    for (const l of chrome.goals) console.log(`  ${l}`);
    // The real window's figures of this run, when its benchmark ran just before.
    const windowFile = join(repoRoot, "build", "bench", "heavy-window.json");
    let okWindow = true;
    if (existsSync(windowFile) && Date.now() - statSync(windowFile).mtimeMs < 3_600_000) {
      const real = JSON.parse(readFileSync(windowFile, "utf8")) as HeavyFigures;
      const v = verdicts(real, "heavy work in the real window (WebKitGTK)", only);
      // window_heavy_bench printed these as its goals: here they are detail, kept out of the summary
      for (const l of v.lines) console.log(`  (${l})`);
      okWindow = v.ok;
      const side: string[] = [];
      if (real.dxfPdf && chrome.dxfPdf) side.push(`DXF to PDF ${(real.dxfPdf.renderMs / chrome.dxfPdf.renderMs).toFixed(2)}x, its reader pass ${(real.dxfPdf.readerMs / chrome.dxfPdf.readerMs).toFixed(2)}x`);
      for (const r of real.dxf?.files ?? []) {
        const c = chrome.dxf?.files.find((x) => x.name === r.name);
        if (c) side.push(`DXF ${r.name} ours ${(r.ours / c.ours).toFixed(2)}x, dxf-parser ${(r.peer / c.peer).toFixed(2)}x`);
      }
      if (real.vectors && chrome.vectors) side.push(`vector extraction ${(real.vectors.extract / chrome.vectors.extract).toFixed(2)}x, getOperatorList ${(real.vectors.ops / chrome.vectors.ops).toFixed(2)}x`);
      if (real.ifc && chrome.ifc) side.push(`IFC ours ${(real.ifc.ours / chrome.ifc.ours).toFixed(2)}x, web-ifc ${(real.ifc.peer / chrome.ifc.peer).toFixed(2)}x`);
      if (real.boq && chrome.boq) side.push(`bill reader ${(real.boq.ours / chrome.boq.ours).toFixed(2)}x, ExcelJS ${(real.boq.bare / chrome.boq.bare).toFixed(2)}x`);
      console.log(`  WebKitGTK against Chromium (time): ${side.join("; ") || "nothing to set side by side"}`);
    } else console.log("  the real window's figures are not there: run native/bench/window_heavy_bench first (make bench does)");
    expect(chrome.ok && okWindow).toBe(true);
  } finally {
    await browser.close();
    site.close();
  }
});
