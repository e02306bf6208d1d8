// The contact sheet of a drawing's symbol types, rendered by PDF.js on the browser's own canvas.
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { PDFDict, PDFDocument, PDFName, PDFString } from "pdf-lib";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser, type Page } from "playwright-core";
import { bundle, CHROMIUM, CHROMIUM_ARGS } from "../exports/browserBundle.testing";

const ORIGIN = "http://brs.test";
const pdfjsDir = resolve(__dirname, "..", "..", "..", "node_modules", "pdfjs-dist");
let browser: Browser;
let page: Page;

beforeAll(async () => {
  if (!CHROMIUM) return;
  const code = await bundle(resolve(__dirname, "browserEntry.testing.ts"), "BrsAi");
  browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
  page = await browser.newPage();
  // the page and PDF.js's own files from one made-up origin
  await page.route(`${ORIGIN}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === "/") return route.fulfill({ contentType: "text/html; charset=utf-8", body: "<!doctype html><body></body>" });
    if (path === "/app.js") return route.fulfill({ contentType: "text/javascript; charset=utf-8", body: code });
    const file = resolve(pdfjsDir, path.slice(1));
    if (!file.startsWith(pdfjsDir) || !existsSync(file)) return route.fulfill({ status: 404, body: "" });
    return route.fulfill({ contentType: file.endsWith(".mjs") ? "text/javascript" : "application/octet-stream", body: readFileSync(file) });
  });
  await page.goto(`${ORIGIN}/`);
  await page.addScriptTag({ url: `${ORIGIN}/app.js` });
}, 180_000);

afterAll(async () => {
  await browser?.close();
});

// Two kinds of symbols on a fixture layer: three chairs and two tables.
async function plan(): Promise<number[]> {
  const d = await PDFDocument.create();
  const pg = d.addPage([600, 400]);
  const furn = d.context.register(d.context.obj({ Type: "OCG", Name: PDFString.of("A-FURN") }));
  const form = (w: number, h: number) => d.context.register(d.context.stream(`2 w 0 0 m ${w} 0 l ${w} ${h} l 0 ${h} l h S`, { Type: "XObject", Subtype: "Form", BBox: [0, 0, w, h] }));
  const res = pg.node.Resources() as PDFDict;
  res.set(PDFName.of("Properties"), d.context.obj({ F: furn }));
  res.set(PDFName.of("XObject"), d.context.obj({ Chair: form(20, 30), Table: form(60, 40) }));
  const put = (n: string, x: number, y: number) => `/OC /F BDC q 1 0 0 1 ${x} ${y} cm /${n} Do Q EMC`;
  pg.node.set(PDFName.of("Contents"), d.context.register(d.context.stream([put("Chair", 50, 300), put("Chair", 150, 300), put("Chair", 250, 300), put("Table", 50, 100), put("Table", 200, 100)].join("\n"))));
  d.catalog.set(PDFName.of("OCProperties"), d.context.obj({ OCGs: [furn], D: { ON: [furn], Order: [furn] } }));
  return [...(await d.save())];
}

describe.skipIf(!CHROMIUM)("the contact sheet in the browser", () => {
  it("has one 150-pixel cell per type with its sample drawn inside and the count caption", async () => {
    const got = await page.evaluate(async ({ bytes, origin }) => {
      const ai = (window as unknown as { BrsAi: any }).BrsAi;
      ai.configurePdfAssets({ workerSrc: `${origin}/build/pdf.worker.mjs`, cMapUrl: `${origin}/cmaps/`, standardFontDataUrl: `${origin}/standard_fonts/` });
      const doc = await ai.openPdf(new Uint8Array(bytes));
      const census = await ai.drawingCensus(doc);
      const canvas = (w: number, h: number) => Object.assign(document.createElement("canvas"), { width: w, height: h });
      const jpeg: Uint8Array = await ai.contactSheet(doc, census, canvas);
      const img = new Image();
      img.src = URL.createObjectURL(new Blob([jpeg as BlobPart], { type: "image/jpeg" }));
      await img.decode();
      const c = canvas(img.naturalWidth, img.naturalHeight);
      const ctx = c.getContext("2d")!;
      ctx.drawImage(img, 0, 0);
      // dark pixels in the drawing part of each cell (below the caption, inside the border)
      const ink = (x0: number) => {
        const d = ctx.getImageData(x0 + 20, 30, 110, 100).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i]! + d[i + 1]! + d[i + 2]! < 300) n++;
        return n;
      };
      return { types: census.types.map((t: any) => [t.id, t.count]), w: img.naturalWidth, h: img.naturalHeight, ink: [ink(0), ink(150), ink(300)], jpeg: jpeg[0] === 0xff && jpeg[1] === 0xd8 };
    }, { bytes: await plan(), origin: ORIGIN });
    expect(got.types).toEqual([["A", 3], ["B", 2]]);
    expect([got.w, got.h, got.jpeg]).toEqual([750, 150, true]);
    expect(got.ink[0]).toBeGreaterThan(50);
    expect(got.ink[1]).toBeGreaterThan(50);
    expect(got.ink[2]).toBeLessThan(5);
  }, 120_000);
});
