import { describe, expect, it } from 'vitest';
import { acceptedMatch, matchItems } from './match';
import { matchItemsByScan } from './matchReference.testing';
import type { Item } from './model';

function item(id: string, name: string, unit: string, spec = '', aliases?: string[]): Item {
  return { id, code: '', division: 'structural', category: '', name, spec, unit, ...(aliases ? { aliases } : {}) };
}

const library: Item[] = [
  item('c25', 'خرسانة مسلحة للقواعد', 'م³', 'C25'),
  item('c30', 'خرسانة مسلحة للقواعد', 'م³', 'C30'),
  item('marble', 'أرضيات رخام', 'م²', '60x60 سم'),
  item('marble2', 'أرضيات رخام', 'م²', '40x40 سم'),
  item('socket', 'فيش كهرباء', 'نقطة'),
  item('odd', 'بند قديم', 'م²', '', ['تكسيه حجر طبيعي']),
  item('paint', 'دهان حوائط داخلي', 'م²', 'جوتن'),
];

describe('matchItems', () => {
  it('an alias scores 1 whatever the name, and 0.5 with another unit', () => {
    expect(matchItems('تكسية حجر طبيعي AB12', 'م²', library)[0]).toEqual({ item: library[5], score: 1 });
    expect(matchItems('تكسية حجر طبيعي', 'م³', library)[0]).toEqual({ item: library[5], score: 0.5 });
  });

  it('a concrete class conflict multiplies by 0.6', () => {
    const [first, second] = matchItems('خرسانة مسلحة للقواعد C30', 'م³', library);
    expect(first!.item.id).toBe('c30');
    expect(second!.item.id).toBe('c25');
    // All tokens shared, +0.1 for agreeing specs (at most 1), against
    // 0.9 x containment of the name, x 0.6 for C25 against C30.
    expect(first!.score).toBe(1);
    expect(second!.score).toBeCloseTo(0.54, 10);
  });

  it('sizes: a shared size raises, another size lowers', () => {
    const scores = Object.fromEntries(matchItems('رخام أرضيات ٦٠×٦٠ سم', 'م²', library).map((m) => [m.item.id, m.score]));
    expect(scores.marble).toBeGreaterThan(scores.marble2!);
  });

  it('count units stand for one another; other units halve', () => {
    const point = matchItems('فيش كهرباء', 'عدد', library)[0]!;
    expect(point.item.id).toBe('socket');
    expect(point.score).toBe(1);
    expect(matchItems('فيش كهرباء', 'م²', library)[0]!.score).toBe(0.5);
    expect(acceptedMatch('فيش كهرباء', 'م²', library)).toBeNull();
    expect(acceptedMatch('فيش كهرباء', 'نقطة', library)?.item.id).toBe('socket');
  });

  it('drops scores below 0.25 and answers at most k', () => {
    expect(matchItems('باب خشب', 'عدد', library)).toEqual([]);
    expect(matchItems('خرسانة مسلحة', 'م³', library)).toHaveLength(2);
    expect(matchItems('خرسانة مسلحة', 'م³', library, 1)).toHaveLength(1);
  });

  it('sees a new item list, not a stale index', () => {
    const more = [...library, item('door', 'باب خشب', 'عدد')];
    expect(matchItems('باب خشب', 'عدد', more)[0]!.item.id).toBe('door');
  });

  it('gives the same answers as scoring every item, ties in item order', () => {
    const words = ['خرسانة', 'مسلحة', 'قواعد', 'بلاط', 'رخام', 'سيراميك', 'دهان', 'حوائط', 'باب', 'خشب', 'C30', 'C25', '60x60', '30x30', 'سم', 'عادية', 'سقف', 'فيش'];
    const units = ['م²', 'م³', 'عدد', 'نقطة'];
    let seed = 7;
    const rand = (n: number) => ((seed = (seed * 1103515245 + 12345) % 2 ** 31), seed % n);
    const phrase = (n: number) => Array.from({ length: 1 + rand(n) }, () => words[rand(words.length)]).join(' ');
    const items = Array.from({ length: 300 }, (_, i) =>
      item(`i${i}`, phrase(4), units[rand(4)]!, rand(2) ? phrase(2) : '', rand(10) === 0 ? [phrase(3)] : undefined),
    );
    for (let q = 0; q < 200; q++) {
      const text = phrase(5);
      const unit = units[rand(4)]!;
      expect(matchItems(text, unit, items, 5)).toEqual(matchItemsByScan(text, unit, items, 5));
    }
  });
});
