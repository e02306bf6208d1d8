// The image helper on the browser's own canvas: Chromium decodes, scales, clears the white
// background, crops and encodes; the helper is bundled for the page as the program bundles it.
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser, type Page } from "playwright-core";
import { build } from "vite";

const CHROMIUM = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => existsSync(p));
let browser: Browser;
let page: Page;

beforeAll(async () => {
  if (!CHROMIUM) return;
  const out = await build({
    configFile: false,
    root: resolve(__dirname, "..", ".."),
    logLevel: "silent",
    define: { "process.env.NODE_ENV": '"production"' },
    build: { write: false, minify: false, lib: { entry: resolve(__dirname, "image.ts"), formats: ["iife"], name: "BrsImage", fileName: "image" } },
  });
  const chunk = (Array.isArray(out) ? out : [out]).flatMap((o) => ("output" in o ? o.output : [])).find((o) => o.type === "chunk");
  browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--disable-gpu"] });
  page = await browser.newPage();
  await page.setContent("<body></body>");
  await page.addScriptTag({ content: (chunk as { code: string }).code });
}, 120_000);

afterAll(async () => {
  await browser?.close();
});

// A white picture of w × h with a dark square of `s` at (x, y), encoded by the page in `type`.
async function picture(type: string, w: number, h: number, x: number, y: number, s: number): Promise<number[]> {
  return page.evaluate(async ({ type, w, h, x, y, s }) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    const ctx = c.getContext("2d")!;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = "#102030";
    ctx.fillRect(x, y, s, s);
    const blob = await new Promise<Blob>((done) => c.toBlob((b) => done(b!), type, 0.95));
    return [...new Uint8Array(await blob.arrayBuffer())];
  }, { type, w, h, x, y, s });
}

async function prepare(bytes: number[], opts: { max: number; removeWhite?: boolean }): Promise<{ url: string; width: number; height: number } | { error: string }> {
  return page.evaluate(async ({ bytes, opts }) => {
    try {
      const api = (window as unknown as { BrsImage: { prepareImage(b: Uint8Array, o: unknown): Promise<string> } }).BrsImage;
      const url = await api.prepareImage(new Uint8Array(bytes), opts);
      const img = new Image();
      img.src = url;
      await img.decode();
      return { url: url.slice(0, 22), width: img.naturalWidth, height: img.naturalHeight };
    } catch (e) {
      return { error: (e as Error).message };
    }
  }, { bytes, opts });
}

describe.skipIf(!CHROMIUM)("the image helper in the browser", () => {
  it("crops a stamp to its ink after removing the white, scaled to the maximum side", async () => {
    const png = await picture("image/png", 400, 200, 100, 50, 40);
    expect(await prepare(png, { max: 200, removeWhite: true })).toEqual({ url: "data:image/png;base64,", width: 20, height: 20 });
  });

  it("turns a WebP logo into a PNG the documents accept, never enlarged", async () => {
    const webp = await picture("image/webp", 120, 60, 10, 10, 20);
    expect(await prepare(webp, { max: 800 })).toEqual({ url: "data:image/png;base64,", width: 120, height: 60 });
    const jpeg = await picture("image/jpeg", 1000, 500, 0, 0, 10);
    expect(await prepare(jpeg, { max: 500 })).toEqual({ url: "data:image/jpeg;base64", width: 500, height: 250 });
  });

  it("refuses what it cannot open and a picture that is all white", async () => {
    expect(await prepare([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], { max: 100 })).toEqual({ error: "تعذّر فتح الصورة. استعمل PNG أو JPG." });
    const white = await picture("image/png", 50, 50, 0, 0, 0);
    expect(await prepare(white, { max: 100, removeWhite: true })).toEqual({ error: "الصورة فارغة بعد إزالة الخلفية البيضاء. جرّب دون إزالة الخلفية." });
  });
});
