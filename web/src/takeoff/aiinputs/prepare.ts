// What goes with a drawing to the AI take-off: one PDF of the chosen files, the focus, the city,
// the drawing census with its facts and warnings, and the contact sheet of the symbol types.
// The analysis screens call `prepareAiInputs` and send what it answers.
import { translatorFor, type Language } from "../../i18n";
import { openPdf, renderPage, type PdfDoc } from "../../plans/pdf";
import { assembleInputs, type Assembled, type InputFile } from "./assemble";
import type { Census } from "./census";
import { focusPayload, knownCity, type Focus, type FocusPayload } from "./focus";
import { drawingCensus, factsText } from "./read";
import { planWarnings, type InputKind, type Warning } from "./warnings";

export interface PreparedInputs {
  kind: InputKind;
  /** The drawing as one PDF with the source of each page (drawings and images only). */
  pdf: Assembled | null;
  focus: FocusPayload | null;
  city: string | null;
  census: Census | null;
  facts: string;
  warnings: Warning[];
  /** JPEG of the symbol types, when the drawing has any. */
  contactSheet: Uint8Array | null;
}

export interface PrepareOptions {
  lang?: Language;
  canvas?: (w: number, h: number) => HTMLCanvasElement;
  progress?: (text: string) => void;
}

const CELL = 150, COLS = 5, MARGIN = 14, CAPTION = 18;

/** The contact sheet: one 150-pixel cell per type in id order, each with its sample and "id ×count". */
export async function contactSheet(doc: PdfDoc, c: Census, canvas: (w: number, h: number) => HTMLCanvasElement): Promise<Uint8Array | null> {
  if (!c.layered || c.types.length === 0) return null;
  const rows = Math.ceil(c.types.length / COLS);
  const out = canvas(COLS * CELL, rows * CELL);
  const ctx = out.getContext("2d")!;
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, out.width, out.height);
  const widened = (b: number[]) => {
    const pad = Math.max(4, Math.max(b[2]! - b[0]!, b[3]! - b[1]!) / 4);
    return [b[0]! - pad, b[1]! - pad, b[2]! + pad, b[3]! + pad];
  };
  const pages = [...new Set(c.types.map((t) => t.sample.page))];
  for (const p of pages) {
    const mine = c.types.filter((t) => t.sample.page === p);
    const boxes = mine.map((t) => widened(t.sample.box));
    const page = await doc.getPage(p);
    const vp = page.getViewport({ scale: 1 });
    const x0 = Math.max(0, Math.min(...boxes.map((b) => b[0]!))), y0 = Math.max(0, Math.min(...boxes.map((b) => b[1]!)));
    const x1 = Math.min(vp.width, Math.max(...boxes.map((b) => b[2]!))), y1 = Math.min(vp.height, Math.max(...boxes.map((b) => b[3]!)));
    const px = Math.min(4000, 5 * Math.max(x1 - x0, y1 - y0));
    const img = await renderPage(doc, p, Math.max(1, Math.round(px)), { x0: x0 / vp.width, y0: y0 / vp.height, x1: x1 / vp.width, y1: y1 / vp.height });
    const k = img.width / Math.max(1, x1 - x0);
    for (const t of mine) {
      const i = c.types.indexOf(t);
      const cx = (i % COLS) * CELL, cy = Math.floor(i / COLS) * CELL;
      const b = widened(t.sample.box);
      const sw = (b[2]! - b[0]!) * k, sh = (b[3]! - b[1]!) * k;
      const room = CELL - 2 * MARGIN, roomH = CELL - CAPTION - MARGIN;
      const f = Math.min(room / sw, roomH / sh);
      const dw = sw * f, dh = sh * f;
      ctx.drawImage(img, (b[0]! - x0) * k, (b[1]! - y0) * k, sw, sh, cx + (CELL - dw) / 2, cy + CAPTION + (roomH - dh) / 2, dw, dh);
      ctx.strokeStyle = "#9ca3af";
      ctx.lineWidth = 1;
      ctx.strokeRect(cx + 0.5, cy + 0.5, CELL - 1, CELL - 1);
      ctx.fillStyle = "#111827";
      ctx.font = "bold 13px sans-serif";
      ctx.textBaseline = "top";
      ctx.fillText(`${t.id} ×${t.count}`, cx + 4, cy + 3);
    }
  }
  const url = out.toDataURL("image/jpeg", 0.85);
  const bin = atob(url.slice(url.indexOf(",") + 1));
  return Uint8Array.from(bin, (ch) => ch.charCodeAt(0));
}

/** The inputs of an AI take-off from the chosen files and the focus. */
export async function prepareAiInputs(kind: InputKind, files: readonly InputFile[], focus: Focus, city: string, o: PrepareOptions = {}): Promise<PreparedInputs> {
  const lang = o.lang ?? "ar";
  const t = translatorFor(lang).t;
  const base: PreparedInputs = {
    kind, pdf: null, focus: focusPayload(focus, t), city: knownCity(city), census: null, facts: "", warnings: [], contactSheet: null,
  };
  if (kind !== "pdf" && kind !== "image") return base;
  o.progress?.(t("يجمع الملفات في ملف PDF واحد…"));
  const pdf = await assembleInputs(files, lang);
  base.pdf = pdf;
  if (kind !== "pdf") return base;
  o.progress?.(t("يقرأ رموز الرسم…"));
  const doc = await openPdf(pdf.bytes.slice());
  try {
    const c = await drawingCensus(doc);
    base.census = c;
    base.facts = c.layered && c.types.length + c.pages.reduce((s, p) => s + p.doors, 0) > 0 ? factsText(c) : "";
    const tags = c.tags ?? [];
    const doorTags = tags.reduce((s, p) => s + Object.values(p.doors).reduce((a, b) => a + b, 0), 0);
    const windows = tags.reduce((s, p) => s + Object.values(p.windows).reduce((a, b) => a + b, 0), 0);
    base.warnings = planWarnings({
      sheets: doc.numPages, unnamedDynamic: 0, doors: c.pages.reduce((s, p) => s + p.doors, 0), windows, doorTags, rooms: [], levels: 0, beams: 0, extras: c.types.length,
    }).warnings;
    if (o.canvas) base.contactSheet = await contactSheet(doc, c, o.canvas);
  } finally {
    void doc.destroy();
  }
  return base;
}
