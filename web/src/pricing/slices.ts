// Long page loops give the event loop back after at most 30 ms of work, so typing and
// painting go on while a whole bill is matched.

export const SLICE_MS = 30;

export interface SliceOptions {
  budgetMs?: number;
  onProgress?: (done: number, total: number) => void;
  now?: () => number;
  pause?: () => Promise<void>;
  signal?: AbortSignal;
}

export const pauseTask = (): Promise<void> => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Runs `work` on each element in order, pausing between slices; stops early when aborted. */
export async function inSlices<T, R>(items: readonly T[], work: (item: T, index: number) => R, opts: SliceOptions = {}): Promise<R[]> {
  const budget = opts.budgetMs ?? SLICE_MS;
  const now = opts.now ?? (() => performance.now());
  const pause = opts.pause ?? pauseTask;
  const out: R[] = [];
  let start = now();
  for (let i = 0; i < items.length; i++) {
    if (opts.signal?.aborted) break;
    out.push(work(items[i], i));
    if (now() - start >= budget && i + 1 < items.length) {
      opts.onProgress?.(i + 1, items.length);
      await pause();
      start = now();
    }
  }
  opts.onProgress?.(out.length, items.length);
  return out;
}
