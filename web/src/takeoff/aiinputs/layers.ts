// Which PDF layers the drawing census counts: furniture and sanitary fixtures, doors, or neither.
export type LayerClass = "fixtures" | "doors" | null;

// Layers of annotation and drafting, never counted, whatever else their names say.
const IGNORED = /hatch|elev|sched|annot|text|txt|dim|tag|outline|ident|symbol|label|legend|note|\bno\b|number|num\b|#|تهشير|واجه|جدول|نص|نصوص|كتاب|أبعاد|ابعاد|بعد|ترقيم|رقم|أرقام|ارقام|رموز|رمز|مفتاح|ملاحظ|حدود/i;
const FIXTURES = /فرش|اثاث|أثاث|furn|fur|mobil|صح|sanit|plumb|fixt|wc|toilet|حمام|مغاسل|مراحيض/i;
const DOORS = /باب|ابواب|أبواب|door/i;

export function classifyLayer(name: string): LayerClass {
  const n = String(name ?? "");
  if (IGNORED.test(n)) return null;
  if (FIXTURES.test(n)) return "fixtures";
  if (DOORS.test(n)) return "doors";
  return null;
}
