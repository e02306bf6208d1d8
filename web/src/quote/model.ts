// The quotation model: the columns, groups of rows and totals the client sees, computed from a
// project with the pricing engine and the quotation template. Documents and workbooks render it.

import { COMPONENTS, type CompanyDb, type Component, type Line, type Project } from "../pricing/model";
import { effectiveRates, isPendingLine, lineRates, lineSellTotal, lineStatus, sellingUnitPrice, wasteFactor, componentName, type EffectiveRates } from "../pricing/line";
import { projectTotals, type ProjectTotals } from "../pricing/totals";
import { roundMoney, todayText } from "../pricing/money";
import { groupLines } from "../pricing/boqGroups";
import { divisionLabel, UNIT_WORDS, type Translate } from "../pricing/external";
import { currencyLabel } from "../pricing/currency";
import { effectiveTemplate, type QuoteTemplate } from "./template";
import { textKey } from "../i18n";

export type ColKey = "no" | "code" | "zone" | "img" | "desc" | "unit" | "qty" | "unitPrice" | "total" | `b_${Component}`;

export interface QuoteColumn {
  key: ColKey;
  width: number;
  title: string;
}

export type Cell = number | string;

export interface QuoteRow {
  lineId: string;
  no: number;
  code: string;
  zone: string;
  img: string;
  desc: string;
  unit: string;
  qty: Cell;
  unitPrice: Cell;
  total: Cell;
  breakdown: Partial<Record<Component, Cell>>;
  pending: boolean;
  unpriced: boolean;
  /** Something hidden from the client was folded into this row. */
  folded: boolean;
}

export interface QuoteGroup {
  label: string;
  rows: QuoteRow[];
  subtotal: number;
}

export interface TotalRow {
  key: "sub" | "disc" | "net" | "vat" | "total";
  label: string;
  value: number;
  strong: boolean;
}

export interface QuoteInfo {
  project: string;
  client: string;
  city: string;
  date: string;
}

export interface QuoteModel {
  tpl: QuoteTemplate;
  title: string;
  cols: QuoteColumn[];
  groups: QuoteGroup[];
  subtotals: boolean;
  totals: TotalRow[];
  perM2: { area: number; value: number } | null;
  unpricedOrPartial: number;
  pendingQty: number;
  info: QuoteInfo;
  projectTotals: ProjectTotals;
  /** Plain currency text (never the riyal glyph). */
  currency: string;
  vatPct: number;
}

export const UNPRICED_TEXT = textKey("غير مسعّر");
export const PENDING_QTY_TEXT = textKey("تُحدد لاحقاً");
export const DASH = "—";

const WIDTHS: Record<ColKey, number> = {
  no: 6, code: 10, zone: 16, img: 12, desc: 52, unit: 10, qty: 12, unitPrice: 16, total: 18,
  b_materials: 13, b_labor: 13, b_equipment: 13, b_subcontract: 14,
};

