// The quotation template: the defaults overlaid by the company's stored template. Values come from
// the database, so each is checked before it reaches a document (colours, sizes, fonts, margins).

export type ColumnKey = "code" | "zone" | "img" | "unit" | "qty" | "unitPrice" | "total";
export type GroupBy = "none" | "zone" | "division";
export type FontKey = "noto" | "segoe" | "tahoma" | "arial" | "times";
export type TableStyle = "standard" | "bordered" | "plain";

export interface PaymentRow {
  label: string;
  pct: number;
}

export interface Margins {
  t: number;
  b: number;
  r: number;
  l: number;
}

export interface QuoteTemplate {
  /** Only the keys the company set: code, zone and picture columns show automatically while unset. */
  cols: Partial<Record<ColumnKey, boolean>>;
  titles: Partial<Record<string, string>>;
  groupBy: GroupBy;
  subtotals: boolean;
  breakdown: boolean;
  title: string;
  numberPrefix: string;
  validityDays: number;
  orientation: "portrait" | "landscape";
  font: FontKey;
  headSize: number;
  textSize: number;
  color: string;
  textColor: string;
  margins: Margins;
  style: TableStyle;
  bilingual: boolean;
  words: boolean;
  signature: boolean;
  qr: boolean;
  hide: Record<string, boolean>;
  payments: PaymentRow[];
  terms: string;
  cover: boolean;
  coverIntro: string;
  coverContact: string;
  mode: "simple" | "advanced";
  advancedHtml: string;
}

export const DEFAULT_ACCENT = "#123f35";
export const DEFAULT_TEXT_COLOR = "#1f2933";

export function defaultTemplate(): QuoteTemplate {
  return {
    cols: {},
    titles: {},
    groupBy: "division",
    subtotals: true,
    breakdown: false,
    title: "",
    numberPrefix: "Q-",
    validityDays: 0,
    orientation: "portrait",
    font: "noto",
    headSize: 16,
    textSize: 10,
    color: DEFAULT_ACCENT,
    textColor: DEFAULT_TEXT_COLOR,
    margins: { t: 12, b: 12, r: 12, l: 12 },
    style: "standard",
    bilingual: false,
    words: false,
    signature: false,
    qr: false,
    hide: {},
    payments: [],
    terms: "",
    cover: false,
    coverIntro: "",
    coverContact: "",
    mode: "simple",
    advancedHtml: "",
  };
}

const COLUMN_KEYS: readonly ColumnKey[] = ["code", "zone", "img", "unit", "qty", "unitPrice", "total"];
const FONTS: readonly FontKey[] = ["noto", "segoe", "tahoma", "arial", "times"];
const HEX = /^#[0-9a-fA-F]{6}$/;

function isObject(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

function num(v: unknown, lo: number, hi: number, dflt: number): number {
  return typeof v === "number" && Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : dflt;
}

function text(v: unknown, dflt: string): string {
  return typeof v === "string" ? v : dflt;
}

export function safeColor(v: unknown, dflt: string): string {
  return typeof v === "string" && HEX.test(v.trim()) ? v.trim().toLowerCase() : dflt;
}

export function paymentRows(v: unknown): PaymentRow[] {
  if (!Array.isArray(v)) return [];
  return v
    .filter(isObject)
    .map((r) => ({ label: typeof r.label === "string" ? r.label : "", pct: typeof r.pct === "number" && Number.isFinite(r.pct) ? r.pct : 0 }));
}

/** The template in force: defaults, overlaid by the stored template; `cols` and `titles` key by key. */
export function effectiveTemplate(settings: Record<string, unknown> | undefined): QuoteTemplate {
  const d = defaultTemplate();
  const stored = settings?.quoteTemplate;
  const s: Record<string, unknown> = isObject(stored) ? stored : {};
  const cols: QuoteTemplate["cols"] = {};
  if (isObject(s.cols)) for (const k of COLUMN_KEYS) if (typeof s.cols[k] === "boolean") cols[k] = s.cols[k] as boolean;
  const titles: QuoteTemplate["titles"] = Object.create(null);
  if (isObject(s.titles)) for (const [k, v] of Object.entries(s.titles)) if (typeof v === "string" && v.trim()) titles[k] = v;
  const hide: Record<string, boolean> = Object.create(null);
  if (isObject(s.hide)) for (const [k, v] of Object.entries(s.hide)) if (v === true) hide[k] = true;
  const m = isObject(s.margins) ? s.margins : {};
  const advanced = typeof s.advancedHtml === "string" ? s.advancedHtml : text(settings?.advancedHtml, "");
  return {
    cols,
    titles,
    groupBy: s.groupBy === "none" || s.groupBy === "zone" ? s.groupBy : "division",
    subtotals: typeof s.subtotals === "boolean" ? s.subtotals : d.subtotals,
    breakdown: s.breakdown === true,
    title: text(s.title, ""),
    numberPrefix: typeof s.numberPrefix === "string" ? s.numberPrefix : d.numberPrefix,
    validityDays: Math.round(num(s.validityDays, 0, 365, 0)),
    orientation: s.orientation === "landscape" ? "landscape" : "portrait",
    font: FONTS.includes(s.font as FontKey) ? (s.font as FontKey) : d.font,
    headSize: num(s.headSize, 6, 40, d.headSize),
    textSize: num(s.textSize, 5, 20, d.textSize),
    color: safeColor(s.color, d.color),
    textColor: safeColor(s.textColor, d.textColor),
    margins: { t: num(m.t, 0, 40, 12), b: num(m.b, 0, 40, 12), r: num(m.r, 0, 40, 12), l: num(m.l, 0, 40, 12) },
    style: s.style === "bordered" || s.style === "plain" ? s.style : "standard",
    bilingual: s.bilingual === true,
    words: s.words === true,
    signature: s.signature === true,
    qr: s.qr === true,
    hide,
    payments: paymentRows(s.payments),
    terms: text(s.terms, ""),
    cover: s.cover === true,
    coverIntro: text(s.coverIntro, ""),
    coverContact: text(s.coverContact, ""),
    mode: s.mode === "advanced" ? "advanced" : "simple",
    advancedHtml: advanced,
  };
}
