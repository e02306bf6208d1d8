// The built-in reference price guide (a national bulletin, prices with VAT) and its lookup for
// material resources: a query matches a guide item by its words and, where both state them, its numbers.

import { foldLetters } from "../data/text";
import type { PriceEntry, Resource } from "../pricing/model";

export interface GuideItem {
  code: string;
  ar: string;
  en: string;
  unit: string;
  /** Other units: how many of them make one guide unit. */
  units: Record<string, number>;
  price: number;
  /** The bulletin's own name of the item. */
  bulletin: string;
}

export const GUIDE = {
  version: 1,
  source: "gastat",
  period: "2026-10",
  date: "2026-10-31",
  includesVat: true,
} as const;

const BAG_50 = { "كجم": 50, "طن": 0.05 };
const STEEL = { "كجم": 1e3 };

type Row = [code: string, ar: string, en: string, unit: string, price: number, units?: Record<string, number>];

const ROWS: Row[] = [
  ["GS-01", "إسمنت أسود وطني (كيس 50 كجم)", "National ordinary (grey) cement (50 kg bag)", "كيس", 15.7, BAG_50],
  ["GS-02", "إسمنت أبيض وطني (كيس 50 كجم)", "National white cement (50 kg bag)", "كيس", 38, BAG_50],
  ["GS-03", "جبس وطني (كيس 40 كجم)", "National gypsum (40 kg bag)", "كيس", 15.9, { "كجم": 40, "طن": 0.04 }],
  ["GS-04", "رمل ناعم أبيض", "White soft sand", "م³", 79.3],
  ["GS-05", "رمل مخلوط (رمل وبحص)", "Mixed sand and pebble", "م³", 53.7],
  ["GS-06", "رمل أحمر", "Red sand", "م³", 39.2],
  ["GS-07", "بلوك أسود 15 سم", "Black concrete block 15 cm", "عدد", 1.6733],
  ["GS-08", "بلوك أسود 20 سم", "Black concrete block 20 cm", "عدد", 1.7294],
  ["GS-09", "خرسانة جاهزة عادية 250 كجم إسمنت", "Ready-mix concrete normal 250 kg cement", "م³", 193.3],
  ["GS-10", "خرسانة جاهزة عادية 350 كجم إسمنت", "Ready-mix concrete normal 350 kg cement", "م³", 212.3],
  ["GS-11", "خرسانة جاهزة مقاومة 250 كجم إسمنت", "Ready-mix sulphate-resisting concrete 250 kg cement", "م³", 201.6],
  ["GS-12", "خرسانة جاهزة مقاومة 350 كجم إسمنت", "Ready-mix sulphate-resisting concrete 350 kg cement", "م³", 221.8],
  ["GS-13", "حديد تسليح وطني 6 مم", "National reinforcing steel 6 mm", "طن", 4057.2, STEEL],
  ["GS-14", "حديد تسليح وطني 8 مم", "National reinforcing steel 8 mm", "طن", 3141, STEEL],
  ["GS-15", "حديد تسليح وطني 10 مم", "National reinforcing steel 10 mm", "طن", 3193.8, STEEL],
  ["GS-16", "حديد تسليح وطني 12 مم", "National reinforcing steel 12 mm", "طن", 3133.2, STEEL],
  ["GS-17", "حديد تسليح وطني 14 مم", "National reinforcing steel 14 mm", "طن", 3137.4, STEEL],
  ["GS-18", "حديد تسليح وطني 16 مم", "National reinforcing steel 16 mm", "طن", 3136.2, STEEL],
  ["GS-19", "حديد تسليح وطني 18 مم", "National reinforcing steel 18 mm", "طن", 3134.1, STEEL],
  ["GS-20", "سلك رباط حديد صيني", "Chinese rebar tie wire", "كجم", 6.18],
  ["GS-21", "سلك كهربائي وطني 2.5 مم", "National electrical wire 2.5 mm", "م.ط", 1.5],
  ["GS-22", "سلك كهربائي وطني 4 مم", "National electrical wire 4 mm", "م.ط", 2.2],
  ["GS-23", "سلك كهربائي وطني 6 مم", "National electrical wire 6 mm", "م.ط", 3.4],
  ["GS-24", "كيبل كهربائي وطني 10 مم", "National electrical cable 10 mm", "م.ط", 27.5],
  ["GS-25", "كيبل كهربائي وطني 25 مم", "National electrical cable 25 mm", "م.ط", 60.9],
  ["GS-26", "كيبل كهربائي وطني 35 مم", "National electrical cable 35 mm", "م.ط", 80],
  ["GS-27", "كيبل كهربائي وطني 50 مم", "National electrical cable 50 mm", "م.ط", 113],
  ["GS-28", "كيبل كهربائي وطني 70 مم", "National electrical cable 70 mm", "م.ط", 163.5],
  ["GS-29", "كيبل كهربائي وطني 95 مم", "National electrical cable 95 mm", "م.ط", 219.4],
  ["GS-30", "كيبل كهربائي وطني 120 مم", "National electrical cable 120 mm", "م.ط", 268],
  ["GS-31", "كيبل كهربائي وطني 300 مم", "National electrical cable 300 mm", "م.ط", 664.7],
  ["GS-32", "بلاط كسر رخام بلدي", "Local broken-marble tiles", "م²", 23.3],
  ["GS-33", "خشب تشيلي", "Chilean timber", "م³", 1599.1],
  ["GS-34", "خشب روماني", "Romanian timber", "م³", 1650.7],
  ["GS-35", "خشب تيك أفريقي", "African teak timber", "م³", 7018.9],
  ["GS-36", "خشب أبلاكاش إندونيسي", "Indonesian plywood timber", "م³", 3196.8],
  ["GS-37", "ألمنيوم حلق جنب سعودي", "Saudi aluminium side-frame section", "م.ط", 17.931],
];

