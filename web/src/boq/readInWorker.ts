// The page's door to the bill-reading worker: one worker, requests answered by id, and the
// same reading on the page's own thread where no worker can start. A reading that runs past its
// time or is cancelled stops the worker itself, so a hostile file cannot hold the page.
import { handleBoqRead, type BoqReadAnswer } from '../workers/boqRead';
import { LIMITS, MSG_READ_CANCELLED, MSG_READ_TIMEOUT, failure, type ReadFailure } from './errors';
import type { SheetTable } from './spreadsheet';

interface WorkerLike {
  onmessage: ((e: MessageEvent<BoqReadAnswer>) => void) | null;
  onerror: ((e: unknown) => void) | null;
  postMessage(m: unknown, transfer: Transferable[]): void;
  terminate(): void;
}

export interface ReadControl {
  /** Cancels the reading. */
  signal?: AbortSignal;
  /** Milliseconds before the reading is stopped. */
  timeoutMs?: number;
  /** Columns read per sheet. */
  columns?: number;
}

let worker: WorkerLike | null = null;
let nextId = 1;
export interface ReadTables {
  sheets: SheetTable[];
  /** Sheets the workbook hides, not read. */
  hidden: string[];
}
const waiting = new Map<number, { resolve: (s: ReadTables) => void; reject: (e: unknown) => void }>();
const CRASHED = { code: 'xlsx_unreadable', message: 'تعذّرت قراءة الملف. افتحه في Excel واحفظه باسم جديد بصيغة xlsx ثم جرّب مرة أخرى.' };

export const timedOut = (ms: number): ReadFailure => failure('read_timeout', MSG_READ_TIMEOUT.replace('{n}', String(Math.round(ms / 1000))));
export const cancelled = (): ReadFailure => failure('read_cancelled', MSG_READ_CANCELLED);

/** Stops the worker: what it held fails, the one stopped for with its own reason. */
function stop(w: WorkerLike, id: number, reason: ReadFailure) {
  const mine = waiting.get(id);
  waiting.delete(id);
  for (const p of waiting.values()) p.reject(CRASHED);
  waiting.clear();
  w.terminate();
  if (worker === w) worker = null;
  mine?.reject(reason);
}

function startWorker(): WorkerLike | null {
  if (worker) return worker;
  if (typeof Worker === 'undefined') return null;
  let w: WorkerLike;
  try {
    w = new Worker(new URL('../workers/boqRead.worker.ts', import.meta.url), { type: 'module', name: 'boqRead' }) as unknown as WorkerLike;
  } catch {
    return null;
  }
  w.onmessage = (e) => {
    const p = waiting.get(e.data.id);
    if (!p) return;
    waiting.delete(e.data.id);
    if (e.data.ok) p.resolve({ sheets: e.data.sheets, hidden: e.data.hidden ?? [] });
    else p.reject(e.data.error);
  };
  w.onerror = () => {
    // A crashed worker fails what it held; the next request starts a fresh one.
    for (const p of waiting.values()) p.reject(CRASHED);
    waiting.clear();
    w.terminate();
    if (worker === w) worker = null;
  };
  return (worker = w);
}

function settle(answer: BoqReadAnswer): ReadTables {
  if (answer.ok) return { sheets: answer.sheets, hidden: answer.hidden ?? [] };
  throw answer.error;
}

/** Reads a spreadsheet off the page's thread; the bytes are handed over, not copied. */
export async function readSpreadsheetInWorker(name: string, bytes: Uint8Array, control: ReadControl = {}): Promise<SheetTable[]> {
  return (await readTablesInWorker(name, bytes, control)).sheets;
}

/** The same, with the names of the hidden sheets. */
export function readTablesInWorker(name: string, bytes: Uint8Array, control: ReadControl = {}): Promise<ReadTables> {
  const ms = control.timeoutMs ?? LIMITS.readMs;
  if (control.signal?.aborted) return Promise.reject(cancelled());
  const w = startWorker();
  const id = nextId++;
  const request = { id, name, bytes, ...(control.columns ? { columns: control.columns } : {}) };
  if (!w) {
    // On the page's own thread the reading cannot be stopped, only no longer waited for.
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(timedOut(ms)), ms);
      control.signal?.addEventListener('abort', () => reject(cancelled()), { once: true });
      handleBoqRead(request).then(settle).then(resolve, reject).finally(() => clearTimeout(timer));
    });
  }
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => stop(w, id, timedOut(ms)), ms);
    const onAbort = () => stop(w, id, cancelled());
    control.signal?.addEventListener('abort', onAbort, { once: true });
    const done = () => {
      clearTimeout(timer);
      control.signal?.removeEventListener('abort', onAbort);
    };
    waiting.set(id, { resolve: (s) => (done(), resolve(s)), reject: (e) => (done(), reject(e)) });
    w.postMessage(request, [bytes.buffer]);
  });
}
