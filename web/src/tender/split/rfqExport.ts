// What an export of the split screen writes: the export folder tree of the requests for quotation,
// one request workbook per package and contractor (tender tag, headings, notes, scope, totals, the
// cover sheets), the reconciliation workbook with the drawings copied, and the sent record after.
import type { Language } from "../../i18n";
import { planExport, recordSent, type ExportPlan } from "../../suppliers/rfq/plan";
import { reconcile, reconcileBook, RECONCILE_FILE } from "../../suppliers/rfq/reconcile";
import { requestBook } from "../../suppliers/rfq/requestBook";
import { packagesOf, tenderRows, tenderTag } from "../../suppliers/rfq/tenderView";
import type { OfferPart } from "../../suppliers/rfq/tenderView";
import type { TenderDoc } from "../store";
import type { ExportFile } from "./exportWrite";

export interface RfqOptions {
  lang: Language;
  project: string;
  projectId: string;
  /** The user's own day, year-month-day. */
  date: string;
  due: string | null;
  protect: boolean;
  settings: Record<string, unknown>;
  partyName: (id: string) => string;
  /** Building names of zone keys, for the packages' information rows. */
  zoneName?: (key: string) => string;
  /** The cover, deviations and documents sheets. */
  cover?: boolean;
  now?: Date;
}

export const dayOf = (now: Date) =>
  `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}-${String(now.getDate()).padStart(2, "0")}`;

export function rfqPlan(doc: TenderDoc, o: Pick<RfqOptions, "project" | "date" | "partyName">): ExportPlan {
  return planExport(doc, o.partyName, { project: o.project, date: o.date });
}

/** Every request workbook of the plan, one after another with progress. */
export async function requestWorkbooks(doc: TenderDoc, plan: ExportPlan, o: RfqOptions, progress?: (n: number, m: number) => void): Promise<ExportFile[]> {
  const rows = tenderRows(doc);
  const byId = new Map(rows.map((r) => [r.id, r]));
  const packs = packagesOf(doc);
  const tag = tenderTag(o.projectId, doc.createdAt);
  const out: ExportFile[] = [];
  for (let i = 0; i < plan.files.length; i++) {
    const f = plan.files[i];
    progress?.(i + 1, plan.files.length);
    const pkg = packs.get(f.pkg) ?? null;
    const mine = f.rows.map((id) => byId.get(id)).filter((r): r is NonNullable<typeof r> => !!r);
    const zones = (pkg?.zones?.keys ?? []).map((z) => o.zoneName?.(z) ?? z);
    const trade = f.trade ? { id: f.trade, name: pkg?.name ?? f.trade } : null;
    const bytes = await requestBook(o.settings, doc, mine, {
      lang: o.lang, pkg, trade, part: new Map(Object.entries(f.part) as [string, OfferPart][]), party: f.party, project: o.project,
      due: o.due ?? undefined, projectTag: tag, protect: o.protect, date: o.date, zoneNames: zones,
      scopeNote: pkg?.note, cover: o.cover !== false, now: o.now,
    });
    out.push({ rel: f.rel, bytes });
  }
  return out;
}

/** The reconciliation workbook, with the drawings actually copied per package. */
export async function reconciliationWorkbook(doc: TenderDoc, o: RfqOptions, copied: ReadonlyMap<string, { no: string; file: string }[]>): Promise<ExportFile> {
  const drawings = copied.size ? [...packagesOf(doc).keys()].filter((p) => copied.has(p)).map((pkg) => ({ pkg, items: copied.get(pkg)! })) : undefined;
  const bytes = await reconcileBook(o.settings, doc, reconcile(doc), { lang: o.lang, project: o.project, projectTag: tenderTag(o.projectId, doc.createdAt), date: o.date, drawings, now: o.now });
  return { rel: RECONCILE_FILE[o.lang], bytes };
}

/** The tender after the export: what each written file sent, per row and package. */
export function withSent(doc: TenderDoc, plan: ExportPlan, written: readonly string[], at: Date): TenderDoc {
  const done = new Set(written);
  const sentPlan = { ...plan, files: plan.files.filter((f) => done.has(f.rel)) };
  if (sentPlan.files.length === 0) return doc;
  return { ...doc, sent: recordSent(doc, sentPlan, at.toISOString()) as never };
}
