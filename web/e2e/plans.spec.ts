// PDF drawings in the real page served by the test host: PDF.js, its worker, character maps and
// fonts under the page's own content security policy, and rendering with hidden layers and skip sets.
import { readFileSync, mkdtempSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build, type Rollup } from "vite";
import { makePdf, text, webRoot } from "../src/plans/testing/pdfFixtures";
import { expect, test } from "./fixtures";

// The checks are bundled like the page (same base rules) and served under /__plans/ of the test host's origin.
const files = new Map<string, { body: Buffer | string; type: string }>();

test.beforeAll(async () => {
  const out = (await build({
    root: webRoot, configFile: false, base: "/__plans/", logLevel: "silent",
    build: { write: false, assetsInlineLimit: 0, modulePreload: false, target: "es2022",
      rollupOptions: { input: resolve(webRoot, "e2e/plans/plansCheck.ts"), output: { entryFileNames: "plans-check.js" } } },
  })) as Rollup.RollupOutput;
  for (const o of out.output) {
    const body = o.type === "chunk" ? o.code : Buffer.from(o.source);
    files.set(`/__plans/${o.fileName}`, { body, type: o.fileName.endsWith("js") || o.fileName.endsWith("mjs") ? "text/javascript" : "application/octet-stream" });
  }
});

let problems: string[] = [];

