// Quantity templates: one measurement on a drawing turned into several bill lines.
import { evaluate, FormulaError, parse, show, showNumber, type Lookup } from "./formula";
import { fill, MSG } from "./messages";

export type TemplateKind = "count" | "length" | "area";
export type MeasureKey = "q" | "len" | "area" | "per" | "n" | "doors";

export interface TemplateField {
  k: string;
  label: string;
  unit: string;
  def: number;
  step?: number;
}

export interface TemplateOutput {
  k: string;
  name: string;
  unit: string;
  f: string;
  aux?: boolean;
}

export interface QtyTemplate {
  id: string;
  label: string;
  kind: TemplateKind;
  fields: TemplateField[];
  outs: TemplateOutput[];
  bill?: "count";
  size?: string;
  rev?: number;
}

export interface OutputRow {
  k: string;
  name: string;
  unit: string;
  qty: number;
  note: string;
  aux?: boolean;
  err?: string;
  at?: number;
}

export interface MeasureVariable {
  key: MeasureKey;
  ar: string;
  en: string;
  label: string;
  kinds: readonly TemplateKind[];
}

const ALL: readonly TemplateKind[] = ["count", "length", "area"];
export const MEASURE_VARIABLES: readonly MeasureVariable[] = [
  { key: "q", ar: "ك", en: "Q", label: "الكمية المقاسة", kinds: ALL },
  { key: "len", ar: "ط", en: "L", label: "الطول", kinds: ["length"] },
  { key: "area", ar: "م", en: "A", label: "المساحة", kinds: ["area"] },
  { key: "per", ar: "ح", en: "P", label: "المحيط", kinds: ["area"] },
  { key: "n", ar: "ن", en: "N", label: "عدد القطع", kinds: ALL },
  { key: "doors", ar: "ب", en: "D", label: "الأبواب على الطول", kinds: ["length"] },
];

export function measureVariable(letter: string, kind: TemplateKind): MeasureVariable | undefined {
  return MEASURE_VARIABLES.find((v) => (v.ar === letter || v.en === letter) && v.kinds.includes(kind));
}

export const KEY_PATTERN = /^[\p{L}_][\p{L}\p{Nd}_]*$/u;
export const isValidKey = (k: unknown): k is string => typeof k === "string" && KEY_PATTERN.test(k);

const finitePositive = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);

// Every field's stored value, else its default. Stored values come from settings or files,
// so they are read as own entries only.
export function fieldValues(t: QtyTemplate, stored?: Readonly<Record<string, unknown>> | null): Map<string, number> {
  const out = new Map<string, number>();
  for (const f of t.fields) {
    const v = stored && Object.hasOwn(stored, f.k) ? stored[f.k] : undefined;
    out.set(f.k, typeof v === "number" && Number.isFinite(v) ? v : f.def);
  }
  return out;
}

// Replaces each {expression} with its value rounded to 3 decimals; a part that fails stays as written.
function fillBraces(text: string, lookup: Lookup): string {
  return text.replace(/\{([^{}]*)\}/g, (whole, expr: string) => {
    try {
      return showNumber(evaluate(parse(expr), lookup));
    } catch {
      return whole;
    }
  });
}

export function evaluateTemplate(
  t: QtyTemplate,
  measure: Partial<Record<MeasureKey, number>>,
  stored?: Readonly<Record<string, unknown>> | null,
): OutputRow[] {
  const fields = new Map<string, number>();
  for (const [k, v] of fieldValues(t, stored)) fields.set(k, finitePositive(v));
  const outKeys = new Set(t.outs.map((o) => o.k));
  const done = new Map<string, number>();
  const failed = new Set<string>();
  const lookup: Lookup = (name, at) => {
    if (fields.has(name)) return fields.get(name)!;
    if (done.has(name)) return done.get(name)!;
    if (failed.has(name)) throw new FormulaError(fill(MSG.outputFailed, { n: name }), at);
    if (outKeys.has(name)) throw new FormulaError(fill(MSG.outputLater, { n: name }), at);
    const v = measureVariable(name, t.kind);
    if (v) return measure[v.key] ?? 0;
    throw new FormulaError(fill(MSG.unknownName, { n: name }), at);
  };
  const shownValue = (name: string) => {
    try {
      return lookup(name, 0);
    } catch {
      return 0;
    }
  };
  return t.outs.map((o) => {
    try {
      const tree = parse(o.f);
      const result = evaluate(tree, lookup);
      if (!Number.isFinite(result)) throw new FormulaError(MSG.notFinite, 0);
      const row: OutputRow = {
        k: o.k,
        name: fillBraces(o.name, lookup),
        unit: o.unit,
        qty: o.aux ? result : Math.max(0, Math.round(result * 100) / 100),
        note: show(tree, shownValue),
      };
      if (o.aux) row.aux = true;
      done.set(o.k, result);
      return row;
    } catch (e) {
      failed.add(o.k);
      const err = e instanceof FormulaError ? e : new FormulaError(String(e), 0);
      const row: OutputRow = { k: o.k, name: o.name, unit: o.unit, qty: 0, note: "", err: err.message, at: err.at };
      if (o.aux) row.aux = true;
      return row;
    }
  });
}

export function checkTemplate(t: QtyTemplate): string[] {
  const problems: string[] = [];
  const seen = new Set<string>();
  for (const k of [...t.fields.map((f) => f.k), ...t.outs.map((o) => o.k)]) {
    if (!isValidKey(k)) problems.push(fill(MSG.invalidKey, { s: String(k) }));
    else if (seen.has(k)) problems.push(fill(MSG.duplicateKey, { s: k }));
    seen.add(k);
  }
  const ones = Object.fromEntries(MEASURE_VARIABLES.map((v) => [v.key, 1])) as Record<MeasureKey, number>;
  const outs = new Map(t.outs.map((o) => [o.k, o]));
  for (const row of evaluateTemplate(t, ones)) {
    if (row.err !== undefined) problems.push(`${outs.get(row.k)?.name || row.k}: ${row.err}`);
  }
  return problems;
}

export function sizeLabel(t: QtyTemplate, values: ReadonlyMap<string, number>): string {
  if (!t.size) return "";
  return fillBraces(t.size, (name, at) => {
    if (values.has(name)) return values.get(name)!;
    throw new FormulaError(fill(MSG.unknownName, { n: name }), at);
  });
}

// True when most drawn shapes are long thin strips (a stair counted as lines, for instance).
export function mostlyElongated(shapes: readonly { box: { x0: number; y0: number; x1: number; y1: number } }[]): boolean {
  if (!shapes.length) return false;
  const long = shapes.filter(({ box }) => {
    const a = Math.abs(box.x1 - box.x0), b = Math.abs(box.y1 - box.y0);
    const lo = Math.min(a, b), hi = Math.max(a, b);
    return lo === 0 ? hi > 0 : hi > 6 * lo;
  });
  return long.length > shapes.length / 2;
}
