// The split screen's view of a tender: its trade packages with their rows, the export plan, the
// checks, and the files an export writes. Pure, so the screen only shows and changes.
import { detectNumbering } from "../../boq/assign";
import { tenderOf } from "../../boq/model";
import { tradeIndex } from "../../boq/tradeIndex";
import { effectiveTrades, type Trade } from "../../boq/trades";
import type { BillStore } from "../bill";
import { recognitionRows, withTrades } from "../importBills";
import { allPackages, coverage, matchPackage, partsOf, tradePackages, zoneKeys, type CoverRow, type Distribution, type Package } from "../coverage";
import type { TenderDoc } from "../store";
import { packageChecks, tradeChecks, type CheckRow, type ExportChecks, type PackageChecks } from "./checks";
import { exportPlan, type ExportPlan } from "./exportPlan";
import type { Assigned } from "./review";

export interface SplitRow extends CheckRow {
  id: string;
  ref?: string;
  code: string;
  text: string;
  sheet: string;
  path: number[];
  kind: "item" | "summary";
}

export interface SplitModel {
  rows: SplitRow[];
  trades: Trade[];
  packages: Package[];
  plan: ExportPlan;
  checks: ExportChecks;
  /** With explicit packages: the checks per part that decide the export. */
  packChecks?: PackageChecks;
}

const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);
const asTrades = (custom: unknown[]): Trade[] =>
  custom.filter((t): t is Trade => typeof t === "object" && t !== null && typeof (t as Trade).id === "string" && Array.isArray((t as Trade).csi));

export function rowsOf(doc: TenderDoc): SplitRow[] {
  return doc.rows.map((r) => ({
    id: String(r.id), ref: typeof r.ref === "string" ? r.ref : undefined, code: String(r.code ?? ""), text: String(r.text ?? ""),
    sheet: String(r.sheet ?? ""), path: Array.isArray(r.path) ? (r.path as unknown[]).filter((x): x is number => typeof x === "number") : [],
    kind: r.kind === "summary" ? "summary" : "item", unit: String(r.unit ?? ""),
    qty: typeof r.qty === "number" || typeof r.qty === "string" ? r.qty : null,
  }));
}

export const assignedOf = (doc: TenderDoc, id: string): Assigned | undefined => (own(doc.assign, id) ? (doc.assign[id] as unknown as Assigned) : undefined);

export function splitModel(doc: TenderDoc, partyName: (id: string) => string, unnamed: string): SplitModel {
  const rows = rowsOf(doc);
  const trades = effectiveTrades({ custom: asTrades(doc.trades.custom), off: doc.trades.off });
  const packages = tradePackages(doc);
  const tradeOf = (id: string) => assignedOf(doc, id)?.trade ?? null;
  const plan = exportPlan({ rows, packages, packageOf: (id) => (tradeOf(id) ? `t:${tradeOf(id)}` : null), parties: doc.parties, partyName, unnamed });
  const hinted = rows.filter((r) => {
    const a = assignedOf(doc, r.id) as (ReturnType<typeof assignedOf> & { nHint?: string }) | undefined;
    return r.kind === "item" && !!a?.nHint && !(doc.packUser && Object.prototype.hasOwnProperty.call(doc.packUser, r.id) && doc.packUser[r.id].nature);
  }).map((r) => r.id);
  const checks = tradeChecks({
    hinted,
    rows, tradeOf, conflicted: (id) => !!assignedOf(doc, id)?.conflict?.length,
    trades: new Set(trades.map((t) => t.id)), self: new Set(packages.filter((p) => p.self).map((p) => p.trades[0])),
    plan, packageOf: (t) => `t:${t}`, parties: doc.parties, requireParties: false,
  });
  const explicit = (doc.pk?.list ?? []) as unknown as Package[];
  if (explicit.length === 0) return { rows, trades, packages, plan, checks };

  // Explicit packages: rows go where the coverage puts them, supply and installation apart.
  const d = doc as unknown as Distribution;
  const cov = coverage(d);
  const packs = allPackages(d);
  const tradeIds = new Set(trades.map((t) => t.id));
  const live = (id: string) => {
    const p = packs.get(id);
    return !!p && !p.off && p.trades.every((t) => tradeIds.has(t));
  };
  const ordered = [...packs.values()];
  // Rows a switched-off package would take are told as disabled, not silently left to others.
  const offPacks = explicit.filter((p) => p.off).map((p) => ({ ...p, off: false }));
  const offRows = cov.offCovers.map((o) => o.row);
  for (const r of d.rows as readonly CoverRow[]) {
    if (r.kind !== "item" || offPacks.length === 0) continue;
    const trade = assignedOf(doc, r.id)?.trade ?? null;
    if (offPacks.some((p) => matchPackage(d, r, p, trade, zoneKeys(d, r), null))) offRows.push(r.id);
  }
  const sendsOf = (id: string) => (cov.covers.get(id) ?? []).map((c) => c.pkg).filter((p) => live(p) && !packs.get(p)!.self);
  const packPlan = exportPlan({ rows, packages: ordered, packageOf: () => null, packagesOf: sendsOf, parties: doc.parties, partyName, unnamed });
  const packChecks = packageChecks({
    rows, needs: (id) => cov.needs.get(id) ?? [], covers: (id) => cov.covers.get(id) ?? [], live,
    self: (id) => !!packs.get(id)?.self, scopeOf: (id) => partsOf(packs.get(id)?.scope ?? "si"),
    tradeOf: (id) => (id.startsWith("t:") ? id.slice(2) : null), explicit: explicit.map((p) => p.id),
    plan: packPlan, parties: doc.parties, requireParties: false,
    overlaps: cov.overlaps, scopeMismatch: cov.scopeMismatch, zoneAmbiguous: cov.zoneAmbiguous, offRows, hinted,
  });
  return { rows, trades, packages: ordered, plan: packPlan, checks, packChecks };
}

