// The tender as request workbooks and replies see it: item rows with their references, the packages
// that take them and the parts they take, sent records. Stored fields are outside input.
import { asciiDigits } from "../../data/text";
import { effectiveTrades, type Trade } from "../../boq/trades";
import { allPackages, coverage, NO_TRADE_PACKAGE, tradePackage, type Coverage, type Distribution, type Package, type Part } from "../../tender/coverage";
import type { TenderDoc } from "../../tender/store";
import { projectPart } from "../../takeoff/keys";

export type OfferPart = "all" | "s" | "i";

export interface TenderRow {
  id: string;
  ref: string;
  code: string;
  text: string;
  unit: string;
  qty: number | string | null;
  kind: "item" | "summary";
  sheet: string;
  path: number[];
  pre: number[];
  trade: string | null;
}

export interface SentRecord {
  qty: number | string | null;
  part: OfferPart;
  at: string;
  prev?: { qty: number | string | null; at: string }[];
}

export interface Offer {
  rate: number | null;
  note?: string;
  qty: number | string | null;
  at: string;
  file: string;
  row: string;
  pkg: string;
  part: OfferPart;
  claimQty?: number | string | null;
}

const str = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" && Number.isFinite(v) ? String(v) : "");
const qtyOf = (v: unknown): number | string | null => (typeof v === "number" && Number.isFinite(v) ? v : typeof v === "string" ? v : null);
const nums = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is number => Number.isInteger(x) && x >= 0) : []);

export const offerKey = (rowId: string, pkg: string) => `${rowId}@${pkg}`;
export function splitKey(key: string): { rowId: string; pkg: string } {
  const at = key.indexOf("@");
  return at < 0 ? { rowId: key, pkg: "" } : { rowId: key.slice(0, at), pkg: key.slice(at + 1) };
}

export function tenderRows(doc: TenderDoc): TenderRow[] {
  const out: TenderRow[] = [];
  for (const r of doc.rows) {
    const id = str(r.id);
    if (id === "") continue;
    const a = doc.assign[id];
    out.push({
      id,
      ref: str(r.ref),
      code: str(r.code),
      text: str(r.text),
      unit: str(r.unit),
      qty: qtyOf(r.qty),
      kind: r.kind === "summary" ? "summary" : "item",
      sheet: str(r.sheet),
      path: nums(r.path),
      pre: nums(r.pre),
      trade: a && typeof a.trade === "string" && a.trade !== "" ? a.trade : null,
    });
  }
  return out;
}

export function distribution(doc: TenderDoc): Distribution {
  return doc as unknown as Distribution;
}

const memo = new WeakMap<TenderDoc, Coverage>();
export function coverOf(doc: TenderDoc): Coverage {
  let c = memo.get(doc);
  if (!c) memo.set(doc, (c = coverage(distribution(doc))));
  return c;
}

export function packagesOf(doc: TenderDoc): Map<string, Package> {
  return allPackages(distribution(doc));
}

export function tradesOf(doc: TenderDoc): Trade[] {
  const custom = doc.trades.custom.filter((t): t is Trade => typeof t === "object" && t !== null && typeof (t as Trade).id === "string" && Array.isArray((t as Trade).csi));
  return effectiveTrades({ custom, off: doc.trades.off });
}

/** Packages taking a row and the parts each takes. */
export function rowPackages(doc: TenderDoc, rowId: string): { pkg: string; part: OfferPart }[] {
  return (coverOf(doc).covers.get(rowId) ?? []).map((c) => ({ pkg: c.pkg, part: partOf(c.parts) }));
}

export function partOf(parts: readonly Part[]): OfferPart {
  return parts.includes("s") && parts.includes("i") ? "all" : parts[0] === "i" ? "i" : "s";
}

export function rowTradePackage(trade: string | null): string {
  return trade ? tradePackage(trade) : NO_TRADE_PACKAGE;
}

/** The sent records of the tender, rebuilt from stored data. */
export function sentOf(doc: TenderDoc): Map<string, SentRecord> {
  const out = new Map<string, SentRecord>();
  const raw = doc.sent;
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) return out;
  for (const [k, v] of Object.entries(raw as Record<string, unknown>)) {
    if (typeof v !== "object" || v === null) continue;
    const o = v as Record<string, unknown>;
    const part: OfferPart = o.part === "s" || o.part === "i" ? o.part : "all";
    const rec: SentRecord = { qty: qtyOf(o.qty), part, at: str(o.at) };
    if (Array.isArray(o.prev)) {
      rec.prev = o.prev
        .filter((p): p is Record<string, unknown> => typeof p === "object" && p !== null)
        .slice(0, 5)
        .map((p) => ({ qty: qtyOf(p.qty), at: str(p.at) }));
    }
    out.set(k, rec);
  }
  return out;
}

/** "J" + 8 characters of the project's key part + "-" + 14 digits of the tender's creation time. */
export function tenderTag(projectId: string, createdAt: string): string {
  return `J${projectPart(projectId).slice(0, 8)}-${String(createdAt).replace(/\D/g, "").slice(0, 14)}`;
}

export type TagCheck = "ok" | "other_tender" | "other_project" | "none";
export function tagCheck(tag: string, own: string): TagCheck {
  const t = tag.trim().toUpperCase();
  if (t === "") return "none";
  const o = own.toUpperCase();
  if (t === o) return "ok";
  return t.split("-")[0] === o.split("-")[0] ? "other_tender" : "other_project";
}

const REF_RE = /^J-?0*(\d{1,7})$/;
/** A reply cell read as a row reference ("J-00012"), or null. */
export function parseRef(text: string): string | null {
  const s = asciiDigits(String(text ?? "")).replace(/[\s_\u0640\u2013\u2014]/g, "").toUpperCase();
  const m = REF_RE.exec(s);
  if (!m) return null;
  const n = Number(m[1]);
  return n > 0 ? `J-${String(n).padStart(5, "0")}` : null;
}

/** Two quantities agree: numbers within 10^-6 relative, texts after normalisation. */
export function sameQty(a: number | string | null | undefined, b: number | string | null | undefined): boolean {
  if (typeof a === "number" && typeof b === "number") return Math.abs(a - b) <= 1e-6 * Math.max(Math.abs(a), Math.abs(b));
  const t = (v: unknown) => String(v ?? "").replace(/\s+/g, " ").trim().toLowerCase();
  return t(a) === t(b);
}
