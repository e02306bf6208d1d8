// Texts of the formula engine and the templates, Arabic source text with {name} placeholders.
export const MSG = {
  badNumber: "رقم غير صالح «{s}»",
  badChar: "حرف غير متوقع «{c}»",
  empty: "المعادلة فارغة",
  missingClose: "ينقص قوس إغلاق «)»",
  argCount: "الدالة «{n}» تأخذ {a} من القيم",
  unexpected: "رمز غير متوقع «{v}»",
  unexpectedEnd: "المعادلة ناقصة",
  unknownFunction: "دالة غير معروفة «{n}»",
  extraClose: "قوس إغلاق زائد",
  notFinite: "الناتج ليس رقماً صالحاً",
  outputFailed: "الناتج «{n}» فيه خطأ",
  outputLater: "الناتج «{n}» معرّف بعد هذا السطر، ولا يُستعمل إلا ما فوقه",
  unknownName: "اسم غير معروف «{n}»",
  invalidKey: "مفتاح غير صالح «{s}»",
  duplicateKey: "مفتاح مكرر «{s}»",
  notTemplatesFile: "الملف ليس ملف قوالب كميات.",
  noTemplates: "الملف لا يحوي قائمة قوالب كميات.",
} as const;

export function fill(text: string, params: Record<string, string | number> = {}): string {
  return text.replace(/\{(\w+)\}/g, (m, k: string) => (Object.hasOwn(params, k) ? String(params[k]) : m));
}
