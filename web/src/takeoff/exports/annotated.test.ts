import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { degrees, PDFDocument } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { buildAnnotatedPdf, colourOf, legendPages, mapPoint, marksFromPositions, type AnnotatedItem, type LegendRow } from "./annotated";

const dir = mkdtempSync(path.join(tmpdir(), "brs-annot-"));

// A real one-pixel PNG, so that pdf-lib embeds a genuine picture for each legend page.
function tinyPng(): Uint8Array {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b: Buffer) => {
    let c = 0xffffffff;
    for (const x of b) c = crcTable[(c ^ x) & 255]! ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type), data]);
    const c = Buffer.alloc(4);
    c.writeUInt32BE(crc(td));
    return Buffer.concat([len, td, c]);
  };
  const ihdr = Buffer.from([0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0]);
  return new Uint8Array(Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(Buffer.from([0, 255, 255, 255]))), chunk("IEND", Buffer.alloc(0))]));
}

async function drawing(): Promise<Uint8Array> {
  const d = await PDFDocument.create();
  d.addPage([600, 400]);
  d.addPage([600, 400]).setRotation(degrees(90));
  d.addPage([300, 300]);
  return d.save();
}

function run(cmd: string, args: string[]): string {
  const r = spawnSync(cmd, args, { encoding: "utf8" });
  expect(r.status, r.stderr).toBe(0);
  return r.stdout;
}

// Words with their boxes as poppler shows the page (rotation applied, y down).
function words(file: string, page: number): { text: string; x: number; y: number }[] {
  const html = run("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), file, "-"]);
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)<\/word>/g)].map((m) => ({ text: m[3]!, x: Number(m[1]), y: Number(m[2]) }));
}

const item = (n: number, marks: AnnotatedItem["marks"] = []): AnnotatedItem => ({ n, desc: `بند ${n}`, qty: "12.5", unit: "م²", marks });

describe("annotated take-off PDF", { timeout: 60_000 }, () => {
  it.each([
    [0, [10, 20], [10, 380]],
    [90, [10, 20], [20, 10]],
    [180, [10, 20], [590, 20]],
    [270, [10, 20], [580, 390]],
  ])("rotation %s maps display (x, y) to user space", (rot, p, q) => {
    expect(mapPoint(p[0]!, p[1]!, 600, 400, rot)).toEqual(q);
  });

  it("copies only the marked pages in order, labels every mark, adds legend pages of 28 rows", async () => {
    const items: AnnotatedItem[] = Array.from({ length: 29 }, (_, i) => item(i + 1));
    items[0] = item(1, [{ page: 3, boxes: [[10, 10, 50, 50]], polys: [], lines: [] }, { page: 9, boxes: [[1, 1, 2, 2]], polys: [], lines: [] }]);
    items[1] = item(2, [{ page: 1, boxes: [], polys: [[[100, 100], [200, 100], [150, 180]]], lines: [[[300, 300], [400, 350]]] }]);
    const legends: LegendRow[][] = [];
    const bytes = await buildAnnotatedPdf(await drawing(), items, "plan.pdf", {
      legend: async (rows) => {
        legends.push([...rows]);
        return tinyPng();
      },
    });
    const file = path.join(dir, "a.pdf");
    writeFileSync(file, bytes);
    run("qpdf", ["--check", file]);
    const info = run("pdfinfo", [file]);
    // pages 1 and 3 of the drawing, then two legend pages
    expect(info).toMatch(/Pages:\s+4/);
    expect(run("pdfinfo", ["-f", "1", "-l", "4", file])).toMatch(/Page\s+4 size:\s+595\.28 x 841\.89/);
    expect(legends.map((r) => r.length)).toEqual([28, 1]);
    expect(words(file, 1).map((w) => w.text).sort()).toEqual(["2", "2"]);
    expect(words(file, 2).map((w) => w.text)).toEqual(["1"]);
    // the 11th item takes the first colour again
    expect(legends[0]![10]!.colour).toEqual(colourOf(0));
    expect(legends[0]![0]!.qty).toBe("12.5 م²");
  });

  it("a box at the top left of a turned page is drawn at the top left of the page as shown", async () => {
    const bytes = await buildAnnotatedPdf(await drawing(), [item(7, [{ page: 2, boxes: [[20, 30, 60, 60]], polys: [], lines: [] }])], "x", { legend: async () => tinyPng() });
    const file = path.join(dir, "r.pdf");
    writeFileSync(file, bytes);
    const [w] = words(file, 1);
    expect(w!.text).toBe("7");
    // the label sits on the box's top edge, near x = 40 of the shown page (400 wide)
    expect(w!.x).toBeGreaterThan(20);
    expect(w!.x).toBeLessThan(60);
    expect(w!.y).toBeLessThan(40);
  });

  it("legend descriptions are cut at 70 characters; normalised positions become marks", () => {
    const [rows] = legendPages([{ ...item(1), desc: "ا".repeat(75) }]);
    expect(rows![0]!.desc).toBe("ا".repeat(70) + "…");
    const m = marksFromPositions(1, 600, 400, [
      { type: "point", pts: [[0.5, 0.5]] },
      { type: "box", pts: [[0.5, 0.5], [0.25, 0.25]] },
      { type: "poly", pts: [[0, 0], [1, 0], [1, 1]] },
      { type: "line", pts: [[0, 0], [1, 1]] },
    ]);
    expect(m.boxes).toEqual([[300 - 400 / 120, 200 - 400 / 120, 300 + 400 / 120, 200 + 400 / 120], [150, 100, 300, 200]]);
    expect(m.polys).toEqual([[[0, 0], [600, 0], [600, 400]]]);
    expect(m.lines).toEqual([[[0, 0], [600, 400]]]);
  });

  it("a source that cannot be opened rejects", async () => {
    await expect(buildAnnotatedPdf(new TextEncoder().encode("not a pdf"), [item(1)], "x", { legend: async () => tinyPng() })).rejects.toThrow();
  });
});
