// The take-off PDF and the annotated PDF drawn on the browser's own canvas, read back with poppler.
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path, { resolve } from "node:path";
import { PDFDocument } from "pdf-lib";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser, type Page } from "playwright-core";
import { bundle, CHROMIUM, CHROMIUM_ARGS } from "./browserBundle.testing";
import { SAMPLE, SCALE } from "./testItems";

const dir = mkdtempSync(path.join(tmpdir(), "brs-tkpdf-"));
let browser: Browser;
let page: Page;

beforeAll(async () => {
  if (!CHROMIUM) return;
  const code = await bundle(resolve(__dirname, "browserEntry.testing.ts"), "BrsTk");
  browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
  page = await browser.newPage();
  await page.setContent("<body></body>");
  await page.addScriptTag({ content: code });
}, 180_000);

afterAll(async () => {
  await browser?.close();
});

function run(cmd: string, args: string[]): string {
  // unzip prints non-ASCII entry names as #U escapes unless the locale is UTF-8 (a fresh machine has none set)
  const r = spawnSync(cmd, args, { encoding: "utf8", env: { ...process.env, LC_ALL: "C.UTF-8" } });
  expect(r.status, r.stderr).toBe(0);
  return r.stdout;
}

const save = (name: string, bytes: number[]) => {
  const file = path.join(dir, name);
  writeFileSync(file, Uint8Array.from(bytes));
  return file;
};

interface Out { files: { name: string; bytes: number[] }[]; zip: number[] | null; csv: string | null; reduced: boolean; error?: string }

async function exportPdf(opts: Record<string, unknown>, source?: number[]): Promise<Out> {
  return page.evaluate(async ({ meas, opts, scale, source }) => {
    const tk = (window as unknown as { BrsTk: any }).BrsTk;
    const canvas = (w: number, h: number) => Object.assign(document.createElement("canvas"), { width: w, height: h });
    try {
      const items = tk.exportItems(meas, { scaleOf: () => scale });
      const sheets = [{ page: 1, title: "مسقط: أرضي", width: 842, height: 595, scale, rotation: 0 }, { page: 2, title: "الأول", width: 842, height: 595, scale, rotation: 0 }];
      const r = await tk.buildSheetsPdf({
        sheets, items, dims: [{ page: 1, kind: "lin", a: [100, 500], b: [383.46, 500], c: [0, 0] }], opts: tk.readPdfOptions(JSON.stringify(opts)), lang: "ar",
        project: "فيلا", date: "2026-12-31", company: "شركة", hiddenLayers: [], tableRows: [
          { code: "D1", name: "باب", description: "باب خشب", quantity: 3, unit: "عدد", place: "", division: "arch", note: "", breakdown: "" },
        ], divisionOrder: [], fadePct: 40,
      }, {
        render: async (_p: number, px: number) => {
          const c = canvas(px, Math.round((px * 595) / 842));
          const ctx = c.getContext("2d")!;
          ctx.fillStyle = "#fff";
          ctx.fillRect(0, 0, c.width, c.height);
          ctx.fillStyle = "#000";
          ctx.fillRect(0, 0, c.width / 2, c.height / 2); // ink in the top-left quarter
          return c;
        },
        canvas,
        source: source ? async () => new Uint8Array(source) : undefined,
      });
      return { files: r.files.map((f: any) => ({ name: f.name, bytes: [...f.bytes] })), zip: r.zip ? [...r.zip.bytes] : null, csv: r.csv?.text ?? null, reduced: r.reduced };
    } catch (e) {
      return { files: [], zip: null, csv: null, reduced: false, error: String((e as Error).stack ?? e) };
    }
  }, { meas: SAMPLE, opts, scale: SCALE, source });
}

