// The three take-off schedules as XLSX workbooks (items by place, doors and windows, rooms) and the
// printable room sheets. Rows are worked out first as plain data, so the tests can check them too.
import type ExcelJS from "exceljs";
import { translatorFor, type Language } from "../../i18n";
import { round2 } from "../document";
import { accentArgb, addSheet, borderRow, groupRow, headerRow, loadExcel, newWorkbook, qtyCell, titleBlock, toBytes, type Layout } from "../../quote/xlsx/sheet";
import { insidePolygon, itemPages, placeLabel, type ExportItem } from "./items";

export interface ScheduleContext {
  lang: Language;
  company: string;
  logo?: unknown;
  project: string;
  drawing: string;
  date: string;
  divisionName: (id: string) => string;
  sheetTitle: (page: number) => string;
  /** Settings for the accent colour of the header rows. */
  settings?: Record<string, unknown>;
}

/** A row derived from a room (floor, ceiling, skirting, walls...), given by the item quantity rules. */
export interface DerivedRow { name: string; unit: string; qty: number; formula?: string }
export type DerivedRowsOf = (room: ExportItem) => DerivedRow[];

const NO_PLACE = "بلا مبنى ولا دور";

export const total = (it: Pick<ExportItem, "qty" | "mult">) => round2(it.qty * it.mult);

export interface PlaceGroup { label: string; items: ExportItem[]; totals: [string, number][] }

/** Items grouped by place in first-seen order, with the total per unit of each group. */
export function byPlace(items: readonly ExportItem[]): PlaceGroup[] {
  const groups = new Map<string, ExportItem[]>();
  for (const it of items) {
    const key = placeLabel(it);
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key)!.push(it);
  }
  return [...groups].map(([label, list]) => {
    const sums = new Map<string, number>();
    for (const it of list) sums.set(it.unit, round2((sums.get(it.unit) ?? 0) + total(it)));
    return { label, items: list, totals: [...sums] };
  });
}

const DOOR = /باب|أبواب|ابواب|door/i;
const WINDOW = /نافذ|نوافذ|شباك|شبابيك|window/i;
const OPENING_CODE = /^[DW]\d+[A-Z]?$/i;

export function isOpening(it: Pick<ExportItem, "code" | "name">): boolean {
  return DOOR.test(it.code) || WINDOW.test(it.code) || DOOR.test(it.name) || WINDOW.test(it.name) || OPENING_CODE.test(it.code);
}

/** Width and height in metres written as "90×210" or "1.2 x 1.5" in the description or the name. */
export function writtenSize(text: string): { w: number; h: number } | null {
  const m = /(\d+(?:[.,]\d+)?)\s*[×xX*]\s*(\d+(?:[.,]\d+)?)/.exec(text);
  if (!m) return null;
  const read = (s: string) => {
    const v = Number(s.replace(",", "."));
    return v > 10 ? v / 100 : v;
  };
  const w = read(m[1]!), h = read(m[2]!);
  return w > 0 && h > 0 && w <= 10 && h <= 10 ? { w: round2(w), h: round2(h) } : null;
}

export function openingSize(it: ExportItem): { w: number; h: number } | null {
  const s = writtenSize(it.desc) ?? writtenSize(it.name);
  if (s) return s;
  const tv = it.source.tv as Record<string, unknown> | undefined;
  const w = tv && typeof tv.w === "number" ? tv.w : 0, h = tv && typeof tv.h === "number" ? tv.h : 0;
  return w > 0 && h > 0 && w <= 1000 && h <= 1000 ? { w: round2(w / 100), h: round2(h / 100) } : null;
}

/** Rooms are area items that carry room options; their first shape on a sheet decides containment. */
export const isRoom = (it: ExportItem) => it.kind === "area" && typeof it.source.derive === "object" && it.source.derive !== null;

/** Counted positions of an item per room, in room order. */
export function positionsPerRoom(item: ExportItem, rooms: readonly ExportItem[]): [ExportItem, number][] {
  const out: [ExportItem, number][] = [];
  for (const r of rooms) {
    const shapes = r.areas.filter((a) => !a.sub);
    const n = item.hits.filter((h) => shapes.some((a) => a.page === h.page && insidePolygon([h.cx, h.cy], a.poly))).length;
    if (n > 0) out.push([r, n]);
  }
  return out;
}

export interface OpeningRow { item: ExportItem; count: number; w: number | null; h: number | null; area: number | null; rooms: string }

