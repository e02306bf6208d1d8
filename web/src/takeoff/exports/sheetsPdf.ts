// The take-off sheets as PDF: each chosen sheet rendered with its marks (or copied as vector with the
// marks over it), the printable codes as text, optional quantity-table pages, one file or one per
// sheet in a ZIP, and the CSV of counted positions.
import { degrees, PDFDocument, rgb, StandardFonts, type PDFFont, type PDFPage } from "pdf-lib";
import { translatorFor, type Language } from "../../i18n";
import { round2 } from "../document";
import { placeLabel, type ExportItem } from "./items";
import { drawHeader, drawKey, drawMarks, keyRows, measureKey, type Dim, type KeyRow } from "./marks";
import {
  COLUMN_TITLES, columnWidths, cornerRect, CORNERS, cutToFit, emptiestCorner, JPEG_QUALITY, placeSheet, renderSize, TABLE_HEADER, TABLE_MARGIN, TABLE_PX_PER_PT, tablePage,
  TEXT_FACTOR, VECTOR_MARKS_PX, type Corner, type KeyMeasure, type PdfOptions, type Rect,
} from "./pdfLayout";
import { csvText, exportFileName, foldRotation, printableCode, rgbOf, zipEntryName } from "./text";

export interface ExportSheet { page: number; title: string; width: number; height: number; scale: number | null; rotation: number }

export interface TableRow { code: string; name: string; description: string; quantity: number; unit: string; place: string; division: string; note: string; breakdown: string }

export interface SheetsPdfInput {
  sheets: readonly ExportSheet[];
  items: readonly ExportItem[];
  dims: readonly Dim[];
  opts: PdfOptions;
  lang: Language;
  project: string;
  date: string;
  company: string;
  /** The company logo as PNG or JPEG bytes, when saved. */
  logo?: Uint8Array | null;
  /** Layers the user hid: a sheet cannot then be copied as vector. */
  hiddenLayers: readonly string[];
  /** The quantity rows of the table pages. */
  tableRows: readonly TableRow[];
  divisionOrder: readonly string[];
  /** Key positions the user moved, per sheet, in sheet points. */
  keyAt?: ReadonlyMap<number, { x: number; y: number }>;
  fadePct: number;
}

export interface SheetsPdfDeps {
  /** The sheet rendered at this many pixels along its longer side, hidden layers left out. */
  render(page: number, px: number): Promise<HTMLCanvasElement>;
  canvas(w: number, h: number): HTMLCanvasElement;
  /** The drawing's PDF bytes, for vector copies. */
  source?: () => Promise<Uint8Array>;
  progress?: (text: string) => void;
}

export interface SheetsPdfResult {
  files: { name: string; bytes: Uint8Array }[];
  /** One ZIP of the files when one PDF per sheet was asked. */
  zip: { name: string; bytes: Uint8Array } | null;
  csv: { name: string; text: string } | null;
  sheets: number;
  reduced: boolean;
  fellBack: number;
  /** The drawing's PDF could not be opened for vector copies. */
  sourceFailed: boolean;
}

function jpegOf(c: HTMLCanvasElement, q: number): Uint8Array {
  return dataBytes(c.toDataURL("image/jpeg", q));
}

function pngOf(c: HTMLCanvasElement): Uint8Array {
  return dataBytes(c.toDataURL("image/png"));
}

function dataBytes(url: string): Uint8Array {
  const i = url.indexOf(",");
  if (!url.startsWith("data:image/") || i < 0) throw new Error(translatorFor("ar").t("تعذّر ترميز صورة اللوحة."));
  const bin = atob(url.slice(i + 1));
  const out = new Uint8Array(bin.length);
  for (let k = 0; k < bin.length; k++) out[k] = bin.charCodeAt(k);
  return out;
}

export interface CsvPosition { floor: string; page: number; code: string; item: string; x: number; y: number; rotation: number; file?: string }

/** The CSV of counted positions; `file` only when each sheet is its own PDF. */
export function positionsCsv(rows: readonly CsvPosition[], each: boolean): string {
  const head = ["floor", "page", "code", "item", "x", "y", "rotation", ...(each ? ["file"] : [])];
  return csvText([head, ...rows.map((r) => [r.floor, r.page, r.code, r.item, r.x.toFixed(2), r.y.toFixed(2), foldRotation(r.rotation).toFixed(2),
    ...(each ? [r.file ?? ""] : [])])]);
}

