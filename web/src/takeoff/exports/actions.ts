// The workspace's export commands: each builds its file from the open take-off and hands it to the
// save service; failures come back as messages and leave the workspace as it was.
import { getLanguage, translate, translatorFor } from "../../i18n";
import { DIVISION_IDS, divisionLabel } from "../../pricing/external";
import { todayText } from "../../pricing/money";
import { renderPage } from "../../plans/pdf";
import { resolveScale } from "../../plans/scale";
import { api } from "../../shell/api";
import { saveBeside, saveBytes, saveBytesAt } from "../../shell/save";
import { decodeDrawingText } from "../../shell/text";
import type { TakeoffState } from "../document";
import type { OpenedDrawing } from "../opening";
import type { TakeoffSession } from "../session";
import { cadMapOf, importDxf, sheetDxf, type SheetGeometry } from "./dxf";
import { derivedRowsOf, tableRowsOf } from "./hooks";
import { exportItems, hasShapes, storedMultiplier, type ExportItem } from "./items";
import { PDF_OPTIONS_KEY, type PdfOptions } from "./pdfLayout";
import { itemsWorkbook, openingsWorkbook, printHtml, roomSheets, roomSheetsHtml, roomsWorkbook, type ScheduleContext } from "./schedules";
import { buildSheetsPdf, type ExportSheet, type OverlayInput } from "./sheetsPdf";
import { exportFileName, zipEntryName } from "./text";

export const NOTHING_TO_EXPORT = "لا قياسات بعد لتصديرها.";
const EXCEL = { name: "Excel", extensions: ["xlsx"] };
const MAX_IMPORT_BYTES = 50 * 1024 * 1024;
// the white over the drawing when the workspace has no fade of its own yet
const DEFAULT_FADE = 40;
const MAX_ZIP_TOTAL = 200 * 1024 * 1024;
const MAX_ZIP_ENTRIES = 200;

export interface ExportContext {
  drawing: OpenedDrawing;
  session: TakeoffSession;
  /** The sheet on screen. */
  page: number;
  project: string;
  company: string;
  /** The company logo as a data URL, when saved. */
  logo?: unknown;
  /** The workspace's fade of the drawing, 0-85 %. */
  fadePct?: number;
}

/** The scale of each sheet: the user's, else the one read from the drawing. */
async function scales(ctx: ExportContext, pages: readonly number[]): Promise<Map<number, number | null>> {
  const out = new Map<number, number | null>();
  for (const p of pages) {
    const own = ctx.session.state.scales.get(p);
    if (own) out.set(p, own);
    else out.set(p, await resolveScale(ctx.drawing.doc, p).then((r) => r.scale ?? null, () => null));
  }
  return out;
}

async function itemsOf(ctx: ExportContext, state: TakeoffState = ctx.session.state): Promise<{ items: ExportItem[]; scale: Map<number, number | null> }> {
  const pages = [...new Set(state.meas.flatMap((m) => {
    const shapes = [...(Array.isArray(m.areas) ? m.areas : []), ...(Array.isArray(m.lines) ? m.lines : [])] as { page?: unknown }[];
    return shapes.map((s) => s?.page).filter((p): p is number => typeof p === "number");
  }))];
  const scale = await scales(ctx, pages);
  return { items: exportItems(state.meas, { scaleOf: (p) => scale.get(p) ?? null, multiplierOf: storedMultiplier(state) }), scale };
}

// A known division by its name; an id the company does not know stays as it is (not the default division).
const divisionNameIn = (t: (s: string) => string) => (id: string) => (DIVISION_IDS.includes(id) ? divisionLabel(id, t) : id);

function scheduleContext(ctx: ExportContext): ScheduleContext {
  const lang = getLanguage();
  const t = translatorFor(lang).t;
  return {
    lang, company: ctx.company, logo: ctx.logo, project: ctx.project, drawing: ctx.drawing.name, date: todayText(),
    divisionName: divisionNameIn(t),
    sheetTitle: (p) => ctx.drawing.sheets.find((s) => s.index === p)?.title || String(p),
  };
}

export type Schedule = "items" | "openings" | "rooms";

