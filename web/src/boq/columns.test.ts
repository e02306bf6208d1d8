import { describe, expect, it } from 'vitest';
import { autoRead, guessColumns, guessHeaderRow, guessSheetColumns, inferColumns } from './columns';

describe('column guessing', () => {
  it('keeps the unit price as price and "السعر الإجمالي" as total', () => {
    expect(guessColumns(['البند', 'الوحدة', 'الكمية', 'السعر الإجمالي', 'سعر الوحدة'])).toEqual({
      name: 0, unit: 1, qty: 2, total: 3, price: 4,
    });
  });

  it('does not take a quantity headed with إجمالي as total', () => {
    const cols = guessColumns(['الوصف', 'إجمالي الكمية', 'السعر']);
    expect(cols.qty).toBe(1);
    expect(cols.total).toBeUndefined();
  });

  it('moves the overall quantity to the front when it is at least the first', () => {
    const header = ['الوصف', 'الوحدة', 'الكمية للنموذج', 'الكمية الكلية'];
    const data = [['حفر', 'م3', '4', '40'], ['ردم', 'م3', '3', '30'], ['خرسانة', 'م3', '2', '2']];
    expect(guessColumns(header, data).qty).toBe(3);
    const smaller = [['حفر', 'م3', '4', '1'], ['ردم', 'م3', '3', '1']];
    expect(guessColumns(header, smaller).qty).toBe(2);
  });

  it('picks the wordy column as name, the dotted one as code, English as spec', () => {
    const header = ['البند', 'البيان', 'Description', 'الوحدة', 'الكمية'];
    const data = [
      ['1.1', 'حفر الأساسات لجميع المناسيب', 'Excavation to all levels', 'م3', '10'],
      ['1.2', 'ردم بالتربة المختارة', 'Backfill with selected fill', 'م3', '5'],
    ];
    expect(guessColumns(header, data)).toEqual({ code: 0, name: 1, spec: 2, unit: 3, qty: 4 });
  });

  it('uses a short-label row with "%" as sub-header and starts data after it', () => {
    const rows = [
      ['الوصف', 'الوحدة', 'الكمية', 'الفئة', 'الفئة', 'نسبة'],
      ['', '', '', 'سعر', 'إجمالي', '%'],
      ['لياسة داخلية للجدران', 'م2', '500', '20', '10000', '10'],
    ];
    expect(guessSheetColumns(rows, 0)).toEqual({ name: 0, unit: 1, qty: 2, price: 3, total: 4 });
  });

  it('finds the header under a title and falls back to the first full row', () => {
    expect(guessHeaderRow([['جدول الكميات'], [], ['م', 'الوصف', 'الوحدة', 'الكمية']])).toBe(2);
    expect(guessHeaderRow([['عنوان'], ['a', 'b'], ['c', 'd']])).toBe(1);
    expect(guessHeaderRow([['x']])).toBe(0);
  });

  it('reads a headerless table from its values', () => {
    const rows = [
      ['1.1', 'أعمال الحفر لجميع المناسيب', 'م²', '100'],
      ['1.2', 'أعمال الردم والدك على طبقات', 'م²', '80'],
      ['1.3', 'توريد وصب خرسانة نظافة', 'م³', '12.5'],
    ];
    expect(autoRead(rows)).toEqual({ headerRow: -1, cols: { unit: 2, code: 0, qty: 3, name: 1 } });
    expect(inferColumns(rows.slice(0, 2))).toEqual({});
  });
});
