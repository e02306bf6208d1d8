// What the files step shows of a DXF or IFC reading: the counted facts, the measured quantities of the
// model, the review notes and the warnings a user should see before anything is sent (the take-off
// inputs' warning rules, with the empty-plan report as a warning).
import type { PlanFacts } from "../../plans/cad/facts";
import { CLASS_LABEL, type QuantityResult } from "../../plans/cad/ifcQuantities";
import { reviewNotes } from "../../plans/cad/ifcNotes";
import type { PlanReading } from "../../workers/planRead";
import { planWarnings as warningsOf, type PlanFacts as WarningFacts, type Warning } from "../../takeoff/aiinputs/warnings";

export interface FactRow { label: string; value: number; unit?: string }
export interface QuantityRow { key: string; label: string; count: number; length: number; area: number; volume: number }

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

export const EMPTY_WARNING = "لم يجد القارئ في الملف أبواباً ولا نوافذ ولا غرفاً ولا مناسيب ولا كمرات.";

// The facts of a reading in the shape the take-off inputs' warning rules take.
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

export function planWarnings(reading: PlanReading): Warning[] {
  const { warnings, empty } = warningsOf(warningFacts(reading));
  return empty ? [...warnings, { text: EMPTY_WARNING }] : warnings;
}
