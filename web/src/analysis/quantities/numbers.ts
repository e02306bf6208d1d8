// Numbers the user types: Arabic-Indic digits and the Arabic decimal sign are read too.
const DIGITS: Record<string, string> = {};
"٠١٢٣٤٥٦٧٨٩".split("").forEach((d, i) => (DIGITS[d] = String(i)));
"۰۱۲۳۴۵۶۷۸۹".split("").forEach((d, i) => (DIGITS[d] = String(i)));

export function asciiDigits(text: string): string {
  return text.replace(/[٠-٩۰-۹]/g, (d) => DIGITS[d]!).replace(/٫/g, ".");
}

// A typed value counts only when it is a finite number above 0.
export function typedNumber(text: string | null | undefined): number | null {
  if (typeof text !== "string") return null;
  const t = asciiDigits(text).trim();
  if (!/^\d*\.?\d+$|^\d+\.$/.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) && n > 0 ? n : null;
}

// The text a field shows once it loses focus.
export function settledText(text: string): string {
  const n = typedNumber(text);
  return n === null ? text : n.toFixed(2);
}

export const round2 = (x: number) => Math.round((x + Number.EPSILON) * 100) / 100;
