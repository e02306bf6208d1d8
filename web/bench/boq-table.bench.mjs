// The BOQ table: time from a committed cell edit to the frame that shows it, 5,000 lines against
// 100 lines in the same run (medians). Floor: at most 2x.
import { createServer } from "vite";
import react from "@vitejs/plugin-react";
import { chromium } from "playwright-core";
import { fileURLToPath } from "node:url";
import { dirname, resolve } from "node:path";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "..");
const server = await createServer({
  configFile: false,
  root: resolve(here, "boq"),
  plugins: [react()],
  logLevel: "error",
  server: { host: "127.0.0.1", port: 0, fs: { allow: [web] } },
});
await server.listen();
const url = server.resolvedUrls.local[0];
const args = ["--disable-gpu", "--no-first-run"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: process.env.BRS_CHROMIUM ?? "/usr/bin/chromium", args });

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function measure(n) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${url}?n=${n}`);
  await page.waitForFunction(() => window.__bench?.ready === true, null, { timeout: 120_000 });
  const times = [];
  for (let i = 0; i < 40; i++) times.push(await page.evaluate(([r, v]) => window.__bench.edit(r, v), [i % 10, 100 + i]));
  // The edits reached the table: the last value typed in row 9 is shown there.
  const shown = await page.evaluate(() => document.querySelectorAll('tr[data-line] td[data-col="qty"] input')[9].value);
  if (shown !== "139") throw new Error(`the edit did not reach the table (row 9 shows ${shown})`);
  await page.close();
  return median(times.slice(5)); // the first edits warm the page up
}

let code = 0;
try {
  const small = await measure(100);
  const large = await measure(5000);
  const ratio = large / small;
  console.log(`BOQ table edit to paint: 100 lines ${small.toFixed(2)} ms, 5000 lines ${large.toFixed(2)} ms, ratio ${ratio.toFixed(2)}, floor <= 2`);
  if (!(ratio <= 2)) code = 1;
} finally {
  await browser.close();
  await server.close();
}
process.exit(code);