export interface TableGroup { head: string; rows: TableRow[]; totals: [string, number][] }

/** Rows grouped by division (company order, unknown ones after), by place, or in one group. */
export function groupTableRows(rows: readonly TableRow[], by: PdfOptions["tblGroup"], divisionOrder: readonly string[], noPlace: string): TableGroup[] {
  const key = (r: TableRow) => (by === "division" ? r.division : by === "place" ? r.place || noPlace : "");
  const groups = new Map<string, TableRow[]>();
  for (const r of rows) {
    if (!groups.has(key(r))) groups.set(key(r), []);
    groups.get(key(r))!.push(r);
  }
  let keys = [...groups.keys()];
  if (by === "division") {
    const rank = (k: string) => {
      const i = divisionOrder.indexOf(k);
      return i < 0 ? divisionOrder.length : i;
    };
    keys = keys.map((k, i) => [k, i] as const).sort((a, b) => rank(a[0]) - rank(b[0]) || a[1] - b[1]).map(([k]) => k);
  }
  return keys.map((k) => {
    const list = groups.get(k)!;
    const sums = new Map<string, number>();
    for (const r of list) sums.set(r.unit, round2((sums.get(r.unit) ?? 0) + r.quantity));
    return { head: k, rows: list, totals: [...sums] };
  });
}

type Line = { kind: "head" | "row" | "total"; cells: string[]; alt: boolean };

/** The table's lines split into pages of `perPage` rows. */
export function tableLines(groups: readonly TableGroup[], cols: readonly string[], totals: boolean, totalLabel: string): Line[][] {
  const lines: Line[] = [];
  for (const g of groups) {
    if (g.head) lines.push({ kind: "head", cells: [g.head], alt: false });
    g.rows.forEach((r, i) => lines.push({ kind: "row", cells: cols.map((c) => String((r as unknown as Record<string, unknown>)[c] ?? "")), alt: i % 2 === 1 }));
    if (totals) lines.push({ kind: "total", cells: [`${totalLabel}: ${g.totals.map(([u, q]) => `${q} ${u}`).join(" · ")}`], alt: false });
  }
  return [lines];
}

const chunk = <T>(list: readonly T[], n: number): T[][] => {
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += n) out.push(list.slice(i, i + n));
  return out.length ? out : [[]];
};

export type OverlayInput = Pick<SheetsPdfInput, "items" | "dims" | "opts" | "lang" | "project" | "date" | "keyAt" | "fadePct">;
export interface SheetKey { rows: KeyRow[]; km: KeyMeasure | null; widen: number }

/** The item key of a sheet: its rows and measures, and how much a side key widens the page. */
export function sheetKey(probe: CanvasRenderingContext2D, input: OverlayInput, sh: ExportSheet): SheetKey {
  const t = translatorFor(input.lang).t;
  const rows = input.opts.key === "off" ? [] : keyRows(input.items, sh.page, input.opts.quantities, (u) => t(u));
  const km = rows.length ? measureKey(probe, rows, sh.width, sh.height, TEXT_FACTOR[input.opts.textSize], input.opts.key === "side") : null;
  return { rows, km, widen: km?.side ? km.widen : 0 };
}

/**
 * One sheet drawn at k pixels per point: the rendering (when given), the marks, the key and the
 * header label. Answers the corner key's box in sheet points, for the preview to move it.
 */
