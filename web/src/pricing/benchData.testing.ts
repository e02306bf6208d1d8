// Seeded bills and libraries for the pricing benchmarks.

import { emptyRates, type Item, type Line, type PriceRecord } from "./model";

export function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORKS = ["توريد وتركيب", "تنفيذ", "توريد", "تركيب", "صب", "دهان", "عزل", "تكسية", "بناء", "فك وإزالة"];
const THINGS = [
  "بلاط سيراميك", "بلاط بورسلان", "رخام", "خرسانة مسلحة", "خرسانة عادية", "طابوق أحمر", "بلوك أسمنتي", "لياسة أسمنتية",
  "دهان بلاستيك", "دهان زيتي", "عزل مائي", "عزل حراري", "باب خشب", "باب ألمنيوم", "نافذة ألمنيوم", "مفتاح إنارة",
  "أفياش كهرباء", "كابلات نحاس", "مواسير بي بي آر", "مغسلة", "كرسي افرنجي", "سخان مياه", "جبس بورد", "سقف معلق",
  "درابزين حديد", "حديد تسليح", "شبك حديد", "رمل", "بحص", "ردم وتسوية",
];
const PLACES = ["للأرضيات", "للجدران", "للأسقف", "للأعمدة", "للقواعد", "للسطح", "للحمامات", "للمطابخ", "للواجهات", "للممرات"];
const SIZES = ["60x60", "30x60", "120x60", "20 سم", "15 سم", "10 مم", "2.5 مم", "4 بوصة", "", ""];
const UNITS = ["م²", "م³", "م", "عدد", "طن"];

function pick<T>(rnd: () => number, list: readonly T[]): T {
  return list[Math.floor(rnd() * list.length)];
}

function text(rnd: () => number): string {
  return [pick(rnd, WORKS), pick(rnd, THINGS), pick(rnd, PLACES), pick(rnd, SIZES)].filter(Boolean).join(" ");
}

export function library(n: number, seed = 1): { items: Item[]; prices: PriceRecord[] } {
  const rnd = seeded(seed);
  const items: Item[] = [];
  const prices: PriceRecord[] = [];
  for (let i = 0; i < n; i++) {
    const id = `i${i}`;
    items.push({ id, code: `C${i}`, division: "finishes", category: "", name: text(rnd), spec: "", unit: pick(rnd, UNITS) });
    if (rnd() < 0.7)
      prices.push({ id: `p${i}`, itemId: id, source: "supplier", covers: "materials", price: Math.round(rnd() * 50000) / 100, includesVat: false, date: "2026-12-01" });
  }
  return { items, prices };
}

export function bill(n: number, seed = 2, priced = true): Line[] {
  const rnd = seeded(seed);
  const lines: Line[] = [];
  for (let i = 0; i < n; i++) {
    const rates = emptyRates();
    if (priced) {
      rates.materials = Math.round(rnd() * 40000) / 100;
      rates.labor = rnd() < 0.8 ? Math.round(rnd() * 9000) / 100 : 0;
      if (rnd() < 0.1) rates.subcontract = Math.round(rnd() * 90000) / 100;
    }
    lines.push({
      id: `l${i}`,
      division: pick(rnd, ["structural", "architectural", "finishes", "electrical", "mechanical"]),
      description: text(rnd),
      unit: pick(rnd, UNITS),
      qty: rnd() < 0.05 ? 0 : Math.round(rnd() * 100000) / 100,
      wastePct: rnd() < 0.3 ? 5 : undefined,
      rates,
    });
  }
  return lines;
}

export function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

export function timeRuns(runs: number, fn: () => void): number[] {
  const out: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    fn();
    out.push(performance.now() - t0);
  }
  return out;
}
