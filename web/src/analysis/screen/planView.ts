// What the files step shows of a DXF or IFC reading: the counted facts, the measured quantities of the
// model, the review notes and the warnings a user should see before anything is sent.
import type { PlanFacts } from "../../plans/cad/facts";
import { CLASS_LABEL, type QuantityResult } from "../../plans/cad/ifcQuantities";
import { reviewNotes } from "../../plans/cad/ifcNotes";
import type { PlanReading } from "../../workers/planRead";

export interface FactRow { label: string; value: number; unit?: string }
export interface QuantityRow { key: string; label: string; count: number; length: number; area: number; volume: number }
export interface Warning { text: string; values?: Record<string, number> }

const num = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const r2 = (v: number) => Math.round(v * 100) / 100;

// Texts are keys of the dictionary; the page translates them.
export function factRows(facts: PlanFacts): FactRow[] {
  const rows: FactRow[] = [
    { label: "الغرف", value: num(facts.roomsCount) },
    { label: "مجموع مساحة الغرف", value: r2(num(facts.roomsTotal)), unit: "م²" },
    { label: "الأبواب", value: num(facts.doors) },
    { label: "النوافذ", value: num(facts.windows) },
  ];
  const optional: [string, unknown, string?][] = [
    ["الأدراج", facts.stairs],
    ["الجدران", facts.walls],
    ["البلاطات", facts.slabs],
    ["الأعمدة", facts.columns],
    ["الكمرات", facts.beams],
    ["طول الجدران", facts.wall_length_m, "م.ط"],
  ];
  for (const [label, v, unit] of optional) if (num(v) > 0) rows.push({ label, value: r2(num(v)), ...(unit ? { unit } : {}) });
  return rows;
}

export function roomRows(facts: PlanFacts): { name: string; area: number }[] {
  return (Array.isArray(facts.rooms) ? facts.rooms : [])
    .filter((r) => r && typeof r.name === "string")
    .map((r) => ({ name: r.name, area: r2(num(r.area)) }));
}

// The model's element classes with what the quantity engine measured for them.
export function quantityRows(q: QuantityResult | null | undefined): QuantityRow[] {
  if (!q || !Array.isArray(q.elements)) return [];
  return q.elements
    .filter((e) => e.count > 0)
    .map((e) => ({
      key: e.cls, label: CLASS_LABEL[e.cls] ?? e.cls, count: e.count,
      length: r2(num(e.length_m)), area: r2(num(e.area_m2)), volume: r2(num(e.volume_m3)),
    }));
}

export function engineOf(reading: PlanReading): QuantityResult | null {
  const q = reading.extras.ifc as QuantityResult | undefined;
  return q && Array.isArray(q.elements) ? q : null;
}

// The reader's own notes, then the quantity engine's review notes, each once.
export function notesOf(reading: PlanReading): string[] {
  const out: string[] = [];
  const add = (n: unknown) => {
    if (typeof n === "string" && n.trim() && !out.includes(n.trim())) out.push(n.trim());
  };
  (Array.isArray(reading.facts.notes) ? reading.facts.notes : []).forEach(add);
  const q = engineOf(reading);
  if (q) reviewNotes(q).forEach(add);
  return out;
}

export const SHEETS_WARNING = "الملف فيه {n} لوحات، فتتكرر الرموز بين المساقط والجداول والتفاصيل وتتضاعف الأعداد. صدّر اللوحة المطلوبة وحدها، أو راجع الأعداد.";
export const UNNAMED_WARNING = "في الملف {n} من الرموز الديناميكية لم يُعرف اسمها الأصلي فلم تُعدّ. افتحه في AutoCAD واحفظه بنسخة أحدث، أو راجع الأعداد.";
export const NO_OPENINGS_WARNING = "لم يجد القارئ أبواباً ولا نوافذ. إذا كانت مرسومة خطوطاً وأقواساً وليست كتلاً (Blocks)، فلن تُحسب.";
export const TAGS_WARNING = "عدد الأبواب {a} وعدد علامات الأبواب المكتوبة {b}: راجع أيهما الصحيح قبل الإرسال.";
export const GARBLED_WARNING = "{n} من أسماء الغرف تبدو مشوهة: راجع ترميز الخط في الرسم.";
export const OLD_FONT_WARNING = "{n} من الأسماء بحروف خطوط AutoCAD العربية القديمة، فقد لا تُقرأ صحيحة.";
export const LARGE_AREA_WARNING = "مجموع مساحة الغرف {a} م²، وهو كبير لمسقط واحد: تأكد من وحدة الرسم.";
export const EMPTY_WARNING = "لم يجد القارئ في الملف أبواباً ولا نوافذ ولا غرفاً ولا مناسيب ولا كمرات.";

