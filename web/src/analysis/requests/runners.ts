// Client-side stages (two at a time, waiting out a busy service), BOQ batches of 100 rows, and the AI
// reading of a bill from a PDF.
import type { BoqRead, BoqReadRow } from "../../shell/api/analysisResults";
import { HARD_FAILURES, MAX_FAILED_READS, realClock, type Clock } from "./takeoffJob";
import { arabicCounts } from "../../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

type Failure = { code?: unknown; message?: unknown };
const codeOf = (e: unknown) => (e && typeof e === "object" && typeof (e as Failure).code === "string" ? ((e as Failure).code as string) : "");

export const BUSY = "busy";
export const NOTHING_FOUND = "nothing_found";
export const CONCURRENT_STAGES = 2;

export interface StageRunOptions { twoReadings?: boolean; clock?: Clock }
export interface StageOutcome<T> { results: (T | null)[]; failures: { index: number; error: unknown }[] }

// Runs every stage; a busy refusal waits and tries again, "nothing found" is an empty stage.
export async function runStages<T>(count: number, run: (index: number) => Promise<T>, opts: StageRunOptions = {}): Promise<StageOutcome<T>> {
  const clock = opts.clock ?? realClock;
  const wait = opts.twoReadings ? 30_000 : 8_000;
  const tries = opts.twoReadings ? 30 : 5;
  const results: (T | null)[] = new Array(count).fill(null);
  const failures: { index: number; error: unknown }[] = [];
  let next = 0;
  async function worker() {
    while (next < count) {
      const i = next++;
      for (let attempt = 0; ; attempt++) {
        try {
          results[i] = await run(i);
          break;
        } catch (e) {
          const code = codeOf(e);
          if (code === NOTHING_FOUND) break;
          if (code === BUSY && attempt < tries) {
            await clock.sleep(wait);
            continue;
          }
          failures.push({ index: i, error: e });
          break;
        }
      }
    }
  }
  await Promise.all(Array.from({ length: Math.min(CONCURRENT_STAGES, count) }, worker));
  failures.sort((a, b) => a.index - b.index);
  if (count > 0 && failures.length === count) throw failures[0]!.error;
  return { results, failures };
}

export const BOQ_BATCH = 100;

export function batches<T>(rows: readonly T[], size = BOQ_BATCH): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < rows.length; i += size) out.push(rows.slice(i, i + size));
  return out;
}

// Batches one after another; when a later batch fails, those already answered are kept with a note.
export async function runBatches<T, R>(rows: readonly T[], send: (batch: T[], index: number) => Promise<R>): Promise<{ answers: R[]; stopped?: { done: number; of: number; rows: number; error: unknown } }> {
  const list = batches(rows);
  const answers: R[] = [];
  for (let i = 0; i < list.length; i++) {
    try {
      answers.push(await send(list[i]!, i));
    } catch (e) {
      if (i === 0) throw e;
      return { answers, stopped: { done: i, of: list.length, rows: i * BOQ_BATCH, error: e } };
    }
  }
  return { answers };
}
export const BATCHES_STOPPED = "توقف التحليل بعد {a} من {b} دفعات ({n} بنداً)، واحتُفظ بما حُلّل.";

// ---- the AI reading of a bill from a PDF ----

export const TABLE_PAGE_LIMIT = 60;
export const TABLE_TOO_LONG = "الجدول {n} صفحة، والحد 60 صفحة في القراءة الواحدة. قسّم الملف.";
export const NOTHING_READ = "لم يجد الذكاء الاصطناعي بنوداً في هذا الجدول.";
export const BOQ_POLL_MS = 4_000;

export interface BoqReadApi {
  boqReadStart(body: unknown): Promise<string>;
  boqReadStatus(id: string): Promise<BoqRead>;
  boqReadCancel(id: string): Promise<void>;
}

export function boqStatusLine(s: BoqRead): string {
  const parts = [s.message ?? "يقرأ الجدول…"];
  if (s.pages > 0) parts.push(`صفحة ${s.donePages} من ${s.pages}`);
  const items = s.rows.filter((r) => r.kind === "item").length;
  if (items > 0) parts.push(`${counted(items, "بنداً")} حتى الآن`);
  return parts.join(" · ");
}

export async function readBoqWithAi(
  api: BoqReadApi, body: unknown, opts: { clock?: Clock; onStatus?: (s: BoqRead, line: string) => void; cancel?: { cancelled: boolean } } = {},
): Promise<BoqRead> {
  const clock = opts.clock ?? realClock;
  const id = await api.boqReadStart(body);
  let failed = 0;
  for (;;) {
    await clock.sleep(BOQ_POLL_MS);
    if (opts.cancel?.cancelled) {
      await api.boqReadCancel(id);
      throw { code: "cancelled", message: "أُلغيت قراءة الجدول." };
    }
    let s: BoqRead;
    try {
      s = await api.boqReadStatus(id);
    } catch (e) {
      failed++;
      if (failed >= MAX_FAILED_READS || HARD_FAILURES.has(codeOf(e))) throw e;
      continue;
    }
    failed = 0;
    opts.onStatus?.(s, boqStatusLine(s));
    if (s.status === "failed" && s.rows.length === 0) throw s.error ?? { code: "read_failed", message: "تعذّرت قراءة الجدول." };
    if (s.status === "done" || s.status === "failed" || s.status === "cancelled") return s;
  }
}

export const unreadablePages = (s: BoqRead) => [...new Set(s.warnings.filter((w) => w.code === "unreadable").map((w) => w.page))].sort((a, b) => a - b);

// The item rows as a sheet for the bill import: fixed columns, then every extra column found.
export function boqSheet(rows: readonly BoqReadRow[]): string[][] | null {
  const items = rows.filter((r) => r.kind === "item");
  if (items.length === 0) return null;
  const extra: string[] = [];
  for (const r of items) for (const k of Object.keys(r.cols ?? {})) if (!extra.includes(k)) extra.push(k);
  const header = ["الرقم", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "المبلغ", "القسم", "الصفحة", ...extra];
  const cell = (v: string | number | null | undefined) => (v === null || v === undefined ? "" : String(v));
  return [header, ...items.map((r) => [
    cell(r.code), r.description, cell(r.unit), cell(r.qty), cell(r.rate), cell(r.amount), cell(r.section), cell(r.page),
    ...extra.map((k) => cell(r.cols?.[k])),
  ])];
}
