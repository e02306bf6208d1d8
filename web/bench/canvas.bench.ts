// The take-off canvas in the system's Chromium over the Vite dev server: a pointer move with a length
// being drawn, over 20,000 shapes against 200 (goal at most 2x), and the redraw of a wheel zoom on a
// sheet of 300,000 line segments with 2,000 shapes (goal: within one 16 ms frame).
import { expect, it } from "vitest";
import { createServer } from "vite";
import { chromium } from "playwright-core";
import { chromiumPath } from "./fixtures";
import { lineSheet } from "./browser";
import { verdict } from "./goal";
import { webRoot } from "../src/plans/testing/pdfFixtures";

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
    const r = await page.evaluate(async (dense) => (window as any).runBench(dense), await lineSheet(300_000, false));
    const ratio = r.large / r.small;
    console.log(`pointer move to laid out: ${r.large.toFixed(2)} ms with 20,000 shapes against ${r.small.toFixed(2)} ms with 200: ${ratio.toFixed(2)}x (goal <= 2x): ${verdict(ratio <= 2)}`);
    console.log(`wheel zoom redraw on ${r.segments.toLocaleString("en")} segments with 2,000 shapes: shapes layer ${r.zoom.shapes.toFixed(2)} ms, `
      + `the whole event to laid out ${r.zoom.frame.toFixed(2)} ms (goal <= 16 ms): ${verdict(r.zoom.shapes <= 16 && r.zoom.frame <= 16)}`);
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
