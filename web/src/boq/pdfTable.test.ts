import { readFileSync } from 'node:fs';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { usePackagePdfjs } from '../plans/testing/nodePdfjs';
import { autoRead } from './columns';
import { fixturesDir } from './fixtures/generated';
import { bitsToRows, kindOfPage, PDF_TABLE_MAX_PAGES, pageTexts, pdfKind, readPdfTable, readPdfTableDoc, type Bit, type PageBits } from './pdfTable';

beforeAll(() => {
  usePackagePdfjs();
  fixturesDir();
}, 300_000);

const printed = () => new Uint8Array(readFileSync(path.join(fixturesDir(), 'printed.pdf')));

describe('PDF bill printed by LibreOffice from a right-to-left workbook', () => {
  it('reads rows in order, wrapped descriptions whole, header once, page numbers gone', async () => {
    const rowPages: number[] = [];
    const progress: number[] = [];
    const [t] = await readPdfTable(printed(), 'printed.pdf', { rowPages, onPage: (n) => progress.push(n) });
    expect(t.name).toBe('printed');
    expect(progress.at(-1)).toBe(5);
    expect(rowPages.length).toBe(t.rows.length);
    expect(rowPages[0]).toBe(1);
    expect(rowPages.at(-1)).toBe(5);
    const text = t.rows.map((r) => r.join(' '));
    expect(text.filter((s) => s.includes('مشروع مستودع'))).toHaveLength(1);
    expect(text.filter((s) => s.includes('سعر الوحدة'))).toHaveLength(1);
    expect(text.some((s) => s.includes('صفحة'))).toBe(false);
    expect(t.rows).toHaveLength(122);
    const items = t.rows.slice(2);
    expect(items.map((r) => r[0])).toEqual(Array.from({ length: 120 }, (_, k) => `${1 + Math.floor((k + 1) / 50)}.${k + 1}`));
    expect(items[9]).toEqual([
      '1.10',
      'توريد وتركيب مواسير تغذية من البولي بروبلين قطر 10 مم شاملة القطع الخاصة والتثبيت واالختبار حسب المواصفات',
      'م.ط', '30', '25', '750',
    ]);
    expect(items[10]).toEqual(['1.11', 'بند رقم 11 حسب المخططات', 'م.ط', '33', '25', '825']);
    // LibreOffice's text layer spells the lam-alef of "الإجمالي" as "اإل", so no total heading.
    expect(t.rows[1][5]).toBe('اإلجمالي');
    expect(autoRead(t.rows)).toEqual({ headerRow: 1, cols: { price: 4, qty: 3, unit: 2, code: 0, name: 1 } });
  });

  it('tells the bill from drawings and gives page texts', async () => {
    expect(await pdfKind(printed())).toBe('bill');
    const texts = await pageTexts(printed(), 2);
    expect([...texts.keys()]).toEqual([1, 2]);
    expect(texts.get(2)).toContain('صفحة');
  });
});

const bit = (s: string, x: number, y: number, w = s.length * 5): Bit => ({ s, x, y, w, h: 10, rtl: /[\u0600-\u06FF]/.test(s) });

describe('bitsToRows', () => {
  it('keeps item rows repeated on every page with other quantities (one villa a page)', () => {
    const pages: PageBits[] = [1, 2, 3].map((n) => ({
      page: n,
      width: 600,
      height: 800,
      bits: [
        bit(`فيلا رقم ${n}`, 250, 60),
        bit('الوصف', 400, 100), bit('الوحدة', 200, 100), bit('الكمية', 100, 100),
        bit('حفر أساسات', 400, 300), bit('م3', 200, 300), bit(String(10 * n), 100, 300),
        bit('خرسانة قواعد', 400, 320), bit('م3', 200, 320), bit(String(5 * n), 100, 320),
        bit(`صفحة ${n}`, 280, 780),
      ],
    }));
    const rowPages: number[] = [];
    const rows = bitsToRows(pages, rowPages);
    expect(rows.filter((r) => r.includes('حفر أساسات')).map((r) => r[2])).toEqual(['10', '20', '30']);
    expect(rows.filter((r) => r.includes('الوصف'))).toHaveLength(1);
    expect(rows.some((r) => r.join('').includes('صفحة'))).toBe(false);
    // "فيلا رقم n" holds a number and sits in the top band: furniture, dropped everywhere.
    expect(rows.some((r) => r.join('').includes('فيلا'))).toBe(false);
    expect(rowPages).toEqual([1, 1, 1, 2, 2, 3, 3]);
  });

  it('gives no rows when the text has fewer than two columns', () => {
    expect(bitsToRows([{ page: 1, width: 300, bits: [bit('سطر', 10, 10), bit('سطر آخر', 10, 30)] }])).toEqual([]);
  });

  it('refuses 3001 pages before reading any', async () => {
    let read = 0;
    const doc = { numPages: PDF_TABLE_MAX_PAGES + 1, getPage: async () => { read++; throw new Error('read'); } };
    await expect(readPdfTableDoc(doc, 'x.pdf')).rejects.toMatchObject({ code: 'pdf_too_many_pages' });
    expect(read).toBe(0);
  });

  it.each([
    ['الكمية الوحدة سعر الوحدة', 842, 'bill'],
    ['Item Description Unit Qty Rate', 842, 'bill'],
    ['ةيمكلا ةدحولا رعس', 842, 'bill'],
    ['الكمية الوحدة سعر', 2384, 'drawing'],
    ['مسقط أفقي الدور الأرضي', 842, 'drawing'],
    ['', 842, 'scan'],
    ['', 2384, 'drawing'],
  ])('kind of "%s" on %s points is %s', (text, side, kind) => {
    expect(kindOfPage(text, side)).toBe(kind);
  });
});
