// Which room finish a line describes: floor, ceiling, walls, skirting or cornice, by the catalogue element
// when it has one whose unit fits, else by its words.
import { classById } from "../../data/catalogue";
import { classify } from "../../data/classify";

export type FinishKind = "floor" | "ceiling" | "walls" | "skirting" | "cornice";
export const FINISH_KINDS: readonly FinishKind[] = ["floor", "ceiling", "walls", "skirting", "cornice"];
export const FINISH_UNIT: Record<FinishKind, string> = { floor: "م²", ceiling: "م²", walls: "م²", skirting: "م.ط", cornice: "م.ط" };

// Lower case, no vowel marks or tatweel, one form of alef, teh marbuta and yeh.
export function normaliseArabic(s: string): string {
  return s
    .toLowerCase()
    .replace(/[\u064B-\u065F\u0670\u0640]/g, "")
    .replace(/[أإآ]/g, "ا")
    .replace(/ة/g, "ه")
    .replace(/ى/g, "ي");
}

const any = (text: string, words: readonly string[]) => words.some((w) => text.includes(w));

export const WORDS = {
  skirting: ["وزره", "وزرات", "نعله", "skirting", "baseboard"],
  cornice: ["كرنيش", "كرانيش", "كورنيش", "cornice", "moulding", "molding"],
  border: ["اطار", "براويز", "برواز", "حزام", "ترابيع", "عتب", "عتبات", "جلسه", "جلسات", "border", "frame", "inlay", "threshold"],
  ceiling: ["سقف", "اسقف", "ceiling"],
  decorative: ["ديكور", "مائل", "مايل", "قبه", "قباب", "مقبب", "كوف", "بانوه", "decorative", "slope", "sloped", "dome", "vault", "cove", "panel"],
  wall: ["حائط", "حوائط", "جدار", "جدران", "wall"],
  cladding: ["تكسيه", "تجليد", "كسوه", "clad"],
  paint: ["دهان", "بويه", "بوياه", "لياسه", "محاره", "تشطيب", "paint", "plaster", "finish"],
  tile: ["بلاط", "سيراميك", "رخام", "بورسلين", "جرانيت", "tile", "marble", "porcelain", "granite"],
  floor: ["ارضيه", "ارضيات", "رخام", "بلاط", "بورسلين", "باركيه", "floor", "marble", "tile", "porcelain", "parquet"],
} as const;

export function finishByWords(description: string, unit: string): FinishKind | null {
  const t = normaliseArabic(description);
  if (unit === "م.ط") {
    if (any(t, WORDS.skirting)) return "skirting";
    if (any(t, WORDS.cornice)) return "cornice";
    return null;
  }
  if (unit !== "م²") return null;
  if (any(t, WORDS.border)) return null;
  const wall = any(t, WORDS.wall);
  if (any(t, WORDS.ceiling) && !wall) return any(t, WORDS.decorative) ? null : "ceiling";
  if (any(t, WORDS.paint) && wall && !any(t, WORDS.tile)) return "walls";
  if (any(t, WORDS.floor) && !wall && !any(t, WORDS.cladding)) return "floor";
  return null;
}

export function finishKind(line: { description: string; unit: string; code?: string; spec?: string }): FinishKind | null {
  const c = classify({ description: line.description, unit: line.unit, code: line.code ?? "", spec: line.spec ?? "" });
  const cat = c ? classById(c.id)?.room_cat : null;
  if (cat && FINISH_UNIT[cat] === line.unit) {
    const t = normaliseArabic(line.description);
    const excluded = ((cat === "floor" || cat === "walls") && any(t, WORDS.border)) || (cat === "ceiling" && any(t, WORDS.decorative));
    if (!excluded) return cat;
  }
  return finishByWords(line.description, line.unit);
}

// The side of the room a description speaks of, by its words alone.
export function floorSide(description: string): boolean {
  const t = normaliseArabic(description);
  return any(t, WORDS.floor) && !any(t, WORDS.ceiling);
}

export function ceilingSide(description: string): boolean {
  const t = normaliseArabic(description);
  return any(t, WORDS.ceiling) || any(t, WORDS.cornice);
}
