// Canonical units and the normaliser that reads any spelling of them.

export interface CanonicalUnit {
  readonly ar: string;
  readonly en: string;
}

export const UNITS: readonly CanonicalUnit[] = [
  { ar: 'م³', en: 'm³' },
  { ar: 'م²', en: 'm²' },
  { ar: 'م.ط', en: 'lm' },
  { ar: 'طن', en: 'ton' },
  { ar: 'كجم', en: 'kg' },
  { ar: 'عدد', en: 'no.' },
  { ar: 'مقطوعية', en: 'LS' },
  { ar: 'مجموعة', en: 'set' },
  { ar: 'نقطة', en: 'point' },
  { ar: 'لتر', en: 'litre' },
  { ar: 'طن تبريد', en: 'TR' },
  { ar: 'كيس', en: 'bag' },
  { ar: 'نقلة', en: 'load' },
  { ar: 'زيارة', en: 'visit' },
  { ar: 'يوم', en: 'day' },
  { ar: 'شهر', en: 'month' },
  { ar: 'ساعة', en: 'hour' },
];

export const UNIT_WORDS: readonly string[] = UNITS.map((u) => u.ar);
const BY_AR = new Set(UNIT_WORDS);

function squash(s: string): string {
  return s.toLowerCase().replace(/[\s_^]/g, '').replace(/³/g, '3').replace(/²/g, '2');
}

const BY_EN = new Map(UNITS.map((u) => [squash(u.en), u.ar]));

const PATTERNS: readonly [readonly string[], string][] = [
  [['m3', 'م3', 'cum', 'cu.m', 'مترمكعب'], 'م³'],
  [['m2', 'م2', 'sqm', 'sq.m', 'مترمربع'], 'م²'],
  [['lm', 'l.m', 'ml', 'm.l', 'rm', 'r.m', 'مط', 'م.ط', 'مترطولي', 'م/ط', 'm'], 'م.ط'],
  [['t', 'ton', 'tons', 'tonne', 'طن'], 'طن'],
  [['kg', 'kgs', 'كجم', 'كغ', 'كيلو'], 'كجم'],
  [['no', 'nos', 'no.', 'each', 'ea', 'pcs', 'pc', 'unit', 'units', 'عدد', 'قطعة'], 'عدد'],
  [['ls', 'l.s', 'lumpsum', 'مقطوع', 'مقطوعية'], 'مقطوعية'],
  [['set', 'sets', 'مجموعة'], 'مجموعة'],
  [['pt', 'point', 'points', 'نقطة'], 'نقطة'],
  [['l', 'ltr', 'litre', 'liter', 'لتر'], 'لتر'],
  [['tr', 'tonrefrigeration', 'طنتبريد'], 'طن تبريد'],
  [['bag', 'bags', 'sack', 'كيس', 'أكياس', 'اكياس', 'شكارة'], 'كيس'],
  [['load', 'loads', 'trip', 'truck', 'truckload', 'نقلة', 'نقله', 'تريلا', 'تريلة', 'حمولة', 'قلاب'], 'نقلة'],
];
const BY_PATTERN = new Map<string, string>();
for (const [spellings, unit] of PATTERNS) for (const s of spellings) if (!BY_PATTERN.has(s)) BY_PATTERN.set(s, unit);

/** The canonical unit for any spelling; an unknown spelling comes back trimmed. */
export function normaliseUnit(text: unknown): string {
  const raw = typeof text === 'string' ? text.trim() : '';
  if (BY_AR.has(raw)) return raw;
  const s = squash(raw);
  return BY_EN.get(s) ?? BY_PATTERN.get(s) ?? raw;
}

/** English rendering of a canonical unit (the unit itself when it is not canonical). */
export function unitEnglish(unit: string): string {
  return UNITS.find((u) => u.ar === unit)?.en ?? unit;
}
