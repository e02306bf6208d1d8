// The analysis methods: starting jobs on the service, following them with plain reads and keeping the
// last raw answer for diagnosis.
import { failure } from "../errors";
import { keepAnalyzeResponse } from "./diagnostics";
import type { AnalysisResults } from "./results";
import type { Channel } from "./transport";
import type { Api, CancelFlag } from "./types";

export const ANALYZE_JOB_PATH = "/api/desktop/v1/analyze/jobs/";
export const TAKEOFF_JOB_PATH = "/api/desktop/v1/analyze/takeoff/";
export const BOQ_READ_JOB_PATH = "/api/desktop/v1/boq/read/";

export const POLL_INTERVAL_MS = 2_500;
export const POLL_LIMIT_MS = 960_000;
export const MAX_FAILED_READS = 6;
// Failures after which reading the job again cannot help.
const HARD_FAILURES = new Set(["session_expired", "not_logged_in"]);
// Kinds the service runs as jobs; the others answer at once.
const JOB_KINDS = new Set(["pdf"]);

export const CANCELLED = failure("cancelled", "أُلغي التحليل.");
export const JOB_FAILED = failure("analysis_failed", "تعذّر إكمال التحليل.");
export const TIMED_OUT = failure("timeout", "انتهت مهلة انتظار التحليل. حاول مرة أخرى لاحقاً.");
export const NO_JOB_ID = failure("bad_response", "ردّ الخادم غير مفهوم: لا يحمل رقم المهمة.");

export interface Clock {
  now(): number;
  sleep(ms: number): Promise<void>;
}

export const realClock: Clock = {
  now: () => Date.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);

const hasResult = (answer: unknown) => isObj(answer) && ("manifest" in answer || "manifests" in answer);
const jobOf = (answer: unknown): Obj => (isObj(answer) && isObj(answer.job) ? answer.job : isObj(answer) ? answer : {});

// The job record's id; the service's stand-in answers a start flat, with `job_id` beside the status.
function jobId(answer: unknown): string {
  const job = isObj(answer) ? answer.job : undefined;
  const id = isObj(job) ? job.id : isObj(answer) ? answer.job_id : undefined;
  if (typeof id !== "string" || id === "") throw NO_JOB_ID;
  return id;
}

// Editor lines carry ids, rates and take-off fields the service has no use for.
function forService(body: unknown): unknown {
  if (!isObj(body) || !Array.isArray(body.rows)) return body;
  const internal = body.rows.some((r) => isObj(r) && ("rates" in r || "id" in r));
  if (!internal) return body;
  return {
    ...body,
    rows: body.rows.map((r) => {
      const row = isObj(r) ? r : {};
      return { description: row.description, unit: row.unit, quantity: row.quantity ?? row.qty, spec: row.spec };
    }),
  };
}

export function percentOf(progress: unknown): number | null {
  if (typeof progress !== "number" || !(progress > 0)) return null;
  return progress <= 1 ? Math.round(progress * 100) : Math.round(progress);
}

export function statusLine(job: Obj, elapsedMs: number): string {
  let line = typeof job.message === "string" && job.message.trim() ? job.message.trim() : "يحلّل الخادم الملف…";
  const pct = percentOf(job.progress);
  if (pct !== null) line += ` (${pct}٪)`;
  return `${line} · منذ ${Math.floor(elapsedMs / 1000)} ث`;
}

const isReused = (answer: unknown) => isObj(answer) && (answer.reused === true || jobOf(answer).reused === true);

function markReused(result: unknown): unknown {
  return isObj(result) ? { ...result, reused: true } : result;
}

type AnalysisMethods = Pick<Api, "analyze" | "takeoffStart" | "takeoffStatus" | "takeoffAction"
  | "boqReadStart" | "boqReadStatus" | "boqReadCancel">;

export function analysisMethods(ch: Channel, results: AnalysisResults, clock: Clock = realClock): AnalysisMethods {
  async function pollJob(id: string, progress: (line: string) => void, cancel: CancelFlag): Promise<unknown> {
    const start = clock.now();
    let failedReads = 0;
    while (clock.now() - start < POLL_LIMIT_MS) {
      if (cancel.cancelled) throw CANCELLED;
      await clock.sleep(POLL_INTERVAL_MS);
      let answer: unknown;
      try {
        answer = await ch.invoke("api_get", { path: ANALYZE_JOB_PATH + encodeURIComponent(id) });
      } catch (e) {
        failedReads += 1;
        const code = isObj(e) ? e.code : undefined;
        if (failedReads >= MAX_FAILED_READS || (typeof code === "string" && HARD_FAILURES.has(code))) throw e;
        continue;
      }
      failedReads = 0;
      const job = jobOf(answer);
      if (job.status === "done") return hasResult(answer) ? answer : job;
      if (job.status === "failed") throw isObj(job.error) ? job.error : JOB_FAILED;
      progress(statusLine(job, clock.now() - start));
    }
    throw TIMED_OUT;
  }

  return {
    async analyze(kind, body, progress = () => {}, cancel = { cancelled: false }) {
      progress("يرسل الطلب إلى الخادم…");
      let sent = forService(body);
      if (JOB_KINDS.has(kind) && isObj(sent)) sent = { ...sent, async: true };
      const started = await ch.invoke("analyze_json", { kind, body: sent });
      keepAnalyzeResponse(started);
      let final = started;
      if (!hasResult(started)) {
        final = await pollJob(jobId(started), progress, cancel);
        keepAnalyzeResponse(final);
      }
      const result = await results.result(final);
      return isReused(started) || isReused(final) ? markReused(result) : result;
    },
    async takeoffStart(body) {
      const answer = await ch.invoke("takeoff_job", { action: "start", id: "", body });
      keepAnalyzeResponse(answer);
      return jobId(answer);
    },
    async takeoffStatus(id) {
      const answer = await ch.invoke("api_get", { path: TAKEOFF_JOB_PATH + encodeURIComponent(id) });
      keepAnalyzeResponse(answer);
      return results.takeoffStatus(answer);
    },
    async takeoffAction(id, action) {
      await ch.invoke("takeoff_job", { action, id, body: {} });
    },
    async boqReadStart(body) {
      const answer = await ch.invoke("boq_read_job", { action: "start", id: "", body });
      keepAnalyzeResponse(answer);
      return jobId(answer);
    },
    async boqReadStatus(id) {
      const answer = await ch.invoke("api_get", { path: BOQ_READ_JOB_PATH + encodeURIComponent(id) });
      keepAnalyzeResponse(answer);
      return results.boqRead(answer);
    },
    async boqReadCancel(id) {
      await ch.invoke("boq_read_job", { action: "cancel", id, body: {} });
    },
  };
}
