// The page's door to the bill-reading worker: one worker, requests answered by id.
import type { BoqReadAnswer } from '../workers/boqRead';
import type { SheetTable } from './spreadsheet';

let worker: Worker | null = null;
let nextId = 1;
const waiting = new Map<number, { resolve: (s: SheetTable[]) => void; reject: (e: unknown) => void }>();

function getWorker(): Worker {
  if (worker) return worker;
  const w = new Worker(new URL('../workers/boqRead.worker.ts', import.meta.url), { type: 'module' });
  w.onmessage = (e: MessageEvent<BoqReadAnswer>) => {
    const p = waiting.get(e.data.id);
    if (!p) return;
    waiting.delete(e.data.id);
    if (e.data.ok) p.resolve(e.data.sheets);
    else p.reject(e.data.error);
  };
  w.onerror = () => {
    // A crashed worker fails what it held; the next request starts a fresh one.
    for (const p of waiting.values()) p.reject({ code: 'xlsx_unreadable', message: 'تعذّرت قراءة الملف.' });
    waiting.clear();
    w.terminate();
    worker = null;
  };
  return (worker = w);
}

/** Reads a spreadsheet in the worker; the bytes are handed over, not copied. */
export function readSpreadsheetInWorker(name: string, bytes: Uint8Array): Promise<SheetTable[]> {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    getWorker().postMessage({ id, name, bytes }, [bytes.buffer]);
  });
}
