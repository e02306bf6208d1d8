// First-page render against bare PDF.js at the same size and intent, and the longest task of
// vector extraction by the Long Tasks API, in the system's Chromium over the Vite dev server.
import { expect, it } from "vitest";
import { createServer } from "vite";
import { chromium } from "playwright-core";
import { chromiumPath } from "./fixtures";
import { lineSheet } from "./browser";
import { webRoot } from "../src/plans/testing/pdfFixtures";
import { goal } from "./goal";

it("first render against bare PDF.js, and the longest extraction task", async () => {
  const exe = chromiumPath();
  if (!exe) {
    console.log("render benchmark skipped: no system Chromium");
    return;
  }
  const server = await createServer({ root: webRoot, configFile: `${webRoot}/vite.config.ts`, server: { port: 0, host: "127.0.0.1" }, logLevel: "error" });
  await server.listen();
  const args = ["--disable-gpu", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: exe, args, headless: true });
  try {
    const page = await browser.newPage();
    const problems: string[] = [];
    // The browser's own favicon request is the only resource failure it reports without a response event.
    page.on("console", (m) => (m.type() === "error" || m.type() === "warning") && !m.text().startsWith("Failed to load resource") && problems.push(m.text()));
    page.on("response", (r) => r.status() >= 400 && problems.push(`${r.status()} ${r.url()}`));
    page.on("requestfailed", (r) => problems.push(`failed ${r.url()}`));
    const url = server.resolvedUrls!.local[0];
    await page.goto(`${url}bench/render.html`);
    await page.waitForFunction(() => (window as unknown as { benchReady?: boolean }).benchReady === true, null, { timeout: 60_000 });
    const r = await page.evaluate(async ([a, b]) => (window as any).runBench(a, b), [await lineSheet(20_000, true), await lineSheet(300_000, false)]);
    goal(`first render 2400 px: ours ${r.ours.toFixed(0)} ms against bare PDF.js ${r.bare.toFixed(0)} ms: ${(r.ours / r.bare).toFixed(2)}x (goal <= 1.1x)`,
      r.ours / r.bare <= 1.1);
    // The Long Tasks API reports only tasks of 50 ms or more: 0 means none was that long.
    const shown = (v: number) => (v ? `${v.toFixed(0)} ms` : "no task of 50 ms or more");
    console.log(`PDF.js getOperatorList alone, its longest task: ${shown(r.tasks.floor)}`);
    goal(`longest task of vector extraction (Long Tasks API, 300,000 segments): ${shown(r.tasks.ours)} (goal <= 60 ms)`, r.tasks.ours <= 60);
    expect(r.ours).toBeGreaterThan(0);
    // Character maps, fonts and the worker all came from our own server.
    expect(problems).toEqual([]);
  } finally {
    await browser.close();
    await server.close();
  }
});