/** A schedule workbook saved; the notice to show, or null when the user cancelled. */
export async function exportSchedule(ctx: ExportContext, which: Schedule): Promise<string | null> {
  const { items } = await itemsOf(ctx);
  if (items.length === 0) return translate(NOTHING_TO_EXPORT);
  const sc = scheduleContext(ctx);
  const base = ctx.drawing.sheets[0]?.title || ctx.drawing.name;
  if (which === "openings") {
    const { bytes, types } = await openingsWorkbook(items, sc);
    const f = await saveBytes(exportFileName(base, translate("الأبواب والنوافذ"), "xlsx"), bytes, EXCEL);
    return f === null ? null : translate("حُفظ جدول الأبواب والنوافذ ({n} نوع): {f}", { n: types, f });
  }
  const bytes = which === "items" ? await itemsWorkbook(items, sc) : await roomsWorkbook(items, derivedRowsOf(ctx.session.state), sc);
  const f = await saveBytes(exportFileName(base, translate(which === "items" ? "بنود الحصر" : "الغرف"), "xlsx"), bytes, EXCEL);
  return f === null ? null : translate("حُفظ الملف: {f}", { f });
}

export async function printRooms(ctx: ExportContext): Promise<string | null> {
  const { items } = await itemsOf(ctx);
  const sheets = roomSheets(items, derivedRowsOf(ctx.session.state), getLanguage());
  if (sheets.length === 0) return translate("لا غرف في هذا الحصر بعد.");
  printHtml(roomSheetsHtml(sheets, scheduleContext(ctx)));
  return null;
}

function geometryOf(ctx: ExportContext, page: number, scale: number | null): SheetGeometry {
  const s = ctx.drawing.sheets.find((x) => x.index === page) ?? ctx.drawing.sheets[0]!;
  return { page: s.index, width: s.width, height: s.height, scale, map: cadMapOf(ctx.drawing.keywords, s.index) };
}

const MODE_NOTE: Record<string, string> = {
  map: "بإحداثيات الرسم الأصلي ووحدته: ألصقه على ملف أوتوكاد نفسه (إدراج مرجع عند النقطة 0,0) فينطبق.",
  m: "بالمتر من مقياس اللوحة (1:{s})، والأصل زاوية اللوحة السفلى اليسرى.",
  raw: "بنقاط اللوحة: لا مقياس معروف لهذه اللوحة.",
};

/** Whether the sheet on screen can carry its source DWG underneath: drawn from it, in its coordinates. */
export function canUnderlay(ctx: Pick<ExportContext, "drawing" | "page">): boolean {
  return /\.dwg$/i.test(ctx.drawing.name) && Boolean(ctx.drawing.path) && cadMapOf(ctx.drawing.keywords, ctx.page) !== null;
}

/** The sheet on screen as DXF, with the source drawing attached underneath when asked. */
export async function exportSheetDxf(ctx: ExportContext, underlay = false): Promise<string | null> {
  const { items, scale } = await itemsOf(ctx);
  const page = ctx.page;
  if (!items.some((it) => hasShapes(it, page))) return translate(NOTHING_TO_EXPORT);
  const sc = scale.get(page) ?? (await scales(ctx, [page])).get(page) ?? null;
  const g = geometryOf(ctx, page, sc);
  const out = sheetDxf(items, g, underlay && canUnderlay(ctx) ? { underlay: ctx.drawing.path } : {});
  const title = ctx.drawing.sheets.find((s) => s.index === page)?.title || ctx.drawing.name;
  const f = await saveBytes(exportFileName(title, translate("حصر"), "dxf"), new TextEncoder().encode(out.text), { name: "DXF", extensions: ["dxf"] });
  if (f === null) return null;
  return translate("صُدّر {n} بنداً إلى {f}. {m}", { n: out.items, f, m: translate(MODE_NOTE[out.mode]!, { s: sc ?? "" }) });
}

