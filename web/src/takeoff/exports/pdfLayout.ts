// The measures of the take-off PDF: options and their storage, how a sheet sits on the paper,
// the rendering size, the emptiest corner for the item key, the key's size and the table pages.
export type Quality = "draft" | "normal" | "high" | "vector";
export type Paper = "orig" | "A0" | "A1" | "A2" | "A3" | "A4";
export type TextSize = "s" | "m" | "l";

export const DPI: Record<Quality, number> = { draft: 150, normal: 300, high: 600, vector: 400 };
export const JPEG_QUALITY: Record<Quality, number> = { draft: 0.8, normal: 0.9, high: 0.95, vector: 0.9 };
/** Portrait width × height in points. */
export const PAPERS: Record<Exclude<Paper, "orig">, [number, number]> = {
  A0: [2384, 3370], A1: [1684, 2384], A2: [1191, 1684], A3: [842, 1191], A4: [595, 842],
};
export const TABLE_TEXT: Record<TextSize, number> = { s: 8.5, m: 9.5, l: 11 };
export const TEXT_FACTOR: Record<TextSize, number> = { s: 0.8, m: 1, l: 1.3 };
export const TABLE_PX_PER_PT: Record<Exclude<Quality, "vector">, number> = { draft: 1.6, normal: 2.5, high: 3.5 };
export const MIN_PX = 1200;
export const MAX_PX = 12000;
export const VECTOR_MARKS_PX = 9000;

export interface PdfOptions {
  quality: Quality;
  paper: Paper;
  orientation: "auto" | "portrait" | "landscape";
  /** Margin in millimetres when the sheet is fitted onto a paper. */
  margin: number;
  table: boolean;
  tblCols: string[];
  tblGroup: "division" | "place" | "none";
  tblTotals: boolean;
  tblText: TextSize;
  files: "one" | "each";
  fadeBase: boolean;
  codes: boolean;
  codeSize: number;
  codeColor: string;
  marksCsv: boolean;
  shade: boolean;
  shadeOpacity: number;
  lineWeight: number;
  textSize: TextSize;
  numbers: boolean;
  key: "auto" | "side" | "off";
  quantities: boolean;
  header: boolean;
  logo: boolean;
  pageNumbers: boolean;
}

export const PDF_OPTIONS_KEY = "brs-tk-pdfopts";
export const TABLE_COLUMNS = ["code", "name", "description", "quantity", "unit", "place", "division", "note", "breakdown"] as const;
/** The heading of each table column, translated where it is shown. */
export const COLUMN_TITLES: Record<(typeof TABLE_COLUMNS)[number], string> = {
  code: "الرمز", name: "الاسم", description: "الوصف", quantity: "الكمية", unit: "الوحدة", place: "المكان", division: "القسم", note: "ملاحظات", breakdown: "التفصيل",
};
export const DEFAULT_TABLE_COLUMNS = ["code", "description", "quantity", "unit", "place"];

export const DEFAULT_PDF_OPTIONS: PdfOptions = {
  quality: "normal", paper: "orig", orientation: "auto", margin: 10, table: false, tblCols: DEFAULT_TABLE_COLUMNS, tblGroup: "division",
  tblTotals: true, tblText: "m", files: "one", fadeBase: false, codes: true, codeSize: 1, codeColor: "", marksCsv: false, shade: true,
  shadeOpacity: 0.18, lineWeight: 1, textSize: "m", numbers: false, key: "auto", quantities: true, header: true, logo: false, pageNumbers: true,
};

/** The preset for sending to a client: high quality and the company logo. */
export const CLIENT_PRESET: Partial<PdfOptions> = { quality: "high", logo: true };

const oneOf = <T extends string>(v: unknown, list: readonly T[], d: T): T => (list.includes(v as T) ? (v as T) : d);
const numIn = (v: unknown, lo: number, hi: number, d: number) => (typeof v === "number" && Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : d);
const bool = (v: unknown, d: boolean) => (typeof v === "boolean" ? v : d);