export function openingRows(items: readonly ExportItem[]): { doors: OpeningRow[]; others: OpeningRow[] } {
  const rooms = items.filter(isRoom);
  const rows = items.filter((it) => it.kind === "count").map((item): OpeningRow => {
    const count = round2(item.qty * item.mult);
    const size = openingSize(item);
    const area = size ? round2(count * size.w * size.h) : null;
    const rooms_ = positionsPerRoom(item, rooms).map(([r, n]) => `${r.name || r.id} ×${n}`).join("، ");
    return { item, count, w: size?.w ?? null, h: size?.h ?? null, area, rooms: rooms_ };
  });
  return { doors: rows.filter((r) => isOpening(r.item)), others: rows.filter((r) => !isOpening(r.item)) };
}

async function begin(ctx: ScheduleContext, sheet: string, widths: number[], title: string, count: number) {
  const E = await loadExcel();
  const s = ctx.settings ?? {};
  const wb = newWorkbook(E, { ...s, companyName: ctx.company });
  const t = translatorFor(ctx.lang).t;
  const ws = addSheet(wb, t(sheet), widths, ctx.lang === "ar");
  const L: Layout = { ws, wb, cols: widths.length, accent: accentArgb(s), row: 1 };
  titleBlock(L, ctx.company, t(title), ctx.logo, [
    [t("المشروع"), ctx.project], [t("المخطط"), ctx.drawing], [t("التاريخ"), ctx.date], [t("العدد"), String(count)],
  ]);
  return { wb, ws, L, t };
}

function put(ws: ExcelJS.Worksheet, r: number, values: unknown[], qtyCols: number[] = []): void {
  values.forEach((v, i) => {
    const c = ws.getCell(r, i + 1);
    if (qtyCols.includes(i)) qtyCell(c, v);
    else c.value = (v ?? null) as ExcelJS.CellValue;
  });
}

/** "بنود الحصر": every item grouped by place, each group closed by its totals per unit. */
export async function itemsWorkbook(items: readonly ExportItem[], ctx: ScheduleContext): Promise<Uint8Array> {
  const { wb, ws, L, t } = await begin(ctx, "بنود الحصر", [12, 26, 48, 14, 11, 9, 9, 12, 30], "بنود الحصر", items.length);
  headerRow(L, [t("الرمز"), t("الاسم"), t("الوصف"), t("القسم"), t("الكمية"), t("الوحدة"), t("المضاعف"), t("الإجمالي"), t("اللوحات")]);
  for (const g of byPlace(items)) {
    groupRow(L, g.label || t(NO_PLACE));
    for (const it of g.items) {
      const r = L.row++;
      put(ws, r, [it.code, it.name, it.desc, it.division ? ctx.divisionName(it.division) : "", it.qty, t(it.unit), it.mult === 1 ? null : it.mult, total(it),
        itemPages(it).map(ctx.sheetTitle).join("، ")], [4, 7]);
      borderRow(L, r);
    }
    for (const [unit, sum] of g.totals) {
      const r = L.row++;
      put(ws, r, [null, t("المجموع"), null, null, null, t(unit), null, sum], [7]);
      ws.getRow(r).font = { bold: true };
    }
  }
  return toBytes(wb);
}

/** "الأبواب والنوافذ": one row per counted item, doors and windows first, each group with its count. */
export async function openingsWorkbook(items: readonly ExportItem[], ctx: ScheduleContext): Promise<{ bytes: Uint8Array; types: number }> {
  const { doors, others } = openingRows(items);
  const { wb, ws, L, t } = await begin(ctx, "الأبواب والنوافذ", [10, 26, 44, 9, 10, 11, 16, 50], "الأبواب والنوافذ", doors.length + others.length);
  headerRow(L, [t("الرمز"), t("الاسم"), t("الوصف"), t("العدد"), t("العرض م"), t("الارتفاع م"), t("المساحة م²"), t("الغرف")]);
  for (const [label, rows] of [["الأبواب والنوافذ", doors], ["بنود معدودة أخرى", others]] as const) {
    if (rows.length === 0) continue;
    groupRow(L, t(label));
    for (const row of rows) {
      const r = L.row++;
      put(ws, r, [row.item.code, row.item.name, row.item.desc, row.count, row.w, row.h, row.area, row.rooms], [3, 4, 5, 6]);
      borderRow(L, r);
    }
    const r = L.row++;
    put(ws, r, [null, t("المجموع"), null, round2(rows.reduce((s, x) => s + x.count, 0))], [3]);
    ws.getRow(r).font = { bold: true };
  }
  return { bytes: await toBytes(wb), types: doors.length + others.length };
}

export interface RoomSheet {
  room: ExportItem;
  no: number;
  notes: string;
  rows: { name: string; unit: string; qty: number; note: string }[];
}