/** The user's trade for a row; the review keeps it over what recognition says. */
export function setRowTrade(doc: TenderDoc, ids: readonly string[], trade: string | null): TenderDoc {
  const assign = Object.assign(Object.create(null), doc.assign) as TenderDoc["assign"];
  for (const id of ids) {
    const before = own(doc.assign, id) ? doc.assign[id] : {};
    const { conflict: _c, rule: _r, heading: _h, ...rest } = before as Record<string, unknown>;
    assign[id] = { ...rest, trade, src: "user", conf: "manual" };
  }
  return { ...doc, assign };
}

/** A heading's trade as the user sets it (null: explicitly none); its rows are assigned again. */
export function setHeadingTrade(doc: TenderDoc, headId: string, trade: string | null): TenderDoc {
  const headTrade = Object.assign(Object.create(null), doc.headTrade) as TenderDoc["headTrade"];
  headTrade[headId] = trade;
  return withTrades({ ...doc, headTrade });
}

/** A summary row taken as an item after all, or given back; the trades are assigned again. */
export function setAsItem(doc: TenderDoc, rowId: string, on: boolean): TenderDoc {
  const list = (doc.asItem ?? []).filter((id) => id !== rowId);
  if (on) list.push(rowId);
  const rows = doc.rows.map((r) => (r.id === rowId ? { ...r, kind: on ? "item" : "summary" } : r));
  return withTrades({ ...doc, rows, asItem: list });
}

/** The numbering of a tender still undetected, found from its rows; null when nothing is learned. */
export function detectedNumbering(doc: TenderDoc): string | null {
  if (doc.numbering !== "unknown" || doc.rows.length === 0) return null;
  const found = detectNumbering(tenderOf(recognitionRows(doc as unknown as BillStore)), tradeIndex(effectiveTrades({ custom: asTrades(doc.trades.custom), off: doc.trades.off })));
  return found === "unknown" ? null : found;
}

/** After an export: every explicit package whose files were all written is marked sent. */
export function markSent(doc: TenderDoc, plan: { files: readonly Pick<ExportPlan["files"][number], "pkg" | "rel">[] }, written: readonly string[]): TenderDoc {
  const list = (doc.pk?.list ?? []) as unknown as Package[];
  if (list.length === 0) return doc;
  const done = new Set(written);
  const sent = new Set(list.filter((p) => {
    const files = plan.files.filter((f) => f.pkg === p.id);
    return files.length > 0 && files.every((f) => done.has(f.rel));
  }).map((p) => p.id));
  if (sent.size === 0) return doc;
  return { ...doc, pk: { list: list.map((p) => (sent.has(p.id) ? { ...p, sent: true } : p)) as never, fallback: doc.pk?.fallback ?? true } };
}