/** Stored options, each field checked; anything unknown takes its default. */
export function readPdfOptions(text: string | null): PdfOptions {
  let o: Record<string, unknown> = {};
  try {
    const v: unknown = text ? JSON.parse(text) : {};
    if (v && typeof v === "object" && !Array.isArray(v)) o = v as Record<string, unknown>;
  } catch {
    // a damaged entry: defaults
  }
  const d = DEFAULT_PDF_OPTIONS;
  const cols = Array.isArray(o.tblCols) ? o.tblCols.filter((c): c is string => (TABLE_COLUMNS as readonly string[]).includes(c as string)) : [];
  return {
    quality: oneOf(o.quality, ["draft", "normal", "high", "vector"], d.quality),
    paper: oneOf(o.paper, ["orig", "A0", "A1", "A2", "A3", "A4"], d.paper),
    orientation: oneOf(o.orientation, ["auto", "portrait", "landscape"], d.orientation),
    margin: numIn(o.margin, 0, 50, d.margin),
    table: bool(o.table, d.table),
    tblCols: cols.length > 0 ? [...new Set(cols)] : d.tblCols,
    tblGroup: oneOf(o.tblGroup, ["division", "place", "none"], d.tblGroup),
    tblTotals: bool(o.tblTotals, d.tblTotals),
    tblText: oneOf(o.tblText, ["s", "m", "l"], d.tblText),
    files: oneOf(o.files, ["one", "each"], d.files),
    fadeBase: bool(o.fadeBase, d.fadeBase),
    codes: bool(o.codes, d.codes),
    codeSize: numIn(o.codeSize, 0.3, 3, d.codeSize),
    codeColor: typeof o.codeColor === "string" && /^#[0-9a-f]{6}$/i.test(o.codeColor) ? o.codeColor : "",
    marksCsv: bool(o.marksCsv, d.marksCsv),
    shade: bool(o.shade, d.shade),
    shadeOpacity: numIn(o.shadeOpacity, 0, 1, d.shadeOpacity),
    lineWeight: numIn(o.lineWeight, 0.25, 5, d.lineWeight),
    textSize: oneOf(o.textSize, ["s", "m", "l"], d.textSize),
    numbers: bool(o.numbers, d.numbers),
    key: oneOf(o.key, ["auto", "side", "off"], d.key),
    quantities: bool(o.quantities, d.quantities),
    header: bool(o.header, d.header),
    logo: bool(o.logo, d.logo),
    pageNumbers: bool(o.pageNumbers, d.pageNumbers),
  };
}

export interface SheetPlacement {
  /** The PDF page size in points. */
  pageW: number;
  pageH: number;
  /** Page point = offset + sheet point × scale. */
  scale: number;
  dx: number;
  dy: number;
}

/** The sheet at its own size, or fitted and centred on the chosen paper within the margins. */
export function placeSheet(w: number, h: number, o: Pick<PdfOptions, "paper" | "orientation" | "margin">): SheetPlacement {
  if (o.paper === "orig") return { pageW: w, pageH: h, scale: 1, dx: 0, dy: 0 };
  let [pw, ph] = PAPERS[o.paper];
  const landscape = o.orientation === "landscape" || (o.orientation === "auto" && w > h);
  if (landscape) [pw, ph] = [ph, pw];
  const m = (o.margin * 72) / 25.4;
  const scale = Math.max(1e-6, Math.min((pw - 2 * m) / w, (ph - 2 * m) / h));
  return { pageW: pw, pageH: ph, scale, dx: (pw - w * scale) / 2, dy: (ph - h * scale) / 2 };
}

/** Pixels of the longer side of a sheet's rendering; `reduced` when it needed more than the limit. */
export function renderSize(layoutW: number, layoutH: number, q: Quality): { px: number; reduced: boolean } {
  const want = Math.round((Math.max(layoutW, layoutH) / 72) * DPI[q]);
  return { px: Math.min(MAX_PX, Math.max(MIN_PX, want)), reduced: want > MAX_PX };
}

export type Corner = "tl" | "tr" | "bl" | "br";
export const CORNERS: readonly Corner[] = ["tl", "tr", "bl", "br"];

export interface Rect { x: number; y: number; w: number; h: number }

/** The rectangle a key of w × h takes in a corner of the page, inside the margin. */
export function cornerRect(c: Corner, pageW: number, pageH: number, w: number, h: number, margin: number): Rect {
  return { x: c[1] === "l" ? margin : pageW - margin - w, y: c[0] === "t" ? margin : pageH - margin - h, w, h };
}

