// Waste suggested from a line's description; the first matching row wins.

const RULES: [RegExp, number][] = [
  [/زليج|موزاييك|فسيفساء|mosaic|zellige/i, 10],
  [/رخام|جرانيت|marble|granite/i, 8],
  [/بلاط|سيراميك|بورسلين|tile|porcelain|ceramic/i, 7],
  [/جبس|gypsum|بورد|دهان|paint|وزر|نعل|skirting|حديد|rebar/i, 5],
];

export function suggestWastePct(description: string): number | undefined {
  const text = String(description ?? "");
  for (const [re, pct] of RULES) if (re.test(text)) return pct;
  return undefined;
}

export const MAX_WASTE_PCT = 50;

/** A typed waste: above 50 is stored as 50; 0 or less (or not a number) removes the field. */
export function storedWastePct(value: number): number | undefined {
  if (!Number.isFinite(value) || value <= 0) return undefined;
  return Math.min(value, MAX_WASTE_PCT);
}
