// The AI take-off request of a DXF or IFC reading, packed under the service's size limit.
import type { PlanFacts } from "../cad/facts";
import { sentence as factsSentence } from "../cad/sentence";
import { quantitySentence } from "../cad/ifcSentence";
import type { QuantityResult } from "../cad/ifcQuantities";
import { jsonSize } from "../../shell/text";
import { neutralNames } from "./neutral";
import type { PlanError } from "./readPlan";

export const REQUEST_LIMIT = 921_600;
const LEFT_OUT = ["roomPerimeters", "blocksAll", "symbolsSheet", "revitSkip", "roomTags", "bubbles", "innerDoors", "strayOpenings", "extraLines"];
const NAMES = ["doorNames", "windowNames"];

export interface TakeoffRequest { description: string; facts: Record<string, unknown>; source_name: string; symbols_sheet?: unknown }

export function takeoffRequest(
  facts: PlanFacts, extras: Record<string, unknown>, sentence: string, sourceName: string, opts: { ifc?: boolean; lang?: "ar" | "en" } = {},
): TakeoffRequest {
  let f = facts, x = extras, text = sentence, source = sourceName;
  if (opts.ifc) {
    ({ facts: f, extras: x } = neutralNames(facts, extras));
    source = "ifc";
    text = factsSentence(f);
    if (x.ifc) text += " " + quantitySentence(x.ifc as QuantityResult);
  }
  const merged: Record<string, unknown> = { ...f };
  for (const [k, v] of Object.entries(x)) if (!LEFT_OUT.includes(k) && merged[k] === undefined) merged[k] = v;
  const extrasText = (f.extrasSentence as string | undefined) ?? "";
  merged.description = extrasText.slice(0, 300);
  if (Array.isArray(x.blocksAll)) merged.blocksAll = (x.blocksAll as unknown[]).slice(0, 200);
  if (x.sheetType === "structural") merged.sheet_kind = "structural";
  const perimeters = new Map(((x.roomPerimeters as { name: string; perimeter_m?: number }[] | undefined) ?? []).map((p) => [p.name, p.perimeter_m]));
  merged.rooms = f.rooms.map((r) => (perimeters.get(r.name) !== undefined ? { ...r, perimeter: perimeters.get(r.name) } : r));
  const withoutNames = (o: Record<string, unknown>) => {
    const c = { ...o };
    for (const k of NAMES) delete c[k];
    return c;
  };
  const sheet = x.symbolsSheet;
  const tries: TakeoffRequest[] = [];
  if (sheet !== undefined) tries.push({ description: text, facts: merged, source_name: source, symbols_sheet: sheet });
  tries.push({ description: text, facts: merged, source_name: source });
  tries.push({ description: text, facts: withoutNames(merged), source_name: source });
  tries.push({ description: text, facts: withoutNames({ ...f }), source_name: source });
  for (const t of tries) if (jsonSize(t) <= REQUEST_LIMIT) return t;
  const err: PlanError = {
    code: "too_large",
    message: opts.lang === "en"
      ? "The file reading result is larger than the website limit (1 MB). Upload a PDF of the needed sheet instead."
      : "نتيجة قراءة الملف أكبر من حد الموقع (١ ميغابايت). ارفع PDF للوحة المطلوبة.",
  };
  throw err;
}