/**
 * The emptiest corner: dark opaque pixels (R + G + B < 705) counted on a grid in each region;
 * a later corner wins only with fewer than 85 % of the best count so far.
 */
export function emptiestCorner(rgba: Uint8ClampedArray, width: number, height: number, regions: Record<Corner, Rect>): Corner {
  let best: Corner = CORNERS[0]!, bestCount = Infinity;
  for (const c of CORNERS) {
    const r = regions[c];
    const x0 = Math.max(0, Math.floor(r.x)), y0 = Math.max(0, Math.floor(r.y));
    const x1 = Math.min(width, Math.ceil(r.x + r.w)), y1 = Math.min(height, Math.ceil(r.y + r.h));
    const step = Math.max(1, Math.ceil(Math.sqrt(Math.max(0, (x1 - x0) * (y1 - y0)) / 40000)));
    let n = 0;
    for (let y = y0; y < y1; y += step) {
      for (let x = x0; x < x1; x += step) {
        const i = (y * width + x) * 4;
        if (rgba[i + 3]! > 0 && rgba[i]! + rgba[i + 1]! + rgba[i + 2]! < 705) n++;
      }
    }
    if (bestCount === Infinity || n < 0.85 * bestCount) {
      best = c;
      bestCount = n;
    }
  }
  return best;
}

export interface KeyMeasure {
  size: number;
  rowH: number;
  width: number;
  height: number;
  side: boolean;
  /** For a side key: its columns and rows per column, and how much the page widens. */
  columns: number;
  perColumn: number;
  widen: number;
}

/** The item key's measures from its widest text (measured at size 1) and its row count. */
export function keyMeasure(rows: number, widestAt1: number, pageW: number, pageH: number, textFactor: number, forceSide: boolean): KeyMeasure {
  const size = (Math.max(pageW, pageH) / 110) * textFactor;
  const rowH = 1.6 * size;
  const width = widestAt1 * size + 2.4 * size;
  const height = rows * rowH + size;
  const side = forceSide || height > pageH / 3 || width > pageW / 4;
  const perColumn = Math.max(1, Math.floor((pageH - 2 * size) / rowH));
  const columns = side ? Math.max(1, Math.ceil(rows / perColumn)) : 1;
  return { size, rowH, width, height, side, columns, perColumn, widen: side ? columns * width + 2 * size : 0 };
}

export const TABLE_MARGIN = 36;
export const TABLE_HEADER = 92;
export const TABLE_FOOTER = 40;
export const COLUMN_WEIGHTS: Record<string, number> = {
  code: 0.55, name: 1.3, description: 2.1, quantity: 0.65, unit: 0.5, place: 0.9, division: 0.8, note: 1.6, breakdown: 1.6,
};

/** Landscape table pages on the chosen paper (A4 for the sheets' own size). */
export function tablePage(paper: Paper, text: TextSize) {
  const [a, b] = PAPERS[paper === "orig" ? "A4" : paper];
  const w = Math.max(a, b), h = Math.min(a, b);
  const size = TABLE_TEXT[text];
  const rowH = Math.round(2.3 * size);
  const rows = Math.max(1, Math.floor((h - TABLE_HEADER - TABLE_FOOTER - rowH) / rowH));
  return { w, h, size, rowH, rows, tableW: w - 2 * TABLE_MARGIN };
}

/** Column widths in points, by weight, over the table width. */
export function columnWidths(cols: readonly string[], tableW: number): number[] {
  const sum = cols.reduce((s, c) => s + (COLUMN_WEIGHTS[c] ?? 1), 0);
  return cols.map((c) => ((COLUMN_WEIGHTS[c] ?? 1) / sum) * tableW);
}

/** Text cut with "…" until `fits` says it fits. */
export function cutToFit(text: string, fits: (s: string) => boolean): string {
  if (fits(text)) return text;
  let lo = 0, hi = text.length;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (fits(text.slice(0, mid) + "…")) lo = mid;
    else hi = mid - 1;
  }
  return text.slice(0, lo) + "…";
}
