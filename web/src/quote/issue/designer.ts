// The template designer's rules over the stored template (unknown keys kept): the three looks with a
// way back, the payment schedule, numbering and the limits of the typed texts.

import type { PaymentRow } from "../template";
import { nextNumberSetting } from "./revisions";

export type StoredTemplate = Record<string, unknown>;

export type LookId = "formal" | "modern" | "compact";

const KEEP = { groupBy: "division", hide: {} };

export const LOOKS: Record<LookId, StoredTemplate> = {
  formal: { font: "times", headSize: 16, textSize: 11, margins: { t: 15, b: 15, r: 15, l: 15 }, bilingual: true, words: true, signature: true, subtotals: true, ...KEEP },
  modern: { style: "standard", headSize: 18, textSize: 10, color: "#123f35", margins: { t: 12, b: 12, r: 12, l: 12 }, words: true, signature: true, bilingual: false, subtotals: true, ...KEEP },
  compact: { font: "tahoma", headSize: 14, textSize: 9, margins: { t: 8, b: 8, r: 8, l: 8 }, words: false, signature: false, subtotals: false, bilingual: false, ...KEEP },
};

export interface LookResult {
  template: StoredTemplate;
  /** The values the look replaced, to go back to. */
  before: StoredTemplate;
}

export function applyLook(tpl: StoredTemplate, look: LookId): LookResult {
  const set = LOOKS[look];
  const before: StoredTemplate = {};
  for (const k of Object.keys(set)) before[k] = Object.prototype.hasOwnProperty.call(tpl, k) ? tpl[k] : undefined;
  return { template: { ...tpl, ...structuredClone(set) }, before };
}

/** Back to the values before the last look; keys that were unset become unset again. */
export function undoLook(tpl: StoredTemplate, before: StoredTemplate): StoredTemplate {
  const out = { ...tpl };
  for (const [k, v] of Object.entries(before)) {
    if (v === undefined) delete out[k];
    else out[k] = v;
  }
  return out;
}

export const PAYMENT_PRESETS: readonly (readonly PaymentRow[])[] = [
  [
    { label: "دفعة مقدمة عند توقيع العقد", pct: 30 },
    { label: "دفعة ثانية", pct: 40 },
    { label: "دفعة أخيرة", pct: 30 },
  ],
  [
    { label: "دفعة مقدمة عند توقيع العقد", pct: 50 },
    { label: "عند التسليم", pct: 50 },
  ],
  [
    { label: "دفعة مقدمة عند توقيع العقد", pct: 20 },
    { label: "بعد أعمال الهيكل", pct: 30 },
    { label: "بعد أعمال التشطيب", pct: 30 },
    { label: "عند التسليم", pct: 20 },
  ],
  [{ label: "عند التسليم", pct: 100 }],
];

export function paymentSum(rows: readonly PaymentRow[]): number {
  return Math.round(rows.reduce((s, r) => s + (Number.isFinite(r.pct) ? r.pct : 0), 0) * 100) / 100;
}

/** A new row takes what is left of 100 %. */
export function addPayment(rows: readonly PaymentRow[]): PaymentRow[] {
  return [...rows, { label: "", pct: Math.max(0, 100 - paymentSum(rows)) }];
}

/** A typed percentage: 0 to 100 in steps of 5. */
export function paymentPct(v: number): number {
  if (!Number.isFinite(v)) return 0;
  return Math.min(100, Math.max(0, Math.round(v / 5) * 5));
}

export const LIMITS = { prefix: 8, colTitle: 40, title: 40, terms: 2000, coverIntro: 1500, coverContact: 160 } as const;

export function capText(v: string, max: number): string {
  return [...String(v ?? "")].slice(0, max).join("");
}

export function validityDays(v: number): number {
  return Number.isFinite(v) ? Math.min(365, Math.max(0, Math.round(v))) : 0;
}

export { nextNumberSetting };