/** Each room with its notes, its derived rows and the items counted inside it. */
export function roomSheets(items: readonly ExportItem[], derived: DerivedRowsOf, lang: Language): RoomSheet[] {
  const t = translatorFor(lang).t;
  const rooms = items.filter(isRoom);
  const counted = items.filter((it) => it.kind === "count");
  return rooms.map((room, i) => {
    const d = room.source.derive as Record<string, unknown>;
    const notes: string[] = [];
    if (typeof d.h === "number" && d.h > 0) notes.push(t("الارتفاع {v} م", { v: d.h }));
    if (room.mult !== 1) notes.push(`×${room.mult}`);
    if (typeof room.source.note === "string" && room.source.note) notes.push(room.source.note);
    const rows = derived(room).map((r) => ({ name: r.name, unit: t(r.unit), qty: round2(r.qty), note: r.formula ?? "" }));
    for (const it of counted) {
      const n = positionsPerRoom(it, [room])[0]?.[1] ?? 0;
      if (n > 0) rows.push({ name: it.name || it.code, unit: t(it.unit), qty: n, note: it.code });
    }
    return { room, no: i + 1, notes: notes.join(" · "), rows };
  });
}

/** The rooms workbook: one bold row per room, then its derived rows and its counted items. */
export async function roomsWorkbook(items: readonly ExportItem[], derived: DerivedRowsOf, ctx: ScheduleContext): Promise<Uint8Array> {
  const sheets = roomSheets(items, derived, ctx.lang);
  const { wb, ws, L, t } = await begin(ctx, "الغرف", [6, 40, 22, 10, 14, 46], "جدول الغرف", sheets.length);
  headerRow(L, [t("الرقم"), t("الاسم"), t("المكان"), t("الوحدة"), t("الكمية"), t("ملاحظات")]);
  for (const s of sheets) {
    const r = L.row++;
    put(ws, r, [s.no, s.room.name, placeLabel(s.room) || t(NO_PLACE), t("م²"), s.room.qty, s.notes], [4]);
    ws.getRow(r).font = { bold: true };
    borderRow(L, r);
    for (const row of s.rows) {
      const rr = L.row++;
      put(ws, rr, [null, row.name, null, row.unit, row.qty, row.note], [4]);
    }
  }
  return toBytes(wb);
}

const esc = (s: string) => s.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);

/** The room sheets as one printable HTML document: A4, 12 mm margins, one section per room. */
export function roomSheetsHtml(sheets: readonly RoomSheet[], ctx: Pick<ScheduleContext, "lang" | "project" | "drawing" | "date">): string {
  const t = translatorFor(ctx.lang).t;
  const dir = ctx.lang === "ar" ? "rtl" : "ltr";
  const sections = sheets.map((s) => {
    const rows = s.rows.map((r) => `<tr><td>${esc(r.name)}</td><td>${esc(r.unit)}</td><td class="n">${r.qty}</td><td>${esc(r.note)}</td></tr>`).join("");
    return `<section><h2>${s.no}. ${esc(s.room.name || s.room.id)}</h2><p>${esc(t("المساحة"))}: ${s.room.qty} ${esc(t("م²"))}${s.notes ? ` · ${esc(s.notes)}` : ""}</p>` +
      `<table><thead><tr><th>${esc(t("البند"))}</th><th>${esc(t("الوحدة"))}</th><th>${esc(t("الكمية"))}</th><th>${esc(t("ملاحظات"))}</th></tr></thead><tbody>${rows}</tbody></table></section>`;
  }).join("");
  return `<!doctype html><html lang="${ctx.lang}" dir="${dir}"><head><meta charset="utf-8"><title>${esc(t("بطاقات الغرف"))}</title><style>` +
    `@page{size:A4;margin:12mm}body{font-family:system-ui,sans-serif;font-size:11pt}section{break-inside:avoid;margin-bottom:10mm}` +
    `table{width:100%;border-collapse:collapse}th,td{border-bottom:0.5pt solid #ccc;padding:2pt 4pt;text-align:start}td.n{text-align:end}</style></head>` +
    `<body><header>${esc(ctx.project)} · ${esc(ctx.drawing)} · ${esc(ctx.date)}</header>${sections}</body></html>`;
}

/** Prints the HTML through the system dialog from a hidden frame, removed a minute later. */
export function printHtml(html: string, doc: Document = document, print: (w: Window) => void = (w) => w.print()): void {
  const frame = doc.createElement("iframe");
  frame.style.cssText = "position:fixed;width:0;height:0;border:0;visibility:hidden";
  frame.setAttribute("aria-hidden", "true");
  doc.body.appendChild(frame);
  const w = frame.contentWindow;
  if (w) {
    w.document.open();
    w.document.write(html);
    w.document.close();
    w.focus();
    print(w);
  }
  setTimeout(() => frame.remove(), 60_000);
}
