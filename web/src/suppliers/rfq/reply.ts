// Reading a contractor's filled request workbook back: its header, its labels (tag, package, trade,
// addressee) and every priced line matched to its bill row. The reply is outside input.
import { guessColumns } from "../../boq/columns";
import { parseNumber } from "../../boq/cells";
import { asciiDigits, normalise } from "../../data/text";
import { normCode, normText } from "../../tender/bill";
import type { TenderDoc } from "../../tender/store";
import { tradeName } from "../../boq/trades";
import { NO_TRADE_PACKAGE } from "../../tender/coverage";
import {
  coverOf, offerKey, packagesOf, parseRef, rowPackages, rowTradePackage, sameQty, sentOf, tagCheck, tenderRows, tenderTag,
  tradesOf, type Offer, type OfferPart, type TagCheck, type TenderRow,
} from "./tenderView";
import { HEADERS, LABELS, SCOPE_TEXTS, type ColumnKey } from "./vocabulary";

export interface ReplySheet {
  name: string;
  rows: string[][];
  rowNo?: number[];
}
export interface ReplyBook {
  file: string;
  sheets: ReplySheet[];
}

export interface ReplyRow {
  rowId: string;
  ref: string;
  rate: number | null;
  note: string;
  qty: number | string | null;
  sheet: string;
  rowNo: number;
  byText?: boolean;
  part: OfferPart;
  pkg: string | null;
  claimQty?: number | string | null;
}

export interface OtherTradeRow extends ReplyRow {
  trade: string | null;
  pkgs: string[];
}

export interface ReplyResult {
  file: string;
  party: string;
  tagCheck: TagCheck;
  tag?: string;
  pkg: string | null;
  trade: string | null;
  rows: ReplyRow[];
  unknown: { sheet: string; rowNo: number; ref: string; text: string }[];
  blank: string[];
  qtyChanged: string[];
  byText: string[];
  dupRefs: string[];
  missing: string[];
  otherTrade: OtherTradeRow[];
  partChanged: string[];
  qtyStale: string[];
  needPkg?: string[];
}

export interface ReplyFailure {
  code: string;
  message: string;
}
export const MSG_REPLY_FORMAT = "ملف الرد يُقرأ من Excel أو CSV فقط (xlsx أو xls أو csv).";
export const MSG_NO_REPLY_SHEET = "لم نجد في الملف ورقة طلب عرض سعر: لا صف عناوين فيه عمود للسعر.";
export const REPLY_MAX_BYTES = 30 * 1024 * 1024;

export function replyFileCheck(bytes: Uint8Array, name: string): ReplyFailure | null {
  if (!/\.(xlsx|xls|csv)$/i.test(name)) return { code: "reply_format", message: MSG_REPLY_FORMAT };
  if (bytes.length > REPLY_MAX_BYTES) return { code: "reply_too_large", message: MSG_REPLY_FORMAT };
  return null;
}

const HEADER_ROWS = 40;
const REF_SCAN_ROWS = 400;
const key = (s: string) => normalise(String(s ?? "").replace(/[:：]/g, " "));
const VOCAB = new Map<string, ColumnKey>();
for (const [k, words] of Object.entries(HEADERS) as [ColumnKey, string[]][]) for (const w of words) VOCAB.set(key(w), k);

type Cols = Partial<Record<ColumnKey, number>>;
interface Header {
  row: number;
  cols: Cols;
}

function headerOf(sheet: ReplySheet): Header | null {
  let best: Header | null = null;
  let bestN = 0;
  const n = Math.min(sheet.rows.length, HEADER_ROWS);
  for (let r = 0; r < n; r++) {
    const cols: Cols = {};
    let count = 0;
    sheet.rows[r].forEach((c, i) => {
      const k = VOCAB.get(key(c));
      if (k && cols[k] === undefined) {
        cols[k] = i;
        count++;
      }
    });
    if (count > bestN) {
      bestN = count;
      best = { row: r, cols };
    }
  }
  if (!best || bestN < 3) return null;
  const taken = new Set(Object.values(best.cols));
  const guess = guessColumns(sheet.rows[best.row], sheet.rows.slice(best.row + 1, best.row + 61));
  const fill: [ColumnKey, number | undefined][] = [["price", guess.price], ["item", guess.name], ["quantity", guess.qty], ["code", guess.code]];
  for (const [k, c] of fill) {
    if (best.cols[k] === undefined && c !== undefined && !taken.has(c)) {
      best.cols[k] = c;
      taken.add(c);
    }
  }
  return best.cols.price === undefined ? null : best;
}

