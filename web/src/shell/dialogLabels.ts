// The confirm button's automatic wording and danger colour, read from the question itself.
import { textKey } from "../i18n";

export type ConfirmKind = "delete" | "reject" | "loss" | "confirm";

const NEGATED = [
  /لا\s+(?:حذف|يُحذف|تُحذف)/g,
  /\b(?:nothing|not|never|no\w*)\s+(?:\S+\s+){0,2}(?:deleted|removed|discarded|lost)\b/gi,
];
const DELETE_AR = ["احذف", "أحذف", "حذف", "يُحذف", "سيُحذف", "تُحذف", "امسح"];
const DELETE_EN = /\b(?:delet(?:e|es|ed|ing)|remov(?:e|es|ed|ing)|discard(?:s|ed|ing)?|eras(?:e|es|ed|ing))\b/i;
const REJECT_AR = ["رفض", "ارفض"];
const REJECT_EN = /\breject(?:s|ed|ing)?\b/i;
const LOSS_AR = ["دون حفظ", "بلا حفظ", "تُفقد", "ستفقد"];
const LOSS_EN = /\bwithout saving\b|\blos(?:e|es|ing|t)\b/i;

export function confirmKind(message: string): ConfirmKind {
  let text = message;
  for (const re of NEGATED) text = text.replace(re, " ");
  if (DELETE_AR.some((w) => text.includes(w)) || DELETE_EN.test(text)) return "delete";
  if (REJECT_AR.some((w) => text.includes(w)) || REJECT_EN.test(text)) return "reject";
  if (LOSS_AR.some((w) => text.includes(w)) || LOSS_EN.test(text)) return "loss";
  return "confirm";
}

export const CONFIRM_LABELS: Readonly<Record<ConfirmKind, string>> = {
  delete: textKey("احذف"),
  reject: textKey("ارفض"),
  loss: textKey("تابع رغم ذلك"),
  confirm: textKey("موافق"),
};

export const isDangerous = (kind: ConfirmKind) => kind !== "confirm";
