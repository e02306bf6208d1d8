// Cell texts, numbers and units as bills write them. Every importer reads through these,
// so a quantity parsed here is the quantity priced everywhere.

const ARABIC_INDIC = /[\u0660-\u0669]/g;
const PERSIAN = /[\u06F0-\u06F9]/g;

function westernDigits(s: string): string {
  return s
    .replace(ARABIC_INDIC, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(PERSIAN, (d) => String(d.charCodeAt(0) - 0x06f0));
}

// The first number of a cell: digits with "," or "٬" grouping and one decimal point.
// Bills here group thousands with ",", so "12,500" is twelve thousand five hundred.
const NUMBER_TOKEN = /(-?)(\d[\d,\u066C]*(?:[.\u066B]\d+)?|[.\u066B]\d+)/;

/** The first number of a cell, or null. "10 م2" is 10; "2x3" and "5-10" are no number. */
export function parseNumber(text: string): number | null {
  if (text == null) return null;
  const s = westernDigits(String(text)).replace(/\u00A0/g, ' ');
  const m = NUMBER_TOKEN.exec(s);
  if (!m) return null;
  // A space-grouped number ("1 234 567") is still one number.
  let body = m[2];
  let end = m.index + m[0].length;
  const grouped = /^(?: \d{3}(?![\d]))+(?:[.\u066B]\d+)?/.exec(s.slice(end));
  if (grouped && /^\d{1,3}$/.test(body)) {
    body += grouped[0];
    end += grouped[0].length;
  }
  // Digits joined to more digits by letters or a hyphen are a size or a range, not a quantity.
  const after = s.slice(end);
  if (/^(?:[\p{L}\-×*]+|[.\u066B])\d/u.test(after)) return null;
  const before = s.slice(0, m.index);
  if (/\d[\p{L}×*]+$/u.test(before)) return null;
  const clean = body.replace(/[,\u066C\s]/g, '').replace('\u066B', '.');
  const value = Number((m[1] ? '-' : '') + clean);
  return Number.isFinite(value) ? value : null;
}

/** Header text without tatweel and harakat, white space collapsed. */
export function plainHeader(text: string): string {
  return String(text ?? '')
    .replace(/[\u0640\u064B-\u0652]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

export const UNIT_M3 = 'م³';
export const UNIT_M2 = 'م²';
export const UNIT_LM = 'م.ط';
export const UNIT_TON = 'طن';
export const UNIT_KG = 'كجم';
export const UNIT_COUNT = 'عدد';
export const UNIT_POINT = 'نقطة';
export const UNIT_LUMP = 'مقطوعية';
export const UNIT_LITRE = 'لتر';
export const UNIT_SET = 'مجموعة';

const UNIT_PATTERNS: readonly [RegExp, string][] = [
  [/^(?:م3|م٣|م³|m3|متر مكعب|مكعب)$/i, UNIT_M3],
  [/^(?:م2|م٢|م²|m2|sqm|متر مربع|مربع)$/i, UNIT_M2],
  [/^(?:م\.ط|م\.?ط|م ط|م|م\.|ml|lm|متر طولي|طولي|متر|m)$/i, UNIT_LM],
  [/^(?:طن|ton|t)$/i, UNIT_TON],
  [/^(?:كجم|كغ|kg)$/i, UNIT_KG],
  [/^(?:عدد|حبة|قطعة|no|nos|pcs|ea|each)$/i, UNIT_COUNT],
  [/^(?:نقطة|نقطه|point|pt)$/i, UNIT_POINT],
  [/^(?:(?:بال)?مقطوعي[ةه]|ls|lump sum|lumpsum)$/i, UNIT_LUMP],
  [/^(?:لتر|l|ltr)$/i, UNIT_LITRE],
  [/^(?:مجموع[ةه]|طقم|set|lot)$/i, UNIT_SET],
];

/** The canonical spelling of a unit; an unknown unit comes back cleaned. */
export function normalizeUnit(text: string): string {
  const clean = String(text ?? '').replace(/\s+/g, ' ').trim();
  for (const [re, unit] of UNIT_PATTERNS) if (re.test(clean)) return unit;
  return clean;
}

/** Units a headerless table's unit column is recognised by. */
export const KNOWN_UNITS: ReadonlySet<string> = new Set([
  UNIT_M3, UNIT_M2, UNIT_TON, UNIT_POINT, 'نقلة', UNIT_LM, UNIT_KG, UNIT_COUNT, UNIT_LITRE,
  UNIT_LUMP, UNIT_SET, 'يوم',
]);

/** One cell as text: numbers to 6 decimals, dates as yyyy-mm-dd, white space collapsed. */
export function cellText(v: unknown): string {
  try {
    if (v == null) return '';
    if (typeof v === 'number') {
      if (!Number.isFinite(v)) return '';
      return String(Math.round(v * 1e6) / 1e6);
    }
    if (v instanceof Date) return Number.isNaN(v.getTime()) ? '' : v.toISOString().slice(0, 10);
    if (typeof v === 'boolean') return String(v);
    return String(v).replace(/\s+/g, ' ').trim();
  } catch {
    return '';
  }
}
