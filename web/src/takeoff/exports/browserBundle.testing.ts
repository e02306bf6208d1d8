// Test helper: a module bundled as the program bundles it, for the browser tests, and Chromium.
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { build } from "vite";

export const CHROMIUM = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => existsSync(p));
export const CHROMIUM_ARGS = ["--no-sandbox", "--disable-gpu"];

/** The entry file as one script that sets `window[name]`. */
export async function bundle(entry: string, name: string): Promise<string> {
  const out = await build({
    configFile: false,
    root: resolve(__dirname, "..", "..", ".."),
    logLevel: "silent",
    define: { "process.env.NODE_ENV": '"production"' },
    build: { write: false, minify: false, assetsInlineLimit: 0, lib: { entry, formats: ["iife"], name, fileName: name } },
  });
  const chunk = (Array.isArray(out) ? out : [out]).flatMap((o) => ("output" in o ? o.output : [])).find((o) => o.type === "chunk");
  return (chunk as { code: string }).code;
}