export interface ModelOptions {
  date?: Date;
  breakdown?: boolean;
  t: Translate;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function isPictureUrl(v: unknown): v is string {
  return typeof v === "string" && /^data:image\/(png|jpeg);base64,[A-Za-z0-9+/]+={0,2}$/.test(v);
}

function visibleImg(line: Line): boolean {
  return isPictureUrl(line.img) && line.imgHidden !== true;
}

function titleOf(tpl: QuoteTemplate, project: Project, t: Translate): string {
  if (tpl.title.trim()) return tpl.title.trim();
  const lines = project.lines ?? [];
  if (lines.length && lines.every((l) => l.division === "design")) return t("عرض سعر أعمال التصميم");
  return t("عرض سعر");
}

function columns(tpl: QuoteTemplate, project: Project, usedComponents: Component[], currency: string, t: Translate): QuoteColumn[] {
  const lines = project.lines ?? [];
  const zones = new Set(lines.map((l) => str(l.zone).trim()).filter(Boolean));
  const auto: Record<"code" | "zone" | "img", boolean> = {
    code: lines.some((l) => str(l.code).trim() !== ""),
    zone: zones.size >= 2 && tpl.groupBy !== "zone",
    img: lines.some(visibleImg),
  };
  const shows = (k: ColKey): boolean => {
    if (k === "no" || k === "desc" || k.startsWith("b_")) return true;
    const set = tpl.cols[k as keyof QuoteTemplate["cols"]];
    if (k === "code" || k === "zone" || k === "img") return set === undefined ? auto[k] : set;
    return set !== false;
  };
  const withCur = (s: string) => `${s} (${currency})`;
  const headers: Record<string, string> = {
    no: t("م"), code: t("الرمز"), zone: t("المنطقة"), img: t("صورة"), desc: t("البيان"), unit: t("الوحدة"),
    qty: t("الكمية"), unitPrice: withCur(t("سعر الوحدة")), total: withCur(t("الإجمالي")),
  };
  for (const c of COMPONENTS) headers[`b_${c}`] = withCur(componentName(c, t));
  const order: ColKey[] = ["no", "code", "zone", "img", "desc", "unit", "qty"];
  if (tpl.breakdown) for (const c of usedComponents) order.push(`b_${c}`);
  order.push("unitPrice", "total");
  return order.filter(shows).map((key) => ({ key, width: WIDTHS[key], title: tpl.titles[key]?.trim() || headers[key] }));
}

/** Splits a unit price over the components in proportion to rate × waste factor; the largest share takes the rounding. */
export function breakdownCells(line: Line, unitPrice: number): Partial<Record<Component, Cell>> {
  const r = lineRates(line);
  const wf = wasteFactor(line);
  const weights = COMPONENTS.map((c) => (c === "materials" ? r[c] * wf : r[c]));
  const sum = weights.reduce((a, b) => a + b, 0);
  const out: Partial<Record<Component, Cell>> = {};
  if (!(sum > 0)) {
    for (const c of COMPONENTS) out[c] = DASH;
    return out;
  }
  const shares = weights.map((w) => roundMoney((unitPrice * w) / sum));
  let big = 0;
  weights.forEach((w, i) => (w > weights[big] ? (big = i) : 0));
  shares[big] = roundMoney(shares[big] + unitPrice - shares.reduce((a, b) => a + b, 0));
  COMPONENTS.forEach((c, i) => (out[c] = weights[i] > 0 ? shares[i] : DASH));
  return out;
}

/** Units of the unit list are translated; a unit typed otherwise is shown as typed ("م" is also a column header). */
export function unitText(unit: unknown, t: Translate): string {
  const u = str(unit);
  return UNIT_WORDS.includes(u.trim()) ? t(u.trim()) : u;
}

function stripZone(desc: string, zone: string): string {
  const prefix = `${zone}: `;
  return zone && desc.startsWith(prefix) ? desc.slice(prefix.length) : desc;
}

function canHost(line: Line): boolean {
  return lineStatus(line) !== "unpriced" && !isPendingLine(line) && line.quoteHide !== true && line.qty > 0;
}

interface Counter {
  no: number;
  unpricedOrPartial: number;
  pendingQty: number;
}

function groupRows(lines: readonly Line[], rates: EffectiveRates, zoneShown: boolean, t: Translate, count: Counter): QuoteRow[] {
  // A line hidden from the client folds its total into the nearest earlier host, else the nearest later one.
  const folded = new Map<number, number>();
  const foldedAway = new Set<number>();
  lines.forEach((line, i) => {
    if (line.quoteHide !== true) return;
    let host = -1;
    for (let j = i - 1; j >= 0 && host < 0; j--) if (canHost(lines[j])) host = j;
    for (let j = i + 1; j < lines.length && host < 0; j++) if (canHost(lines[j])) host = j;
    // With nobody to carry it, the line keeps its own row rather than vanishing from a total that counts it.
    if (host < 0) return;
    foldedAway.add(i);
    folded.set(host, (folded.get(host) ?? 0) + lineSellTotal(line, rates));
  });
  const rows: QuoteRow[] = [];
  lines.forEach((line, i) => {
    const status = lineStatus(line);
    if (status !== "priced") count.unpricedOrPartial++;
    if (isPendingLine(line)) count.pendingQty++;
    if (foldedAway.has(i)) return;
    const pending = isPendingLine(line);
    const unpriced = status === "unpriced";
    const extra = folded.get(i) ?? 0;
    const total = roundMoney(lineSellTotal(line, rates) + extra);
    const unit = extra !== 0 && line.qty > 0 ? roundMoney(total / line.qty) : sellingUnitPrice(line, rates);
    const zone = str(line.zone).trim();
    rows.push({
      lineId: line.id,
      no: ++count.no,
      code: str(line.code),
      zone,
      img: visibleImg(line) ? line.img! : "",
      desc: zoneShown ? stripZone(str(line.description), zone) : str(line.description),
      unit: unitText(line.unit, t),
      qty: pending ? t(PENDING_QTY_TEXT) : line.qty,
      unitPrice: unpriced ? t(UNPRICED_TEXT) : unit,
      total: unpriced || pending ? DASH : total,
      breakdown: unpriced ? Object.fromEntries(COMPONENTS.map((c) => [c, DASH])) : breakdownCells(line, unit),
      pending,
      unpriced,
      folded: extra !== 0,
    });
  });
  return rows;
}

function pctText(v: number): string {
  return String(Math.round(v * 100) / 100);
}

export function partyName(db: Pick<CompanyDb, "parties">, id: unknown): string {
  if (typeof id !== "string" || !id) return "";
  const p = (db.parties ?? []).find((x) => x.id === id);
  return p && typeof p.name === "string" ? p.name : "";
}

export function buildQuoteModel(db: CompanyDb, project: Project, opts: ModelOptions): QuoteModel {
  const { t } = opts;
  const tpl = effectiveTemplate(db.settings);
  if (opts.breakdown !== undefined) tpl.breakdown = opts.breakdown;
  const settings = db.settings;
  const rates = effectiveRates(project, settings);
  const lines = project.lines ?? [];
  const currency = currencyLabel(settings.currency, true, t).text;
  const used = COMPONENTS.filter((c) => lines.some((l) => lineRates(l)[c] > 0));
  const cols = columns(tpl, project, used, currency, t);
  const zoneShown = tpl.groupBy === "zone" || cols.some((c) => c.key === "zone");
  const byDivision = groupLines(project, lines, {
    zoneHidden: !cols.some((c) => c.key === "zone"),
    divisionName: (id) => divisionLabel(id, t),
    fileLabel: t("بنود الملف"),
    noOriginLabel: t("بنود أخرى"),
  });
  let parts: { label: string; lines: Line[] }[];
  if (tpl.groupBy === "none") parts = [{ label: "", lines: byDivision.flatMap((g) => g.lines) }];
  else if (tpl.groupBy === "zone") {
    const byZone = new Map<string, Line[]>();
    for (const l of lines) {
      const z = str(l.zone).trim();
      const list = byZone.get(z);
      if (list) list.push(l);
      else byZone.set(z, [l]);
    }
    parts = [...byZone].map(([z, ls]) => ({ label: z || t("بدون منطقة"), lines: ls }));
  } else parts = byDivision.map((g) => ({ label: g.label, lines: g.lines }));

  const count: Counter = { no: 0, unpricedOrPartial: 0, pendingQty: 0 };
  const groups = parts.map((p) => {
    const rows = groupRows(p.lines, rates, zoneShown, t, count);
    const sum = rows.reduce((a, r) => a + (typeof r.total === "number" ? r.total : 0), 0);
    return { label: p.label, rows, subtotal: roundMoney(sum) };
  });

  const pt = projectTotals(project, settings);
  const totals: TotalRow[] = [{ key: "sub", label: t("المجموع"), value: roundMoney(pt.subtotal), strong: false }];
  if (pt.discount > 0) {
    const d = project.discount;
    const label = d?.kind === "pct" ? t("الخصم ({p}٪)", { p: pctText(Math.min(d.value, 100)) }) : t("الخصم");
    totals.push({ key: "disc", label, value: -roundMoney(pt.discount), strong: false });
    totals.push({ key: "net", label: t("الإجمالي بعد الخصم"), value: roundMoney(pt.net), strong: false });
  }
  totals.push({ key: "vat", label: t("ضريبة القيمة المضافة ({p}٪)", { p: pctText(rates.vatPct) }), value: roundMoney(pt.vat), strong: false });
  totals.push({ key: "total", label: t("الإجمالي شامل الضريبة"), value: roundMoney(pt.total), strong: true });

  const area = project.builtUpArea;
  const client = partyName(db, project.clientId);
  const city = str(project.city).trim();
  return {
    tpl,
    title: titleOf(tpl, project, t),
    cols,
    groups,
    subtotals: tpl.subtotals,
    totals,
    perM2: typeof area === "number" && area > 0 && pt.perM2 !== null ? { area, value: roundMoney(pt.perM2) } : null,
    unpricedOrPartial: count.unpricedOrPartial,
    pendingQty: count.pendingQty,
    info: {
      project: str(project.name),
      client: client || DASH,
      city: city ? t(city) : DASH,
      date: todayText(opts.date ?? new Date()),
    },
    projectTotals: pt,
    currency,
    vatPct: rates.vatPct,
  };
}