// Letters of Latin-1 that a Arabic text shows when an old CAD font's bytes were read as Western text.
const OLD_FONT = /[\u00c0-\u00ff]/;
// A name is garbled when it holds the replacement character, or when it has no letter at all while
// holding punctuation marks, or question marks where letters were lost.
function garbled(name: string): boolean {
  if (name.includes("\ufffd") || /\?{2,}/.test(name)) return true;
  return !/\p{L}/u.test(name) && /[^\s\d.,\-_()]/.test(name);
}

// The facts the warnings look at, in the shape the AI take-off inputs' own warning rules take, so the
// screen can use those once they are in place.
export interface WarningFacts {
  sheets: number;
  unnamedDynamic: number;
  doors: number;
  windows: number;
  doorTags: number;
  rooms: { name: string; area: number }[];
  labels: string[];
  levels: number;
  beams: number;
  extras: number;
}

export function warningFacts(reading: PlanReading): WarningFacts {
  const f = reading.facts;
  const x = reading.extras;
  const tagSource = (f.doorTags ?? x.doorTags) as Record<string, unknown> | undefined;
  // Doors counted from their tags cannot disagree with the tags.
  const tags = f.doorsFrom !== "tags" && tagSource && typeof tagSource === "object"
    ? Object.values(tagSource).reduce<number>((a, v) => a + num(v), 0) : 0;
  const labels = Array.isArray(f.labels) ? (f.labels as { name?: unknown }[]).map((l) => l?.name).filter((n): n is string => typeof n === "string") : [];
  const extras = Object.keys(x).filter((k) => {
    const v = x[k];
    return Array.isArray(v) ? v.length > 0 : typeof v === "number" ? v > 0 : false;
  }).filter((k) => !["layers", "texts", "sheets", "unitMetres"].includes(k)).length;
  return {
    sheets: num(x.sheets), unnamedDynamic: num(x.unnamed), doors: num(f.doors), windows: num(f.windows), doorTags: tags,
    rooms: roomRows(f), labels, levels: Array.isArray(f.levels) ? f.levels.length : 0, beams: num(f.beams), extras,
  };
}

export function warningsOf(w: WarningFacts): Warning[] {
  const out: Warning[] = [];
  if (w.sheets > 1) out.push({ text: SHEETS_WARNING, values: { n: w.sheets } });
  if (w.unnamedDynamic > 0) out.push({ text: UNNAMED_WARNING, values: { n: w.unnamedDynamic } });
  if (w.doors === 0 && w.windows === 0 && w.rooms.length > 0) out.push({ text: NO_OPENINGS_WARNING });
  if (w.doorTags > 0 && Math.abs(w.doors - w.doorTags) >= Math.max(3, 0.15 * Math.max(w.doors, w.doorTags)))
    out.push({ text: TAGS_WARNING, values: { a: w.doors, b: w.doorTags } });
  const names = w.rooms.map((r) => r.name);
  const bad = names.filter(garbled).length;
  if (bad >= 3 || (names.length > 0 && bad / names.length > 0.3)) out.push({ text: GARBLED_WARNING, values: { n: bad } });
  const oldFont = [...names, ...w.labels].filter((n) => OLD_FONT.test(n)).length;
  if (oldFont >= 2) out.push({ text: OLD_FONT_WARNING, values: { n: oldFont } });
  const total = w.rooms.reduce((a, r) => a + r.area, 0);
  if (total > 2000) out.push({ text: LARGE_AREA_WARNING, values: { a: Math.round(total) } });
  if (w.doors === 0 && w.windows === 0 && w.rooms.length === 0 && w.levels === 0 && w.beams === 0 && w.extras === 0) out.push({ text: EMPTY_WARNING });
  return out;
}

export const planWarnings = (reading: PlanReading): Warning[] => warningsOf(warningFacts(reading));
