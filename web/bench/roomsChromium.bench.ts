// A room click in Chromium beside the same in the real window: the script of bench/roomsPage.ts run on a page of
// the built program served over loopback, with the program's room-tracing worker. The real window's figures come
// from native/bench/window_rooms_bench (run before this by `make bench`), read from its rooms-window.json.
// Goals in both: a click on the A3 plan of 450 lines at most 150 ms; on the A0 sheet of 300,000 segments at most
// 2x that; through the worker, the page thread held at most 60 ms.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { chromiumPath } from "./fixtures";
import { join } from "node:path";
import { expect, it } from "vitest";
import { repoRoot, webRoot } from "../src/plans/testing/pdfFixtures";
import type { RoomsFigures } from "./roomsPage";
import { openInChromium, serveBuiltPage } from "./servePage";
import { verdict } from "./goal";

// The real window's goals are window_rooms_bench's summary lines: here they print as detail, in brackets.
function goals(name: string, f: RoomsFigures, summary = true): boolean {
  const w = f.worker;
  console.log(`${name}: A3 450 lines first click ${f.a3First.toFixed(1)} ms, next ${f.a3.toFixed(1)} ms; A0 300,000 segments ${f.a0.toFixed(1)} ms; ` +
    (w ? `A0 through the worker first ${w.first.toFixed(0)} ms, next ${w.next.toFixed(1)} ms, page thread held ${w.hold.toFixed(1)} ms` : `no worker: ${f.workerError}`));
  const a3 = f.a3First <= 150 && f.a3 <= 150, ratio = f.a0 <= 2 * f.a3, hold = !!w && w.hold <= 60;
  const lines = [`${name}: A3 click, the first one too (goal at most 150 ms): ${verdict(a3)}`,
    `${name}: A0 / A3 ${(f.a0 / f.a3).toFixed(2)}x (goal at most 2x): ${verdict(ratio)}`,
    `${name}: page thread held ${w ? `${w.hold.toFixed(1)} ms` : "(no worker)"} (goal at most 60 ms): ${verdict(hold)}`];
  for (const l of lines) console.log(summary ? `  ${l}` : `  (${l})`);
  return a3 && ratio && hold;
}

it("a room click in Chromium beside the real window", async () => {
  const exe = chromiumPath();
  const script = join(webRoot, "bench", "out", "roomsPage.js");
  const dist = join(webRoot, "dist");
  if (!exe || !existsSync(script) || !existsSync(dist)) {
    console.log("room click benchmark in Chromium skipped: no system Chromium, built page or bench/out/roomsPage.js");
    return;
  }
  const worker = readdirSync(join(dist, "assets")).find((f) => f.startsWith("roomTrace.worker") && f.endsWith(".js"));
  expect(worker).toBeTruthy();
  const site = await serveBuiltPage(dist);
  const { browser, page } = await openInChromium(exe, site.url, script);
  try {
    const chrome = (await page.evaluate((url) => (window as unknown as { __roomsBench: { run: (u: string) => Promise<RoomsFigures> } }).__roomsBench.run(url), `/assets/${worker}`));
    const okChrome = goals("room click in Chromium", chrome);
    // The real window's figures of this run, when its benchmark ran just before.
    const windowFile = join(repoRoot, "build", "bench", "rooms-window.json");
    let okWindow = true;
    if (existsSync(windowFile) && Date.now() - statSync(windowFile).mtimeMs < 3_600_000) {
      const real = JSON.parse(readFileSync(windowFile, "utf8")) as RoomsFigures;
      okWindow = goals("room click in the real window (WebKitGTK)", real, false);
      console.log(`  WebKitGTK against Chromium: A3 ${(real.a3 / chrome.a3).toFixed(2)}x, A0 ${(real.a0 / chrome.a0).toFixed(2)}x` +
        (real.worker && chrome.worker ? `, A0 through the worker ${(real.worker.next / chrome.worker.next).toFixed(2)}x` : ""));
    } else console.log("  the real window's figures are not there: run native/bench/window_rooms_bench first (make bench does)");
    expect(chrome.a3Area).toBeCloseTo(12, 0);
    expect(okChrome && okWindow).toBe(true);
  } finally {
    await browser.close();
    site.close();
  }
});
