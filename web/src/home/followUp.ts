// Quotation follow-up: marking a quotation sent, the follow-up date, the loss reason, the log and the
// company panel's figures. Pure functions over a project; the screens save the result.
import { textKey } from "../i18n";
import type { Project } from "../data/model";
import { AWAITING, isAwaiting, statusOf, WON } from "./status";

export interface LogEntry {
  at: string;
  text: string;
}

export const FOLLOW_DAYS = 3;
export const LOG_SHOWN = 6;
export const LOST_REASONS = [
  textKey("السعر أعلى من المنافسين"),
  textKey("أُجّل المشروع أو أُلغي"),
  textKey("اختار العميل مقاولاً يعرفه"),
  textKey("مدة التنفيذ لم تناسب العميل"),
  textKey("لم يرد العميل"),
];

/** "YYYY-MM-DD" moved by whole calendar days. */
export function addDays(date: string, days: number): string {
  const [y, m, d] = date.split("-").map(Number);
  const t = new Date(Date.UTC(y!, m! - 1, d! + days));
  return t.toISOString().slice(0, 10);
}

export function localDate(now = new Date()): string {
  const mm = String(now.getMonth() + 1).padStart(2, "0");
  const dd = String(now.getDate()).padStart(2, "0");
  return `${now.getFullYear()}-${mm}-${dd}`;
}

const isDate = (v: unknown): v is string => typeof v === "string" && /^\d{4}-\d{2}-\d{2}$/.test(v);

export function markSent(p: Project, today: string): Project {
  return {
    ...p,
    quoteSentAt: today,
    status: statusOf(p) === "draft" ? AWAITING[0] : p.status,
    followUpAt: isDate(p.followUpAt) ? p.followUpAt : addDays(today, FOLLOW_DAYS),
  };
}

export function postpone(p: Project, today: string, days: number): Project {
  return { ...p, followUpAt: addDays(today, days) };
}

export function isOverdue(p: Project, today: string): boolean {
  return isAwaiting(p) && isDate(p.followUpAt) && p.followUpAt <= today;
}

export function logOf(p: Project): LogEntry[] {
  return Array.isArray(p.quoteLog) ? (p.quoteLog as LogEntry[]).filter((e) => e && typeof e.text === "string") : [];
}

export function addLog(p: Project, today: string, text: string): Project {
  const t = text.trim();
  return t ? { ...p, quoteLog: [...logOf(p), { at: today, text: t }] } : p;
}

/** The last entries, newest first. */
export function shownLog(p: Project): LogEntry[] {
  return logOf(p).slice(-LOG_SHOWN).reverse();
}

/** Days since the quotation was sent: 0 is today. */
export function daysSent(p: Project, today: string): number | null {
  if (!isDate(p.quoteSentAt)) return null;
  return Math.round((Date.parse(today) - Date.parse(p.quoteSentAt)) / 86_400_000);
}

export interface Panel {
  awaiting: Project[];
  value: number;
  due: number;
  winRate: number | null;
}

export function followUpPanel(projects: readonly Project[], today: string, totalOf: (p: Project) => number): Panel {
  const awaiting = projects.filter(isAwaiting).sort((a, b) => {
    const x = isDate(a.followUpAt) ? a.followUpAt : null;
    const y = isDate(b.followUpAt) ? b.followUpAt : null;
    if (x === y) return 0;
    if (x === null) return 1;
    if (y === null) return -1;
    return x < y ? -1 : 1;
  });
  const won = projects.filter((p) => WON.includes(statusOf(p))).length;
  const lost = projects.filter((p) => statusOf(p) === "lost").length;
  return {
    awaiting,
    value: Math.round(awaiting.reduce((s, p) => s + totalOf(p), 0) * 100) / 100,
    due: awaiting.filter((p) => isOverdue(p, today)).length,
    winRate: won + lost === 0 ? null : Math.round((won / (won + lost)) * 100),
  };
}
