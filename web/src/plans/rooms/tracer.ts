// The page side of room tracing: one worker, requests queued and sent one at a time, each page's packed geometry
// sent once per worker; an abort drops a queued request or ends the worker running it. A worker that cannot start
// or fails sends every later request to the main thread, which runs the same handler.
import { PageStore, type PageGeometry, type Pt, type TraceResult } from "./trace";
import { handleRoomMessage, type RoomTraceMessage, type TraceReply } from "../../workers/roomTrace";
import { startWorker, type WorkerLike } from "../../workers/workerLike";

export type { WorkerLike };

export interface TraceJob {
  page: string;
  geo: PageGeometry;
  keep?: Uint8Array | null;
  seps?: [number, number, number, number][];
  scale: number;
  n: number;
  clicks: Pt | Pt[];
  signal?: AbortSignal;
}

export const abortError = () => new DOMException("The room trace was cancelled.", "AbortError");

export function defaultRoomWorker(): WorkerLike | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("../../workers/roomTrace.worker.ts", import.meta.url), { type: "module", name: "roomTrace" }) as unknown as WorkerLike;
}

interface Queued { job: TraceJob; req: number; resolve: (r: TraceResult) => void; reject: (e: unknown) => void; onAbort: () => void }

export class RoomTracer {
  private worker: WorkerLike | null = null;
  private usable = true;
  private sent = new Set<string>();
  private queue: Queued[] = [];
  private running: Queued | null = null;
  private nextReq = 1;
  private readonly local = new PageStore(4);

  constructor(private readonly factory: () => WorkerLike | null = defaultRoomWorker) {}

  trace(job: TraceJob): Promise<TraceResult> {
    if (job.signal?.aborted) return Promise.reject(abortError());
    return new Promise((resolve, reject) => {
      const q: Queued = { job, req: this.nextReq++, resolve, reject, onAbort: () => this.abort(q) };
      job.signal?.addEventListener("abort", q.onAbort, { once: true });
      this.queue.push(q);
      this.pump();
    });
  }

  // The same handler as the worker, on this thread.
  runHere(job: TraceJob): TraceResult {
    this.local.put(job.page, job.geo);
    let reply: TraceReply | null = null;
    handleRoomMessage(this.local, this.traceMessage(job, 0), (m) => (reply = m));
    const r = reply as TraceReply | null;
    if (!r) throw new Error("no answer");
    if ("error" in r) throw new Error(r.error);
    return r.result;
  }

  private traceMessage(job: TraceJob, req: number): RoomTraceMessage {
    return { kind: "trace", req, page: job.page, keep: job.keep ?? null, seps: job.seps ?? [], scale: job.scale, n: job.n, clicks: job.clicks };
  }

  private abort(q: Queued) {
    const i = this.queue.indexOf(q);
    if (i >= 0) this.queue.splice(i, 1);
    else if (this.running === q) {
      this.dropWorker();
      this.running = null;
    } else return;
    q.reject(abortError());
    queueMicrotask(() => this.pump());
  }

  private dropWorker() {
    this.worker?.terminate();
    this.worker = null;
    this.sent.clear();
  }

  private ensureWorker(): WorkerLike | null {
    if (this.worker || !this.usable) return this.worker;
    this.worker = startWorker(this.factory);
    if (!this.worker) {
      this.usable = false;
      return null;
    }
    const w = this.worker;
    w.addEventListener("message", (ev) => {
      if (w !== this.worker) return;
      const m = (ev as MessageEvent).data as TraceReply;
      const q = this.running;
      if (!q || !m || m.req !== q.req) return;
      this.settle(q);
      if ("error" in m) q.reject(new Error(m.error));
      else q.resolve(m.result);
    });
    w.addEventListener("error", () => {
      if (w !== this.worker) return;
      this.usable = false;
      this.dropWorker();
      const q = this.running;
      if (q) {
        this.running = null;
        this.queue.unshift(q);
      }
      this.pump();
    });
    return w;
  }

  private settle(q: Queued) {
    q.job.signal?.removeEventListener("abort", q.onAbort);
    this.running = null;
    queueMicrotask(() => this.pump());
  }

  private pump() {
    if (this.running || !this.queue.length) return;
    const q = this.queue.shift()!;
    this.running = q;
    const w = this.ensureWorker();
    if (!w) {
      // main thread: one turn of the event loop first so an abort can still land
      setTimeout(() => {
        if (this.running !== q) return;
        this.settle(q);
        try {
          q.resolve(this.runHere(q.job));
        } catch (e) {
          q.reject(e);
        }
      }, 0);
      return;
    }
    if (!this.sent.has(q.job.page)) {
      w.postMessage({ kind: "page", page: q.job.page, geo: q.job.geo } satisfies RoomTraceMessage);
      this.sent.add(q.job.page);
      // the worker keeps four pages: forget what it must have dropped
      if (this.sent.size > 4) this.sent = new Set([...this.sent].slice(-4));
    } else {
      // a used page becomes the most recent one
      this.sent.delete(q.job.page);
      this.sent.add(q.job.page);
    }
    w.postMessage(this.traceMessage(q.job, q.req));
  }
}
