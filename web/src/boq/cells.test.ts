import { describe, expect, it } from 'vitest';
import { cellText, normalizeUnit, parseNumber, plainHeader } from './cells';
import { decodeCsv, parseCSV } from './csv';

describe('parseNumber', () => {
  it.each([
    ['١٬٢٣٤٫٥', 1234.5],
    ['۱۲۳', 123],
    ['12,500', 12500],
    ['1,234.5', 1234.5],
    ['1 234 567', 1234567],
    ['10 م2', 10],
    ['150 ريال', 150],
    ['ر.س 150', 150],
    ['-7.25', -7.25],
    ['15%', 15],
    ['-', null],
    ['بدون', null],
    ['', null],
    ['2x3', null],
    ['60×60', null],
    ['5-10', null],
    ['3.2.1', null],
    ['0.30000000000000004', 0.30000000000000004],
  ])('%s → %s', (text, value) => {
    expect(parseNumber(text)).toBe(value);
  });
});

describe('units and headers', () => {
  it.each([
    ['M2', 'م²'], ['sqm', 'م²'], ['متر  مربع', 'م²'], ['م٣', 'م³'], ['م', 'م.ط'], ['م.ط', 'م.ط'], ['LM', 'م.ط'],
    ['بالمقطوعية', 'مقطوعية'], ['lump sum', 'مقطوعية'], ['Nos', 'عدد'], ['kg', 'كجم'], ['T', 'طن'],
    ['نقطه', 'نقطة'], ['طقم', 'مجموعة'], ['  رول   كبير ', 'رول كبير'],
  ])('unit %s → %s', (text, unit) => {
    expect(normalizeUnit(text)).toBe(unit);
  });

  it('plain header drops tatweel and harakat', () => {
    expect(plainHeader('  الكمـــيّة \n الكُلية ')).toBe('الكمية الكلية');
  });

  it('cell texts round to six decimals and write dates as days', () => {
    expect(cellText(0.1 + 0.2)).toBe('0.3');
    expect(cellText(2 / 3)).toBe('0.666667');
    expect(cellText(new Date(Date.UTC(2026, 2, 5)))).toBe('2026-03-05');
    expect(cellText(' a \n\t b ')).toBe('a b');
    expect(cellText(Number.NaN)).toBe('');
  });
});

describe('parseCSV', () => {
  it.each([
    ['three ";" beat one ","', 'a;b;c,d;e\n1;2;3;4', [['a', 'b', 'c,d', 'e'], ['1', '2', '3', '4']]],
    ['doubled quotes give one', 'x,"say ""hi"" ""there"""\n', [['x', 'say "hi" "there"']]],
    ['an inch mark mid-field stays text', '1,4" pipe,م\n2,6" pipe,م', [['1', '4" pipe', 'م'], ['2', '6" pipe', 'م']]],
    ['a title line does not choose the separator', 'جدول كميات\nم;الوصف;الكمية\n1;حفر, وردم;5', [['جدول كميات'], ['م', 'الوصف', 'الكمية'], ['1', 'حفر, وردم', '5']]],
    ['commas inside quotes do not choose the separator', 'م;الوصف;الوحدة;الكمية\n1;"خرسانة, مسلحة, للقواعد, والأعمدة, والميد";م3;40', [['م', 'الوصف', 'الوحدة', 'الكمية'], ['1', 'خرسانة, مسلحة, للقواعد, والأعمدة, والميد', 'م3', '40']]],
    ['semicolons inside quotes do not either', 'code,text,qty\n1,"a; b; c; d",2', [['code', 'text', 'qty'], ['1', 'a; b; c; d', '2']]],
    ['quoted line breaks, CRLF, blank rows, last row without break', '\uFEFFa,"x\r\ny"\r\n\r\n , \r\nb,c', [['a', 'x\r\ny'], ['b', 'c']]],
  ])('%s', (_what, text, rows) => {
    expect(parseCSV(text)).toEqual(rows);
  });

  it('decodes the Arabic Windows code page when UTF-8 fails', () => {
    // "حفر" in windows-1256.
    expect(decodeCsv(new Uint8Array([0xcd, 0xdd, 0xd1]))).toBe('حفر');
    expect(decodeCsv(new TextEncoder().encode('ردم'))).toBe('ردم');
  });

  it.each([
    ['little-endian', [0xff, 0xfe], 'utf-16le'],
    ['big-endian', [0xfe, 0xff], 'utf-16be'],
  ] as const)('reads "Unicode text" saved as UTF-16 %s by its byte-order mark', (_what, bom, enc) => {
    const text = 'م\tالوصف\tالكمية\r\n1\tحفر\t5\r\n';
    const units = [...text].map((c) => c.charCodeAt(0));
    const body = units.flatMap((u) => (enc === 'utf-16le' ? [u & 0xff, u >> 8] : [u >> 8, u & 0xff]));
    expect(decodeCsv(new Uint8Array([...bom, ...body]))).toBe(text);
    expect(parseCSV(decodeCsv(new Uint8Array([...bom, ...body])))).toEqual([['م', 'الوصف', 'الكمية'], ['1', 'حفر', '5']]);
  });
});
