import { afterEach, describe, expect, it } from 'vitest';
import {
  allClasses,
  catalogue,
  classById,
  classWastePct,
  groupList,
  replaceCatalogue,
  USER_GROUP,
  useCatalogueStorage,
  userClassFor,
  type KeyValueStorage,
} from './catalogue';
import { classify, codeInText } from './classify';

function memoryStorage(): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
}

afterEach(() => useCatalogueStorage(null));

describe('built-in catalogue', () => {
  it('has 17 groups and 70 classes with consistent units', () => {
    useCatalogueStorage(null);
    const c = catalogue();
    expect(c.version).toBe('2026-10-28.3');
    expect(c.groups).toHaveLength(17);
    expect(c.classes).toHaveLength(70);
    expect(new Set(c.classes.map((x) => x.id)).size).toBe(70);
    for (const x of c.classes) {
      expect(c.groups).toContain(x.group);
      expect(x.measure).toBeDefined();
      expect(x.dedupe_key).toBe(x.room_cat ? x.id : null);
    }
    expect(classWastePct(classById('floor_marble'))).toBe(12);
    expect(classWastePct(classById('door_wood'))).toBeNull();
  });
});

describe('classify', () => {
  it.each([
    // code field
    [{ code: 'WC', description: 'كرسي', unit: 'عدد' }, { id: 'sanitary_wc', src: 'code' }],
    [{ code: 'wc ', description: '', unit: 'عدد' }, { id: 'sanitary_wc', src: 'code' }],
    // a code whose unit disagrees does not count
    [{ code: 'WC', description: '', unit: 'م²' }, null],
    // a code inside the text
    [{ description: 'Toilet WC-01 wall hung', unit: 'عدد' }, { id: 'sanitary_wc', src: 'text-code' }],
    [{ description: 'صفاية أرضية FT', unit: 'عدد' }, { id: 'sanitary_floor_drain', src: 'text-code' }],
    [{ description: 'مرحاض WCX', unit: 'عدد' }, { id: 'sanitary_wc', src: 'words' }],
    // word-like codes standing as words or units
    [{ description: 'Wood door 3 FT x 7 FT', unit: 'عدد' }, { id: 'door_wood', src: 'words' }],
    [{ description: 'Door 3 FT x 7 FT', unit: 'عدد' }, null],
    [{ description: 'Fixed IN wall niche', unit: 'عدد' }, { id: 'inlay_wall', src: 'words' }],
    [{ description: 'rooms so far', unit: 'عدد' }, null],
    [{ description: 'وردة FT-2', unit: 'عدد' }, { id: 'sanitary_floor_drain', src: 'text-code' }],
    // words
    [{ description: 'أرضيات سيراميك', unit: 'م²' }, { id: 'floor_ceramic', src: 'words' }],
    [{ description: 'تكسية جدران سيراميك', unit: 'م²' }, null],
    [{ description: 'توريد وتركيب بلاط بورسلين للأرضيات', unit: 'م²' }, { id: 'floor_porcelain', src: 'words' }],
    [{ description: 'بند', spec: 'دهان حوائط جوتن', unit: 'م²' }, { id: 'paint_walls', src: 'words' }],
    // a tie between two classes
    [{ description: 'بورسلان سيراميك', unit: 'م²' }, null],
    // too short a keyword to decide
    [{ description: 'bed', unit: 'عدد' }, null],
    [{ description: 'sofa', unit: 'عدد' }, { id: 'furniture_loose', src: 'words' }],
    [{ description: 'خرسانة مسلحة للقواعد', unit: 'م³' }, { id: 'str_concrete_foundation', src: 'words' }],
    [{ description: '', unit: '' }, null],
  ])('%j', (line, expected) => {
    expect(classify(line)).toEqual(expected);
  });

  it.each([
    ['WC', 'WC-01', true],
    ['WC', 'AWC', false],
    ['FL-M', 'ARFL-M', false],
    ['FL-M', 'رمز FL-M', true],
    ['SO', 'SO', true],
    ['SO', 'so', false],
    ['FT', '10 FT', false],
    ['FT', 'Drain FT', false],
  ])('codeInText(%s, %s)', (code, text, expected) => {
    expect(codeInText(code, text)).toBe(expected);
  });
});

describe('user classes and a replaced catalogue', () => {
  it('makes distinct ids in one loop and finds an existing class again', () => {
    const s = memoryStorage();
    useCatalogueStorage(s);
    const made = ['أ', 'ب', 'ج', 'د'].map((n) => userClassFor(n, 'عدد'));
    expect(new Set(made.map((c) => c.id)).size).toBe(4);
    for (const c of made) expect(c.id).toMatch(/^c_[0-9a-z]+$/);
    expect(userClassFor(' أ ', 'عدد')).toBe(made[0]);
    expect(userClassFor('أ', 'م²').id).not.toBe(made[0]!.id);
    expect(groupList().at(-1)).toBe(USER_GROUP);
    useCatalogueStorage(s);
    expect(allClasses()).toHaveLength(75);
    expect(classById(made[2]!.id)?.name_ar).toBe('ج');
  });

  it('keeps a replacement with classes and ignores one without', () => {
    const s = memoryStorage();
    useCatalogueStorage(s);
    expect(replaceCatalogue({ version: 'x', groups: ['g'], classes: [] })).toBe(false);
    expect(catalogue().classes).toHaveLength(70);
    expect(replaceCatalogue({ version: 'x', groups: ['g'], classes: [{ id: 'k', group: 'g', name_ar: 'ك', name_en: 'k', codes: ['KK'] }] })).toBe(true);
    useCatalogueStorage(s);
    expect(catalogue().version).toBe('x');
    expect(classify({ code: 'KK' })).toEqual({ id: 'k', src: 'code' });
  });

  it('a class named "__proto__" stays a class', () => {
    useCatalogueStorage(memoryStorage());
    const c = userClassFor('__proto__', 'عدد');
    expect(classById(c.id)?.name_ar).toBe('__proto__');
  });
});
