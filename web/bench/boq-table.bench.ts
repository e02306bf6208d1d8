// The BOQ table in the system's Chromium over the Vite dev server: time from a committed cell edit
// to the frame that shows it, 5,000 lines against 100 lines in the same run (medians). Goal: at most 2x.
import { accessSync, constants } from "node:fs";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import { createServer } from "vite";
import react from "@vitejs/plugin-react";
import { chromium, type Browser } from "playwright-core";

function chromiumPath(): string {
  for (const p of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    try {
      accessSync(p, constants.X_OK);
      return p;
    } catch {
      // not here
    }
  }
  throw new Error("the BOQ table benchmark needs the system's Chromium");
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function measure(browser: Browser, url: string, n: number): Promise<number> {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${url}?n=${n}`, { timeout: 120_000 });
  await page.waitForFunction(() => window.__bench?.ready === true, null, { timeout: 120_000 });
  const times: number[] = [];
  for (let i = 0; i < 40; i++) times.push(await page.evaluate(([r, v]) => window.__bench!.edit(r, v), [i % 10, 100 + i] as const));
  // The edits reached the table: the last value typed in row 9 is shown there.
  const shown = await page.evaluate(() => document.querySelectorAll<HTMLInputElement>('tr[data-line] td[data-col="qty"] input')[9].value);
  expect(shown).toBe("139");
  await page.close();
  return median(times.slice(5)); // the first edits warm the page up
}

it("a cell edit reaches the screen as fast with 5,000 lines as with 100 (at most 2x)", async () => {
  const root = fileURLToPath(new URL("./boq", import.meta.url));
  const server = await createServer({
    configFile: false,
    root,
    plugins: [react()],
    logLevel: "error",
    server: { host: "127.0.0.1", port: 0, fs: { allow: [fileURLToPath(new URL("..", import.meta.url))] } },
  });
  await server.listen();
  const args = ["--disable-gpu", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath(), args });
  try {
    const url = server.resolvedUrls!.local[0];
    const small = await measure(browser, url, 100);
    const large = await measure(browser, url, 5000);
    const ratio = large / small;
    console.log(`BOQ table edit to paint: 100 lines ${small.toFixed(2)} ms, 5000 lines ${large.toFixed(2)} ms, ratio ${ratio.toFixed(2)}, floor <= 2`);
    expect(ratio).toBeLessThanOrEqual(2);
  } finally {
    await browser.close();
    await server.close();
  }
});

declare global {
  interface Window {
    __bench?: { ready: boolean; edit(row: number, value: number): Promise<number> };
  }
}
