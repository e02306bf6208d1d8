// The reading worker stopped from outside: a reading past its time and a cancelled one end the
// worker and answer their own Arabic reasons; a later reading starts a fresh worker.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readSpreadsheetInWorker } from './readInWorker';

const started: FakeWorker[] = [];
class FakeWorker {
  onmessage: ((e: MessageEvent) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;
  posted: { id: number; name: string; columns?: number }[] = [];
  terminated = false;
  constructor() {
    started.push(this);
  }
  postMessage(m: { id: number; name: string; columns?: number }) {
    this.posted.push(m);
  }
  terminate() {
    this.terminated = true;
  }
  answer(i = 0) {
    this.onmessage?.({ data: { id: this.posted[i].id, ok: true, sheets: [{ name: 'S', rows: [['x']] }] } } as MessageEvent);
  }
}

beforeEach(() => {
  vi.stubGlobal('Worker', FakeWorker);
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the bill worker', () => {
  it.each([
    ['past its time', (_c: AbortController) => vi.advanceTimersByTime(5_000), { code: 'read_timeout', message: 'استغرقت قراءة الملف أكثر من 5 ثانية فأُوقفت. احفظه في Excel باسم جديد أو قسّمه ثم جرّب مرة أخرى.' }],
    ['cancelled', (c: AbortController) => c.abort(), { code: 'read_cancelled', message: 'أُلغيت قراءة الملف.' }],
  ])('stops the worker when the reading is %s', async (_what, end, reason) => {
    const control = new AbortController();
    const reading = readSpreadsheetInWorker('bomb.xlsx', new Uint8Array(4), { timeoutMs: 5_000, signal: control.signal, columns: 200 });
    const w = started.at(-1)!;
    expect(w.posted.at(-1)).toMatchObject({ name: 'bomb.xlsx', columns: 200 });
    end(control);
    await expect(reading).rejects.toEqual(reason);
    expect(w.terminated).toBe(true);
    // The next reading has a worker of its own and is answered.
    const next = readSpreadsheetInWorker('bill.xlsx', new Uint8Array(4));
    const fresh = started.at(-1)!;
    expect(fresh).not.toBe(w);
    fresh.answer(fresh.posted.length - 1);
    await expect(next).resolves.toEqual([{ name: 'S', rows: [['x']] }]);
  });

  it('an answer in time clears the clock', async () => {
    const reading = readSpreadsheetInWorker('bill.xlsx', new Uint8Array(4), { timeoutMs: 1_000 });
    const w = started.at(-1)!;
    w.answer(w.posted.length - 1);
    await expect(reading).resolves.toHaveLength(1);
    vi.advanceTimersByTime(5_000);
    expect(w.terminated).toBe(false);
  });
});
