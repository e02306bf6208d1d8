// The built page's files over loopback for the Chromium benchmarks, with a blank page at "/" to run a
// script on; `extra` answers the requests of its own (the benchmark's inputs) before the files are looked up.
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const TYPES: Record<string, string> = { ".js": "text/javascript", ".mjs": "text/javascript", ".html": "text/html", ".wasm": "application/wasm" };

export function serveBuiltPage(dist: string, extra?: (url: string, res: ServerResponse) => boolean) {
  const server = createServer((req, res) => {
    const url = (req.url ?? "/").split("?")[0]!;
    if (url === "/") {
      res.writeHead(200, { "content-type": "text/html" }).end("<!doctype html><title>bench</title>");
      return;
    }
    if (extra?.(url, res)) return;
    const path = normalize(decodeURIComponent(url)).replace(/^(\.\.[/\\])+/, "");
    const file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" }).end(readFileSync(file));
  });
  return new Promise<{ url: string; close: () => void }>((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve({ url: `http://127.0.0.1:${(server.address() as AddressInfo).port}/`, close: () => server.close() })));
}

// A headless system Chromium showing `url` with the bench script `script` added to it; the caller closes the browser.
export async function openInChromium(exe: string, url: string, script: string) {
  const args = ["--disable-gpu", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: exe, args, headless: true });
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.addScriptTag({ content: readFileSync(script, "utf8") });
    return { browser, page };
  } catch (e) {
    await browser.close();
    throw e;
  }
}
