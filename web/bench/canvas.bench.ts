// The take-off canvas in the system's Chromium over the Vite dev server: a pointer move with a length
// being drawn, over 20,000 shapes against 200 (goal at most 2x), and the redraw of a wheel zoom on a
// sheet of 300,000 line segments with 2,000 shapes (goal: within one 16 ms frame).
import { accessSync, constants } from "node:fs";
import { expect, it } from "vitest";
import { createServer } from "vite";
import { chromium } from "playwright-core";
import { PDFDocument, PDFName } from "pdf-lib";
import { webRoot } from "../src/plans/testing/pdfFixtures";

function chromiumPath(): string | null {
  for (const p of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    try {
      accessSync(p, constants.X_OK);
      return p;
    } catch {
      // not here
    }
  }
  return null;
}

async function denseSheet(lines: number): Promise<string> {
  const doc = await PDFDocument.create();
  const page = doc.addPage([2384, 1684]);
  let seed = 11;
  const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const ops: string[] = [];
  for (let i = 0; i < lines; i += 50) {
    const path: string[] = [];
    for (let k = 0; k < 50; k++) {
      const x = rand() * 2384, y = rand() * 1684;
      path.push(`${x.toFixed(1)} ${y.toFixed(1)} m ${(x + 1 + rand() * 60).toFixed(1)} ${(y + 1 + rand() * 60).toFixed(1)} l`);
    }
    ops.push(path.join(" ") + " S");
  }
  page.node.set(PDFName.of("Contents"), doc.context.register(doc.context.stream(ops.join("\n"))));
  return Buffer.from(await doc.save({ useObjectStreams: false })).toString("base64");
}

it("pointer move with 20,000 shapes against 200, and a wheel zoom's redraw on 300,000 segments", async () => {
  const exe = chromiumPath();
  if (!exe) {
    console.log("canvas benchmark skipped: no system Chromium");
    return;
  }
  const server = await createServer({ root: webRoot, configFile: `${webRoot}/vite.config.ts`, server: { port: 0, host: "127.0.0.1" }, logLevel: "error" });
  await server.listen();
  const args = ["--disable-gpu", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: exe, args, headless: true });
  try {
    const page = await browser.newPage({ viewport: { width: 1300, height: 900 } });
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(`${server.resolvedUrls!.local[0]}bench/canvas.html`);
    await page.waitForFunction(() => (window as unknown as { benchReady?: boolean }).benchReady === true, null, { timeout: 60_000 });
    const r = await page.evaluate(async (dense) => (window as any).runBench(dense), await denseSheet(300_000));
    const ratio = r.large / r.small;
    console.log(`pointer move to laid out: ${r.large.toFixed(2)} ms with 20,000 shapes against ${r.small.toFixed(2)} ms with 200: ${ratio.toFixed(2)}x (goal <= 2x)`);
    console.log(`wheel zoom redraw on ${r.segments.toLocaleString("en")} segments with 2,000 shapes: shapes layer ${r.zoom.shapes.toFixed(2)} ms, `
      + `the whole event to laid out ${r.zoom.frame.toFixed(2)} ms (goal <= 16 ms)`);
    expect(errors).toEqual([]);
    expect(r.segments).toBeGreaterThanOrEqual(300_000);
    expect(ratio).toBeLessThanOrEqual(2);
    expect(r.zoom.shapes).toBeLessThanOrEqual(16);
    expect(r.zoom.frame).toBeLessThanOrEqual(16);
  } finally {
    await browser.close();
    await server.close();
  }
});