/** Every sheet with take-off as DXF, one file per sheet in a ZIP. */
export async function exportAllSheetsDxf(ctx: ExportContext, progress: (text: string) => void): Promise<string | null> {
  const { items } = await itemsOf(ctx);
  const pages = ctx.drawing.sheets.filter((s) => !ctx.session.state.drop.includes(s.index) && items.some((it) => hasShapes(it, s.index)));
  if (pages.length === 0) return translate(NOTHING_TO_EXPORT);
  const sc = await scales(ctx, pages.map((s) => s.index));
  const JSZip = (await import("jszip")).default;
  const zip = new JSZip();
  pages.forEach((s, i) => {
    progress(translate("يجهّز ملفات DXF: اللوحة {i} من {n}…", { i: i + 1, n: pages.length }));
    zip.file(zipEntryName(s.index, s.title, "dxf"), sheetDxf(items, geometryOf(ctx, s.index, sc.get(s.index) ?? null)).text);
  });
  const bytes = await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
  const f = await saveBytes(exportFileName(pages[0]!.title || ctx.drawing.name, translate("حصر"), "zip"), bytes, { name: "ZIP", extensions: ["zip"] });
  return f === null ? null : translate("حُفظ الملف: {f}", { f });
}

/** Take-offs read back from DXF or ZIP files written by the export, appended as one undoable step. */
export async function importDxfFiles(ctx: ExportContext): Promise<string | null> {
  const picked = (await api.pickFiles()).filter((f) => /\.(dxf|zip)$/i.test(f.name));
  if (picked.length === 0) return null;
  const texts: string[] = [];
  let total = 0;
  for (const f of picked) {
    const bytes = await api.readBytes(f);
    if (bytes.length > MAX_IMPORT_BYTES) throw new Error(translate("الملف «{f}» أكبر من أن يُقرأ.", { f: f.name }));
    if (/\.zip$/i.test(f.name)) {
      const JSZip = (await import("jszip")).default;
      const zip = await JSZip.loadAsync(bytes);
      const entries = Object.values(zip.files).filter((e) => !e.dir && /\.dxf$/i.test(e.name));
      if (entries.length > MAX_ZIP_ENTRIES) throw new Error(translate("الملف «{f}» فيه ملفات أكثر من أن تُقرأ.", { f: f.name }));
      for (const entry of entries) {
        // the packed size is known before inflating: a file that grows past the limit is refused
        const size = (entry as unknown as { _data?: { uncompressedSize?: number } })._data?.uncompressedSize ?? 0;
        total += size;
        if (size > MAX_IMPORT_BYTES || total > MAX_ZIP_TOTAL) throw new Error(translate("الملف «{f}» أكبر من أن يُقرأ.", { f: f.name }));
        texts.push(decodeDrawingText(await entry.async("uint8array")));
      }
    } else texts.push(decodeDrawingText(bytes));
  }
  const scale = await scales(ctx, ctx.drawing.sheets.map((s) => s.index));
  const stamp = Date.now().toString(36);
  const added = texts.flatMap((text, i) => importDxf(text, (p) => {
    const page = p !== null && ctx.drawing.sheets.some((s) => s.index === p) ? p : ctx.page;
    return geometryOf(ctx, page, scale.get(page) ?? null);
  }, `m${stamp}${i}`));
  if (added.length === 0) return translate("لا حصر في هذه الملفات: لا طبقات من تصدير البرنامج فيها.");
  ctx.session.change({ meas: [...ctx.session.state.meas, ...added] }, "m");
  const pages = new Set(added.flatMap((m) => [...(m.hits as { page: number }[] ?? []), ...(m.areas as { page: number }[] ?? []), ...(m.lines as { page: number }[] ?? [])].map((s) => s.page)));
  return translate("استُورد {n} بنداً من {f} ملف إلى {p} لوحة. راجع أسماءها وأدوارها، وللتراجع Ctrl+Z.", { n: added.length, f: texts.length, p: pages.size });
}

export type SheetChoice = "all" | "this" | number[];

export function rememberPdfOptions(o: PdfOptions): void {
  try {
    localStorage.setItem(PDF_OPTIONS_KEY, JSON.stringify(o));
  } catch {
    // only the choice is lost
  }
}

