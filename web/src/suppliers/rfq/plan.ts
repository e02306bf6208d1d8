// The export folder tree of a tender's requests: one workbook per package and contractor, names made
// safe for every file system, clashes numbered, and the record of what was sent.
import { safeName, safeRelPath } from "../../tender/names";
import { tradePackages, type Package } from "../../tender/coverage";
import type { TenderDoc } from "../../tender/store";
import { coverOf, distribution, offerKey, partOf, sentOf, tenderRows, type OfferPart, type SentRecord } from "./tenderView";

export interface PlanFile {
  rel: string;
  trade: string | null;
  pkg: string;
  part: Record<string, OfferPart>;
  partyId?: string;
  party?: string;
  rows: string[];
}

export interface ExportPlan {
  root: string;
  files: PlanFile[];
  failed: { trade: string | null; pkg?: string; party: string }[];
}

export const DEFAULT_EXPORT_WORD = "مشروع";
const EXT = ".xlsx";

export function planExport(doc: TenderDoc, partyName: (id: string) => string, opts: { project: string; date: string }): ExportPlan {
  const root = safeName(`${opts.project.trim() || DEFAULT_EXPORT_WORD} - RFQ - ${opts.date}`, 100);
  const budget = 120 - root.length - 1;
  const cov = coverOf(doc);
  const byPkg = new Map<string, Map<string, OfferPart>>();
  for (const r of tenderRows(doc)) {
    if (r.kind !== "item") continue;
    for (const c of cov.covers.get(r.id) ?? []) {
      let m = byPkg.get(c.pkg);
      if (!m) byPkg.set(c.pkg, (m = new Map()));
      m.set(r.id, partOf(c.parts));
    }
  }
  const plan: ExportPlan = { root, files: [], failed: [] };
  const used = new Set<string>();
  const place = (folder: string, file: string, p: Package, partyId?: string) => {
    const rows = byPkg.get(p.id);
    if (!rows || rows.size === 0) return;
    const party = partyId ? partyName(partyId) : "";
    const stem = party ? `${file} - ${party}` : file;
    let rel: string | null = null;
    for (let n = 1; n <= 99 && rel === null; n++) {
      const name = n === 1 ? `${stem}${EXT}` : `${stem} (${n})${EXT}`;
      const candidate = safeRelPath([folder, name], budget);
      if (candidate === null) break;
      if (!used.has(candidate.toLowerCase())) rel = candidate;
    }
    const trade = p.trades.length === 1 ? p.trades[0] : null;
    if (rel === null) {
      plan.failed.push({ trade, pkg: p.id, party });
      return;
    }
    used.add(rel.toLowerCase());
    const f: PlanFile = { rel, trade, pkg: p.id, part: Object.fromEntries(rows), rows: [...rows.keys()] };
    if (partyId) {
      f.partyId = partyId;
      f.party = party;
    }
    plan.files.push(f);
  };
  const contractors = (id: string) => (Object.prototype.hasOwnProperty.call(doc.parties, id) ? doc.parties[id] : []);
  const explicit = (doc.pk?.list ?? []) as unknown as Package[];
  for (const p of explicit) {
    if (p.off || p.self || typeof p.id !== "string") continue;
    const folder = p.name ? `${p.code}-${p.name}` : p.code;
    const list = contractors(p.id);
    if (list.length) for (const c of list) place(folder, p.name || p.code, p, c);
    else place(folder, p.name || p.code, p);
  }
  for (const p of tradePackages(distribution(doc))) {
    if (p.self) continue;
    const folder = `${p.code}-${p.name}`;
    const list = contractors(p.id);
    if (list.length) for (const c of list) place(folder, p.name, p, c);
    else place(folder, p.name, p);
  }
  return plan;
}

/** The sent map after a plan went out: changed quantities keep up to five earlier ones, newest first. */
export function recordSent(doc: TenderDoc, plan: ExportPlan, at: string): Record<string, SentRecord> {
  const before = sentOf(doc);
  const out = Object.create(null) as Record<string, SentRecord>;
  for (const [k, v] of before) out[k] = v;
  const qty = new Map(tenderRows(doc).map((r) => [r.id, r.qty]));
  for (const f of plan.files) {
    for (const rowId of f.rows) {
      const k = offerKey(rowId, f.pkg);
      const now = qty.get(rowId) ?? null;
      const old = out[k];
      const rec: SentRecord = { qty: now, part: f.part[rowId] ?? "all", at };
      if (old) {
        const changed = old.qty !== now;
        const prev = changed ? [{ qty: old.qty, at: old.at }, ...(old.prev ?? [])] : old.prev ?? [];
        if (prev.length) rec.prev = prev.slice(0, 5);
      }
      out[k] = rec;
    }
  }
  return out;
}