test.beforeEach(async ({ page, baseURL }) => {
  problems = [];
  // A refusal by the content security policy, a fake-worker fallback or a missing asset shows up here.
  page.on("console", (m) => ["error", "warning"].includes(m.type()) && !m.text().startsWith("Failed to load resource") && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(e.message));
  // A command's failure answer (/ipc/...) is a value the page handles, not a broken asset.
  page.on("response", (r) => r.status() >= 400 && !new URL(r.url()).pathname.startsWith("/ipc/") &&
    problems.push(`${r.status()} ${r.url()}`));
  const pkg = resolve(webRoot, "node_modules", "pdfjs-dist");
  await page.route(`${baseURL}__plans/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    const m = /^\/__plans\/pdfjs\/(cmaps|standard_fonts)\/([\w.-]+)$/.exec(path);
    if (m) return route.fulfill({ body: readFileSync(join(pkg, m[1], m[2])), contentType: "application/octet-stream" });
    const f = files.get(path);
    return f ? route.fulfill({ body: f.body, contentType: f.type }) : route.fulfill({ status: 404, body: "" });
  });
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.addScriptTag({ url: "/__plans/plans-check.js", type: "module" });
  await page.waitForFunction(() => "__plans" in window);
});

test.afterEach(() => {
  expect(problems).toEqual([]);
});

const b64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");
type Plans = {
  open(b: string): Promise<{ id: number } | { code: string }>;
  inked(id: number, size: number, pts: [number, number][], hidden?: string[], skip?: unknown): Promise<boolean[]>;
  infos(id: number, cad?: string): Promise<{ title: string; suggested: boolean }[]>;
  layers(id: number): Promise<{ id: string; name: string; visible: boolean }[]>;
  segments(id: number): Promise<{ x0: number; y0: number; x1: number; y1: number; oc?: string }[]>;
  textBoxes(id: number): Promise<{ x0: number; y0: number; x1: number; y1: number }[]>;
};

async function openIn(page: import("@playwright/test").Page, bytes: Uint8Array): Promise<number> {
  const r = await page.evaluate((b) => (window as unknown as { __plans: Plans }).__plans.open(b), b64(bytes));
  if (!("id" in r)) throw new Error(`open failed: ${JSON.stringify(r)}`);
  return r.id;
}

test("a protected PDF gives its own error and a broken one the unreadable error", async ({ page }) => {
  const dir = mkdtempSync(join(tmpdir(), "brs-e2e-pdf-"));
  writeFileSync(join(dir, "plain.pdf"), await makePdf([{ content: text("FLOOR PLAN", 100, 100) }]));
  execFileSync("qpdf", ["--encrypt", "u", "o", "256", "--", join(dir, "plain.pdf"), join(dir, "locked.pdf")]);
  const codes = await page.evaluate(async ([locked, junk]) => {
    const p = (window as unknown as { __plans: Plans }).__plans;
    return [await p.open(locked), await p.open(junk)].map((r) => ("code" in r ? r.code : "opened"));
  }, [b64(readFileSync(join(dir, "locked.pdf"))), b64(new TextEncoder().encode("%PDF-1.7 nothing"))]);
  expect(codes).toEqual(["pdf_protected", "pdf_unreadable"]);
});

test("CAD sheets get the drawing's title, numbered, with text read through the page's own font data", async ({ page }) => {
  const id = await openIn(page, await makePdf([{ content: text("Layout1", 100, 100) }, { content: text("Model", 100, 100) }]));
  const infos = await page.evaluate(([i]) => (window as unknown as { __plans: Plans }).__plans.infos(i, "Villa__02.dxf"), [id]);
  expect(infos.map((x) => x.title)).toEqual(["Villa 02 (1)", "Villa 02 (2)"]);
});

test("renders line work, leaves out a hidden layer and the segments of a skip set", async ({ page }) => {
  const H = 842;
  const id = await openIn(page, await makePdf([{
    content: "4 w /OC /L0 BDC 100 100 m 500 100 l S EMC /OC /L1 BDC 100 300 m 500 300 l S EMC 100 500 300 200 re S",
  }], { layers: [{ name: "A-WALL" }, { name: "A-ANNO-DIMS" }] }));
  const layers = await page.evaluate(([i]) => (window as unknown as { __plans: Plans }).__plans.layers(i), [id]);
  expect(layers.map((l) => l.name)).toEqual(["A-WALL", "A-ANNO-DIMS"]);
  const dims = layers[1].id;
  // Points on the wall line, the dimension line, the rectangle's bottom and top sides.
  const pts: [number, number][] = [[300, H - 100], [300, H - 300], [250, H - 500], [250, H - 700]];
  const inked = (hidden?: string[], skip?: unknown) =>
    page.evaluate(([i, p, h, s]) => (window as unknown as { __plans: Plans }).__plans.inked(i as number, 1190, p as [number, number][], h as string[], s), [id, pts, hidden, skip] as const);
  expect(await inked()).toEqual([true, true, true, true]);
  expect(await inked([dims])).toEqual([true, false, true, true]);
  const bottom = { x0: 100, y0: H - 500, x1: 400, y1: H - 500 };
  expect(await inked(undefined, { segs: [bottom], textBoxes: [], images: [] })).toEqual([true, true, false, true]);
  const segs = await page.evaluate(([i]) => (window as unknown as { __plans: Plans }).__plans.segments(i), [id]);
  expect(segs).toHaveLength(6);
});

test("leaves the lettering out when its text boxes are skipped, and keeps the lines", async ({ page }) => {
  const H = 842;
  const id = await openIn(page, await makePdf([{ content: text("IIIIIIII", 100, 400, 40) + "4 w 100 200 m 500 200 l S" }]));
  const boxes = await page.evaluate(([i]) => (window as unknown as { __plans: Plans }).__plans.textBoxes(i), [id]);
  expect(boxes).toHaveLength(1);
  // The first stroke of the first "I", and the line.
  const pts: [number, number][] = [[103, H - 415], [300, H - 200]];
  const inked = (skip?: unknown) =>
    page.evaluate(([i, p, s]) => (window as unknown as { __plans: Plans }).__plans.inked(i as number, 1190, p as [number, number][], undefined, s), [id, pts, skip] as const);
  expect(await inked()).toEqual([true, true]);
  expect(await inked({ segs: [], textBoxes: boxes, images: [] })).toEqual([false, true]);
});