export function paintSheet(ctx: CanvasRenderingContext2D, k: number, sh: ExportSheet, input: OverlayInput, key: SheetKey, base: CanvasImageSource | null): Rect | null {
  const { opts } = input;
  const rtl = input.lang === "ar";
  const tf = TEXT_FACTOR[opts.textSize];
  const { rows, km, widen } = key;
  const cw = ctx.canvas.width, chh = ctx.canvas.height;
  const ox = rtl ? widen : 0;
  if (base) {
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, cw, chh);
    ctx.drawImage(base, ox * k, 0, sh.width * k, sh.height * k);
  }
  ctx.save();
  ctx.scale(k, k);
  ctx.translate(ox, 0);
  const fade = opts.fadeBase ? Math.min(85, Math.max(0, input.fadePct)) / 100 : 0;
  drawMarks(ctx, input.items, sh.page, { w: sh.width, h: sh.height, scale: sh.scale, dims: input.dims }, {
    lineWeight: opts.lineWeight, textFactor: tf, shade: opts.shade, shadeOpacity: opts.shadeOpacity, numbers: opts.numbers, fade: base ? fade : 0,
  });
  ctx.restore();
  let placed: Rect | null = null;
  if (km && rows.length) {
    ctx.save();
    ctx.scale(k, k);
    let at: Rect;
    if (km.side) at = { x: rtl ? 0 : sh.width, y: 0, w: widen, h: sh.height };
    else {
      const moved = input.keyAt?.get(sh.page);
      if (moved) at = { x: ox + moved.x, y: moved.y, w: km.width, h: km.height };
      else {
        const regions = Object.fromEntries(CORNERS.map((cn) => [cn, cornerRect(cn, sh.width, sh.height, km.width, km.height, km.size)])) as Record<Corner, Rect>;
        const scaled = Object.fromEntries(CORNERS.map((cn) => {
          const r = regions[cn];
          return [cn, { x: (r.x + ox) * k, y: r.y * k, w: r.w * k, h: r.h * k }];
        })) as Record<Corner, Rect>;
        const best = base ? emptiestCorner(ctx.getImageData(0, 0, cw, chh).data, cw, chh, scaled) : "br";
        const r = regions[best];
        at = { ...r, x: r.x + ox };
      }
      placed = { ...at, x: at.x - ox };
    }
    drawKey(ctx, rows, km, at, rtl);
    ctx.restore();
  }
  if (opts.header) {
    ctx.save();
    ctx.scale(k, k);
    drawHeader(ctx, [input.project, sh.title, input.date].filter(Boolean).join(" · "), sh.width + widen, sh.height, tf, rtl);
    ctx.restore();
  }
  return placed;
}

