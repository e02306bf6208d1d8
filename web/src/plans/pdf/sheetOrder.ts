// Sheets listed by building, then floor from the lowest basement up to the roof.

const ENGLISH_ORDINALS = ["first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth",
  "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth", "sixteenth", "seventeenth", "eighteenth",
  "nineteenth", "twentieth"];
const ARABIC_UNITS = ["الاول", "الثاني", "الثالث", "الرابع", "الخامس", "السادس", "السابع", "الثامن", "التاسع", "العاشر"];
const ARABIC_TEENS = ["الحادي", "الثاني", "الثالث", "الرابع", "الخامس", "السادس", "السابع", "الثامن", "التاسع"];

export function normalFloorName(name: string): string {
  return name
    .toLowerCase()
    .replace(/[\u064B-\u0652\u0670\u0640]/g, "")
    .replace(/[أإآ]/g, "ا")
    .replace(/ى/g, "ي")
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/\s+/g, " ")
    .trim();
}

const word = (w: string) => new RegExp(`(?<![\\p{L}\\p{N}])${w}(?![\\p{L}\\p{N}])`, "u");

function firstNumber(s: string): number | null {
  const m = s.match(/\d+/);
  return m ? Number(m[0]) : null;
}

export function floorRank(name: string): number | null {
  const s = normalFloorName(name);
  if (/upper roof|roof top upper|سطح علوي|السطح العلوي|ملحق علوي/.test(s)) return 1001;
  if (/roof|سطح|ملحق/.test(s)) return 1000;
  if (/pent ?house|بنتهاوس|بنت هاوس/.test(s)) return 900;
  const b = s.match(word("b(\\d+)"));
  if (/basement|cellar|قبو|بدروم|سرداب|lower ground|ارضي سفلي/.test(s) || b) {
    const n = b ? Number(b[1]) : firstNumber(s) ?? 1;
    return -10 - n;
  }
  if (/upper ground|ارضي علوي/.test(s)) return 0.3;
  if (/mezz|ميزانين|ميزانيين|نصف دور/.test(s)) return 0.5;
  if (/ground|ارضي/.test(s) || word("gf").test(s) || /(?<![\p{L}])g\.f/u.test(s)) return 0;
  if (/typical|متكرر/.test(s)) return 500;
  const numbered =
    s.match(/(\d+)\s*(?:st|nd|rd|th)(?![\p{L}])/u) ??
    s.match(/(?:floor|level|lvl|الدور|دور|الطابق|طابق)\s*(\d+)/) ??
    s.match(word("l(\\d+)")) ??
    s.match(word("(\\d+)f")) ??
    s.match(/(\d+)/);
  if (numbered) return Number(numbered[1]);
  for (let i = ENGLISH_ORDINALS.length - 1; i >= 0; i--) if (word(ENGLISH_ORDINALS[i]).test(s)) return i + 1;
  for (let i = 0; i < ARABIC_TEENS.length; i++) if (new RegExp(`${ARABIC_TEENS[i]}\\s+عشر`).test(s)) return 11 + i;
  for (let i = ARABIC_UNITS.length - 1; i >= 0; i--) if (s.includes(ARABIC_UNITS[i])) return i + 1;
  return null;
}

export interface OrderedSheet {
  key: string;
  building?: string;
  floor?: string;
}

// Keys in display order. A saved order is kept; sheets it lacks go right after the nearest
// preceding sheet (in the computed order) that it holds, or to the front.
export function sheetOrder(sheets: readonly OrderedSheet[], saved?: readonly string[]): string[] {
  const buildings: string[] = [];
  for (const s of sheets) if (!buildings.includes(s.building ?? "")) buildings.push(s.building ?? "");
  const computed = sheets
    .map((s, i) => ({ s, i, b: buildings.indexOf(s.building ?? ""), r: s.floor === undefined ? null : floorRank(s.floor) }))
    .sort((a, b) => a.b - b.b || (a.r === null ? 1 : 0) - (b.r === null ? 1 : 0) || (a.r ?? 0) - (b.r ?? 0) || a.i - b.i)
    .map((x) => x.s.key);
  if (!saved?.length) return computed;
  const present = new Set(computed);
  const out = saved.filter((k) => present.has(k));
  const held = new Set(out);
  computed.forEach((k, i) => {
    if (held.has(k)) return;
    let at = 0;
    for (let j = i - 1; j >= 0; j--) {
      const p = out.indexOf(computed[j]);
      if (held.has(computed[j]) && p >= 0) { at = p + 1; break; }
    }
    out.splice(at, 0, k);
    held.add(k);
  });
  return out;
}
