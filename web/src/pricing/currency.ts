// The company currency as shown beside amounts: the Saudi riyal is drawn as its sign.

import { tr, type Translate } from "./external";

export const RIYAL_SIGN = "\u20C1";
/** One-glyph font of the program that draws the riyal sign. */
export const RIYAL_FONT = "brs-riyal";

const RIYAL_FORMS = /^(ر\s*\.?\s*س\s*\.?|ريال(\s+سعودي)?|sar|sr)$/i;

export function isSaudiRiyal(currency: string | undefined): boolean {
  return RIYAL_FORMS.test(String(currency ?? "").trim());
}

export interface CurrencyLabel {
  text: string;
  /** True when `text` is the riyal sign and must be drawn with the riyal font. */
  sign: boolean;
}

export function currencyLabel(currency: string | undefined, plain = false, t: Translate = tr): CurrencyLabel {
  const c = String(currency ?? "").trim() || "ر.س";
  if (isSaudiRiyal(c) && !plain) return { text: RIYAL_SIGN, sign: true };
  return { text: t(c), sign: false };
}