/** Builds the PDF (or the per-sheet PDFs in a ZIP) and the positions CSV. */
export async function buildSheetsPdf(input: SheetsPdfInput, deps: SheetsPdfDeps): Promise<SheetsPdfResult> {
  const { opts, lang } = input;
  const t = translatorFor(lang).t;
  const rtl = lang === "ar";
  const each = opts.files === "each";
  let reduced = false, fellBack = 0;
  let source: PDFDocument | null = null;
  let sourceFailed = false;
  if (opts.quality === "vector" && deps.source) {
    try {
      source = await PDFDocument.load(await deps.source(), { ignoreEncryption: true, updateMetadata: false });
    } catch {
      source = null;
      sourceFailed = true;
    }
  }
  const positions: CsvPosition[] = [];
  const docs: { page: number; title: string; doc: PDFDocument }[] = [];
  let one: PDFDocument | null = each ? null : await PDFDocument.create();

  for (let i = 0; i < input.sheets.length; i++) {
    const sh = input.sheets[i]!;
    deps.progress?.(t("يجهّز ملف PDF: اللوحة {i} من {n}…", { i: i + 1, n: input.sheets.length }));
    const doc = one ?? (await PDFDocument.create());
    const font = await doc.embedFont(StandardFonts.HelveticaBold);
    const place = placeSheet(sh.width, sh.height, opts);
    const key = sheetKey(deps.canvas(2, 2).getContext("2d")!, input, sh);
    const widen = key.widen;
    // sheet point -> page point; a side key widens the page on the left (right to left) or the right
    const shift = rtl ? widen * place.scale : 0;
    const pageW = place.pageW + widen * place.scale, pageH = place.pageH;
    const page = doc.addPage([pageW, pageH]);
    const toPage = (x: number, y: number) => [place.dx + shift + x * place.scale, place.dy + y * place.scale] as const;

    const vector = source !== null && input.hiddenLayers.length === 0 && (sh.rotation % 360) === 0 && sh.page <= source.getPageCount();
    if (opts.quality === "vector" && !vector) fellBack++;
    // the rendering follows the sheet's size as laid out on the paper
    const size = renderSize((sh.width + widen) * place.scale, sh.height * place.scale, vector ? "vector" : opts.quality === "vector" ? "high" : opts.quality);
    reduced ||= size.reduced;
    const px = vector ? Math.min(VECTOR_MARKS_PX, size.px) : size.px;
    const k = px / Math.max(sh.width + widen, sh.height);
    const c = deps.canvas(Math.round((sh.width + widen) * k), Math.round(sh.height * k));
    const base = vector ? null : await deps.render(sh.page, Math.round(Math.max(sh.width, sh.height) * k));
    paintSheet(c.getContext("2d")!, k, sh, input, key, base);
    const fade = opts.fadeBase ? Math.min(85, Math.max(0, input.fadePct)) / 100 : 0;

    const drawW = (sh.width + widen) * place.scale, drawH = sh.height * place.scale;
    const x0 = place.dx, yTop = place.dy;
    if (vector) {
      const [copied] = await doc.embedPdf(source!, [sh.page - 1]);
      page.drawPage(copied!, { x: x0 + shift, y: pageH - yTop - drawH, width: sh.width * place.scale, height: drawH });
      if (fade > 0) page.drawRectangle({ x: x0 + shift, y: pageH - yTop - drawH, width: sh.width * place.scale, height: drawH, color: rgb(1, 1, 1), opacity: fade });
      const png = await doc.embedPng(pngOf(c));
      page.drawImage(png, { x: x0, y: pageH - yTop - drawH, width: drawW, height: drawH });
    } else {
      const jpg = await doc.embedJpg(jpegOf(c, JPEG_QUALITY[opts.quality === "vector" ? "high" : opts.quality]));
      page.drawImage(jpg, { x: x0, y: pageH - yTop - drawH, width: drawW, height: drawH });
    }

    // codes as text, and the positions for the CSV
    const pdfPage = each ? 1 : doc.getPageCount();
    const file = each ? zipEntryName(sh.page, sh.title, "pdf") : undefined;
    for (const it of input.items) {
      const hits = it.hits.filter((h) => h.page === sh.page);
      for (const h of hits) {
        const [px_, py_] = toPage(h.cx, h.cy);
        positions.push({ floor: placeLabel(it), page: pdfPage, code: it.code, item: it.name, x: px_, y: py_, rotation: h.rot, ...(file ? { file } : {}) });
        if (opts.codes && printableCode(it.code)) drawCode(page, font, it, h, px_, pageH - py_, place.scale, opts);
      }
    }
    if (each) docs.push({ page: sh.page, title: sh.title, doc });
  }

  if (opts.table) {
    deps.progress?.(t("يجهّز ملف PDF: صفحة جدول الكميات…"));
    const target = one ?? (await PDFDocument.create());
    await tablePages(target, input, deps);
    if (!one) docs.push({ page: 0, title: t("جدول الكميات"), doc: target });
  }

  const all = one ? [one] : docs.map((d) => d.doc);
  for (const d of all) await finishPages(d, input, deps);
  const first = input.sheets[0]?.title ?? input.project;
  const word = t("حصر");
  const files = one
    ? [{ name: exportFileName(first, word, "pdf"), bytes: await one.save({ useObjectStreams: true }) }]
    : await Promise.all(docs.map(async (d) => ({ name: d.page ? zipEntryName(d.page, d.title, "pdf") : `${d.title}.pdf`, bytes: await d.doc.save({ useObjectStreams: true }) })));
  let zip: SheetsPdfResult["zip"] = null;
  if (each) {
    const JSZip = (await import("jszip")).default;
    const z = new JSZip();
    for (const f of files) z.file(f.name, f.bytes);
    zip = { name: exportFileName(first, word, "zip"), bytes: await z.generateAsync({ type: "uint8array", compression: "DEFLATE" }) };
  }
  const csv = opts.marksCsv && positions.length > 0 ? { name: exportFileName(first, word, "csv"), text: positionsCsv(positions, each) } : null;
  one = null;
  return { files, zip, csv, sheets: input.sheets.length, reduced, fellBack, sourceFailed };
}

