// Material templates of the material calculator: the built-in ones (fixed ids, fixed keyword
// patterns) and the company's own in the settings, where "b:" + a built-in id edits or hides one.

import { normalise } from "../data/text";
import type { MaterialTemplate as CalculatorTemplate } from "../pricing/calculators";

export const MATERIAL_TEMPLATES_KEY = "materialTemplates";
export const BUILTIN_PREFIX = "b:";
export const MATERIAL_TEMPLATE_LIMIT = 500;
const ROW_LIMIT = 100;

export interface TemplateRow {
  name: string;
  unit: string;
  per: number;
}

export interface MaterialTemplate {
  id: string;
  label: string;
  unit: string;
  keywords: string;
  rows: TemplateRow[];
  builtin: boolean;
  edited: boolean;
  hidden?: boolean;
}

interface Builtin {
  id: string;
  label: string;
  unit: string;
  pattern: RegExp;
  keywords: string;
  rows: TemplateRow[];
}

const r = (name: string, unit: string, per: number): TemplateRow => ({ name, unit, per });

// Patterns run over the normalised description (alefs folded, "ة" as "ه").
const BUILTINS: readonly Builtin[] = [
  { id: "skirting", label: "وزرة", unit: "م.ط", pattern: /وزر|نعل|skirting/, keywords: "وزرة، نعلة، skirting",
    rows: [r("وزرة", "م.ط", 1), r("لاصق", "كجم", 0.5), r("مادة ترويب", "كجم", 0.05)] },
  { id: "marble", label: "رخام وجرانيت", unit: "م²", pattern: /رخام|جرانيت|marble|granite/, keywords: "رخام، جرانيت، marble، granite",
    rows: [r("رخام", "م²", 1), r("لاصق رخام", "كجم", 6), r("مادة ترويب", "كجم", 0.3)] },
  { id: "tiles", label: "بلاط وسيراميك", unit: "م²", pattern: /بلاط|سيراميك|بورسلان|tile|ceramic|porcelain/, keywords: "بلاط، سيراميك، بورسلان، tiles",
    rows: [r("بلاط", "م²", 1.05), r("لاصق بلاط", "كجم", 5), r("مادة ترويب", "كجم", 0.3)] },
  { id: "paint-ext", label: "دهان خارجي", unit: "م²", pattern: /دهان خارجي|دهانات خارجيه|exterior paint/, keywords: "دهان خارجي، exterior paint",
    rows: [r("دهان خارجي", "لتر", 0.3), r("أساس خارجي", "لتر", 0.12)] },
  { id: "paint", label: "دهان داخلي", unit: "م²", pattern: /دهان|بويه|paint/, keywords: "دهان، بوية، paint",
    rows: [r("دهان", "لتر", 0.25), r("معجون", "كجم", 0.5), r("أساس", "لتر", 0.1)] },
  { id: "gypsum-board", label: "قواطع جبس بورد", unit: "م²", pattern: /جبس بورد|جبسم بورد|gypsum board|drywall/, keywords: "جبس بورد، gypsum board، drywall",
    rows: [r("لوح جبس بورد", "م²", 2.1), r("قطاعات معدنية", "م.ط", 3), r("براغي", "عدد", 30), r("شريط فواصل", "م.ط", 1.5), r("معجون فواصل", "كجم", 0.6)] },
  { id: "masonry", label: "مباني بلوك", unit: "م²", pattern: /بلوك|طوب|مباني|block|masonry/, keywords: "بلوك، طوب، مباني، block",
    rows: [r("بلوك", "عدد", 12.5), r("أسمنت", "كيس", 0.25), r("رمل", "م³", 0.03)] },
  { id: "concrete", label: "خرسانة مسلحة", unit: "م³", pattern: /خرسان|concrete/, keywords: "خرسانة، concrete",
    rows: [r("خرسانة جاهزة", "م³", 1.02), r("حديد تسليح", "طن", 0.1)] },
  { id: "electric-point", label: "نقطة كهرباء", unit: "نقطة", pattern: /نقطه كهرب|مخرج كهرب|power point|lighting point/, keywords: "نقطة كهرباء، مخرج كهرباء",
    rows: [r("سلك كهربائي", "م.ط", 12), r("ماسورة", "م.ط", 6), r("علبة", "عدد", 1), r("مفتاح أو فيش", "عدد", 1)] },
  { id: "plumbing-point", label: "نقطة سباكة", unit: "نقطة", pattern: /نقطه سباك|نقطه مياه|plumbing point/, keywords: "نقطة سباكة، نقطة مياه",
    rows: [r("مواسير", "م.ط", 6), r("أكواع ووصلات", "عدد", 4), r("محبس", "عدد", 1)] },
];

export const BUILTIN_IDS: readonly string[] = BUILTINS.map((b) => b.id);

function text(v: unknown, max = 200): string {
  return typeof v === "string" ? v.slice(0, max) : "";
}

function readRows(v: unknown): TemplateRow[] {
  if (!Array.isArray(v)) return [];
  const out: TemplateRow[] = [];
  for (const x of v.slice(0, ROW_LIMIT)) {
    if (!x || typeof x !== "object") continue;
    const o = x as Record<string, unknown>;
    const per = Number(o.per);
    out.push({ name: text(o.name), unit: text(o.unit, 40), per: Number.isFinite(per) && per >= 0 ? per : 0 });
  }
  return out;
}

