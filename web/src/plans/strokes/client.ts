// The page side of stroke text: small pages (or no worker support) on this thread, large ones in the worker with
// transferable arrays; a worker error ends the worker and the same search runs here. One answer per segment list.
import type { StrokeTextAnswer } from "../../workers/strokeText";
import { startWorker, type WorkerLike } from "../../workers/workerLike";
import { findStrokeText, packSegments, type StrokeSeg, type StrokeTextReply } from "./strokeText";

export const WORKER_FROM = 3000;

export type { WorkerLike };

export interface StrokeTextLine<T> { x0: number; y0: number; x1: number; y1: number; h: number; vertical: boolean; word?: boolean; segs: T[] }
export interface StrokeTextResult<T> { set: Set<T>; words: Set<T>; lines: StrokeTextLine<T>[] }

export function defaultStrokeWorker(): WorkerLike | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("../../workers/strokeText.worker.ts", import.meta.url), { type: "module", name: "strokeText" }) as unknown as WorkerLike;
}

function toSegments<T>(segs: readonly T[], r: StrokeTextReply): StrokeTextResult<T> {
  const at = (i: number) => segs[i];
  const ok = (i: number) => i >= 0 && i < segs.length;
  return {
    set: new Set([...r.set].filter(ok).map(at)),
    words: new Set([...r.words].filter(ok).map(at)),
    lines: r.lines.map((l) => ({ x0: l.x0, y0: l.y0, x1: l.x1, y1: l.y1, h: l.h, vertical: l.vertical, ...(l.word ? { word: true } : {}), segs: [...l.idx].filter(ok).map(at) })),
  };
}

export class StrokeTextFinder {
  private cache = new WeakMap<readonly object[], Promise<StrokeTextResult<never>>>();
  private worker: WorkerLike | null = null;
  private usable = true;
  // one request at a time: the worker answers without a request number
  private chain: Promise<unknown> = Promise.resolve();
  workerRuns = 0;

  constructor(private readonly factory: () => WorkerLike | null = defaultStrokeWorker) {}

  find<T extends StrokeSeg>(segs: readonly T[]): Promise<StrokeTextResult<T>> {
    const held = this.cache.get(segs);
    if (held) return held as unknown as Promise<StrokeTextResult<T>>;
    const p = this.run(segs);
    this.cache.set(segs, p as unknown as Promise<StrokeTextResult<never>>);
    return p;
  }

  private async run<T extends StrokeSeg>(segs: readonly T[]): Promise<StrokeTextResult<T>> {
    const packed = packSegments(segs);
    if (segs.length < WORKER_FROM || !this.usable) return toSegments(segs, findStrokeText(packed));
    const job = this.chain.then(() => this.inWorker(packed));
    this.chain = job.catch(() => undefined);
    try {
      return toSegments(segs, await job);
    } catch {
      return toSegments(segs, findStrokeText(packSegments(segs)));
    }
  }

  private inWorker(packed: ReturnType<typeof packSegments>): Promise<StrokeTextReply> {
    if (!this.worker) {
      this.worker = startWorker(this.factory);
      if (!this.worker) {
        this.usable = false;
        return Promise.reject(new Error("no worker"));
      }
    }
    const w = this.worker;
    this.workerRuns++;
    return new Promise((resolve, reject) => {
      let done = false;
      const fail = () => {
        if (done) return;
        done = true;
        w.terminate();
        if (this.worker === w) this.worker = null;
        reject(new Error("stroke text worker failed"));
      };
      w.addEventListener("message", (ev) => {
        if (done) return;
        const m = (ev as MessageEvent).data as StrokeTextAnswer;
        if (!m || "error" in m) return fail();
        done = true;
        resolve(m);
      });
      w.addEventListener("error", fail);
      w.postMessage(packed, [packed.xy.buffer, packed.lw.buffer, packed.d.buffer, packed.f.buffer, packed.col.buffer]);
    });
  }
}

let shared: StrokeTextFinder | null = null;
export function strokeText<T extends StrokeSeg>(segs: readonly T[]): Promise<StrokeTextResult<T>> {
  return (shared ??= new StrokeTextFinder()).find(segs);
}
