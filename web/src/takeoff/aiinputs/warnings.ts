// Warnings on a plan's facts, shown before the drawing is sent, and the guidance beside each input.
import { textKey } from "../../i18n";

export interface PlanFacts {
  sheets: number;
  /** Dynamic blocks whose original name could not be found. */
  unnamedDynamic: number;
  doors: number;
  windows: number;
  /** Door tags written on the plan. */
  doorTags: number;
  rooms: { name: string; area: number }[];
  /** Other texts of the plan (room labels), looked at for old CAD fonts. */
  labels?: string[];
  levels: number;
  beams: number;
  extras: number;
}

export interface Warning { text: string; values?: Record<string, unknown> }

// Latin letters with accents and box characters: what old Arabic CAD fonts leave in a text.
const OLD_FONT = /[\u00c0-\u00ff\u0192\u2500-\u257f]/;
const ARABIC = /[\u0600-\u06ff]/;

/** A room name that reads as garbage: no letters, or Latin letters mixed with symbols of old fonts. */
export function looksGarbled(name: string): boolean {
  const s = name.trim();
  if (!s) return false;
  if (OLD_FONT.test(s)) return true;
  const letters = [...s].filter((c) => /\p{L}/u.test(c)).length;
  return letters === 0 || (!ARABIC.test(s) && /[^\p{L}\p{N}\s\-_.()/]/u.test(s) && letters < s.length / 2);
}

export function planWarnings(f: PlanFacts): { warnings: Warning[]; empty: boolean } {
  const out: Warning[] = [];
  if (f.sheets > 1) out.push({ text: textKey("الملف فيه {n} لوحات، فتتكرر الرموز بين المساقط والجداول والتفاصيل وتتضاعف الأعداد. صدّر اللوحة المطلوبة وحدها، أو راجع الأعداد."), values: { n: f.sheets } });
  if (f.unnamedDynamic > 0) out.push({ text: textKey("في الملف {n} من الرموز الديناميكية لم يُعرف اسمها الأصلي فلم تُعدّ. افتحه في AutoCAD واحفظه بنسخة أحدث، أو راجع الأعداد."), values: { n: f.unnamedDynamic } });
  if (f.doors === 0 && f.windows === 0 && f.rooms.length > 0) out.push({ text: textKey("لم يجد القارئ أبواباً ولا نوافذ. إذا كانت مرسومة خطوطاً وأقواساً وليست كتلاً (Blocks)، فلن تُحسب.") });
  if (f.doorTags > 0 && Math.abs(f.doors - f.doorTags) >= Math.max(3, 0.15 * Math.max(f.doors, f.doorTags))) {
    out.push({ text: textKey("عدد الأبواب المرسومة ({a}) لا يطابق عدد وسوم الأبواب ({b}). راجع الأعداد."), values: { a: f.doors, b: f.doorTags } });
  }
  const garbled = f.rooms.filter((r) => looksGarbled(r.name)).length;
  if (garbled >= 3 || (f.rooms.length > 0 && garbled / f.rooms.length > 0.3)) out.push({ text: textKey("أسماء {n} من الغرف تبدو غير مقروءة. راجع خط النص في الملف."), values: { n: garbled } });
  if ([...f.rooms.map((r) => r.name), ...(f.labels ?? [])].filter((n) => OLD_FONT.test(n)).length >= 2) out.push({ text: textKey("تجنّب خطوط AutoCAD العربية القديمة التي تُظهر النص حروفاً لاتينية غير مفهومة.") });
  const area = f.rooms.reduce((s, r) => s + (Number.isFinite(r.area) ? r.area : 0), 0);
  if (area > 2000) out.push({ text: textKey("مجموع مساحات الغرف {a} م²، وهو أكبر من المعتاد لمسقط واحد. تحقق من المقياس."), values: { a: Math.round(area) } });
  const empty = f.doors === 0 && f.windows === 0 && f.rooms.length === 0 && f.levels === 0 && f.beams === 0 && f.extras === 0;
  return { warnings: out, empty };
}

export type InputKind = "pdf" | "image" | "boq" | "dxf" | "ifc" | "folder";

export const GUIDANCE: Record<InputKind, readonly string[]> = {
  pdf: [
    textKey("اكتب على المسقط أسماء الغرف ومساحاتها أو أبعادها."),
    textKey("المقياس مكتوب على اللوحة (مثل 1:100)، وخطوط الأبعاد ظاهرة."),
    textKey("صدّر PDF من برنامج الرسم مباشرة بطبقاته، لا صورة ممسوحة."),
  ],
  image: [textKey("الكميات من الصور تقديرية دائماً. استعمل PDF إن توفر.")],
  boq: [textKey("أوصاف كاملة فيها المواد والمقاسات والسماكات. عبارة «حسب المخططات» وحدها لا تكفي للتسعير.")],
  dxf: [textKey("تجنّب خطوط AutoCAD العربية القديمة التي تُظهر النص حروفاً لاتينية غير مفهومة.")],
  ifc: [textKey("صدّر الغرف (Rooms) بأسمائها لتظهر IfcSpace.")],
  folder: [textKey("كل لوحات المشروع بمناطقها")],
};

// Words of a drawing that are never room names, in English and Arabic.
const DRAWING_WORDS = new Set([
  "dn", "up", "note", "notes", "scale", "title", "level", "plan", "section", "detail", "drawing", "project", "date", "revision", "rev", "sheet", "north",
  "legend", "typical", "typ", "ffl", "ceiling", "wall", "door", "window", "stair", "stairs", "lift",
  "ملاحظة", "ملاحظات", "مقياس", "المقياس", "عنوان", "منسوب", "مسقط", "قطاع", "تفصيل", "تفصيلة", "لوحة", "مشروع", "المشروع", "تاريخ", "التاريخ", "مراجعة", "الشمال", "شمال",
  "مفتاح", "نموذجي", "سقف", "جدار", "باب", "نافذة", "شباك", "درج", "الدرج", "مصعد", "صاعد", "نازل",
]);

/** A text that can name a room: 3-33 Latin or Arabic characters starting with a letter, not a drawing word. */
export function isRoomLabel(text: string): boolean {
  const s = text.trim();
  if (s.length < 3 || s.length > 33) return false;
  if (!/^[A-Za-z\u0621-\u064a]/.test(s)) return false;
  if (!/^[A-Za-z\u0600-\u06ff0-9\s.\-/()²:]+$/.test(s)) return false;
  const words = s.toLowerCase().replace(/[.:()]/g, " ").split(/\s+/).filter(Boolean);
  return !(words.length === 1 && DRAWING_WORDS.has(words[0]!)) && !DRAWING_WORDS.has(s.toLowerCase());
}
