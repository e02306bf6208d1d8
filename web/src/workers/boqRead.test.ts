import { describe, expect, it } from 'vitest';
import { handleBoqRead } from './boqRead';

describe('bill-reading worker', () => {
  it('answers rows for a file and the failure record for a bad one', async () => {
    const ok = await handleBoqRead({ id: 3, name: 'b.csv', bytes: new TextEncoder().encode('الوصف,الكمية\nحفر,5\n') });
    expect(ok).toEqual({ id: 3, ok: true, sheets: [{ name: 'b.csv', rows: [['الوصف', 'الكمية'], ['حفر', '5']] }] });
    const bad = await handleBoqRead({ id: 4, name: 'b.doc', bytes: new Uint8Array(1) });
    expect(bad).toMatchObject({ id: 4, ok: false, error: { code: 'bad_format' } });
    const junk = await handleBoqRead({ id: 5 } as never);
    expect(junk).toMatchObject({ id: 5, ok: false, error: { code: 'xlsx_unreadable' } });
  });
});

describe('the page door without workers', () => {
  it('reads on the page thread with the same answers', async () => {
    const { readSpreadsheetInWorker } = await import('../boq/readInWorker');
    expect(typeof Worker).toBe('undefined');
    await expect(readSpreadsheetInWorker('b.csv', new TextEncoder().encode('a;b\n1;2'))).resolves.toEqual([{ name: 'b.csv', rows: [['a', 'b'], ['1', '2']] }]);
    await expect(readSpreadsheetInWorker('b.doc', new Uint8Array(1))).rejects.toMatchObject({ code: 'bad_format' });
  });
});
