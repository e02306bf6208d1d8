// Review of the trade of every bill row: its status, why it got its trade, the groups it is shown in
// and the trade list the review walk starts from.
import { CONF_CODE, CONF_CONFIRMED, CONF_HEADING, CONF_SURE } from "../../boq/assign";
import { normalise } from "../../data/text";
import { translate } from "../../i18n";
import { tradePackageId } from "../store";

export type RowStatus = "ok" | "manual" | "conflict" | "sure" | "likely" | "none";

export interface Assigned {
  trade: string | null;
  src?: string;
  conf?: string;
  rule?: string;
  conflict?: string[];
}

export interface ReviewRow {
  id: string;
  code: string;
  text: string;
  sheet: string;
  path: number[];
  kind: "item" | "summary";
}

export interface ReviewHead {
  id: string;
  text: string;
  code: string;
  parent: number;
  isSheet?: boolean;
}

export const CONF_MANUAL = "manual";
/**
 * The automatic confidences that need no look from the user: a confirmed reading, a sure one (the
 * learned map, a provisional sum), a CSI code, and the trade of a heading the user gave it.
 */
const SURE_CONFS: ReadonlySet<string> = new Set([CONF_CONFIRMED, CONF_SURE, CONF_CODE, CONF_HEADING]);

const own = (o: object | undefined, k: string) => !!o && Object.prototype.hasOwnProperty.call(o, k);

export function rowStatus(a: Assigned | undefined, ok: Readonly<Record<string, string>> | undefined, rowId: string): RowStatus {
  if (!a || !a.trade) return "none";
  if (own(ok, rowId) && ok![rowId] === tradePackageId(a.trade)) return "ok";
  if ((a.src && a.src !== "rule") || a.conf === CONF_MANUAL) return "manual";
  if (a.conflict && a.conflict.length) return "conflict";
  if (typeof a.conf === "string" && SURE_CONFS.has(a.conf)) return "sure";
  return "likely";
}

export const needsUser = (s: RowStatus) => s === "likely" || s === "conflict" || s === "none";

export const STATUS_LABEL: Partial<Record<RowStatus, string>> = { manual: "يدوي", likely: "مرجّح", conflict: "تعارض" };

/** "بند واحد يحتاج رأيك", with Arabic number agreement for two and for three to ten. */
export function needText(n: number): string {
  if (n === 1) return translate("بند واحد يحتاج رأيك");
  if (n === 2) return translate("بندان يحتاجان رأيك");
  if (n >= 3 && n <= 10) return translate("{n} بنود تحتاج رأيك", { n });
  return translate("{n} بنداً تحتاج رأيك", { n });
}

/** Why the row has its trade, then the trades it conflicts with. */
export function reasonText(a: Assigned | undefined, heads: readonly ReviewHead[], tradeName: (id: string) => string): string {
  if (!a || !a.trade) return translate("لم نعرف حرفته.");
  let why: string;
  const rule = a.rule ?? "";
  if ((a.src && a.src !== "rule") || a.conf === CONF_MANUAL) why = translate("حدّدتها بنفسك.");
  else if (rule === "hc") why = translate("من سلسلة الوصف.");
  else if (rule.startsWith("csi:")) why = translate("من رقم MasterFormat: {v}", { v: rule.slice(4) });
  else if (rule.startsWith("hw:")) {
    const h = heads.find((x) => x.id === rule.slice(3));
    why = translate("من العنوان: {v}", { v: h ? [h.code, h.text].filter(Boolean).join(" ") : "" });
  } else if (rule === "sheet") why = translate("من اسم الورقة.");
  else if (rule === "rw" || rule === "learn") why = translate("من كلمات البند نفسه.");
  else if (rule === "ps") why = translate("مبلغ احتياطي أو أعمال يومية");
  else if (rule === "pomi") why = translate("من قسم POMI.");
  else why = translate("تلقائياً.");
  if (a.conflict && a.conflict.length) why += " " + translate("تعارض مع: {v}", { v: a.conflict.map(tradeName).join(translate("، ")) });
  return why;
}

export interface RowGroup {
  key: string;
  label: string;
  /** Heading index, -1 for the rows without one. */
  head: number;
  depth: number;
  rows: string[];
}

const MAX_DEPTH = 64;

function depthOf(heads: readonly ReviewHead[], i: number): number {
  let d = 0;
  for (let p = heads[i]?.parent ?? -1; p >= 0 && d < MAX_DEPTH; p = heads[p]?.parent ?? -1) d++;
  return d;
}

/** Rows by their nearest heading, in bill order; a sheet's name leads the label when the bill has several. */
export function groupRows(rows: readonly ReviewRow[], heads: readonly ReviewHead[]): RowGroup[] {
  const groups = new Map<number, RowGroup>();
  const sheets = new Set(rows.map((r) => r.sheet));
  const sheetOf = (i: number): ReviewHead | undefined => {
    for (let p = i, n = 0; p >= 0 && n <= MAX_DEPTH; p = heads[p]?.parent ?? -1, n++) if (heads[p]?.isSheet) return heads[p];
    return undefined;
  };
  for (const r of rows) {
    const head = r.path.length ? r.path[r.path.length - 1] : -1;
    let g = groups.get(head);
    if (!g) {
      const h = heads[head];
      let label = h ? [h.code, h.text].filter(Boolean).join(" ") : translate("بنود بلا عنوان");
      const sheet = h && !h.isSheet && sheets.size > 1 ? sheetOf(head) : undefined;
      if (sheet) label = `${sheet.text} › ${label}`;
      g = { key: h ? h.id : "-", label, head, depth: h ? depthOf(heads, head) : 0, rows: [] };
      groups.set(head, g);
    }
    g.rows.push(r.id);
  }
  return [...groups.values()];
}

