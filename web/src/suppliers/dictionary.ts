// English for the texts of supplier price imports, quotation requests, replies and priced write-back.
export const SUPPLIERS_DICTIONARY: Readonly<Record<string, string>> = {
  "الصيغ المقبولة: Excel أو CSV أو PDF أو صور.": "Accepted formats: Excel, CSV, PDF or pictures.",
  "البند المتكرر في الملف يُحفظ بنداً واحداً بكل أسعاره.": "A repeated item in the file is saved as one item with all its prices.",
  "من جدول كميات مسعّر: {p} ({s}، بند {c})": "From a priced BOQ: {p} ({s}, item {c})",
  "من ملف: {f}": "From the file: {f}",
  "أُضيف من عرض سعر: {f}": "Added from a quotation: {f}",
};
