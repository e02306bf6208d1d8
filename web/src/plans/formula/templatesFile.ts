// The quantity-templates exchange file, and merging an imported file into the custom list.
import { cutText } from "../pdf/text";
import { fill, MSG } from "./messages";
import { isValidKey, type QtyTemplate, type TemplateField, type TemplateKind, type TemplateOutput } from "./templates";

export const TEMPLATES_FILE_KIND = "brisotane-qty-templates";
export const CUSTOM_PREFIX = "c:";
const DEFAULT_LABEL = "قالب";
const KINDS: readonly TemplateKind[] = ["count", "length", "area"];

export class TemplatesFileError extends Error {}

export function writeTemplatesFile(templates: readonly QtyTemplate[]): string {
  const list = templates.map((t) => {
    const out: Record<string, unknown> = { id: t.id, label: t.label, kind: t.kind, fields: t.fields, outs: t.outs };
    if (t.bill !== undefined) out.bill = t.bill;
    if (t.size !== undefined) out.size = t.size;
    if (t.rev !== undefined) out.rev = t.rev;
    return out;
  });
  return JSON.stringify({ kind: TEMPLATES_FILE_KIND, v: 1, templates: list }, null, 2);
}

const str = (v: unknown) => (typeof v === "string" ? cutText(v, 200) : "");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function field(v: unknown): TemplateField {
  const o = isObject(v) ? v : {};
  const f: TemplateField = { k: str(o.k), label: str(o.label), unit: str(o.unit), def: num(o.def) };
  if (Object.hasOwn(o, "step")) f.step = num(o.step);
  return f;
}

function output(v: unknown): TemplateOutput {
  const o = isObject(v) ? v : {};
  const out: TemplateOutput = { k: str(o.k), name: str(o.name), unit: str(o.unit), f: str(o.f) };
  if (o.aux === true) out.aux = true;
  return out;
}

// A template read from outside: kept only when its shape is right and its keys are identifiers.
export function normaliseTemplate(v: unknown): QtyTemplate | null {
  if (!isObject(v) || typeof v.id !== "string" || !KINDS.includes(v.kind as TemplateKind) ||
    !Array.isArray(v.fields) || !Array.isArray(v.outs)) return null;
  const id = v.id.startsWith(CUSTOM_PREFIX) ? v.id : CUSTOM_PREFIX + v.id;
  const t: QtyTemplate = {
    id: cutText(id, 200),
    label: str(v.label) || DEFAULT_LABEL,
    kind: v.kind as TemplateKind,
    fields: v.fields.map(field),
    outs: v.outs.map(output),
  };
  if (v.bill === "count") t.bill = "count";
  if (Object.hasOwn(v, "size")) t.size = str(v.size);
  // A template that never had a revision keeps none: stamping "now" would make the same file
  // look newer at every import.
  const rev = num(v.rev);
  if (rev > 0) t.rev = rev;
  if (![...t.fields, ...t.outs].every((x) => isValidKey(x.k))) return null;
  return t;
}

export function readTemplatesFile(text: string): QtyTemplate[] {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    throw new TemplatesFileError(MSG.notTemplatesFile);
  }
  if (!isObject(data) || data.kind !== TEMPLATES_FILE_KIND || !Array.isArray(data.templates)) {
    throw new TemplatesFileError(MSG.noTemplates);
  }
  return data.templates.map(normaliseTemplate).filter((t): t is QtyTemplate => t !== null);
}

export interface TemplatesImport {
  list: QtyTemplate[];
  added: number;
  updated: number;
}

// Known ids with a newer revision replace the old in place; unknown ids are appended.
export function mergeTemplates(existing: readonly QtyTemplate[], incoming: readonly QtyTemplate[]): TemplatesImport {
  const list = existing.slice();
  let added = 0;
  let updated = 0;
  for (const t of incoming) {
    const i = list.findIndex((e) => e.id === t.id);
    if (i < 0) {
      list.push(t);
      added++;
    } else if ((t.rev ?? 0) > (list[i].rev ?? 0)) {
      list[i] = t;
      updated++;
    }
  }
  return { list, added, updated };
}

export const importedMessage = (r: TemplatesImport) => fill("استُورد {a} وحُدِّث {u}.", { a: r.added, u: r.updated });

// "<company> - قوالب الكميات - 2026-12-31.json", with characters no file name may hold replaced.
export function templatesFileName(company: string, date: Date): string {
  const day = date.toISOString().slice(0, 10);
  const safe = company.replace(/[\\/:*?"<>|\u0000-\u001f]/g, "_").trim();
  return `${safe ? safe + " - " : ""}قوالب الكميات - ${day}.json`;
}
