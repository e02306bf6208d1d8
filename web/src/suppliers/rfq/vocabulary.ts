// The words the request workbook writes, in both languages; replies are read back by the same words.
import { translateIn, type Language } from "../../i18n";
import type { OfferPart } from "./tenderView";

export type ColumnKey = "number" | "code" | "item" | "unit" | "quantity" | "price" | "total" | "notes" | "reference" | "scope";

// Arabic texts of the workbook; English comes from the dictionary.
export const COLUMN_TEXT: Readonly<Record<ColumnKey, string>> = {
  number: "م",
  code: "الرمز",
  item: "البند",
  unit: "الوحدة",
  quantity: "الكمية",
  price: "سعر الوحدة",
  total: "الإجمالي",
  notes: "ملاحظات",
  reference: "المرجع",
  scope: "النطاق",
};
export const LABEL_TEXT = {
  to: "إلى",
  project: "المشروع",
  pkg: "الحزمة",
  trade: "الحرفة",
  scope: "النطاق",
  zones: "المباني",
  scopeNote: "ملاحظة النطاق",
  date: "التاريخ",
  due: "آخر موعد للرد",
  tag: "رمز المناقصة",
} as const;
export const PART_TEXT: Readonly<Record<OfferPart, string>> = {
  s: "توريد فقط",
  i: "تركيب فقط",
  all: "توريد وتركيب",
};

const EN: Record<string, string> = {
  "م": "No.", "الرمز": "Code", "البند": "Item", "الوحدة": "Unit", "الكمية": "Quantity", "سعر الوحدة": "Unit price",
  "الإجمالي": "Total", "ملاحظات": "Notes", "المرجع": "Reference", "النطاق": "Scope", "إلى": "To", "المشروع": "Project",
  "الحزمة": "Package", "الحرفة": "Trade", "المباني": "Buildings", "ملاحظة النطاق": "Scope note", "التاريخ": "Date",
  "آخر موعد للرد": "Reply by", "رمز المناقصة": "Tender tag", "توريد فقط": "Supply only", "تركيب فقط": "Installation only",
  "توريد وتركيب": "Supply and installation",
};

const both = (ar: string) => [ar, EN[ar] ?? ar];

export const HEADERS: Readonly<Record<ColumnKey, string[]>> = Object.fromEntries(
  (Object.entries(COLUMN_TEXT) as [ColumnKey, string[] | string][]).map(([k, ar]) => [k, k === "notes" ? [...both(ar as string), "ملاحظة", "Remarks"] : both(ar as string)]),
) as Record<ColumnKey, string[]>;

export const LABELS = {
  to: both(LABEL_TEXT.to),
  tag: both(LABEL_TEXT.tag),
  pkg: both(LABEL_TEXT.pkg),
  trade: both(LABEL_TEXT.trade),
};

export const SCOPE_TEXTS: Readonly<Record<OfferPart, string[]>> = {
  s: both(PART_TEXT.s),
  i: both(PART_TEXT.i),
  all: both(PART_TEXT.all),
};

/** A workbook word in the workbook's language. */
export function word(lang: Language, ar: string, values?: Record<string, string | number>): string {
  if (lang === "en" && values === undefined && Object.prototype.hasOwnProperty.call(EN, ar)) return EN[ar]!;
  return translateIn(lang, ar, values);
}
