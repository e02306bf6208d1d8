// The company's own BOQ templates and the lines a project starts with from one.
import { newId, zeroRates, type Line, type Project, type Settings } from "../data/model";

export interface TemplateItem {
  d: string;
  u: string;
  div: string;
  itemId?: string;
}

export interface Template {
  id: string;
  title: string;
  desc: string;
  items: TemplateItem[];
  custom?: boolean;
}

export function customTemplates(s: Settings): Template[] {
  const list = s.customTemplates;
  if (!Array.isArray(list)) return [];
  return list.filter((t): t is Template => !!t && typeof t.id === "string" && typeof t.title === "string" && Array.isArray(t.items));
}

export function templateLines(t: Template): Line[] {
  return t.items.map((i) => ({
    id: newId(), code: "", description: i.d, unit: i.u, division: i.div, qty: 0, qtyPending: true,
    rates: zeroRates(), ...(i.itemId ? { itemId: i.itemId } : {}),
  }));
}

/** A company template from a project: its lines that are not suggestions. */
export function templateOf(p: Project, title: string, desc: string): Template {
  const items = p.lines.filter((l) => l.suggested !== true).map((l): TemplateItem => ({
    d: l.description, u: l.unit, div: l.division, ...(l.itemId ? { itemId: l.itemId } : {}),
  }));
  return { id: newId(), title, desc, custom: true, items };
}

/** The company's own templates first, then the built-in ones. */
export function readyTemplates(s: Settings, builtIn: readonly Template[]): Template[] {
  return [...customTemplates(s), ...builtIn];
}
