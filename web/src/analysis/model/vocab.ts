// The small vocabularies analysis results and the review screens share.

export const COST_CATEGORIES = ["materials", "labor", "equipment", "subcontract"] as const;
export type CostCategory = (typeof COST_CATEGORIES)[number];
export const DEFAULT_COVERS: CostCategory = "subcontract";

const COST_LABELS: Record<CostCategory, string> = {
  materials: "مواد",
  labor: "عمالة",
  equipment: "معدات",
  subcontract: "مقاول باطن (سعر شامل)",
};

export function isCostCategory(v: unknown): v is CostCategory {
  return typeof v === "string" && (COST_CATEGORIES as readonly string[]).includes(v);
}

/** The label of a cost category; in the design division labour is the designer's fee. */
export function costLabel(c: CostCategory, division?: string): string {
  if (c === "labor" && division === "design") return "أتعاب التصميم";
  return COST_LABELS[c];
}

export const PRICE_SOURCES: Readonly<Record<string, string>> = {
  supplier: "عرض مورد",
  contractor: "عرض مقاول",
  catalog: "سعر محفوظ",
  market: "سعر السوق",
};

export const PARTY_KINDS: Readonly<Record<string, { one: string; many: string }>> = {
  client: { one: "عميل", many: "العملاء" },
  supplier: { one: "مورد", many: "الموردون" },
  contractor: { one: "مقاول", many: "المقاولون" },
};

export const PROJECT_STATES: Readonly<Record<string, string>> = {
  draft: "مسودة",
  tender: "مناقصة",
  negotiation: "قيد التفاوض",
  won: "تمت الترسية",
  lost: "لم تتم الترسية",
  done: "منجز",
};

export const BASIS_KINDS: Readonly<Record<string, string>> = {
  ifc: "من نموذج IFC",
  dxf: "من ملف DXF",
  "pdf-vector": "من خطوط المخطط",
  "pdf-text": "من نصوص المخطط",
  image: "من صورة",
  boq: "من جدول الكميات",
  estimate: "تقديري",
  room: "من قياسات الغرف",
  missing: "غير متوفر",
  merged: "مدمج من عدة قراءات",
  symbol: "عدّ بالبحث",
  measure: "قياس على اللوحة",
};

export function basisLabel(kind: string): string {
  return Object.prototype.hasOwnProperty.call(BASIS_KINDS, kind) ? BASIS_KINDS[kind]! : kind;
}

export const EVIDENCE = ["drawn", "schedule", "text", "inferred"] as const;
export type Evidence = (typeof EVIDENCE)[number];

export const EVIDENCE_LABELS: Record<Evidence, string> = {
  drawn: "مرسوم",
  schedule: "من جدول",
  text: "من نص",
  inferred: "مستنتج",
};

export type FileKind = "pdf" | "dxf" | "ifc" | "boq" | "image" | "none";

const FILE_KINDS: Readonly<Record<string, FileKind>> = {
  pdf: "pdf",
  dxf: "dxf",
  ifc: "ifc",
  xlsx: "boq",
  xls: "boq",
  ods: "boq",
  csv: "boq",
  png: "image",
  jpg: "image",
  jpeg: "image",
  webp: "image",
};

/** The kind of a file by the extension after its last dot. */
export function fileKind(name: string): FileKind {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return "none";
  const ext = name.slice(dot + 1).toLowerCase();
  return Object.prototype.hasOwnProperty.call(FILE_KINDS, ext) ? FILE_KINDS[ext]! : "none";
}

export const DEFAULT_CURRENCY = "SAR";
