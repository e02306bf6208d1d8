// Deterministic company trees and bills for the benchmarks, and the system's Chromium for those run in a browser.
import { accessSync, constants } from "node:fs";

import type { CompanyDb, Item, Line, Project } from "../src/data/model";
import { emptyCompany } from "../src/data/testing";

export function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const WORKS = ["خرسانة مسلحة", "لياسة داخلية", "دهان حوائط", "بلاط بورسلان", "باب خشب", "نافذة ألمنيوم", "عزل مائي", "حديد تسليح", "مباني بلوك", "سقف جبس بورد", "نقاط كهرباء", "مغسلة", "مرحاض", "كرنيش جبس", "وزرة رخام", "porcelain tiles", "gypsum ceiling", "wall paint", "block masonry", "waterproofing membrane"];
const PLACES = ["للقواعد", "للأعمدة", "للسقف", "للممرات", "للحمامات", "للمطبخ", "للواجهات", "للسطح", "للغرف", "للدرج"];
const SPECS = ["60×60 سم", "سماكة 20 سم", "C30", "C25 مقاوم للكبريتات", "درجة أولى", "ثلاثة أوجه", "90×210 سم", "قطر 16 مم", "", "حسب المخططات"];
const UNITS = ["م³", "م²", "م.ط", "طن", "عدد", "نقطة"];

export function text(r: () => number): { description: string; unit: string } {
  const pick = <T,>(a: readonly T[]) => a[Math.floor(r() * a.length)]!;
  return { description: `${pick(WORKS)} ${pick(PLACES)} ${pick(SPECS)} ${Math.floor(r() * 90)}`.trim(), unit: pick(UNITS) };
}

export function library(n: number, seed = 1): Item[] {
  const r = random(seed);
  return Array.from({ length: n }, (_, i) => {
    const t = text(r);
    return { id: `i${i}`, code: `C-${i}`, division: "structural", category: "", name: t.description, spec: r() < 0.5 ? "" : SPECS[i % SPECS.length]!, unit: t.unit };
  });
}

export function bill(n: number, seed = 2): { description: string; unit: string }[] {
  const r = random(seed);
  return Array.from({ length: n }, () => text(r));
}

function project(r: () => number, id: number, lines: number): Project {
  const out: Line[] = [];
  for (let i = 0; i < lines; i++) {
    const t = text(r);
    out.push({
      id: `p${id}-l${i}`,
      division: "finishes",
      code: `A-${i}`,
      description: t.description,
      unit: t.unit,
      qty: Math.round(r() * 10000) / 10,
      rates: { materials: Math.round(r() * 500), labor: Math.round(r() * 100), equipment: 0, subcontract: 0 },
      rateSources: { materials: `pr-${i}` },
      breakdown: "الدور الأرضي: 12.5 · الدور الأول: 30",
    });
  }
  return { id: `p${id}`, name: `مشروع ${id}`, city: "الرياض", overheadPct: null, contingencyPct: null, profitPct: null, lines: out };
}

/** A company tree of about `mb` megabytes of JSON, in projects of 200 lines. */
export function companyOf(mb: number): CompanyDb {
  const r = random(mb);
  const db = emptyCompany({ items: library(500) });
  const target = mb * 1024 * 1024;
  const one = JSON.stringify(project(random(9), 0, 200)).length;
  const count = Math.max(1, Math.round(target / one));
  for (let i = 0; i < count; i++) db.projects.push(project(r, i, 200));
  return db;
}

export function chromiumPath(): string | null {
  for (const p of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    try {
      accessSync(p, constants.X_OK);
      return p;
    } catch {
      // not here
    }
  }
  return null;
}
