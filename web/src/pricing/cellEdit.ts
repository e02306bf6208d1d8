// What the two cell editors commit when the user leaves them.

import { parseTypedNumber, roundDecimal } from "./money";

/** The trimmed text when it differs from the trimmed stored value, else null. */
export function textCommit(typed: string, stored: string | undefined): string | null {
  const t = String(typed ?? "").trim();
  return t === String(stored ?? "").trim() ? null : t;
}

/**
 * A typed number, rounded to 3 decimals, when it is not blank, finite, not negative and
 * differs from the stored value by more than 1e-9; else null.
 */
export function numberCommit(typed: string, stored: number | undefined): number | null {
  if (String(typed ?? "").trim() === "") return null;
  const v = parseTypedNumber(typed);
  if (!Number.isFinite(v) || v < 0) return null;
  const r = roundDecimal(v, 3);
  const s = typeof stored === "number" && Number.isFinite(stored) ? stored : 0;
  return Math.abs(r - s) > 1e-9 ? r : null;
}
