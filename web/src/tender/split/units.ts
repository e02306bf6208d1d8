// Units of the quantity check: the many ways a bill spells one unit fold into one canonical unit,
// so "m2" and "م²" add up together.
import { asciiDigits } from "../../data/text";

export const COUNT_UNIT = "عدد";
export const LUMP_UNIT = "مقطوعية";
export const EMPTY_UNIT = "—";

const SPELLINGS: readonly [string, readonly string[]][] = [
  ["م²", ["m2", "sqm", "sqmt", "sqmtr", "sqmeter", "sqmetre", "squaremeter", "squaremetre", "م2", "مترمربع", "متر2", "مربع"]],
  ["م³", ["m3", "cum", "cbm", "cumt", "cumeter", "cumetre", "cubicmeter", "cubicmetre", "م3", "مترمكعب", "متر3", "مكعب"]],
  ["م.ط", ["m", "lm", "rm", "lmt", "rmt", "linm", "linearmeter", "linearmetre", "runningmeter", "runningmetre", "م", "مط", "مترطولي", "طولي", "متر"]],
  [COUNT_UNIT, ["nr", "nrs", "no", "nos", "num", "number", "each", "ea", "pcs", "pc", "piece", "pieces", "عدد", "حبة", "حبه", "قطعة", "قطعه"]],
  [LUMP_UNIT, ["ls", "lumpsum", "item", "items", "مقطوعية", "مقطوعيه", "بالمقطوعية", "بالمقطوعيه", "مقطوع"]],
  ["كجم", ["kg", "kgs", "kilo", "kilogram", "kilograms", "كجم", "كغ", "كغم", "كيلو", "كيلوجرام", "كيلوغرام"]],
  ["طن", ["t", "ton", "tons", "tonne", "tonnes", "طن"]],
];

const CANONICAL = new Map<string, string>();
for (const [unit, list] of SPELLINGS) for (const s of list) if (!CANONICAL.has(s)) CANONICAL.set(s, unit);

const DIACRITICS = /[\u064B-\u065F\u0670\u0640]/g;
const SEPARATORS = /[\s.\-_/^'’‘`]/g;

/** NFKC turns "²" and "³" into digits, so "م²" and "m³" meet their plain spellings. */
export function canonicalUnit(unit: unknown): string {
  const text = typeof unit === "string" ? unit : unit == null ? "" : String(unit);
  const base = asciiDigits(text.normalize("NFKC").toLowerCase()).replace(DIACRITICS, "");
  const key = base.replace(SEPARATORS, "");
  if (key === "") return EMPTY_UNIT;
  return CANONICAL.get(key) ?? base.trim();
}

/** Per canonical unit, the spelling the bill uses most often (first seen on a tie). */
export function unitLabels(units: Iterable<string>): Record<string, string> {
  const counts = new Map<string, Map<string, number>>();
  for (const u of units) {
    const c = canonicalUnit(u);
    const shown = String(u ?? "").trim() || EMPTY_UNIT;
    const m = counts.get(c) ?? new Map<string, number>();
    m.set(shown, (m.get(shown) ?? 0) + 1);
    counts.set(c, m);
  }
  const out = Object.create(null) as Record<string, string>;
  for (const [c, m] of counts) {
    let best = "";
    let top = 0;
    for (const [s, n] of m) if (n > top) [best, top] = [s, n];
    out[c] = best;
  }
  return out;
}