export const GUIDE_ITEMS: readonly GuideItem[] = ROWS.map(([code, ar, en, unit, price, units]) => ({
  code,
  ar,
  en,
  unit,
  units: units ?? {},
  price,
  bulletin: ar,
}));

// Units and small words that say nothing about which material is meant.
const STOP = new Set(
  [
    "مم", "سم", "م", "مل", "كجم", "كغ", "كيلو", "جم", "طن", "لتر", "كيس", "عدد",
    "mm", "cm", "m", "kg", "g", "t", "ton", "l", "bag", "no",
    "من", "او", "و", "في", "مع", "على", "نوع", "of", "the", "and", "or", "with", "a", "for", "in",
  ].map((w) => foldLetters(w)),
);

const NUMBER = /^\d+(?:\.\d+)?$/;

/** The lookup's tokens of a text: folded, decimals joined with ".", "ال" taken off, stop words dropped. */
export function guideTokens(text: string): string[] {
  const folded = foldLetters(String(text ?? "")).replace(/(\d)\s*[,٫]\s*(?=\d)/g, "$1.");
  const out: string[] = [];
  for (const raw of folded.split(/[^\p{L}\p{Nd}.]+/u)) {
    let w = raw.replace(/^\.+|\.+$/g, "");
    if (!w) continue;
    if (w.startsWith("ال") && /^\p{L}{3,}$/u.test(w.slice(2))) w = w.slice(2);
    if (STOP.has(w)) continue;
    out.push(w);
  }
  return out;
}

const ARABIC = /[\u0600-\u06FF]/;

// Spellings of one unit treated as the same unit.
const UNIT_FORMS: Record<string, string> = {
  "م3": "م³", "m3": "م³", "م٣": "م³", "متر مكعب": "م³",
  "م2": "م²", "m2": "م²", "م٢": "م²", "متر مربع": "م²",
  "مط": "م.ط", "م ط": "م.ط", "متر طولي": "م.ط", "lm": "م.ط", "m": "م.ط",
  "كغ": "كجم", "kg": "كجم", "كيلو": "كجم", "كيلوجرام": "كجم",
  "ton": "طن", "t": "طن",
  "bag": "كيس",
  "no": "عدد", "nr": "عدد", "pcs": "عدد", "حبة": "عدد", "قطعة": "عدد",
};

