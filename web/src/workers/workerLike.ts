// What the page needs of a worker, so tests can hand in one that runs on this thread.
export interface WorkerLike {
  postMessage(m: unknown, transfer?: Transferable[]): void;
  terminate(): void;
  addEventListener(type: "message" | "error", cb: (ev: MessageEvent | ErrorEvent) => void): void;
}

/** The worker from its factory; null when the page has none or it cannot start. */
export function startWorker(factory: () => WorkerLike | null): WorkerLike | null {
  try {
    return factory();
  } catch {
    return null;
  }
}