const cellAt = (row: readonly string[] | undefined, c: number | undefined) => (c === undefined ? "" : String(row?.[c] ?? "").replace(/\s+/g, " ").trim());

export function isReply(book: Pick<ReplyBook, "sheets">): boolean {
  for (const s of book.sheets) {
    const h = headerOf(s);
    if (!h || h.cols.reference === undefined) continue;
    const end = Math.min(s.rows.length, h.row + 1 + REF_SCAN_ROWS);
    for (let r = h.row + 1; r < end; r++) if (parseRef(cellAt(s.rows[r], h.cols.reference))) return true;
  }
  return false;
}

/** The value beside a label in the rows above the header. */
function labelValue(rows: readonly string[][], upTo: number, labels: readonly string[]): string | null {
  const want = new Set(labels.map(key));
  for (let r = 0; r < Math.min(upTo, rows.length); r++) {
    const row = rows[r];
    for (let c = 0; c < row.length; c++) {
      const raw = String(row[c] ?? "").trim();
      const m = /^([^:]{1,40}):\s*(.+)$/.exec(raw);
      if (m && want.has(key(m[1]))) return m[2].trim();
      if (!want.has(key(raw))) continue;
      for (let d = c + 1; d < row.length; d++) {
        const v = String(row[d] ?? "").trim();
        if (v !== "") return v;
      }
      return "";
    }
  }
  return null;
}

const TOTAL_TEXT = /^(?:الإجمالي|الاجمالي|المجموع|الإجمالي الكلي|المجموع الكلي|total|grand total|sub ?total)\s*:?$/i;
const CURRENCY = /ر\.?\s*س\.?|ريال|SAR|SR|[$€£¥﷼]|\s/giu;
const PRICE_TEXT = /^\+?[\d.,\u066B\u066C]+$/;

/** The rate of a price cell (above 0), or null with the text left for the note. */
export function readPrice(text: string): { rate: number | null; text: string } {
  const t = String(text ?? "").trim();
  if (t === "") return { rate: null, text: "" };
  const s = asciiDigits(t).replace(CURRENCY, "");
  if (PRICE_TEXT.test(s)) {
    const v = parseNumber(s.replace(/^\+/, ""));
    if (v !== null && v > 0) return { rate: v, text: "" };
    return { rate: null, text: "" };
  }
  return { rate: null, text: t };
}

function scopePart(text: string): OfferPart | null {
  const k = key(text);
  if (k === "") return null;
  for (const [part, words] of Object.entries(SCOPE_TEXTS) as [OfferPart, string[]][]) if (words.some((w) => key(w) === k)) return part;
  return null;
}

export interface ReadOptions {
  pkg?: string | null;
  party?: string;
}

function readQty(text: string): number | string | null {
  if (text === "") return null;
  const v = parseNumber(text);
  return v !== null && /^[\d\s.,\u066B\u066C+-]+$/.test(asciiDigits(text)) ? v : text;
}