describe.skipIf(!CHROMIUM)("take-off PDF in the browser", () => {
  it("one PDF: a page per sheet with its printable codes as text, table pages, page numbers and the CSV", async () => {
    const out = await exportPdf({ quality: "draft", table: true, marksCsv: true, codes: true, fadeBase: true });
    expect(out.error).toBeUndefined();
    expect(out.files.map((f) => f.name)).toEqual(["مسقط  أرضي - حصر.pdf"]);
    const file = save("one.pdf", out.files[0]!.bytes);
    run("qpdf", ["--check", file]);
    expect(run("pdfinfo", [file])).toMatch(/Pages:\s+3/);
    // the turned code comes out a letter a line: spaces are dropped before counting
    const text = run("pdftotext", ["-raw", "-f", "1", "-l", "1", file, "-"]).replace(/\s+/g, "");
    // three doors on sheet 1: the code is printed at each; the Arabic code of the lamps is not
    expect(text.match(/D1/g)).toHaveLength(3);
    expect(run("pdftotext", ["-f", "2", "-l", "2", file, "-"])).not.toMatch(/D1/);
    expect(run("pdfinfo", ["-f", "3", "-l", "3", file])).toMatch(/Page\s+3 size:\s+842 x 595/);
    const csv = out.csv!.split("\r\n");
    expect(csv[0]).toBe("\uFEFFfloor,page,code,item,x,y,rotation");
    expect(csv.slice(1, 5)).toEqual([
      "فيلا › الأرضي,1,D1,باب خشب,120.00,120.00,0.00",
      "فيلا › الأرضي,1,D1,باب خشب,130.00,130.00,-45.00",
      "فيلا › الأرضي,1,D1,باب خشب,500.00,500.00,0.00",
      'فيلا › الأول,2,إنارة,"سبوت, ""LED""",200.00,220.00,0.00',
    ]);
  }, 120_000);

  it("one PDF per sheet in a ZIP, fitted on A3, with the file column in the CSV", async () => {
    const out = await exportPdf({ quality: "normal", files: "each", paper: "A3", marksCsv: true, margin: 0 });
    expect(out.error).toBeUndefined();
    expect(out.files.map((f) => f.name)).toEqual(["01 مسقط  أرضي.pdf", "02 الأول.pdf"]);
    const zip = save("each.zip", out.zip!);
    expect(run("unzip", ["-Z1", zip]).trim().split("\n")).toEqual(["01 مسقط  أرضي.pdf", "02 الأول.pdf"]);
    const first = save("each1.pdf", out.files[0]!.bytes);
    expect(run("pdfinfo", [first])).toMatch(/Page size:\s+1191 x 842/);
    const row = out.csv!.split("\r\n")[1]!.split(",");
    // sheet point 120 lands at 120 × 1191 / 842 on the A3 page
    expect(Number(row[4])).toBeCloseTo((120 * 1191) / 842, 1);
    expect(row[1]).toBe("1");
    expect(row.at(-1)).toBe("01 مسقط  أرضي.pdf");
  }, 120_000);

  it("vector quality copies the source page and draws the marks over it", async () => {
    const src = await PDFDocument.create();
    for (let i = 0; i < 2; i++) src.addPage([842, 595]).drawText(`SHEET ${i + 1}`, { x: 300, y: 300, size: 20 });
    const out = await exportPdf({ quality: "vector", key: "off", header: false }, [...(await src.save())]);
    expect(out.error).toBeUndefined();
    const file = save("vector.pdf", out.files[0]!.bytes);
    const text = run("pdftotext", [file, "-"]);
    expect(text).toMatch(/SHEET 1/);
    expect(text).toMatch(/SHEET 2/);
  }, 120_000);

  it("the annotated PDF's legend pages are A4 pictures of 1240 × 1754 pixels", async () => {
    const src = await PDFDocument.create();
    src.addPage([600, 400]);
    const bytes: number[] = await page.evaluate(async (pdf) => {
      const tk = (window as unknown as { BrsTk: any }).BrsTk;
      const items = Array.from({ length: 30 }, (_, i) => ({ n: i + 1, desc: `بند ${i + 1}`, qty: "4", unit: "م²", marks: i === 0 ? [{ page: 1, boxes: [[10, 10, 40, 40]], polys: [], lines: [] }] : [] }));
      return [...(await tk.buildAnnotatedPdf(new Uint8Array(pdf), items, "plan.pdf"))];
    }, [...(await src.save())]);
    const file = save("annot.pdf", bytes);
    run("qpdf", ["--check", file]);
    expect(run("pdfinfo", [file])).toMatch(/Pages:\s+3/);
    const images = run("pdfimages", ["-list", file]).split("\n").slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/).slice(0, 5));
    expect(images.map((r) => [r[0], r[3], r[4]])).toEqual([["2", "1240", "1754"], ["3", "1240", "1754"]]);
  }, 120_000);
});
