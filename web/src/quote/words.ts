// Amounts written in words, in Arabic and in English, with the currency's unit names.

import { isSaudiRiyal } from "../pricing/currency";

export interface CurrencyNames {
  ar: [major: string, minor: string | null];
  en: [major: string, minor: string | null];
}

const CURRENCIES: Record<string, CurrencyNames> = {
  SAR: { ar: ["ريال", "هللة"], en: ["Riyals", "Halalas"] },
  AED: { ar: ["درهم", "فلس"], en: ["Dirhams", "Fils"] },
  EGP: { ar: ["جنيه", "قرش"], en: ["Pounds", "Piastres"] },
  QAR: { ar: ["ريال", "درهم"], en: ["Riyals", "Dirhams"] },
  OMR: { ar: ["ريال", "بيسة"], en: ["Rials", "Baisa"] },
  BHD: { ar: ["دينار", "فلس"], en: ["Dinars", "Fils"] },
  KWD: { ar: ["دينار", "فلس"], en: ["Dinars", "Fils"] },
  JOD: { ar: ["دينار", "قرش"], en: ["Dinars", "Piastres"] },
  IQD: { ar: ["دينار", "فلس"], en: ["Dinars", "Fils"] },
  LBP: { ar: ["ليرة", "قرش"], en: ["Pounds", "Piastres"] },
  SYP: { ar: ["ليرة", "قرش"], en: ["Pounds", "Piastres"] },
  MAD: { ar: ["درهم", "سنتيم"], en: ["Dirhams", "Centimes"] },
  DZD: { ar: ["دينار", "سنتيم"], en: ["Dinars", "Centimes"] },
  TND: { ar: ["دينار", "مليم"], en: ["Dinars", "Millimes"] },
  LYD: { ar: ["دينار", "درهم"], en: ["Dinars", "Dirhams"] },
  SDG: { ar: ["جنيه", "قرش"], en: ["Pounds", "Piastres"] },
  YER: { ar: ["ريال", "فلس"], en: ["Rials", "Fils"] },
  USD: { ar: ["دولار", "سنت"], en: ["Dollars", "Cents"] },
  EUR: { ar: ["يورو", "سنت"], en: ["Euros", "Cents"] },
};

// Currency signs as companies type them.
const SIGNS: Record<string, string> = {
  "د.إ": "AED", "ج.م": "EGP", "ر.ق": "QAR", "ر.ع": "OMR", "د.ب": "BHD", "د.ك": "KWD", "د.أ": "JOD",
  "د.ع": "IQD", "ل.ل": "LBP", "ل.س": "SYP", "د.م": "MAD", "د.ج": "DZD", "د.ت": "TND", "د.ل": "LYD",
  "ج.س": "SDG", "ر.ي": "YER", "$": "USD", "€": "EUR",
};

export function currencyNames(currency: string | undefined): CurrencyNames {
  const c = String(currency ?? "").trim();
  if (isSaudiRiyal(c)) return CURRENCIES.SAR;
  const code = SIGNS[c.replace(/\s+/g, "")] ?? c.toUpperCase();
  if (Object.prototype.hasOwnProperty.call(CURRENCIES, code)) return CURRENCIES[code];
  return { ar: [c, null], en: [c, null] };
}

const AR_BELOW_20 = [
  "", "واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة", "عشرة",
  "أحد عشر", "اثنا عشر", "ثلاثة عشر", "أربعة عشر", "خمسة عشر", "ستة عشر", "سبعة عشر", "ثمانية عشر", "تسعة عشر",
];
const AR_TENS = ["", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"];
const AR_HUNDREDS = ["", "مئة", "مئتان", "ثلاثمئة", "أربعمئة", "خمسمئة", "ستمئة", "سبعمئة", "ثمانمئة", "تسعمئة"];

// [singular, dual, plural] per group, largest first.
const AR_GROUPS: [number, string, string, string][] = [
  [1e9, "مليار", "ملياران", "مليارات"],
  [1e6, "مليون", "مليونان", "ملايين"],
  [1e3, "ألف", "ألفان", "آلاف"],
];

function arBelow1000(n: number): string {
  const parts: string[] = [];
  const h = Math.floor(n / 100);
  const rest = n % 100;
  if (h) parts.push(AR_HUNDREDS[h]);
  if (rest) {
    if (rest < 20) parts.push(AR_BELOW_20[rest]);
    else {
      const ones = rest % 10;
      const tens = AR_TENS[Math.floor(rest / 10)];
      parts.push(ones ? `${AR_BELOW_20[ones]} و${tens}` : tens);
    }
  }
  return parts.join(" و");
}

function arCount(c: number, [, one, two, many]: [number, string, string, string]): string {
  if (c === 1) return one;
  if (c === 2) return two;
  if (c <= 10) return `${arabicNumberWords(c)} ${many}`;
  const m = c % 100;
  return `${arabicNumberWords(c)} ${m >= 3 && m <= 10 ? many : one}`;
}

export function arabicNumberWords(n: number): string {
  n = Math.floor(Math.abs(n));
  if (n === 0) return "صفر";
  const parts: string[] = [];
  let rest = n;
  for (const g of AR_GROUPS) {
    const c = Math.floor(rest / g[0]);
    rest -= c * g[0];
    if (c) parts.push(arCount(c, g));
  }
  if (rest) parts.push(arBelow1000(rest));
  return parts.join(" و");
}

const EN_BELOW_20 = [
  "", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve",
  "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen",
];
const EN_TENS = ["", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"];
const EN_GROUPS: [number, string][] = [[1e9, "Billion"], [1e6, "Million"], [1e3, "Thousand"]];

function enBelow1000(n: number): string {
  const parts: string[] = [];
  const h = Math.floor(n / 100);
  const rest = n % 100;
  if (h) parts.push(`${EN_BELOW_20[h]} Hundred`);
  if (rest) parts.push(rest < 20 ? EN_BELOW_20[rest] : EN_TENS[Math.floor(rest / 10)] + (rest % 10 ? "-" + EN_BELOW_20[rest % 10] : ""));
  return parts.join(" ");
}

export function englishNumberWords(n: number): string {
  n = Math.floor(Math.abs(n));
  if (n === 0) return "Zero";
  const parts: string[] = [];
  let rest = n;
  for (const [size, name] of EN_GROUPS) {
    const c = Math.floor(rest / size);
    rest -= c * size;
    if (c) parts.push(`${englishNumberWords(c)} ${name}`);
  }
  if (rest) parts.push(enBelow1000(rest));
  return parts.join(" ");
}

function split(x: number): [number, number] {
  const a = Number.isFinite(x) ? Math.abs(x) : 0;
  let n = Math.floor(a + 1e-9);
  let f = Math.round((a - n) * 100);
  if (f >= 100) (n += 1), (f -= 100);
  if (f < 0) f = 0;
  return [n, f];
}

export function amountWordsAr(x: number, currency: string | undefined): string {
  const [n, f] = split(x);
  const [major, minor] = currencyNames(currency).ar;
  let s = `${arabicNumberWords(n)} ${major}`;
  if (f > 0) s += " و" + (minor ? `${arabicNumberWords(f)} ${minor}` : `${f}/100`);
  return `فقط ${s} لا غير`;
}

export function amountWordsEn(x: number, currency: string | undefined): string {
  const [n, f] = split(x);
  const [major, minor] = currencyNames(currency).en;
  let s = `${englishNumberWords(n)} ${major}`;
  if (f > 0) s += " and " + (minor ? `${englishNumberWords(f)} ${minor}` : `${f}/100`);
  return `Only ${s}`;
}