function drawCode(page: PDFPage, font: PDFFont, it: ExportItem, h: ExportItem["hits"][number], x: number, y: number, scale: number, opts: PdfOptions): void {
  const sym = Math.min(h.box[2] - h.box[0], h.box[3] - h.box[1]) * scale;
  let size = Math.max(2, sym * 0.5 * 1.5 * opts.codeSize);
  const width = font.widthOfTextAtSize(it.code, size);
  // a long code is narrowed to the symbol's width and a half
  if (width > sym * 1.5) size *= (sym * 1.5) / width;
  const [r, g, b] = rgbOf(opts.codeColor || it.color);
  const w = font.widthOfTextAtSize(it.code, size);
  const a = (-h.rot * Math.PI) / 180;
  // centred: start half the width back along the turned baseline, and a third of the size down
  const sx = x - (w / 2) * Math.cos(a) + (size / 3) * Math.sin(a);
  const sy = y - (w / 2) * Math.sin(a) - (size / 3) * Math.cos(a);
  page.drawText(it.code, { x: sx, y: sy, size, font, color: rgb(r, g, b), rotate: degrees(-h.rot) });
}

async function tablePages(doc: PDFDocument, input: SheetsPdfInput, deps: SheetsPdfDeps): Promise<void> {
  const { opts } = input;
  const t = translatorFor(input.lang).t;
  const rtl = input.lang === "ar";
  const L = tablePage(opts.paper, opts.tblText);
  const ppp = TABLE_PX_PER_PT[opts.quality === "vector" ? "high" : opts.quality];
  const cols = opts.tblCols;
  const widths = columnWidths(cols, L.tableW);
  const groups = groupTableRows(input.tableRows, opts.tblGroup, input.divisionOrder, t("بلا مبنى ولا دور"));
  const lines = tableLines(groups, cols, opts.tblTotals, t("المجموع"))[0]!;
  const pages = chunk(lines, L.rows);

  let logo: HTMLImageElement | null = null;
  if (opts.logo && input.logo) logo = await imageOf(input.logo);
  for (const part of pages) {
    const c = deps.canvas(Math.round(L.w * ppp), Math.round(L.h * ppp));
    const ctx = c.getContext("2d")!;
    ctx.scale(ppp, ppp);
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, L.w, L.h);
    ctx.direction = rtl ? "rtl" : "ltr";
    const start = rtl ? L.w - TABLE_MARGIN : TABLE_MARGIN;
    ctx.textAlign = rtl ? "right" : "left";
    ctx.fillStyle = "#111827";
    ctx.textBaseline = "top";
    ctx.font = "bold 18px sans-serif";
    ctx.fillText(t("جدول الكميات"), start, TABLE_MARGIN);
    ctx.font = "10px sans-serif";
    ctx.fillText([input.project, input.sheets.map((s) => s.title).join("، "), input.date].filter(Boolean).join(" · "), start, 58);
    if (opts.logo) {
      ctx.textAlign = rtl ? "left" : "right";
      ctx.fillStyle = "#123f35";
      let end = rtl ? TABLE_MARGIN : L.w - TABLE_MARGIN;
      if (logo) {
        const lw = Math.min(110, (logo.width / Math.max(1, logo.height)) * 34);
        ctx.drawImage(logo, rtl ? end : end - lw, TABLE_MARGIN - 10, lw, 34);
        end = rtl ? end + lw + 8 : end - lw - 8;
      }
      ctx.font = "bold 12px sans-serif";
      ctx.fillText(input.company, end, TABLE_MARGIN + 10);
    }
    ctx.textBaseline = "alphabetic";
    let y = TABLE_HEADER;
    const cellX = (i: number) => {
      const before = widths.slice(0, i).reduce((s, w) => s + w, 0);
      return rtl ? L.w - TABLE_MARGIN - before : TABLE_MARGIN + before;
    };
    ctx.font = `bold ${L.size}px sans-serif`;
    ctx.fillStyle = "#123f35";
    ctx.textAlign = rtl ? "right" : "left";
    cols.forEach((col, i) => ctx.fillText(t(COLUMN_TITLES[col as keyof typeof COLUMN_TITLES] ?? col), cellX(i) + (rtl ? -3 : 3), y + L.rowH * 0.65));
    y += L.rowH;
    if (input.tableRows.length === 0) {
      ctx.font = `${L.size}px sans-serif`;
      ctx.fillStyle = "#111827";
      ctx.fillText(t("لا بنود في جدول الكميات من هذه القياسات بعد."), start, y + L.rowH * 0.65);
    }
    for (const line of part) {
      if (line.kind === "total") {
        ctx.fillStyle = "#f1f4f2";
        ctx.fillRect(TABLE_MARGIN, y, L.tableW, L.rowH);
      } else if (line.alt) {
        ctx.fillStyle = "#f7f8f7";
        ctx.fillRect(TABLE_MARGIN, y, L.tableW, L.rowH);
      }
      if (line.kind === "row") {
        line.cells.forEach((text, i) => {
          const col = cols[i]!;
          ctx.font = `${col === "quantity" ? "bold " : ""}${L.size}px sans-serif`;
          ctx.fillStyle = col === "note" || col === "breakdown" ? "#666666" : "#111827";
          const fit = cutToFit(text, (s) => ctx.measureText(s).width <= widths[i]! - 6);
          ctx.fillText(fit, cellX(i) + (rtl ? -3 : 3), y + L.rowH * 0.65);
        });
      } else {
        ctx.font = `bold ${L.size}px sans-serif`;
        ctx.fillStyle = line.kind === "total" ? "#123f35" : "#111827";
        ctx.fillText(cutToFit(line.cells[0]!, (s) => ctx.measureText(s).width <= L.tableW - 6), start + (rtl ? -3 : 3), y + L.rowH * 0.65);
      }
      ctx.strokeStyle = "#d1d5db";
      ctx.lineWidth = 0.5;
      ctx.beginPath();
      ctx.moveTo(TABLE_MARGIN, y + L.rowH);
      ctx.lineTo(TABLE_MARGIN + L.tableW, y + L.rowH);
      ctx.stroke();
      y += L.rowH;
    }
    const page = doc.addPage([L.w, L.h]);
    const jpg = await doc.embedJpg(jpegOf(c, 0.92));
    page.drawImage(jpg, { x: 0, y: 0, width: L.w, height: L.h });
  }
}

