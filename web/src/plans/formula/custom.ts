// Custom templates made in the editor: a new one, a copy, a field or an output added.
import { CUSTOM_PREFIX } from "./templatesFile";
import type { Language } from "../../shell/errors";
import type { QtyTemplate, TemplateField, TemplateOutput } from "./templates";

export function newTemplateId(): string {
  return CUSTOM_PREFIX + crypto.randomUUID().replace(/-/g, "").slice(0, 16);
}

// The wall-finish starter: plaster and paint from a length, skirting without the doors.
export function newCustomTemplate(lang: Language, now = Date.now()): QtyTemplate {
  const ar = lang === "ar";
  const [H, DA, DW, PL, PT, SK] = ar ? ["ع", "مب", "ع_ب", "ل", "د", "و"] : ["H", "DA", "DW", "PL", "PT", "SK"];
  const [len, doors] = ar ? ["ط", "ب"] : ["L", "D"];
  return {
    id: newTemplateId(),
    label: "قالب جديد",
    kind: "length",
    fields: [
      { k: H, label: "الارتفاع", unit: "م", def: 3, step: 0.1 },
      { k: DA, label: "مساحة الباب", unit: "م²", def: 1.89, step: 0.01 },
      { k: DW, label: "عرض الباب", unit: "م", def: 0.9, step: 0.05 },
    ],
    outs: [
      { k: PL, name: "لياسة جدران", unit: "م²", f: `${len} * ${H} - ${doors} * ${DA}` },
      { k: PT, name: "دهان", unit: "م²", f: PL },
      { k: SK, name: "وزرة", unit: "م.ط", f: `${len} - ${doors} * ${DW}` },
    ],
    rev: now,
  };
}

export function copyTemplate(t: QtyTemplate, now = Date.now()): QtyTemplate {
  return {
    ...structuredClone(t),
    id: newTemplateId(),
    label: `${t.label} (نسخة)`,
    rev: now,
  };
}

function freeKey(t: QtyTemplate, prefix: string): string {
  const used = new Set([...t.fields.map((f) => f.k), ...t.outs.map((o) => o.k)]);
  let n = 1;
  while (used.has(prefix + n)) n++;
  return prefix + n;
}

export function newField(t: QtyTemplate, lang: Language): TemplateField {
  return { k: freeKey(t, lang === "ar" ? "ح_" : "F"), label: "حقل", unit: "م", def: 1 };
}

export function newOutput(t: QtyTemplate, lang: Language): TemplateOutput {
  return { k: freeKey(t, lang === "ar" ? "ن_" : "R"), name: "ناتج", unit: "م²", f: lang === "ar" ? "ك" : "Q" };
}
