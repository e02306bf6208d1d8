// A supplier quote request from a project: which lines go (unpriced ones by default), the text for a
// messaging application and the suggested file name. The workbook itself is the shared request workbook.
import type { Line, Project } from "../../pricing/model";
import { isPendingLine, rateSum } from "../../pricing/line";
import { divisionsInOrder, isDesignDivision } from "../../analysis/model/divisions";
import { formatQty, todayText } from "../../pricing/money";
import { safeName } from "../../tender/names";

export type Scope = { kind: "unpriced" } | { kind: "all" } | { kind: "division"; id: string };

export const PENDING_TEXT = "الكمية لاحقاً";
export const NO_SUPPLIER = "— دون اسم —";
export const SHOW_PROJECT = "اذكر اسم المشروع (اسم العميل لا يُذكر أبداً)";
export const DEFAULT_FILE_WORD = "طلب عرض سعر";
export const MSG_SAVED = "حُفظ الملف. أرسله للمورد، وحين يرد استورد ملفه من «استيراد عروض الموردين».";
export const MSG_COPIED = "نُسخ النص. الصقه في الواتساب أو البريد.";
export const MSG_COPY_FAILED = "تعذّر النسخ. استخدم ملف Excel.";
export const MSG_COUNT = "{n} بنداً بكمياتها، وعمود سعر فارغ يملؤه المورد.";
export const GREETING = "السلام عليكم";
export const GREETING_NAMED = "السلام عليكم {n}";
export const REQUEST_LINE = "نرجو تزويدنا بأسعار الوحدة قبل ضريبة القيمة المضافة للبنود التالية:";
export const PROJECT_LINE = "المشروع: {n} - {c}";
export const DEADLINE_LINE = "نرجو الرد قبل {d}.";
export const THANKS_LINE = "شكراً لكم، {c}";

const excluded = (l: Line) => l.excluded === true;
export const isUnpriced = (l: Line) => rateSum(l) === 0;

/** Divisions other than design that have lines, in the project's order. */
export function scopeDivisions(project: Pick<Project, "lines" | "divisionOrder">): string[] {
  const used = new Set(project.lines.filter((l) => !excluded(l)).map((l) => l.division));
  return divisionsInOrder(project.divisionOrder).map((d) => d.id).filter((id) => used.has(id) && !isDesignDivision(id));
}

/** Unpriced lines when there are any, else all lines. */
export function defaultScope(project: Pick<Project, "lines">): Scope {
  return project.lines.some((l) => !excluded(l) && isUnpriced(l)) ? { kind: "unpriced" } : { kind: "all" };
}

export function linesInScope(project: Pick<Project, "lines">, scope: Scope): Line[] {
  return project.lines.filter((l) => {
    if (excluded(l)) return false;
    if (scope.kind === "unpriced") return isUnpriced(l);
    if (scope.kind === "division") return l.division === scope.id;
    return true;
  });
}

export interface TextOptions {
  supplier?: string;
  project?: { name: string; city?: string } | null;
  due?: string;
  company: string;
  unitText: (unit: string) => string;
  t: (text: string, values?: Record<string, string | number>) => string;
}

/** The request as plain text: greeting, request, items with quantities, deadline and thanks. */
export function requestText(lines: readonly Line[], o: TextOptions): string {
  const out: string[] = [];
  const name = String(o.supplier ?? "").trim();
  out.push(name ? o.t(GREETING_NAMED, { n: name }) : o.t(GREETING));
  out.push(o.t(REQUEST_LINE));
  if (o.project) out.push(o.t(PROJECT_LINE, { n: o.project.name, c: o.project.city?.trim() || "—" }));
  out.push("");
  lines.forEach((l, i) => {
    const qty = isPendingLine(l) ? o.t(PENDING_TEXT) : `${formatQty(l.qty)} ${o.unitText(l.unit)}`.trim();
    out.push(`${i + 1}. ${l.description} — ${qty}`);
  });
  out.push("");
  if (String(o.due ?? "").trim()) out.push(o.t(DEADLINE_LINE, { d: String(o.due).trim() }));
  out.push(o.t(THANKS_LINE, { c: o.company }));
  return out.join("\n");
}

/** The supplier's name (or the project's when shown, else a default word) and the date. */
export function requestFileName(o: { supplier?: string; project?: string | null; now?: Date }, t: (s: string) => string): string {
  const who = String(o.supplier ?? "").trim() || String(o.project ?? "").trim() || t(DEFAULT_FILE_WORD);
  return safeName(`${who} - ${todayText(o.now ?? new Date())}`, 120, "xlsx");
}
