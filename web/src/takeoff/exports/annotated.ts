// The review document of an AI take-off: the drawing's pages on which items were found, each
// position marked in its item's colour with the item's number, then A4 legend pages.
import { PDFDocument, rgb, StandardFonts, type PDFPage } from "pdf-lib";
import { translatorFor, type Language } from "../../i18n";

import type { AnnotatedItem, Pt } from "./annotatedMarks";

export type { AnnotatedItem, PageMarks, Pt } from "./annotatedMarks";
export { marksFromPositions } from "./annotatedMarks";

export const PALETTE: readonly [number, number, number][] = [
  [0.85, 0.11, 0.14], [0, 0.45, 0.8], [0, 0.6, 0.3], [0.9, 0.5, 0], [0.55, 0.2, 0.7],
  [0, 0.6, 0.65], [0.8, 0.2, 0.55], [0.45, 0.45, 0], [0.3, 0.3, 0.3], [0.65, 0.35, 0.15],
];
export const colourOf = (i: number) => PALETTE[((i % 10) + 10) % 10]!;
export const LEGEND_ROWS = 28;
const MAX_ITEMS = 5000;
const MAX_POINTS = 100_000;

/** Display coordinates (top-left origin, rotation applied) to the page's user space. */
export function mapPoint(x: number, y: number, w: number, h: number, rotation: number): Pt {
  const r = ((Math.round(rotation / 90) * 90) % 360 + 360) % 360;
  if (r === 90) return [y, x];
  if (r === 180) return [w - x, y];
  if (r === 270) return [w - y, h - x];
  return [x, h - y];
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const pts = (v: unknown): Pt[] => (Array.isArray(v) ? v.slice(0, MAX_POINTS).filter((p): p is Pt => Array.isArray(p) && finite(p[0]) && finite(p[1])) : []);

export interface LegendRow { n: number; colour: [number, number, number]; desc: string; qty: string }

/** The legend rows in pages of 28; descriptions longer than 70 characters are cut with "…". */
export function legendPages(items: readonly AnnotatedItem[]): LegendRow[][] {
  const rows = items.map((it, i): LegendRow => {
    const chars = [...String(it.desc ?? "")];
    return { n: it.n, colour: colourOf(i), desc: chars.length > 70 ? chars.slice(0, 70).join("") + "…" : chars.join(""), qty: `${it.qty} ${it.unit}`.trim() };
  });
  const out: LegendRow[][] = [];
  for (let i = 0; i < rows.length; i += LEGEND_ROWS) out.push(rows.slice(i, i + LEGEND_ROWS));
  return out;
}

export type CanvasFactory = (w: number, h: number) => HTMLCanvasElement;
const domCanvas: CanvasFactory = (w, h) => Object.assign(document.createElement("canvas"), { width: w, height: h });

const css = ([r, g, b]: readonly number[]) => `rgb(${Math.round(r! * 255)},${Math.round(g! * 255)},${Math.round(b! * 255)})`;

/** One legend page as PNG bytes: A4 at 150 dpi, right to left. */
export async function legendPng(rows: readonly LegendRow[], title: string, lang: Language, canvas: CanvasFactory = domCanvas): Promise<Uint8Array> {
  const t = translatorFor(lang).t;
  const W = 1240, H = 1754, M = 80;
  const c = canvas(W, H);
  const ctx = c.getContext("2d");
  if (!ctx) throw new Error(t("تعذّر رسم صفحة المفتاح."));
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, W, H);
  ctx.direction = "rtl";
  ctx.textAlign = "right";
  ctx.fillStyle = "#111111";
  ctx.font = "bold 40px Tahoma, sans-serif";
  ctx.fillText(t("مفتاح بنود الحصر"), W - M, 100);
  ctx.fillStyle = "#555555";
  ctx.font = "26px Tahoma, sans-serif";
  ctx.fillText(title, W - M, 150);
  rows.forEach((r, i) => {
    const y = 220 + i * 52;
    ctx.fillStyle = css(r.colour);
    ctx.fillRect(W - M - 60, y - 34, 60, 42);
    ctx.fillStyle = "#ffffff";
    ctx.font = "bold 26px Tahoma, sans-serif";
    ctx.textAlign = "center";
    ctx.fillText(String(r.n), W - M - 30, y - 4);
    ctx.fillStyle = "#111111";
    ctx.textAlign = "right";
    ctx.font = "24px Tahoma, sans-serif";
    ctx.fillText(r.desc, W - M - 80, y);
    ctx.textAlign = "left";
    ctx.direction = "ltr";
    ctx.fillText(r.qty, M, y);
    ctx.direction = "rtl";
    ctx.strokeStyle = "#e5e5e5";
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(M, y + 14);
    ctx.lineTo(W - M, y + 14);
    ctx.stroke();
  });
  ctx.fillStyle = "#888888";
  ctx.textAlign = "right";
  ctx.font = "20px Tahoma, sans-serif";
  ctx.fillText(t("المواضع من الحصر بالذكاء الاصطناعي، وقد تكون تقريبية. راجعها قبل الاعتماد."), W - M, H - M);
  const blob = await new Promise<Blob | null>((done) => c.toBlob(done, "image/png"));
  if (!blob) throw new Error(t("تعذّر ترميز صفحة المفتاح."));
  return new Uint8Array(await blob.arrayBuffer());
}