export function readReply(book: ReplyBook, doc: TenderDoc, projectId: string, opts: ReadOptions = {}): ReplyResult | ReplyFailure {
  const sheets = book.sheets.map((s) => ({ s, h: headerOf(s) })).filter((x): x is { s: ReplySheet; h: Header } => x.h !== null);
  if (sheets.length === 0) return { code: "reply_no_sheet", message: MSG_NO_REPLY_SHEET };
  const rows = tenderRows(doc).filter((r) => r.kind === "item");
  const byId = new Map(rows.map((r) => [r.id, r]));
  const byRef = new Map(rows.filter((r) => r.ref !== "").map((r) => [r.ref, r]));
  const packs = packagesOf(doc);
  const trades = tradesOf(doc);
  const sent = sentOf(doc);
  const own = tenderTag(projectId, doc.createdAt);

  const first = sheets[0];
  const top = first.s.rows;
  const tag = labelValue(top, first.h.row, LABELS.tag) ?? "";
  const party = opts.party ?? (() => {
    const v = labelValue(top.slice(0, 10), Math.min(10, first.h.row), LABELS.to) ?? "";
    return v === "—" || v === "-" ? "" : v;
  })();

  let pkg: string | null = opts.pkg ?? null;
  let trade: string | null = null;
  const list = [...packs.values()];
  if (!pkg) {
    const pv = labelValue(top, first.h.row, LABELS.pkg);
    if (pv) {
      const t = pv.trim();
      const byCode = list.find((p) => p.code !== "" && (t === p.code || t.startsWith(p.code + " ")));
      const byName = list.filter((p) => key(p.name) === key(t));
      pkg = byCode?.id ?? (byName.length === 1 ? byName[0].id : null);
    }
  }
  const tv = labelValue(top, first.h.row, LABELS.trade);
  if (tv) {
    const k = key(tv);
    trade = trades.find((t) => [t.ar, t.en, tradeName(t, "ar", doc.trades.label)].some((n) => key(n) === k))?.id ?? null;
  }
  if (pkg && !trade) trade = packs.get(pkg)?.trades.length === 1 ? packs.get(pkg)!.trades[0] : null;

  const res: ReplyResult = {
    file: book.file, party, tagCheck: tagCheck(tag, own), pkg, trade, rows: [], unknown: [], blank: [], qtyChanged: [], byText: [],
    dupRefs: [], missing: [], otherTrade: [], partChanged: [], qtyStale: [],
  };
  if (tag !== "") res.tag = tag;

  const matched = new Set<string>();
  const byRow = new Map<string, ReplyRow>();
  const otherSeen = new Set<string>();
  const cov = coverOf(doc);
  const inReply = (r: TenderRow, p: string | null): boolean => {
    if (p) return (cov.covers.get(r.id) ?? []).some((c) => c.pkg === p);
    if (trade) return r.trade === trade;
    return true;
  };

  for (const { s, h } of sheets) {
    const c = h.cols;
    for (let i = h.row + 1; i < s.rows.length; i++) {
      const row = s.rows[i];
      const refText = cellAt(row, c.reference);
      const code = cellAt(row, c.code);
      const text = cellAt(row, c.item);
      const qtyText = cellAt(row, c.quantity);
      const priceText = cellAt(row, c.price);
      // Headings and notes carry no reference, quantity or price: they are no reply line.
      if (refText === "" && qtyText === "" && priceText === "") continue;
      if (TOTAL_TEXT.test(text)) continue;
      const ref = parseRef(refText);
      let hit: TenderRow | undefined = ref ? byRef.get(ref) : undefined;
      let byText = false;
      if (!hit && (code !== "" || text !== "")) {
        const nc = normCode(code);
        const nt = normText(text);
        if (code !== "" && text !== "") hit = rows.find((r) => !matched.has(r.id) && normCode(r.code) === nc && normText(r.text) === nt);
        if (!hit && text !== "") {
          const same = rows.filter((r) => !matched.has(r.id) && normText(r.text) === nt);
          if (same.length === 1) {
            hit = same[0];
            byText = true;
          }
        }
      }
      const rowNo = s.rowNo?.[i] ?? i + 1;
      if (!hit) {
        if (ref || text !== "" || code !== "") res.unknown.push({ sheet: s.name, rowNo, ref: ref ?? refText, text });
        continue;
      }
      const price = readPrice(priceText);
      const notes = cellAt(row, c.notes);
      const note = [notes, price.text].filter((x) => x !== "").join(" ");
      const packsOfRow = rowPackages(doc, hit.id);
      const rowPkg = pkg ?? (packsOfRow.length === 1 ? packsOfRow[0].pkg : null);
      const sentRec = rowPkg ? sent.get(offerKey(hit.id, rowPkg)) : undefined;
      const qty = qtyText !== "" ? readQty(qtyText) : sentRec ? sentRec.qty : hit.qty;
      const scoped = scopePart(cellAt(row, c.scope));
      const covered = packsOfRow.find((p) => p.pkg === rowPkg)?.part;
      const part: OfferPart = scoped ?? covered ?? "all";
      const entry: ReplyRow = { rowId: hit.id, ref: hit.ref, rate: price.rate, note, qty, sheet: s.name, rowNo, part, pkg: rowPkg };
      if (byText) entry.byText = true;
      if (sentRec) {
        const claims = [sentRec.qty, ...(sentRec.prev ?? []).map((p) => p.qty)];
        entry.claimQty = claims.find((q) => sameQty(q, qty)) ?? sentRec.qty;
      }
      if (!inReply(hit, pkg)) {
        if (!otherSeen.has(hit.id)) {
          otherSeen.add(hit.id);
          matched.add(hit.id);
          res.otherTrade.push({ ...entry, pkg: null, trade: hit.trade, pkgs: packsOfRow.map((p) => p.pkg) });
        }
        continue;
      }
      const before = byRow.get(hit.id);
      if (before) {
        res.dupRefs.push(hit.id);
        if (before.rate !== null) continue;
      }
      matched.add(hit.id);
      byRow.set(hit.id, entry);
    }
  }
  res.rows = [...byRow.values()];

  // The package when the header did not say: every line of one package, or the user chooses.
  if (!res.pkg) {
    const sets = res.rows.map((r) => rowPackages(doc, r.rowId).map((p) => p.pkg).filter((p) => !packs.get(p)?.self));
    const several = sets.filter((s) => s.length > 1);
    if (several.length > 0) {
      const ids = new Set(several.flat());
      const order = [...(doc.pk?.list ?? []).map((p) => String(p.id)), ...list.map((p) => p.id)];
      res.needPkg = [...new Set(order.filter((id) => ids.has(id)))];
    } else {
      const all = new Set(sets.map((s) => s[0]).filter(Boolean));
      if (all.size === 1 && sets.every((s) => s.length === 1)) res.pkg = [...all][0]!;
    }
  }

  for (const r of res.rows) {
    const bill = byId.get(r.rowId)!;
    if (r.rate === null) res.blank.push(r.rowId);
    if (r.byText) res.byText.push(r.rowId);
    if (r.claimQty !== undefined) {
      if (!sameQty(r.qty, r.claimQty)) res.qtyChanged.push(r.rowId);
      if (!sameQty(bill.qty, r.claimQty)) res.qtyStale.push(r.rowId);
    } else if (!sameQty(bill.qty, r.qty)) res.qtyChanged.push(r.rowId);
    const p = r.pkg ?? res.pkg;
    const covered = p ? rowPackages(doc, r.rowId).find((x) => x.pkg === p)?.part : undefined;
    if (covered && covered !== "all" && r.part !== covered) res.partChanged.push(r.rowId);
  }
  if (res.pkg || res.trade) {
    for (const r of rows) if (inReply(r, res.pkg) && !byRow.has(r.id) && !otherSeen.has(r.id)) res.missing.push(r.id);
  }
  return res;
}

