import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { PDF_MAX_BYTES, PDF_MAX_PAGES, subsetPdf, toBase64 } from "./subset";

const dir = mkdtempSync(path.join(tmpdir(), "brs-subset-"));

async function source(n: number): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.setTitle("Source plans");
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 1; i <= n; i++) doc.addPage([300 + i, 200]).drawText(`Sheet number ${i}`, { x: 20, y: 100, size: 14, font });
  return doc.save();
}

describe("page subsets for upload", () => {
  it("copies pages in the given order into a valid PDF", async () => {
    const r = await subsetPdf(await source(3), [3, 1], "plans-part.pdf");
    expect(r.name).toBe("plans-part.pdf");
    const bytes = Buffer.from(r.data, "base64");
    expect(bytes.length).toBe(r.size);
    const file = path.join(dir, "subset.pdf");
    writeFileSync(file, bytes);
    expect(spawnSync("qpdf", ["--check", file], { encoding: "utf8" }).status).toBe(0);
    const pages = spawnSync("qpdf", ["--show-npages", file], { encoding: "utf8" });
    expect(pages.stdout.trim()).toBe("2");
    const first = spawnSync("pdftotext", ["-f", "1", "-l", "1", file, "-"], { encoding: "utf8" }).stdout;
    const second = spawnSync("pdftotext", ["-f", "2", "-l", "2", file, "-"], { encoding: "utf8" }).stdout;
    expect(first).toContain("Sheet number 3");
    expect(second).toContain("Sheet number 1");
  });

  it("refuses pages outside the document and encodes long data in one piece", async () => {
    await expect(subsetPdf(await source(2), [3], "x.pdf")).rejects.toThrow(RangeError);
    await expect(subsetPdf(await source(2), [0], "x.pdf")).rejects.toThrow(RangeError);
    const bytes = Uint8Array.from({ length: 100_001 }, (_, i) => (i * 7) % 256);
    expect(Buffer.from(toBase64(bytes), "base64").equals(Buffer.from(bytes))).toBe(true);
    expect([PDF_MAX_PAGES, PDF_MAX_BYTES]).toEqual([40, 25 * 1024 * 1024]);
  });
});