export interface AnnotatedOptions {
  lang?: Language;
  canvas?: CanvasFactory;
  /** Draws a legend page; the canvas drawing above by default. */
  legend?: (rows: readonly LegendRow[], title: string) => Promise<Uint8Array>;
}

function label(page: PDFPage, font: Awaited<ReturnType<PDFDocument["embedFont"]>>, text: string, x: number, y: number, d: number, colour: [number, number, number]): void {
  // (x, y) is the label point in user space; the tag sits above it
  const tw = font.widthOfTextAtSize(text, d);
  const w = tw + 0.5 * d, h = 1.25 * d;
  page.drawRectangle({ x: x - w / 2, y: y - 0.6 * d, width: w, height: h, color: rgb(...colour), opacity: 0.9 });
  page.drawText(text, { x: x - w / 2 + 0.25 * d, y: y - 0.35 * d, size: d, font, color: rgb(1, 1, 1) });
}

/** The annotated take-off PDF of the drawing: marked pages, then the legend. */
export async function buildAnnotatedPdf(pdfBytes: Uint8Array, items: readonly AnnotatedItem[], title: string, o: AnnotatedOptions = {}): Promise<Uint8Array> {
  const lang = o.lang ?? "ar";
  const src = await PDFDocument.load(pdfBytes, { ignoreEncryption: true, updateMetadata: false });
  const out = await PDFDocument.create();
  const font = await out.embedFont(StandardFonts.HelveticaBold);
  const list = items.slice(0, MAX_ITEMS);
  const count = src.getPageCount();
  const wanted = [...new Set(list.flatMap((it) => (Array.isArray(it.marks) ? it.marks : []).map((m) => m?.page)))]
    .filter((p): p is number => Number.isInteger(p) && p >= 1 && p <= count)
    .sort((a, b) => a - b);
  const copied = await out.copyPages(src, wanted.map((p) => p - 1));
  const pageOf = new Map<number, PDFPage>();
  copied.forEach((p, i) => pageOf.set(wanted[i]!, out.addPage(p)));

  list.forEach((it, i) => {
    const colour = colourOf(i);
    const col = rgb(...colour);
    for (const mk of Array.isArray(it.marks) ? it.marks : []) {
      const page = pageOf.get(mk?.page);
      if (!page) continue;
      const { width: w, height: h } = page.getMediaBox();
      const rot = page.getRotation().angle;
      const s = Math.min(w, h);
      const B = Math.max(1.2, s / 400);
      const d = Math.max(7, s / 90);
      const map = (p: Pt) => mapPoint(p[0], p[1], w, h, rot);
      const text = String(it.n);
      for (const b of Array.isArray(mk.boxes) ? mk.boxes : []) {
        if (!Array.isArray(b) || b.length !== 4 || !b.every(finite)) continue;
        const a = map([b[0], b[1]]), c = map([b[2], b[3]]);
        page.drawRectangle({
          x: Math.min(a[0], c[0]), y: Math.min(a[1], c[1]), width: Math.abs(c[0] - a[0]), height: Math.abs(c[1] - a[1]),
          borderColor: col, borderWidth: B, borderOpacity: 0.9, color: col, opacity: 0.12,
        });
        const l = map([(b[0] + b[2]) / 2, b[1]]);
        label(page, font, text, l[0], l[1], d, colour);
      }
      for (const poly of Array.isArray(mk.polys) ? mk.polys : []) {
        const p = pts(poly);
        if (p.length < 2) continue;
        const m = p.map(map);
        // drawSvgPath flips y: give it the points as y-down from the page top
        const svg = m.map((q, k) => `${k === 0 ? "M" : "L"}${q[0]} ${h - q[1]}`).join(" ") + " Z";
        page.drawSvgPath(svg, { x: 0, y: h, borderColor: col, borderWidth: B, borderOpacity: 0.9, color: col, opacity: 0.1 });
        const cx = p.reduce((s2, q) => s2 + q[0], 0) / p.length, cy = p.reduce((s2, q) => s2 + q[1], 0) / p.length;
        const l = map([cx, cy]);
        label(page, font, text, l[0], l[1], d, colour);
      }
      for (const line of Array.isArray(mk.lines) ? mk.lines : []) {
        const p = pts(line);
        if (p.length < 2) continue;
        const m = p.map(map);
        for (let k = 1; k < m.length; k++) {
          page.drawLine({ start: { x: m[k - 1]![0], y: m[k - 1]![1] }, end: { x: m[k]![0], y: m[k]![1] }, thickness: 1.6 * B, color: col, opacity: 0.85 });
        }
        label(page, font, text, m[0]![0], m[0]![1], d, colour);
      }
    }
  });

  const legend = o.legend ?? ((rows, t) => legendPng(rows, t, lang, o.canvas));
  for (const rows of legendPages(list)) {
    const png = await out.embedPng(await legend(rows, title));
    out.addPage([595.28, 841.89]).drawImage(png, { x: 0, y: 0, width: 595.28, height: 841.89 });
  }
  return out.save({ useObjectStreams: true });
}
