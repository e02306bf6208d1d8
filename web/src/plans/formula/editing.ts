// Rules of the template editor, kept out of the screen.
import type { QtyTemplate } from "./templates";

// Every change replaces the whole custom list and stamps the changed template.
export function replaceTemplate(list: readonly QtyTemplate[], t: QtyTemplate, now = Date.now()): QtyTemplate[] {
  const stamped = { ...t, rev: now };
  const i = list.findIndex((x) => x.id === t.id);
  return i < 0 ? [...list, stamped] : list.map((x, k) => (k === i ? stamped : x));
}

export function removeTemplate(list: readonly QtyTemplate[], id: string): QtyTemplate[] {
  return list.filter((t) => t.id !== id);
}

// What an insert-bar button puts into a formula.
export function insertToken(token: string): string {
  if (token === "(") return "( ";
  if (token === ")") return " )";
  if (["×", "÷", "+", "−"].includes(token)) return ` ${token} `;
  return token;
}

export interface Inserted {
  text: string;
  caret: number;
}

export function insertAt(formula: string, start: number, end: number, token: string): Inserted {
  const piece = insertToken(token);
  const a = Math.max(0, Math.min(start, formula.length));
  const b = Math.max(a, Math.min(end, formula.length));
  return { text: formula.slice(0, a) + piece + formula.slice(b), caret: a + piece.length };
}

export const FUNCTION_BUTTONS = ["min(", "max(", "round(", "ceil(", "sqrt(", "if("] as const;
export const OPERATOR_BUTTONS = ["×", "÷", "+", "−", "(", ")"] as const;
export const PREVIEW_DEFAULTS = { q: 10, len: 10, area: 20, per: 18, n: 2, doors: 1 } as const;

// A default typed with Arabic-Indic digits or the Arabic decimal mark.
export function readDefault(text: string): number | null {
  const s = text
    .trim()
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/٫/g, ".");
  if (!/^-?\d*\.?\d+$|^-?\d+\.$/.test(s)) return null;
  const v = Number(s);
  return Number.isFinite(v) ? v : null;
}

export const KIND_LABELS = { count: "عدد", length: "طول", area: "مساحة" } as const;
