import { describe, expect, it } from "vitest";
import type { StrokeTextLine } from "./client";
import { acceptArabic, acceptEnglish, rasterPlan, readStrokeText, type CanvasLike, type OcrDeps, type Reading } from "./ocr";
import type { StrokeSeg } from "./strokeText";

const line = (x0: number, y0: number, x1: number, y1: number, h: number, vertical = false): StrokeTextLine<StrokeSeg> => ({
  x0, y0, x1, y1, h, vertical, segs: [{ x0, y0, x1, y1 }, { x0: x1, y0, x1: x0, y1 }],
});

function recorder() {
  const drawn: number[][] = [];
  const canvas: CanvasLike & { drawn: number[][] } = {
    width: 0, height: 0, drawn,
    getContext: () => ({
      fillStyle: "", strokeStyle: "", lineWidth: 0, lineCap: "butt",
      fillRect() {}, beginPath() {}, stroke() {},
      moveTo(x: number, y: number) { drawn.push([x, y]); },
      lineTo(x: number, y: number) { drawn.push([x, y]); },
    }),
  };
  return canvas;
}

function deps(en: Reading[] | null, ar: Reading | null, log: string[] = []): OcrDeps {
  let k = 0;
  return {
    engine: async (lang) => {
      if (lang === "eng") return en ? { recognize: async (c) => { log.push(`eng ${c.width}x${c.height}`); return en[k++ % en.length]; } } : null;
      return ar ? { recognize: async () => { log.push("ara"); return ar; } } : null;
    },
    canvas: recorder,
  };
}

describe("reading stroke text", () => {
  it.each([
    [{ text: "KITCHEN", confidence: 70 }, true],
    [{ text: "Il", confidence: 60 }, false],
    [{ text: "B2", confidence: 60 }, true],
    [{ text: "B2", confidence: 40 }, false],
    [{ text: "WC 12", confidence: 35 }, true],
    [{ text: "~*-/", confidence: 90 }, false],
  ])("English %j accepted: %s", (r, ok) => expect(acceptEnglish(r)).toBe(ok));

  it.each([
    [{ text: "مطبخ", confidence: 90 }, true],
    [{ text: "مطبخ", confidence: 80 }, false],
    [{ text: "م", confidence: 95 }, false],
  ])("Arabic %j accepted: %s", (r, ok) => expect(acceptArabic(r)).toBe(ok));

  it("plans text 48 px high with margins and refuses huge canvases", () => {
    expect(rasterPlan(line(0, 0, 100, 10, 10))).toEqual({ width: Math.ceil((100 + 8) * 4.8), height: Math.ceil((10 + 8) * 4.8), scale: 4.8, ox: 4, oy: 4 });
    expect(rasterPlan(line(0, 0, 2000, 10, 10))).toBeNull();
    expect(rasterPlan(line(0, 0, 10, 100, 10, true))!.width).toBe(Math.ceil(108 * 4.8));
  });

  it("reads the tallest lines in the region, falls back to Arabic, and reads vertical lines both ways", async () => {
    const lines = [line(0, 0, 50, 5, 5), line(0, 20, 60, 28, 8), line(500, 0, 560, 8, 8), line(0, 40, 8, 90, 8, true)];
    const log: string[] = [];
    const r = await readStrokeText(lines, (x) => x < 200, deps([{ text: " LIVING  ROOM ", confidence: 80 }], null, log));
    expect(r.map((l) => l.s)).toEqual(["LIVING ROOM", "LIVING ROOM", "LIVING ROOM"]);
    expect(r[0]).toMatchObject({ h: 8, x: 30, y: 24 });
    // the vertical line was drawn twice
    expect(log).toHaveLength(4);
    const ar = await readStrokeText([line(0, 0, 50, 5, 5)], () => true, deps([{ text: "ll", confidence: 60 }], { text: "غرفة", confidence: 90 }));
    expect(ar.map((l) => l.s)).toEqual(["غرفة"]);
    const weak = await readStrokeText([line(0, 0, 50, 5, 5)], () => true, deps([{ text: "ll", confidence: 60 }], { text: "غرفة", confidence: 80 }));
    expect(weak).toEqual([]);
    expect(await readStrokeText(lines, () => true, deps(null, null))).toEqual([]);
    const many = Array.from({ length: 10 }, (_, i) => line(0, i * 20, 50, i * 20 + 5, 5 + i));
    expect((await readStrokeText(many, () => true, deps([{ text: "ROOM", confidence: 90 }], null))).map((l) => l.h)).toEqual([14, 13, 12, 11, 10, 9]);
  });

  it("gives no text when recognition fails", async () => {
    const failing: OcrDeps = { engine: async () => ({ recognize: async () => { throw new Error("x"); } }), canvas: recorder };
    expect(await readStrokeText([line(0, 0, 50, 5, 5)], () => true, failing)).toEqual([]);
  });
});