/** The company's own templates as stored, shapes checked; foreign entries are dropped. */
export function ownTemplates(settings: Record<string, unknown>): MaterialTemplate[] {
  const raw = settings[MATERIAL_TEMPLATES_KEY];
  if (!Array.isArray(raw)) return [];
  const out: MaterialTemplate[] = [];
  const seen = new Set<string>();
  for (const x of raw.slice(0, MATERIAL_TEMPLATE_LIMIT)) {
    if (!x || typeof x !== "object") continue;
    const o = x as Record<string, unknown>;
    const id = text(o.id, 100);
    if (!id || seen.has(id)) continue;
    seen.add(id);
    out.push({
      id,
      label: text(o.label),
      unit: text(o.unit, 40) || "م²",
      keywords: text(o.keywords, 1000),
      rows: readRows(o.rows),
      builtin: false,
      edited: id.startsWith(BUILTIN_PREFIX),
      hidden: o.hidden === true,
    });
  }
  return out;
}

function fromBuiltin(b: Builtin): MaterialTemplate {
  return { id: b.id, label: b.label, unit: b.unit, keywords: b.keywords, rows: b.rows.map((x) => ({ ...x })), builtin: true, edited: false };
}

export function builtinTemplate(id: string): MaterialTemplate | null {
  const b = BUILTINS.find((x) => x.id === id);
  return b ? fromBuiltin(b) : null;
}

/** The keywords of an own template: split on "،", "," or line breaks, normalised, blanks dropped. */
export function keywordList(keywords: string): string[] {
  return keywords.split(/[،,\n\r]+/).map((k) => normalise(k)).filter(Boolean);
}

/** Whether the template fits a description: a built-in one by its pattern, an own one by any keyword. */
export function templateFits(t: MaterialTemplate, description: string): boolean {
  const d = normalise(String(description ?? ""));
  if (!d) return false;
  if (t.builtin) {
    const b = BUILTINS.find((x) => x.id === t.id);
    return !!b && b.pattern.test(d);
  }
  // An edited built-in keeps the built-in pattern as well as its own keywords.
  if (t.edited) {
    const b = BUILTINS.find((x) => BUILTIN_PREFIX + x.id === t.id);
    if (b && b.pattern.test(d)) return true;
  }
  return keywordList(t.keywords).some((k) => d.includes(k));
}

/** The templates offered: own ones (not hidden, not edits), then the built-ins with edits in place and hidden ones out. */
export function materialTemplates(settings: Record<string, unknown>): MaterialTemplate[] {
  const own = ownTemplates(settings);
  const edits = new Map(own.filter((t) => t.edited).map((t) => [t.id.slice(BUILTIN_PREFIX.length), t]));
  const list = own.filter((t) => !t.edited && !t.hidden);
  for (const b of BUILTINS) {
    const e = edits.get(b.id);
    if (e?.hidden) continue;
    list.push(e ?? fromBuiltin(b));
  }
  return list;
}

/** The templates in the calculator's shape. */
export function calculatorTemplates(settings: Record<string, unknown>): CalculatorTemplate[] {
  return materialTemplates(settings).map((t) => ({ label: t.label, unit: t.unit, rows: t.rows, fits: (d: string) => templateFits(t, d) }));
}

function stored(t: MaterialTemplate): Record<string, unknown> {
  const out: Record<string, unknown> = { id: t.id, label: t.label, unit: t.unit, keywords: t.keywords, rows: t.rows };
  if (t.hidden) out.hidden = true;
  return out;
}

function withOwn(settings: Record<string, unknown>, list: MaterialTemplate[]): Record<string, unknown> {
  return { ...settings, [MATERIAL_TEMPLATES_KEY]: list.map(stored) };
}

/** Saves a template: an own one by its id, a built-in one as its "b:" edit. */
export function saveTemplate<S extends Record<string, unknown>>(settings: S, t: MaterialTemplate): S {
  const id = t.builtin ? BUILTIN_PREFIX + t.id : t.id;
  const next: MaterialTemplate = { ...t, id, builtin: false, edited: id.startsWith(BUILTIN_PREFIX), rows: readRows(t.rows) };
  const own = ownTemplates(settings);
  const at = own.findIndex((x) => x.id === id);
  if (at >= 0) own[at] = { ...next, hidden: own[at]!.hidden && next.hidden };
  else own.push(next);
  return withOwn(settings, own) as S;
}

/** Hides a built-in template ("أخفِه"); its edit, if any, is kept hidden. */
export function hideBuiltin<S extends Record<string, unknown>>(settings: S, builtinId: string): S {
  const base = builtinTemplate(builtinId);
  if (!base) return settings;
  const own = ownTemplates(settings);
  const id = BUILTIN_PREFIX + builtinId;
  const at = own.findIndex((x) => x.id === id);
  if (at >= 0) own[at] = { ...own[at]!, hidden: true };
  else own.push({ ...base, id, builtin: false, edited: true, hidden: true });
  return withOwn(settings, own) as S;
}

/** Restores a built-in template ("استعد الأصل"): its edit and hidden flag go. */
export function restoreBuiltin<S extends Record<string, unknown>>(settings: S, builtinId: string): S {
  return withOwn(settings, ownTemplates(settings).filter((x) => x.id !== BUILTIN_PREFIX + builtinId)) as S;
}

/** Deletes an own template ("احذف القالب"). */
export function deleteTemplate<S extends Record<string, unknown>>(settings: S, id: string): S {
  if (id.startsWith(BUILTIN_PREFIX)) return settings;
  return withOwn(settings, ownTemplates(settings).filter((x) => x.id !== id)) as S;
}

/** The hidden built-ins, for the editor's restore list. */
export function hiddenBuiltins(settings: Record<string, unknown>): MaterialTemplate[] {
  return ownTemplates(settings).filter((t) => t.edited && t.hidden);
}
