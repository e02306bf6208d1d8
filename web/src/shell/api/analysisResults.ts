// The service's analysis answers in the page's own shapes: the analysis result (one manifest, a partial
// one, or the readings of several models merged), the take-off job status and the BOQ reading job.
import { parseManifest, type AnalysisResult } from "../../analysis/model/manifest";
import { foldComponents } from "../../analysis/reconcile/components";
import { mergeResults } from "../../analysis/reconcile/merge";
import type { AnalysisResults } from "./results";

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
const trimmed = (v: unknown) => (typeof v === "string" ? v.trim() : typeof v === "number" && Number.isFinite(v) ? String(v) : "");
const finite = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
const orNull = (v: unknown) => trimmed(v) || null;

// The job record of an answer: its `job`, or the answer itself when the service answers flat.
function jobRecord(answer: unknown): Obj {
  if (!isObj(answer)) return {};
  if (isObj(answer.job)) return answer.job;
  return { ...answer, id: answer.id ?? answer.job_id };
}

// ---- the analysis result ----

export function buildResult(answer: unknown): AnalysisResult {
  const manifests = isObj(answer) && Array.isArray(answer.manifests) ? answer.manifests : null;
  if (manifests && manifests.length >= 2) return mergeResults(manifests.map(parseManifest));
  if (manifests && manifests.length === 1) {
    const one = manifests[0];
    const result = parseManifest(one);
    const partial = isObj(one) ? (isObj(one.partial) ? one.partial : isObj(one.manifest) && isObj(one.manifest.partial) ? one.manifest.partial : null) : null;
    if (partial) result.partial = { missing: Array.isArray(partial.missing) ? partial.missing.map((m) => String(m)) : [] };
    return result;
  }
  return parseManifest(answer);
}

// ---- the take-off job ----

export const JOB_STATES = ["queued", "running", "done", "failed", "cancelled"] as const;
export type JobState = (typeof JOB_STATES)[number];
export const STAGE_STATES = ["queued", "running", "done", "failed", "cancelled"] as const;
export type StageState = (typeof STAGE_STATES)[number];

export interface TakeoffStage { n: number; label: string; pages: number[]; status: StageState; items?: number; error: unknown }
export interface TakeoffJob {
  id: string;
  status: JobState;
  progress?: number;
  message?: string;
  stages: TakeoffStage[];
  done_count: number;
  failed_count: number;
  error: unknown;
}
export interface TakeoffVote { providers: string[]; agreed: number; differed: number; single: number; close: number }
export type TakeoffManifest = Omit<AnalysisResult, "vote"> & { vote?: TakeoffVote };
export interface TakeoffStatus { job: TakeoffJob; manifest: TakeoffManifest | null }

function state<T extends string>(v: unknown, states: readonly T[], otherwise: T): T {
  return (states as readonly unknown[]).includes(v) ? (v as T) : otherwise;
}

function providersOf(rawItem: unknown): string[] {
  if (!isObj(rawItem)) return [];
  const p = isObj(rawItem.proposed) ? rawItem.proposed : isObj(rawItem.proposal) ? rawItem.proposal : {};
  return Array.isArray(p.providers) ? p.providers.map(trimmed).filter(Boolean) : [];
}

function takeoffManifest(raw: unknown): TakeoffManifest | null {
  if (!isObj(raw) || !Array.isArray(raw.items)) return null;
  const parsed = parseManifest(raw);
  const items = foldComponents(parsed.items);
  const { vote: _own, ...rest } = parsed;
  const manifest: TakeoffManifest = { ...rest, items };
  const perItem = raw.items.map(providersOf);
  const providers = [...new Set(perItem.flat())];
  if (providers.length >= 2) {
    const vote: TakeoffVote = { providers, agreed: 0, differed: 0, single: 0, close: 0 };
    parsed.items.forEach((it, i) => {
      const named = new Set(perItem[i] ?? []).size;
      if (it.basis.confirmed) vote.agreed++;
      else if (it.basis.review) vote.differed++;
      else if (named === 1) vote.single++;
      else if (named > 1) vote.close++;
    });
    manifest.vote = vote;
  }
  return manifest;
}