function imageOf(bytes: Uint8Array): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const png = bytes[0] === 137 && bytes[1] === 80;
    const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: png ? "image/png" : "image/jpeg" }));
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

/** Page numbers and the draft mark, drawn as small images so that Arabic digits and words stay right. */
async function finishPages(doc: PDFDocument, input: SheetsPdfInput, deps: SheetsPdfDeps): Promise<void> {
  const t = translatorFor(input.lang).t;
  const pages = doc.getPages();
  const draft = input.opts.quality === "draft";
  if (!draft && !(input.opts.pageNumbers && pages.length > 1)) return;
  const rtl = input.lang === "ar";
  for (let i = 0; i < pages.length; i++) {
    const p = pages[i]!;
    const { width, height } = p.getSize();
    if (input.opts.pageNumbers && pages.length > 1) {
      const size = Math.max(width, height) / 110;
      const text = t("صفحة {a} من {b}", { a: i + 1, b: pages.length });
      const c = deps.canvas(Math.round(size * 16 * 3), Math.round(size * 1.6 * 3));
      const ctx = c.getContext("2d")!;
      ctx.scale(3, 3);
      ctx.font = `${size}px sans-serif`;
      ctx.fillStyle = "#777777";
      ctx.textBaseline = "middle";
      ctx.textAlign = rtl ? "left" : "right";
      ctx.fillText(text, rtl ? 1 : size * 16 - 1, size * 0.8);
      const png = await doc.embedPng(pngOf(c));
      p.drawImage(png, { x: rtl ? size : width - size * 17, y: size * 0.5, width: size * 16, height: size * 1.6 });
    }
    if (draft) {
      const font = await doc.embedFont(StandardFonts.HelveticaBold);
      const size = Math.min(width, height) / 6;
      const word = "DRAFT";
      const w = font.widthOfTextAtSize(word, size);
      const a = Math.atan2(height, width);
      p.drawText(word, {
        x: width / 2 - (w / 2) * Math.cos(a), y: height / 2 - (w / 2) * Math.sin(a), size, font, color: rgb(0.5, 0.5, 0.5), opacity: 0.1, rotate: degrees((a * 180) / Math.PI),
      });
    }
  }
}
