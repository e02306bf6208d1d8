import { describe, expect, it } from 'vitest';
import { containment, dimensions, normalise, similarity, specAgreement, specs, stripCodes, tokens } from './text';

function specObject(text: string): Record<string, string[]> {
  return Object.fromEntries([...specs(text)].map(([k, v]) => [k, [...v].sort()]));
}

describe('normalise', () => {
  it.each([
    ['أرضيات رخام ٦٠×٦٠ سم', 'ارضيات رخام 60x60 سم'],
    ['إِنارةٌ  مـخفية', 'اناره مخفيه'],
    ['مستشفى', 'مستشفي'],
    ['آجر، أسمنت!', 'اجر اسمنت'],
    ['  Wall-Tile (60x60)  ', 'wall tile 60x60'],
    // Presentation forms, as text from PDF drawings arrives.
    ['\uFEB1\uFED8\uFED2', 'سقف'],
  ])('%s -> %s', (input, expected) => {
    expect(normalise(input)).toBe(expected);
  });
});

describe('tokens', () => {
  it('drops articles, the final ه, stop words and English endings', () => {
    expect(tokens('توريد وتركيب البلاطة من السيراميك في الحمامات')).toEqual(['توريد', 'وتركيب', 'بلاط', 'سيراميك', 'حمامات']);
    expect(tokens('Painting of walls including ceilings and batteries')).toEqual(['paint', 'wall', 'ceil', 'battery']);
    expect(tokens('tiles doors pavements')).toEqual(['tile', 'door', 'pavement']);
  });

  it('the two spellings of a marble floor give the same tokens and size', () => {
    const a = 'أرضيات رخام ٦٠×٦٠ سم';
    const b = 'ارضيات رخام 60x60 cm';
    expect(tokens(a).filter((t) => t !== 'سم')).toEqual(tokens(b).filter((t) => t !== 'cm'));
    expect(dimensions(a)).toContain('60x60');
    expect(dimensions(b)).toContain('60x60');
    expect(dimensions(a)).toEqual(dimensions(b));
  });
});

describe('similarity and containment', () => {
  it.each([
    ['بلاط سيراميك', 'سيراميك بلاط', 1],
    ['بلاط سيراميك', 'بلاط رخام', 1 / 3],
    ['', 'بلاط', 0],
  ])('similarity(%s, %s) = %d', (a, b, expected) => {
    expect(similarity(a, b)).toBeCloseTo(expected, 10);
  });

  it('containment needs two tokens', () => {
    expect(containment('بلاط', 'بلاط سيراميك')).toBe(0);
    expect(containment('بلاط سيراميك', 'توريد بلاط سيراميك')).toBe(1);
    expect(containment('بلاط سيراميك', 'توريد بلاط')).toBe(0.5);
  });
});

describe('dimensions', () => {
  it.each([
    ['بلاط 60x120', ['60x120']],
    ['بلاط 120 × 60', ['60x120']],
    ['عمود 30*60*300', ['30x60x300']],
    ['ماسورة ٢٫٥ انش', ['2.5in']],
    ['ماسورة 4"', ['4in']],
    ['لوح سماكة 18 ملم', ['18mm']],
    ['بلوك 20 سم', ['20cm']],
    ['10 سماكة', []],
    ['عرض 060.50 cm', ['60.5cm']],
  ])('%s', (text, expected) => {
    expect([...dimensions(text)].sort()).toEqual([...expected].sort());
  });
});

describe('specs', () => {
  it.each([
    ['خرسانة مسلحة للقواعد C30', { cls: ['30'], el: ['footing'], rf: ['rc'] }],
    ['خرسانة عادية نظافة', { el: ['blinding'], rf: ['pc'] }],
    ['خرسانة غير مسلحة للأرضيات', { el: ['ground_slab'], rf: ['pc'] }],
    ['Reinforced concrete tie beams C35/45, SRC', { cls: ['35'], el: ['tie_beam'], rf: ['rc'], sr: ['y'] }],
    ['خرسانة بمقاومة ضغط 30', { fc: ['30'], rf: [] }],
    ['مواسير قطر 110 ضغط 10', { d: ['110'], p: ['10'] }],
    ['حديد درجة 60', { g: ['60'] }],
    ['لوح بسماكة ١٢', { t: ['12'] }],
    ['Steel ABC30 profile', {}],
  ])('%s', (text, expected) => {
    const got = specObject(text);
    const want = Object.fromEntries(Object.entries(expected).filter(([, v]) => v.length > 0));
    expect(got).toEqual(want);
  });

  it('agreement', () => {
    const c30 = specs('خرسانة مسلحة للقواعد C30');
    expect(specAgreement(c30, specs('خرسانة قواعد C25'))).toBe(-1);
    expect(specAgreement(c30, specs('خرسانة قواعد C30'))).toBe(1);
    expect(specAgreement(c30, specs('بلاط'))).toBe(0);
  });
});

describe('stripCodes', () => {
  it.each([
    ['باب خشب D02', 'باب خشب'],
    ['باب خشب (D02)', 'باب خشب'],
    ['ABCD123 مغسلة', 'مغسله'],
    ['تمديد 1.5 مم', 'تمديد 1 5 مم'],
    ['لوح AB1234', 'لوح ab1234'],
    ['لوح D1.5', 'لوح d1 5'],
  ])('%s', (text, expected) => {
    expect(stripCodes(text)).toBe(expected);
  });
});
