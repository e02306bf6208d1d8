// The text of a sheet: items with positions, run boxes, and the cleaned reading text sent to the
// analysis service as context.
import type { PageViewport } from "pdfjs-dist";
import type { TextItem as PdfTextItem } from "pdfjs-dist/types/src/display/api";
import type { PdfDoc } from "./document";
import { docPromiseCache } from "./cache";
import { TITLE_BLOCK_LABEL } from "./titles";

export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export type Crop = Box;
export const WHOLE_PAGE: Crop = { x0: 0, y0: 0, x1: 1, y1: 1 };

// A text item in PDF user space with what the rules need of PDF.js's item.
export interface TextItem {
  s: string;
  x: number;
  y: number;
  h: number;
  // The raw transform, width and font for the geometric readers.
  t: number[];
  w: number;
  font: string;
}

export interface TextRun {
  s: string;
  fk: string;
  box: Box;
}

export interface PageTextData {
  items: TextItem[];
  viewport: PageViewport;
}

const textCache = docPromiseCache<number, PageTextData>();

// Items with non-empty trimmed text, plus the scale-1 viewport; shared by every text reader.
export function pageTextData(doc: PdfDoc, page: number): Promise<PageTextData> {
  return textCache.get(doc, page, async () => {
    const p = await doc.getPage(page);
    const viewport = p.getViewport({ scale: 1 });
    const content = await p.getTextContent();
    const items: TextItem[] = [];
    for (const raw of content.items) {
      const it = raw as PdfTextItem;
      if (typeof it.str !== "string") continue;
      const s = it.str.trim();
      if (!s) continue;
      const t = it.transform;
      items.push({ s, x: t[4], y: t[5], h: Math.hypot(t[2], t[3]), t, w: it.width, font: it.fontName ?? "" });
    }
    return { items, viewport };
  });
}

function round1(v: number): number {
  return Math.round(v * 10) / 10;
}

// The rotated box of one item in viewport coordinates (top-left origin).
export function runOf(it: TextItem, viewport: Pick<PageViewport, "convertToViewportPoint">): TextRun {
  const t = it.t;
  const g = Math.hypot(t[2], t[3]) || 1;
  const v = it.w || g * it.s.length * 0.55;
  const len = Math.hypot(t[0], t[1]) || 1;
  const cos = t[0] / len;
  const sin = t[1] / len;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const [u, w] of [[-0.15 * g, -0.35 * g], [v + 0.15 * g, -0.35 * g], [v + 0.15 * g, 1.15 * g], [-0.15 * g, 1.15 * g]]) {
    const px = t[4] + u * cos - w * sin;
    const py = t[5] + u * sin + w * cos;
    const [vx, vy] = viewport.convertToViewportPoint(px, py);
    x0 = Math.min(x0, vx); y0 = Math.min(y0, vy); x1 = Math.max(x1, vx); y1 = Math.max(y1, vy);
  }
  return { s: it.s, fk: `${it.font}|${round1(g)}`, box: { x0, y0, x1, y1 } };
}

export async function pageTextRuns(doc: PdfDoc, page: number): Promise<TextRun[]> {
  const { items, viewport } = await pageTextData(doc, page);
  return items.map((it) => runOf(it, viewport));
}

export async function pageTextBoxes(doc: PdfDoc, page: number): Promise<Box[]> {
  return (await pageTextRuns(doc, page)).map((r) => r.box);
}

// Cuts to at most n UTF-16 units without leaving half of a surrogate pair behind.
export function cutText(s: string, n: number): string {
  if (s.length <= n) return s;
  let end = Math.max(0, n);
  const c = s.charCodeAt(end - 1);
  if (end > 0 && c >= 0xd800 && c <= 0xdbff) end -= 1;
  return s.slice(0, end);
}

const DOMAIN = new RegExp(
  ["door", "window", "plan", "schedule", "quantity", "qty", "total", "no\\.", "spec(?:ification)", "elevation", "section",
    "floor", "room", "wood", "glass", "alumin", "sliding", "hinge", "frame", "panel", "type", "dimension", "wall",
    "tile", "paint", "ceiling", "stair", "kitchen", "bath", "toilet", "bed", "living", "majlis", "store", "garage",
    "parking", "roof", "fence", "gate"].join("|"),
  "i",
);

// An item placed in fractions of the scale-1 viewport, top-left origin.
export interface PlacedText {
  s: string;
  fx: number;
  fy: number;
}

function inCrop(p: PlacedText, c: Crop): boolean {
  return p.fx >= c.x0 && p.fx <= c.x1 && p.fy >= c.y0 && p.fy <= c.y1;
}

export function readingText(placed: readonly PlacedText[], crop: Crop | undefined, limit = 2500): string {
  const labelXs = placed.filter((p) => TITLE_BLOCK_LABEL.test(p.s)).map((p) => p.fx).sort((a, b) => a - b);
  let edge = Infinity;
  if (labelXs.length >= 4 && labelXs[Math.floor(labelXs.length / 2)] > 0.75) {
    edge = labelXs[Math.floor(0.1 * labelXs.length)] - 0.01;
  }
  const kept = placed.filter((p) => p.fx < edge && (!crop || inCrop(p, crop)) && !TITLE_BLOCK_LABEL.test(p.s));
  kept.sort((a, b) => a.fy - b.fy);
  const rows: { y: number; cells: PlacedText[] }[] = [];
  for (const p of kept) {
    const row = rows.find((r) => Math.abs(r.y - p.fy) <= 0.004);
    if (row) row.cells.push(p);
    else rows.push({ y: p.fy, cells: [p] });
  }
  const counts = new Map<string, number>();
  for (const p of kept) {
    for (const w of p.s.match(/[A-Za-z]{3,}/g) ?? []) {
      const k = w.toLowerCase();
      counts.set(k, (counts.get(k) ?? 0) + 1);
    }
  }
  const boiler = new Set([...counts].filter(([w, n]) => n > 8 && !DOMAIN.test(w)).map(([w]) => w));
  const dropBoiler = (s: string) =>
    boiler.size ? s.replace(/[A-Za-z]{3,}/g, (w) => (boiler.has(w.toLowerCase()) ? "" : w)) : s;
  const lines = rows.map((r) =>
    r.cells
      .sort((a, b) => a.fx - b.fx)
      .map((c) => dropBoiler(c.s))
      .join(" ")
      .replace(/(?:\+966|(?<!\d)0)5\d{8}(?!\d)/g, "")
      .replace(/(?<!\d)\d{1,2}\/\d{1,2}\/\d{4}(?!\d)/g, "")
      .replace(/(?<!\d)\d{6}(?!\d)/g, "")
      .replace(/\s+/g, " ")
      .trim(),
  );
  const meaningful = lines.filter(
    (l) => l !== "" && (DOMAIN.test(l) || /[0-9\u0600-\u06FF]/.test(l) || !/^[A-Za-z.' -]+$/.test(l)),
  );
  const seen = new Map<string, number>();
  for (const l of meaningful) seen.set(l, (seen.get(l) ?? 0) + 1);
  const text = meaningful.filter((l) => seen.get(l)! <= 3).join("\n");
  return text.length > limit ? cutText(text, limit) + "…" : text;
}

export async function pageText(doc: PdfDoc, page: number, crop?: Crop, limit = 2500): Promise<string> {
  const { items, viewport } = await pageTextData(doc, page);
  const placed = items.map((it) => {
    const [vx, vy] = viewport.convertToViewportPoint(it.x, it.y);
    return { s: it.s, fx: vx / viewport.width, fy: vy / viewport.height };
  });
  return readingText(placed, crop, limit);
}
