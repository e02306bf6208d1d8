// Reading room names drawn as strokes: each stroke-text line drawn alone on a canvas and read by the OCR engine,
// English first and Arabic second. OCR never fails the caller: no engine or a failed reading gives no text.
import type { StrokeSeg } from "./strokeText";
import type { StrokeTextLine } from "./client";

export interface OcrLine { s: string; h: number; x: number; y: number }
export interface Reading { text: string; confidence: number }
export interface OcrEngine { recognize(image: CanvasLike): Promise<Reading> }

export interface CanvasLike {
  width: number;
  height: number;
  getContext(kind: "2d"): CanvasContextLike | null;
}
export interface CanvasContextLike {
  fillStyle: string | CanvasGradient | CanvasPattern;
  strokeStyle: string | CanvasGradient | CanvasPattern;
  lineWidth: number;
  lineCap: CanvasLineCap;
  fillRect(x: number, y: number, w: number, h: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  stroke(): void;
}

export const ENGLISH = "eng";
export const ARABIC = "ara";
export const OCR_ASSETS = "/tesseract/";
export const MAX_LINES = 6;
const TEXT_PX = 48;
const MAX_W = 6000, MAX_H = 600;

// Letters and digits that noise and single strokes are read as.
const CONFUSABLE = new Set([..."Il1|iIoO0jJ"]);

export interface RasterPlan { width: number; height: number; scale: number; ox: number; oy: number }

// Text 48 px high with a margin of 0.4 of the height on every side; nothing over 6000 x 600 pixels.
export function rasterPlan(line: { x0: number; y0: number; x1: number; y1: number; h: number; vertical: boolean }): RasterPlan | null {
  const scale = TEXT_PX / Math.max(line.h, 0.1);
  const m = 0.4 * line.h;
  const along = line.vertical ? line.y1 - line.y0 : line.x1 - line.x0;
  const across = line.vertical ? line.x1 - line.x0 : line.y1 - line.y0;
  const width = Math.ceil((along + 2 * m) * scale), height = Math.ceil((across + 2 * m) * scale);
  if (width > MAX_W || height > MAX_H || width < 1 || height < 1) return null;
  return { width, height, scale, ox: m, oy: m };
}

// turn: 0 as drawn, 1 turned a quarter clockwise, -1 a quarter anticlockwise (vertical lines read across)
export function drawLine(canvas: CanvasLike, line: StrokeTextLine<StrokeSeg>, plan: RasterPlan, turn: 0 | 1 | -1): boolean {
  canvas.width = plan.width;
  canvas.height = plan.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) return false;
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, plan.width, plan.height);
  ctx.strokeStyle = "#000000";
  ctx.lineWidth = 3;
  ctx.lineCap = "round";
  const at = (x: number, y: number): [number, number] => {
    const u = x - line.x0, v = y - line.y0;
    const w = line.x1 - line.x0, h = line.y1 - line.y0;
    // turned so that the reading direction runs left to right
    const [a, b] = turn === 0 ? [u, v] : turn === 1 ? [h - v, u] : [v, w - u];
    return [(a + plan.ox) * plan.scale, (b + plan.oy) * plan.scale];
  };
  ctx.beginPath();
  for (const s of line.segs) {
    ctx.moveTo(...at(s.x0, s.y0));
    ctx.lineTo(...at(s.x1, s.y1));
  }
  ctx.stroke();
  return true;
}

const alnum = (s: string) => [...s].filter((c) => /[\p{L}\p{N}]/u.test(c));

export function acceptEnglish(r: Reading): boolean {
  const chars = alnum(r.text);
  if (!chars.length || chars.every((c) => CONFUSABLE.has(c))) return false;
  if (chars.length >= 2 && r.confidence >= 55) return true;
  const bare = r.text.replace(/\s+/g, "");
  return bare.length >= 4 && chars.length >= 0.6 * bare.length && r.confidence >= 30;
}

export function acceptArabic(r: Reading): boolean {
  return [...r.text].filter((c) => c >= "\u0621" && c <= "\u064a").length >= 2 && r.confidence >= 85;
}

export interface OcrDeps {
  engine(lang: string): Promise<OcrEngine | null>;
  canvas(): CanvasLike;
}

async function readAll(engine: OcrEngine, deps: OcrDeps, line: StrokeTextLine<StrokeSeg>, plan: RasterPlan): Promise<Reading | null> {
  let best: Reading | null = null;
  for (const turn of line.vertical ? ([1, -1] as const) : ([0] as const)) {
    const c = deps.canvas();
    if (!drawLine(c, line, plan, turn)) continue;
    try {
      const r = await engine.recognize(c);
      if (!best || r.confidence > best.confidence) best = r;
    } catch {
      // a failed reading gives no text for this orientation
    }
  }
  return best;
}

export async function readStrokeText(lines: readonly StrokeTextLine<StrokeSeg>[], inRegion: (x: number, y: number) => boolean, deps: OcrDeps, max = MAX_LINES): Promise<OcrLine[]> {
  const english = await deps.engine(ENGLISH).catch(() => null);
  if (!english) return [];
  const chosen = lines
    .map((l) => ({ l, x: (l.x0 + l.x1) / 2, y: (l.y0 + l.y1) / 2 }))
    .filter((c) => inRegion(c.x, c.y))
    .sort((a, b) => b.l.h - a.l.h)
    .slice(0, max);
  const out: OcrLine[] = [];
  for (const { l, x, y } of chosen) {
    const plan = rasterPlan(l);
    if (!plan) continue;
    let text: string | null = null;
    const en = await readAll(english, deps, l, plan);
    if (en && acceptEnglish(en)) text = en.text;
    else {
      const arabic = await deps.engine(ARABIC).catch(() => null);
      const ar = arabic ? await readAll(arabic, deps, l, plan) : null;
      if (ar && acceptArabic(ar)) text = ar.text;
    }
    const s = text?.replace(/\s+/g, " ").trim();
    if (s) out.push({ s, h: l.h, x, y });
  }
  return out;
}

// One engine per language, made on first use with the program's own files and kept; a failure gives none.
const engines = new Map<string, Promise<OcrEngine | null>>();

export function tesseractEngine(lang: string): Promise<OcrEngine | null> {
  let p = engines.get(lang);
  if (!p) {
    p = (async () => {
      try {
        const t = await import("tesseract.js");
        const w = await t.createWorker(lang, t.OEM.LSTM_ONLY, {
          workerPath: OCR_ASSETS + "worker.min.js",
          corePath: OCR_ASSETS,
          langPath: OCR_ASSETS,
          gzip: true,
          workerBlobURL: false,
          cacheMethod: "none",
        });
        await w.setParameters({ tessedit_pageseg_mode: t.PSM.SINGLE_LINE });
        return {
          async recognize(image: CanvasLike) {
            const r = await w.recognize(image as unknown as HTMLCanvasElement);
            return { text: r.data.text ?? "", confidence: r.data.confidence ?? 0 };
          },
        };
      } catch {
        return null;
      }
    })();
    engines.set(lang, p);
  }
  return p;
}

export const browserOcr: OcrDeps = {
  engine: tesseractEngine,
  canvas: () => document.createElement("canvas"),
};

// The stroke text of a page's segments read within a region.
export async function readStrokeTextOf(segs: readonly StrokeSeg[], inRegion: (x: number, y: number) => boolean, max = MAX_LINES, deps: OcrDeps = browserOcr): Promise<OcrLine[]> {
  const { strokeText } = await import("./client");
  return readStrokeText((await strokeText(segs)).lines, inRegion, deps, max);
}