/** Normalised text of a row's code, text, sheet and an extra text, for the search box. */
export function matchesSearch(row: Pick<ReviewRow, "code" | "text" | "sheet">, query: string, extra = ""): boolean {
  const q = normalise(query).trim();
  if (q === "") return true;
  return normalise([row.code, row.text, row.sheet, extra].join(" ")).includes(q);
}

export interface TradeEntry {
  /** Trade id, "" for the rows without one. */
  trade: string;
  rows: string[];
  toReview: string[];
}

/** One entry per trade holding item rows, in the trade list's order, the rows without a trade last. */
export function tradeList(
  rows: readonly ReviewRow[], assign: Readonly<Record<string, Assigned>>, ok: Readonly<Record<string, string>> | undefined, order: readonly string[],
): TradeEntry[] {
  const by = new Map<string, TradeEntry>();
  for (const r of rows) {
    if (r.kind !== "item") continue;
    const a = own(assign, r.id) ? assign[r.id] : undefined;
    const t = a?.trade ?? "";
    const e = by.get(t) ?? { trade: t, rows: [], toReview: [] };
    e.rows.push(r.id);
    if (needsUser(rowStatus(a, ok, r.id))) e.toReview.push(r.id);
    by.set(t, e);
  }
  const rank = new Map(order.map((t, i) => [t, i]));
  return [...by.values()].sort((a, b) => (a.trade === "" ? 1 : 0) - (b.trade === "" ? 1 : 0) || (rank.get(a.trade) ?? 1e9) - (rank.get(b.trade) ?? 1e9));
}

/** Confirms the rows' current trades; answers the new confirmations and how many rows changed. */
export function confirmRows(ok: Readonly<Record<string, string>> | undefined, assign: Readonly<Record<string, Assigned>>, ids: readonly string[]): { ok: Record<string, string>; changed: number } {
  const next = Object.assign(Object.create(null), ok ?? {}) as Record<string, string>;
  let changed = 0;
  for (const id of ids) {
    const t = own(assign, id) ? assign[id].trade : null;
    if (!t) continue;
    const pkg = tradePackageId(t);
    if (next[id] !== pkg) {
      next[id] = pkg;
      changed++;
    }
  }
  return { ok: next, changed };
}

/** The review walk: the next row still needing the user after a position, skipping rows decided meanwhile. */
export function nextToReview(list: readonly string[], from: number, stillNeeds: (id: string) => boolean): number {
  for (let i = from + 1; i < list.length; i++) if (stillNeeds(list[i])) return i;
  return -1;
}

/** Quantities with up to 3 decimals, Latin digits in Arabic. */
const QTY = new Intl.NumberFormat("ar-SA-u-nu-latn", { maximumFractionDigits: 3 });
export const formatQty = (n: number) => QTY.format(n);

export interface HeadingLine {
  index: number;
  id: string;
  depth: number;
  /** Rows directly under it (its nearest heading). */
  own: string[];
  /** Rows under it at any depth. */
  all: string[];
  /** The one trade of its rows, or the count of different trades (rows without a trade count as one). */
  trade: { one: string | null } | { mixed: number };
  status: "conflict" | "ok" | "set" | "likely" | null;
}

/** Per heading: its rows, the trade they share and a status taken from them. */
export function headingLines(
  rows: readonly ReviewRow[], heads: readonly ReviewHead[], assign: Readonly<Record<string, Assigned>>, ok: Readonly<Record<string, string>> | undefined,
  headTrade: Readonly<Record<string, string | null>>,
): HeadingLine[] {
  const own_ = new Map<number, string[]>();
  const all = new Map<number, string[]>();
  for (const r of rows) {
    if (r.kind !== "item") continue;
    const near = r.path[r.path.length - 1];
    if (near !== undefined) own_.set(near, [...(own_.get(near) ?? []), r.id]);
    for (const h of new Set(r.path.slice(-MAX_DEPTH))) all.set(h, [...(all.get(h) ?? []), r.id]);
  }
  return heads.map((h, index) => {
    const ids = all.get(index) ?? [];
    const trades = new Set(ids.map((id) => (own(assign, id) ? assign[id].trade : null) ?? ""));
    const statuses = ids.map((id) => rowStatus(own(assign, id) ? assign[id] : undefined, ok, id));
    const status = statuses.includes("conflict") ? "conflict" : ids.length && statuses.every((s) => s === "ok") ? "ok" : own(headTrade, h.id) ? "set" : statuses.includes("likely") ? "likely" : null;
    const trade = trades.size === 1 ? { one: [...trades][0] || null } : { mixed: trades.size };
    return { index, id: h.id, depth: depthOf(heads, index), own: own_.get(index) ?? [], all: ids, trade, status };
  });
}

/** The pixels a heading is indented by: 8 + 18 × min(depth, 8). */
export const headingIndent = (depth: number) => 8 + 18 * Math.min(depth, 8);