export function isReplyFailure(v: unknown): v is ReplyFailure {
  return typeof v === "object" && v !== null && "code" in v && !("rows" in v);
}

/** The reply's lines as offers, keyed by row id "@" package. */
export function offersFromReply(res: ReplyResult, doc: TenderDoc, at: string, includeOther: boolean, otherPkg: ReadonlyMap<string, string> = new Map()): Record<string, Offer> {
  const out = Object.create(null) as Record<string, Offer>;
  const rowById = new Map(tenderRows(doc).map((r) => [r.id, r]));
  const add = (r: ReplyRow, pkg: string) => {
    const o: Offer = { rate: r.rate, qty: r.qty, at, file: res.file, row: r.ref || `${r.sheet}:${r.rowNo}`, pkg, part: r.part };
    if (r.note) o.note = r.note;
    if (r.claimQty !== undefined) o.claimQty = r.claimQty;
    out[offerKey(r.rowId, pkg)] = o;
  };
  for (const r of res.rows) add(r, r.pkg ?? res.pkg ?? rowTradePackage(rowById.get(r.rowId)?.trade ?? null));
  if (includeOther) {
    for (const r of res.otherTrade) {
      const chosen = otherPkg.get(r.rowId);
      const pkg = chosen ?? (r.pkgs.length === 1 ? r.pkgs[0] : r.pkgs.length === 0 ? (r.trade ? rowTradePackage(r.trade) : NO_TRADE_PACKAGE) : null);
      if (pkg) add(r, pkg);
    }
  }
  return out;
}

export function packagesTouched(_res: ReplyResult, offers: Readonly<Record<string, Offer>>): string[] {
  return [...new Set(Object.values(offers).map((o) => o.pkg))];
}
