// The sheet scale from a dimension the user knows, and typed numbers as users write them
// (Arabic-Indic digits, "٫" or "," as the decimal point).
import { MAX_SCALE, MIN_SCALE, validScale } from "../document";

export const MM_PER_POINT = 25.4 / 72;

export type LengthUnit = "mm" | "cm" | "m";

const UNIT_MM: Record<LengthUnit, number> = { mm: 1, cm: 10, m: 1000 };

/** Western digits for Arabic-Indic and Persian ones; "٫" and "," become the decimal point. */
export function westernDigits(text: string): string {
  return text
    .replace(/[\u0660-\u0669]/g, (c) => String(c.charCodeAt(0) - 0x0660))
    .replace(/[\u06f0-\u06f9]/g, (c) => String(c.charCodeAt(0) - 0x06f0))
    .replace(/[٫,]/g, ".");
}

/** A plain decimal number (sign allowed), or null. */
export function readNumber(text: string): number | null {
  const t = westernDigits(text).trim();
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(t)) return null;
  const v = Number(t);
  return Number.isFinite(v) ? v : null;
}

const UNIT_WORDS: ReadonlyArray<[RegExp, LengthUnit]> = [[/(mm|مم|ملم)$/i, "mm"], [/(cm|سم)$/i, "cm"], [/(m|م)$/i, "m"]];

/** A typed length: a number with an optional unit written after it; the chosen unit otherwise. */
export function readLength(text: string, unit: LengthUnit): { value: number; unit: LengthUnit } | null {
  let t = text.trim();
  let u = unit;
  for (const [re, named] of UNIT_WORDS) {
    if (re.test(t)) {
      t = t.replace(re, "").trim();
      u = named;
      break;
    }
  }
  const v = readNumber(t);
  return v === null ? null : { value: v, unit: u };
}

export type Calibration =
  | { ok: true; scale: number }
  | { ok: false; reason: "short" | "length" | "range"; value?: number };

/** The scale that makes the distance between two page points the typed real length. */
export function calibrate(a: readonly [number, number], b: readonly [number, number], length: number, unit: LengthUnit): Calibration {
  const paper = Math.hypot(b[0] - a[0], b[1] - a[1]) * MM_PER_POINT;
  if (!(paper >= 1)) return { ok: false, reason: "short" };
  if (!(Number.isFinite(length) && length > 0)) return { ok: false, reason: "length" };
  const real = length * UNIT_MM[unit];
  const scale = Math.round((real / paper) * 10) / 10;
  return validScale(scale) ? { ok: true, scale } : { ok: false, reason: "range", value: scale };
}

/** A scale typed as "1:28.7" or "28.7". */
export function readScale(text: string): Calibration {
  const t = westernDigits(text).trim().replace(/^1\s*:\s*/, "");
  const v = readNumber(t);
  if (v === null || v <= 0) return { ok: false, reason: "length" };
  return v >= MIN_SCALE && v <= MAX_SCALE ? { ok: true, scale: v } : { ok: false, reason: "range", value: v };
}
