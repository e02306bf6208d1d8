// The page's door to the bill-reading worker: one worker, requests answered by id, and the
// same reading on the page's own thread where no worker can start.
import { handleBoqRead, type BoqReadAnswer } from '../workers/boqRead';
import type { SheetTable } from './spreadsheet';

interface WorkerLike {
  onmessage: ((e: MessageEvent<BoqReadAnswer>) => void) | null;
  onerror: ((e: unknown) => void) | null;
  postMessage(m: unknown, transfer: Transferable[]): void;
  terminate(): void;
}

let worker: WorkerLike | null = null;
let nextId = 1;
const waiting = new Map<number, { resolve: (s: SheetTable[]) => void; reject: (e: unknown) => void }>();
const CRASHED = { code: 'xlsx_unreadable', message: 'تعذّرت قراءة الملف. افتحه في Excel واحفظه باسم جديد بصيغة xlsx ثم جرّب مرة أخرى.' };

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
    if (e.data.ok) p.resolve(e.data.sheets);
    else p.reject(e.data.error);
  };
  w.onerror = () => {
    // A crashed worker fails what it held; the next request starts a fresh one.
    for (const p of waiting.values()) p.reject(CRASHED);
    waiting.clear();
    w.terminate();
    worker = null;
  };
  return (worker = w);
}

function settle(answer: BoqReadAnswer): SheetTable[] {
  if (answer.ok) return answer.sheets;
  throw answer.error;
}

/** Reads a spreadsheet off the page's thread; the bytes are handed over, not copied. */
export function readSpreadsheetInWorker(name: string, bytes: Uint8Array): Promise<SheetTable[]> {
  const w = startWorker();
  const id = nextId++;
  if (!w) return handleBoqRead({ id, name, bytes }).then(settle);
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, name, bytes }, [bytes.buffer]);
  });
}