/** What the dialog's preview draws: the sheet on screen with the export's items. */
export async function previewOf(ctx: ExportContext, opts: PdfOptions): Promise<{ sheet: ExportSheet; input: OverlayInput } | null> {
  const state = ctx.session.state;
  const { items: all, scale } = await itemsOf(ctx);
  const s = ctx.drawing.sheets.find((x) => x.index === ctx.page);
  if (!s) return null;
  const sc = scale.get(s.index) ?? (await scales(ctx, [s.index])).get(s.index) ?? null;
  const lang = getLanguage();
  return {
    sheet: { page: s.index, title: s.title, width: s.width, height: s.height, scale: sc, rotation: state.rots.get(s.index) ?? 0 },
    input: { items: all.filter((it) => !it.hidden), dims: state.dims as never, opts, lang, project: ctx.project, date: todayText(), fadePct: ctx.fadePct ?? DEFAULT_FADE },
  };
}

/** The take-off sheets as PDF (or a ZIP of one PDF per sheet), and the positions CSV beside it. */
export async function exportSheetsPdf(
  ctx: ExportContext, opts: PdfOptions, choice: SheetChoice, progress: (text: string) => void, keyAt?: ReadonlyMap<number, { x: number; y: number }>,
  itemIds?: readonly string[] | null,
): Promise<string | null> {
  const state = ctx.session.state;
  const { items: all, scale } = await itemsOf(ctx);
  // The shown items, or those the user chose of them.
  const items = all.filter((it) => !it.hidden && (!itemIds || itemIds.includes(it.id)));
  if (items.length === 0) return translate(NOTHING_TO_EXPORT);
  const visible = ctx.drawing.sheets.filter((s) => !state.drop.includes(s.index));
  const chosen = choice === "this" ? visible.filter((s) => s.index === ctx.page)
    : choice === "all" ? visible.filter((s) => items.some((it) => hasShapes(it, s.index)))
      : visible.filter((s) => choice.includes(s.index));
  if (chosen.length === 0) return translate(NOTHING_TO_EXPORT);
  const lang = getLanguage();
  const t = translatorFor(lang).t;
  const missing = chosen.filter((s) => !scale.has(s.index)).map((s) => s.index);
  const more = await scales(ctx, missing);
  const sheets: ExportSheet[] = chosen.map((s) => ({
    page: s.index, title: s.title, width: s.width, height: s.height, scale: scale.get(s.index) ?? more.get(s.index) ?? null, rotation: state.rots.get(s.index) ?? 0,
  }));
  const logo = typeof ctx.logo === "string" && ctx.logo.startsWith("data:image/") ? dataBytes(ctx.logo) : null;
  const isPdf = /\.pdf$/i.test(ctx.drawing.name);
  const out = await buildSheetsPdf({
    sheets, items, dims: state.dims as never, opts, lang, project: ctx.project, date: todayText(), company: ctx.company, logo, hiddenLayers: state.hidden,
    tableRows: tableRowsOf(items, state, divisionNameIn(t)), divisionOrder: DIVISION_IDS.map((id) => divisionLabel(id, t)), fadePct: ctx.fadePct ?? DEFAULT_FADE, keyAt,
  }, {
    render: (page, px) => renderPage(ctx.drawing.doc, page, px, undefined, state.hidden),
    canvas: (w, h) => Object.assign(document.createElement("canvas"), { width: w, height: h }),
    source: isPdf ? async () => ctx.drawing.source : undefined,
    progress,
  });
  const file = out.zip ?? out.files[0]!;
  const saved = await saveBytesAt(file.name, file.bytes, out.zip ? { name: "ZIP", extensions: ["zip"] } : { name: translate("مستند PDF"), extensions: ["pdf"] });
  if (saved === null) return null;
  if (out.csv) await saveBeside(saved, ".csv", new TextEncoder().encode(out.csv.text));
  const parts = [translate("صُدّر ملف PDF ({n} لوحة): {v}", { n: out.sheets, v: saved.name })];
  if (out.reduced) parts.push(translate("الجودة العالية قُلّصت قليلاً في اللوحات الكبيرة جداً لتحتملها الذاكرة."));
  if (out.sourceFailed && out.fellBack > 0) parts.push(translate("تعذّر نسخ الملف الأصلي متجهاً (قد يكون محمياً)، فصُدّرت اللوحات صوراً عالية الدقة."));
  return parts.join(" ");
}

function dataBytes(url: string): Uint8Array | null {
  const i = url.indexOf(",");
  if (i < 0 || !/;base64$/.test(url.slice(0, i))) return null;
  try {
    const bin = atob(url.slice(i + 1));
    return Uint8Array.from(bin, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}
