// The plan reader client: a worker per reading, the main-thread fallback, abort and the worker's failures.
import { BrsPlanFiles, type PlanFilesModule } from "../cad/planFiles";
import { language } from "../../data/language";
import type { WorkerLike } from "../../workers/workerLike";
import { extrasStep, readStep, reconcileStep, stageText, type Lang, type PlanReading, type Reading } from "../../workers/planRead";

export interface PlanError { code: string; message: string }
export interface ReadOptions { signal?: AbortSignal; onStage?: (stage: string) => void; lang?: Lang }

export type { WorkerLike };
export type WorkerFactory = () => WorkerLike;

const say = (lang: Lang, ar: string, en: string) => (lang === "en" ? en : ar);
export const abortError = (lang: Lang): PlanError => ({ code: "aborted", message: say(lang, "أُلغيت قراءة الملف.", "Reading the file was cancelled.") });
export const outOfMemory = (lang: Lang, textLength: number): PlanError => {
  const n = Math.ceil(textLength / 1_048_576);
  return {
    code: "out_of_memory",
    message: say(lang, `نفدت الذاكرة أثناء قراءة الملف (نحو ${n} ميغابايت). ارفع PDF للوحة المطلوبة.`, `Ran out of memory while reading the file (about ${n} MB). Upload a PDF of the needed sheet instead.`),
  };
};
const OOM = /out of memory|allocation failed|array buffer allocation|invalid (string|array|typed array) length|heap limit|memory/i;

export const currentLang = (): Lang => language();

function planModule(lang: Lang): PlanFilesModule {
  const mod = (globalThis as { BrsPlanFiles?: PlanFilesModule }).BrsPlanFiles ?? BrsPlanFiles;
  if (!mod) throw { code: "no_reader", message: say(lang, "تعذّر تحميل قارئ المخططات.", "Could not load the plan reader.") } satisfies PlanError;
  return mod;
}

const toPlanError = (e: unknown, lang: Lang): PlanError => {
  const err = e as { code?: unknown; message?: unknown };
  if (err && typeof err.message === "string") return { code: typeof err.code === "string" ? err.code : "read_failed", message: err.message };
  return { code: "read_failed", message: say(lang, "تعذّرت قراءة الملف.", "The file could not be read.") };
};

const macrotask = () => new Promise<void>((r) => setTimeout(r, 0));

// The same pipeline as the worker, with the event loop let in between its steps.
export async function readOnMainThread(kind: string, text: string, opts: ReadOptions = {}): Promise<PlanReading> {
  const lang = opts.lang ?? currentLang();
  const check = () => {
    if (opts.signal?.aborted) throw abortError(lang);
  };
  try {
    const r: Reading = { kind, text, lang, mod: planModule(lang), extras: {} };
    opts.onStage?.(stageText("reading", lang));
    await macrotask();
    check();
    readStep(r);
    opts.onStage?.(stageText("extras", lang));
    await macrotask();
    check();
    extrasStep(r);
    opts.onStage?.(stageText("reconciling", lang));
    await macrotask();
    check();
    return reconcileStep(r);
  } catch (e) {
    throw toPlanError(e, lang);
  }
}

let workersUsable = true;
let nextReq = 1;

export function defaultWorkerFactory(): WorkerLike | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("../../workers/planRead.worker.ts", import.meta.url), { type: "module", name: "planRead" }) as unknown as WorkerLike;
}

export function resetWorkerState() {
  workersUsable = true;
}

export function readPlan(kind: string, text: string, opts: ReadOptions = {}, factory: () => WorkerLike | null = defaultWorkerFactory): Promise<PlanReading> {
  const lang = opts.lang ?? currentLang();
  if (opts.signal?.aborted) return Promise.reject(abortError(lang));
  let worker: WorkerLike | null = null;
  if (workersUsable) {
    try {
      worker = factory();
    } catch {
      worker = null;
      workersUsable = false;
    }
  }
  if (!worker) return readOnMainThread(kind, text, { ...opts, lang });
  const w = worker;
  const req = nextReq++;
  return new Promise<PlanReading>((resolve, reject) => {
    let started = false;
    let done = false;
    const finish = () => {
      done = true;
      w.terminate();
      opts.signal?.removeEventListener("abort", onAbort);
    };
    const onAbort = () => {
      if (done) return;
      finish();
      reject(abortError(lang));
    };
    opts.signal?.addEventListener("abort", onAbort);
    w.addEventListener("message", (ev) => {
      const m = (ev as MessageEvent).data as { req?: number; started?: boolean; stage?: string; result?: PlanReading; error?: PlanError };
      if (done || !m || m.req !== req) return;
      if (m.started) started = true;
      else if (typeof m.stage === "string") opts.onStage?.(m.stage);
      else if (m.result) {
        finish();
        resolve(m.result);
      } else if (m.error) {
        finish();
        reject(m.error);
      }
    });
    w.addEventListener("error", (ev) => {
      if (done) return;
      finish();
      (ev as Event).preventDefault?.();
      if (!started) {
        // the worker never ran: read here, and from now on always here
        workersUsable = false;
        readOnMainThread(kind, text, { ...opts, lang }).then(resolve, reject);
        return;
      }
      const message = (ev as ErrorEvent).message ?? "";
      if (!message || OOM.test(message)) reject(outOfMemory(lang, text.length));
      else reject({ code: "read_failed", message } satisfies PlanError);
    });
    w.postMessage({ req, kind, text, lang });
  });
}
