// The six built-in templates (read-only) and the template a bill division suggests.
import type { QtyTemplate } from "./templates";

export const MANHOLE_TEMPLATE = "manhole";
export const STAIR_TEMPLATE = "stair";

export const BUILTIN_TEMPLATES: readonly QtyTemplate[] = [
  {
    id: STAIR_TEMPLATE, label: "درج", kind: "count",
    fields: [
      { k: "w", label: "العرض", unit: "م", def: 1.2, step: 0.05 },
      { k: "n", label: "عدد الدرجات", unit: "عدد", def: 18, step: 1 },
      { k: "g", label: "عمق النائمة", unit: "سم", def: 30, step: 1 },
      { k: "r", label: "ارتفاع القائمة", unit: "سم", def: 16, step: 0.5 },
      { k: "l", label: "البسطات", unit: "م²", def: 0, step: 0.1 },
    ],
    outs: [
      { k: "tread", name: "تكسية النوائم", unit: "م²", f: "Q * n * w * g / 100" },
      { k: "riser", name: "تكسية القوائم", unit: "م²", f: "Q * n * w * r / 100" },
      { k: "slope", name: "طول الميل", unit: "م", f: "n * sqrt((g / 100)^2 + (r / 100)^2)", aux: true },
      { k: "nose", name: "حواف الدرجات", unit: "م.ط", f: "Q * n * w" },
      { k: "land", name: "تكسية البسطات", unit: "م²", f: "Q * l" },
    ],
  },
  {
    id: "opening", label: "فتحات (أبواب ونوافذ)", kind: "count", bill: "count", size: "{w}×{h} سم",
    fields: [
      { k: "w", label: "العرض", unit: "سم", def: 90, step: 5 },
      { k: "h", label: "الارتفاع", unit: "سم", def: 210, step: 5 },
    ],
    outs: [
      { k: "area", name: "المساحة", unit: "م²", f: "Q * (w / 100) * (h / 100)" },
      { k: "frame", name: "المحيط (حلق وعزل)", unit: "م.ط", f: "Q * (2 * h + w) / 100" },
    ],
  },
  {
    id: "box", label: "خزان أو حوض", kind: "count",
    fields: [
      { k: "L", label: "الطول الداخلي", unit: "م", def: 3, step: 0.1 },
      { k: "W", label: "العرض الداخلي", unit: "م", def: 2, step: 0.1 },
      { k: "D", label: "العمق الداخلي", unit: "م", def: 2, step: 0.1 },
      { k: "tw", label: "سماكة الجدار", unit: "سم", def: 25, step: 1 },
      { k: "tb", label: "سماكة القاع", unit: "سم", def: 30, step: 1 },
      { k: "tr", label: "سماكة السقف", unit: "سم", def: 0, step: 1 },
    ],
    outs: [
      { k: "oL", name: "الطول الخارجي", unit: "م", f: "L + 2 * tw / 100", aux: true },
      { k: "oW", name: "العرض الخارجي", unit: "م", f: "W + 2 * tw / 100", aux: true },
      { k: "walls", name: "حجم الجدران", unit: "م³", f: "(oL * oW - L * W) * D", aux: true },
      { k: "surf", name: "السطح الداخلي", unit: "م²", f: "2 * (L + W) * D + L * W", aux: true },
      { k: "exc", name: "حفر", unit: "م³", f: "Q * oL * oW * (D + tb / 100)" },
      { k: "conc", name: "خرسانة", unit: "م³", f: "Q * (walls + oL * oW * (tb + tr) / 100)" },
      { k: "wp", name: "عزل داخلي", unit: "م²", f: "Q * surf" },
      { k: "fin", name: "لياسة داخلية", unit: "م²", f: "Q * surf" },
    ],
  },
  {
    id: MANHOLE_TEMPLATE, label: "غرفة تفتيش", kind: "count",
    fields: [
      { k: "d", label: "القطر", unit: "م", def: 1.2, step: 0.1 },
      { k: "a", label: "مقاس الغطاء", unit: "سم", def: 60, step: 5 },
    ],
    outs: [{ k: "n", name: "غرفة تفتيش قطر {d} م بغطاء {a} سم", unit: "عدد", f: "Q" }],
  },
  {
    id: "upturn", label: "عزل مع الصعود على الجدار", kind: "area",
    fields: [{ k: "h", label: "ارتفاع الصعود", unit: "سم", def: 30, step: 5 }],
    outs: [
      { k: "up", name: "الصعود على الجدار", unit: "م²", f: "P * h / 100" },
      { k: "all", name: "العزل مع الصعود", unit: "م²", f: "A + up" },
    ],
  },
  {
    id: "layers", label: "طبقات الأسفلت", kind: "area",
    fields: [
      { k: "wear", label: "سماكة الطبقة السطحية", unit: "سم", def: 5, step: 1 },
      { k: "bind", label: "سماكة الطبقة الرابطة", unit: "سم", def: 7, step: 1 },
      { k: "base", label: "سماكة طبقة الأساس", unit: "سم", def: 25, step: 1 },
      { k: "sub", label: "سماكة الأساس المساعد", unit: "سم", def: 20, step: 1 },
    ],
    outs: [
      { k: "top", name: "أسفلت سطحي سماكة {wear} سم", unit: "م²", f: "Q" },
      { k: "tack", name: "أسفلت رابط سماكة {bind} سم", unit: "م²", f: "Q" },
      { k: "bvol", name: "طبقة أساس", unit: "م³", f: "Q * base / 100" },
      { k: "svol", name: "طبقة أساس مساعد", unit: "م³", f: "Q * sub / 100" },
    ],
  },
];

// Stair items read from drawings were once stored under "stairs"; they keep their template.
const FORMER_IDS: ReadonlyMap<string, string> = new Map([["stairs", "stair"]]);

export function builtinTemplate(id: string): QtyTemplate | undefined {
  const key = FORMER_IDS.get(id) ?? id;
  return BUILTIN_TEMPLATES.find((t) => t.id === key);
}

export function templateForDivision(division: string): string | undefined {
  const d = division.trim();
  if (d === "درج") return "stair";
  if (d === "أبواب" || d.startsWith("نوافذ")) return "opening";
  if (d.startsWith("خزانات") || d.startsWith("مسابح") || d.startsWith("أحواض")) return "box";
  if (d === "صفايات وتفتيش" || d.startsWith("غرف تفتيش") || d.startsWith("مناهل")) return MANHOLE_TEMPLATE;
  if (d === "عزل") return "upturn";
  if (d.startsWith("أسفلت")) return "layers";
  return undefined;
}
