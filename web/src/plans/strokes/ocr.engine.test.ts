// Stroke text read by the real OCR engine: segments found as text, each line drawn on a canvas (here a small
// software one written out as PNG) and recognised by tesseract with the program's English data.
import { deflateSync } from "node:zlib";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createWorker } from "tesseract.js";
import { afterAll, describe, expect, it } from "vitest";
import { StrokeTextFinder } from "./client";
import { readStrokeText, type CanvasContextLike, type CanvasLike, type OcrEngine } from "./ocr";
import { MM, type StrokeSeg } from "./strokeText";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "..");

class SoftCanvas implements CanvasLike {
  width = 0;
  height = 0;
  px = new Uint8Array(0);
  private path: number[][] = [];
  getContext(): CanvasContextLike {
    const c = this;
    return {
      fillStyle: "", strokeStyle: "", lineWidth: 1, lineCap: "round",
      fillRect() { c.px = new Uint8Array(c.width * c.height).fill(255); },
      beginPath() { c.path = []; },
      moveTo(x, y) { c.path.push([x, y]); },
      lineTo(x, y) { c.path[c.path.length - 1].push(x, y); },
      stroke() {
        const r = this.lineWidth / 2;
        for (const [x0, y0, x1, y1] of c.path) {
          if (x1 === undefined) continue;
          const n = Math.ceil(Math.hypot(x1 - x0, y1 - y0) * 2) + 1;
          for (let k = 0; k <= n; k++) {
            const x = x0 + ((x1 - x0) * k) / n, y = y0 + ((y1 - y0) * k) / n;
            for (let dx = -r; dx <= r; dx += 0.5) for (let dy = -r; dy <= r; dy += 0.5) {
              const xi = Math.round(x + dx), yi = Math.round(y + dy);
              if (xi >= 0 && yi >= 0 && xi < c.width && yi < c.height) c.px[yi * c.width + xi] = 0;
            }
          }
        }
      },
    };
  }
  png(): Buffer {
    const w = this.width, h = this.height;
    const raw = Buffer.alloc((w + 1) * h);
    for (let y = 0; y < h; y++) Buffer.from(this.px.buffer, y * w, w).copy(raw, y * (w + 1) + 1);
    const table = Array.from({ length: 256 }, (_, n) => { let c = n; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
    const crc = (b: Buffer) => { let r = 0xffffffff; for (const x of b) r = table[(r ^ x) & 255] ^ (r >>> 8); return (r ^ 0xffffffff) >>> 0; };
    const chunk = (type: string, data: Buffer) => {
      const td = Buffer.concat([Buffer.from(type), data]);
      const out = Buffer.alloc(12 + data.length);
      out.writeUInt32BE(data.length, 0); td.copy(out, 4); out.writeUInt32BE(crc(td), 8 + data.length);
      return out;
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 0;
    return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
  }
}

const FONT: Record<string, number[][]> = {
  E: [[0, 0, 0, 1], [0, 0, 0.6, 0], [0, 0.5, 0.45, 0.5], [0, 1, 0.6, 1]], L: [[0, 0, 0, 1], [0, 1, 0.6, 1]], T: [[0, 0, 0.6, 0], [0.3, 0, 0.3, 1]],
  H: [[0, 0, 0, 1], [0.6, 0, 0.6, 1], [0, 0.5, 0.6, 0.5]], F: [[0, 0, 0, 1], [0, 0, 0.6, 0], [0, 0.5, 0.45, 0.5]], A: [[0, 1, 0.3, 0], [0.3, 0, 0.6, 1], [0.15, 0.5, 0.45, 0.5]],
  K: [[0, 0, 0, 1], [0, 0.5, 0.6, 0], [0, 0.5, 0.6, 1]],
};
const word = (s: string, x: number, y: number, h: number): StrokeSeg[] =>
  [...s].flatMap((ch, k) => FONT[ch].map(([a, b, c, d]) => ({ x0: x + k * 0.9 * h + a * h, y0: y + b * h, x1: x + k * 0.9 * h + c * h, y1: y + d * h, lw: 0.25 })));

let worker: Awaited<ReturnType<typeof createWorker>> | null = null;
afterAll(async () => { await worker?.terminate(); });

describe("stroke text read by the OCR engine", () => {
  it("reads a line drawn as strokes and leaves a second line outside the region", async () => {
    worker = await createWorker("eng", 1, { langPath: path.join(web, "node_modules", "@tesseract.js-data", "eng", "4.0.0_best_int"), gzip: true, cacheMethod: "none" });
    await worker.setParameters({ tessedit_pageseg_mode: "7" as never });
    const engine: OcrEngine = { recognize: async (c) => {
      const r = await worker!.recognize((c as SoftCanvas).png());
      return { text: r.data.text, confidence: r.data.confidence };
    } };
    const segs = [...word("THEFLAK", 100, 100, 3 * MM), ...word("HALT", 100, 400, 3 * MM), { x0: 0, y0: 0, x1: 900, y1: 0, lw: 1 }];
    const found = await new StrokeTextFinder(() => null).find(segs);
    expect(found.lines).toHaveLength(2);
    const read = await readStrokeText(found.lines, (_, y) => y < 300, { engine: async (lang) => (lang === "eng" ? engine : null), canvas: () => new SoftCanvas() });
    expect(read.map((l) => l.s)).toEqual(["THEFLAK"]);
    expect(read[0].h).toBeCloseTo(3 * MM);
  }, 60_000);
});
