// Following a server-side take-off job: polling with ridden-out read failures, cancelling with what
// arrived kept, items mapped back to the user's pages, and the statistics of each stage.
import type { ResultItem } from "../model/manifest";
import type { TakeoffManifest, TakeoffStatus } from "../../shell/api/analysisResults";
import type { Stage } from "./stages";
import { arabicCounts } from "../../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

export interface Clock { now(): number; sleep(ms: number): Promise<void> }
export const realClock: Clock = { now: () => Date.now(), sleep: (ms) => new Promise((r) => setTimeout(r, ms)) };

export interface TakeoffApi {
  takeoffStart(body: unknown): Promise<string>;
  takeoffStatus(id: string): Promise<TakeoffStatus>;
  takeoffAction(id: string, action: "retry" | "cancel"): Promise<void>;
}

export const TAKEOFF_POLL_MS = 5_000;
export const MAX_FAILED_READS = 6;
// Failures after which reading the job again cannot help.
export const HARD_FAILURES = new Set(["session_expired", "not_logged_in", "not_found"]);
export const DEFAULT_LINE = "يحصر الخادم اللوحات…";
export const CANCELLED_CODE = "cancelled";

export interface StageTimes { start?: number; end?: number }
export interface TakeoffRun {
  id: string;
  status: TakeoffStatus;
  times: Map<number, StageTimes>;
  cancelled: boolean;
}

type Failure = { code?: unknown; message?: unknown };
const codeOf = (e: unknown) => (e && typeof e === "object" && typeof (e as Failure).code === "string" ? ((e as Failure).code as string) : "");

export function statusLine(s: TakeoffStatus): string {
  const base = s.job.message?.trim() || DEFAULT_LINE;
  const items = s.manifest?.items.length ?? 0;
  return items > 0 ? `${base} · ${counted(items, "بنداً")} حتى الآن` : base;
}

export interface FollowOptions {
  clock?: Clock;
  cancel?: { cancelled: boolean };
  onStatus?: (s: TakeoffStatus, line: string, times: ReadonlyMap<number, StageTimes>) => void;
}

// Polls the job until it is done, failed or cancelled.
export async function followTakeoff(api: TakeoffApi, id: string, opts: FollowOptions = {}): Promise<TakeoffRun> {
  const clock = opts.clock ?? realClock;
  const times = new Map<number, StageTimes>();
  let failed = 0;
  let last: TakeoffStatus | null = null;
  for (;;) {
    await clock.sleep(TAKEOFF_POLL_MS);
    if (opts.cancel?.cancelled) {
      await api.takeoffAction(id, "cancel");
      if (last?.manifest?.items.length) return { id, status: last, times, cancelled: true };
      throw { code: CANCELLED_CODE, message: "أُلغي الحصر." };
    }
    let s: TakeoffStatus;
    try {
      s = await api.takeoffStatus(id);
    } catch (e) {
      failed++;
      if (failed >= MAX_FAILED_READS || HARD_FAILURES.has(codeOf(e))) throw e;
      continue;
    }
    failed = 0;
    last = s;
    const now = clock.now();
    for (const st of s.job.stages) {
      const t = times.get(st.n) ?? {};
      if (st.status === "running" && t.start === undefined) t.start = now;
      if ((st.status === "done" || st.status === "failed" || st.status === "cancelled") && t.end === undefined) {
        t.start ??= now;
        t.end = now;
      }
      times.set(st.n, t);
    }
    opts.onStatus?.(s, statusLine(s), times);
    if (s.job.status === "failed" && !s.manifest?.items.length) throw s.job.error ?? { code: "takeoff_failed", message: "تعذّر إكمال الحصر." };
    if (s.job.status === "done" || s.job.status === "failed" || s.job.status === "cancelled") return { id, status: s, times, cancelled: s.job.status === "cancelled" };
  }
}

// Subset positions back to the user's page numbers; an item of a zone stage takes the stage's zone.
export function mapBack(items: readonly ResultItem[], subsetPages: readonly number[], stages: readonly Stage[]): ResultItem[] {
  const page = (p: number) => subsetPages[p - 1] ?? p;
  return items.map((it) => {
    const out: ResultItem = { ...it, marks: it.marks.map((m) => ({ ...m, page: page(m.page) })) };
    if (it.source?.page !== undefined) out.source = { ...it.source, page: page(it.source.page) };
    const stage = typeof it.stage === "number" ? stages[it.stage - 1] : undefined;
    if (stage?.zone && !out.zone) out.zone = stage.zone;
    return out;
  });
}

export interface StageStat {
  label: string;
  ms: number;
  items: number;
  matched: number;
  differed: number;
  reused: boolean;
  sheet: boolean;
  images: number;
  vote?: { agreed: number; close: number; differed: number; single: number };
  trust?: unknown;
}

export function stageStats(run: TakeoffRun, manifest: TakeoffManifest | null): StageStat[] {
  const items = manifest?.items ?? [];
  return run.status.job.stages.map((st, i) => {
    const t = run.times.get(st.n) ?? {};
    const mine = items.filter((it) => it.stage === st.n);
    const stat: StageStat = {
      label: st.label,
      ms: t.start !== undefined && t.end !== undefined ? t.end - t.start : 0,
      items: st.items ?? mine.length,
      matched: mine.filter((it) => it.basis.confirmed).length,
      differed: mine.filter((it) => !it.basis.confirmed && (it.basis.confidence ?? 1) < 0.5).length,
      reused: false,
      sheet: true,
      images: st.pages.length,
    };
    if (i === 0 && manifest?.trust) stat.trust = manifest.trust;
    return stat;
  });
}

export const RETRY_STOPPED = "أعد المراحل المتوقفة ({n})";
export function stoppedStages(s: TakeoffStatus): number {
  return s.job.stages.filter((st) => st.status === "failed" || st.status === "cancelled").length;
}