export function parseTakeoffStatus(answer: unknown): TakeoffStatus {
  const j = jobRecord(answer);
  const stages: TakeoffStage[] = (Array.isArray(j.stages) ? j.stages : []).map((s, i) => {
    const st = isObj(s) ? s : {};
    const stage: TakeoffStage = {
      n: finite(st.n) ?? i + 1,
      label: typeof st.label === "string" ? st.label : "",
      pages: Array.isArray(st.pages) ? st.pages.filter((p): p is number => finite(p) !== null) : [],
      status: state(st.status, STAGE_STATES, "queued"),
      error: st.error ?? null,
    };
    const items = finite(st.items);
    if (items !== null) stage.items = items;
    return stage;
  });
  const job: TakeoffJob = {
    id: trimmed(j.id),
    status: state(j.status, JOB_STATES, "running"),
    stages,
    done_count: finite(j.done_count) ?? stages.filter((s) => s.status === "done").length,
    failed_count: finite(j.failed_count) ?? stages.filter((s) => s.status === "failed" || s.status === "cancelled").length,
    error: j.error ?? null,
  };
  const progress = finite(j.progress);
  if (progress !== null) job.progress = progress;
  if (typeof j.message === "string") job.message = j.message;
  const a = isObj(answer) ? answer : {};
  const raw = Array.isArray(a.manifests) && a.manifests.length > 0 ? a.manifests[0] : a.manifest;
  return { job, manifest: takeoffManifest(raw) };
}

// ---- the BOQ reading job ----

export const BOQ_ROW_KINDS = ["item", "heading", "subtotal", "note"] as const;
export type BoqRowKind = (typeof BOQ_ROW_KINDS)[number];

export interface BoqReadRow {
  page: number;
  kind: BoqRowKind;
  section: string | null;
  code: string | null;
  description: string;
  unit: string | null;
  qty: number | null;
  rate: number | null;
  amount: number | null;
  cols?: Record<string, string>;
}
export interface BoqRead {
  status: JobState;
  progress: number;
  message?: string;
  pages: number;
  donePages: number;
  error: unknown;
  rows: BoqReadRow[];
  warnings: { page: number; code: string; message: string }[];
}

const MAX_ROWS = 20_000;
const MAX_COLS = 40;

function colsOf(v: unknown): Record<string, string> | undefined {
  if (!isObj(v)) return undefined;
  // Column names come from the document: kept as plain own keys of a prototype-free object.
  const out: Record<string, string> = Object.create(null);
  let n = 0;
  for (const [k, val] of Object.entries(v)) {
    const name = k.trim(), text = trimmed(val);
    if (!name || !text) continue;
    out[name] = text;
    if (++n >= MAX_COLS) break;
  }
  return n > 0 ? out : undefined;
}

export function parseBoqRead(answer: unknown): BoqRead {
  const a = isObj(answer) ? answer : {};
  const j = jobRecord(answer);
  const file = isObj(j.file) ? j.file : isObj(a.file) ? a.file : {};
  const rows: BoqReadRow[] = [];
  for (const r of (Array.isArray(a.rows) ? a.rows : Array.isArray(j.rows) ? j.rows : []).slice(0, MAX_ROWS)) {
    const o = isObj(r) ? r : {};
    const row: BoqReadRow = {
      page: finite(o.page) ?? 0,
      kind: state(o.kind, BOQ_ROW_KINDS, "item"),
      section: orNull(o.section),
      code: orNull(o.code),
      description: trimmed(o.description),
      unit: orNull(o.unit),
      qty: finite(o.qty),
      rate: finite(o.rate),
      amount: finite(o.amount),
    };
    const cols = colsOf(o.cols);
    if (cols) row.cols = cols;
    if (row.description || row.code) rows.push(row);
  }
  const warnings = (Array.isArray(a.warnings) ? a.warnings : Array.isArray(j.warnings) ? j.warnings : []).filter(isObj).map((w) => ({
    page: finite(w.page) ?? 0, code: trimmed(w.code), message: trimmed(w.message),
  }));
  const out: BoqRead = {
    status: state(j.status, JOB_STATES, "running"),
    progress: finite(j.progress) ?? 0,
    pages: finite(j.pages) ?? finite(file.pages) ?? 0,
    donePages: finite(j.done_pages ?? j.donePages) ?? 0,
    error: isObj(j.error) ? j.error : null,
    rows,
    warnings,
  };
  const message = trimmed(j.message);
  if (message) out.message = message;
  return out;
}

export const analysisModelResults: AnalysisResults = {
  result: buildResult,
  takeoffStatus: parseTakeoffStatus,
  boqRead: parseBoqRead,
};