export function canonicalUnit(unit: string): string {
  const u = String(unit ?? "").trim().toLowerCase().replace(/\s+/g, " ");
  return UNIT_FORMS[u] ?? u;
}

/** How many of `unit` make one guide unit: 1 for the guide's own unit, null when the guide cannot convert. */
export function guideFactor(item: GuideItem, unit: string): number | null {
  const asked = canonicalUnit(unit);
  if (!asked || asked === canonicalUnit(item.unit)) return 1;
  for (const [u, f] of Object.entries(item.units)) if (canonicalUnit(u) === asked) return f;
  return null;
}

export interface GuideMatch {
  item: GuideItem;
  /** Price per asked unit, with VAT as the guide states it. */
  price: number;
  unit: string;
  converted: boolean;
}

export const GUIDE_MATCH_LIMIT = 4;

function tokensMatch(query: readonly string[], guide: readonly string[]): boolean {
  const words = query.filter((t) => !NUMBER.test(t));
  if (words.length === 0) return false;
  for (const t of words) {
    if (guide.includes(t)) continue;
    if (t.length >= 4 && guide.some((g) => g.includes(t))) continue;
    return false;
  }
  const qn = query.filter((t) => NUMBER.test(t)).map(Number);
  const gn = guide.filter((t) => NUMBER.test(t)).map(Number);
  if (qn.length && gn.length && !qn.every((n) => gn.includes(n))) return false;
  return true;
}

/** Guide items that match a material's name, priced in the asked unit. */
export function lookupGuide(query: string, unit: string, items: readonly GuideItem[] = GUIDE_ITEMS): GuideMatch[] {
  const text = String(query ?? "").slice(0, 500);
  const q = guideTokens(text);
  if (q.length === 0) return [];
  const arabic = ARABIC.test(text);
  const out: GuideMatch[] = [];
  for (const item of items) {
    if (!tokensMatch(q, guideTokens(arabic ? item.ar : item.en))) continue;
    const factor = guideFactor(item, unit);
    if (factor === null || !(factor > 0)) continue;
    const price = Math.round((item.price / factor) * 1e4) / 1e4;
    out.push({ item, price, unit: factor === 1 ? item.unit : unit, converted: factor !== 1 });
    if (out.length >= GUIDE_MATCH_LIMIT) break;
  }
  return out;
}

/** Whether the resource already holds this guide price of the guide's date. */
export function hasGuidePrice(resource: Pick<Resource, "prices">, code: string, date: string = GUIDE.date): boolean {
  return (resource.prices ?? []).some((p) => (p as PriceEntry & { ref?: unknown }).ref === code && p.date === date);
}

export interface GuideEntry extends PriceEntry {
  note: string;
  ref: string;
}

/** The resource with the guide price added, or null when that price of that date is already there. */
export function addGuidePrice(resource: Resource, match: GuideMatch, note: string, newId: () => string = () => crypto.randomUUID()): Resource | null {
  if (hasGuidePrice(resource, match.item.code)) return null;
  const entry: GuideEntry = {
    id: newId(),
    price: match.price,
    includesVat: GUIDE.includesVat,
    date: GUIDE.date,
    note,
    ref: match.item.code,
  };
  return { ...resource, prices: [...(resource.prices ?? []), entry] };
}

/** The guide's month in the interface language, e.g. "أكتوبر 2026" / "October 2026". */
export function guideMonth(lang: "ar" | "en"): string {
  const [y, m] = GUIDE.period.split("-").map(Number);
  const AR = ["يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"];
  const EN = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];
  return `${(lang === "ar" ? AR : EN)[m - 1]} ${y}`;
}
