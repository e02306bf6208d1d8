// Whole-database backups: the export text and its file name, checking a backup or a daily snapshot
// before it replaces the data, the backup reminder, and the counts of drawing copies and samples.
import { textKey } from "../i18n";
import type { CompanyDb } from "../data/model";

export const BAD_BACKUP = textKey("الملف ليس نسخة احتياطية صالحة من بريسوتان.");
export const BAD_SNAPSHOT = textKey("النسخة اليومية تالفة ولا يمكن استعادتها.");
export const REMIND_AFTER_DAYS = 30;
export const FIRST_REMIND_DAYS = 7;
const DAY_MS = 86_400_000;

export function backupText(db: CompanyDb): string {
  return JSON.stringify(db, null, 2);
}

export function backupName(now = new Date()): string {
  const mm = String(now.getMonth() + 1).padStart(2, "0");
  const dd = String(now.getDate()).padStart(2, "0");
  return `brisotane-backup-${now.getFullYear()}-${mm}-${dd}.json`;
}

function parsed(text: string): Record<string, unknown> | null {
  try {
    const v: unknown = JSON.parse(text);
    return v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The backup's tree, or null when it is not one of ours (version 1 with items and projects). */
export function readBackup(text: string): Record<string, unknown> | null {
  const v = parsed(text);
  return v && v.version === 1 && Array.isArray(v.items) && Array.isArray(v.projects) ? v : null;
}

export function readSnapshot(text: string): Record<string, unknown> | null {
  const v = parsed(text);
  return v && v.version === 1 && Array.isArray(v.projects) ? v : null;
}

export interface SnapshotRecord {
  name: string;
  at: number;
  size: number;
}

export function snapshotRecords(answer: unknown): SnapshotRecord[] {
  if (!Array.isArray(answer)) return [];
  return answer.filter((r): r is SnapshotRecord =>
    !!r && typeof r.name === "string" && typeof r.at === "number" && typeof r.size === "number");
}

export function snapshotDate(at: number, lang: string): string {
  const locale = lang === "en" ? "en-GB" : "ar-SA-u-ca-gregory-nu-latn";
  return new Date(at * 1000).toLocaleString(locale, { dateStyle: "medium", timeStyle: "short" });
}

export const sizeKb = (size: number) => Math.round(size / 1024);

/** Whether to remind of an outside backup: real projects, and none for 30 days (or a week-old first project). */
export function needsBackupReminder(db: CompanyDb, now: number): boolean {
  const real = db.projects.filter((p) => p.isSample !== true);
  if (real.length === 0) return false;
  const last = typeof db.settings.lastBackupAt === "string" ? Date.parse(db.settings.lastBackupAt) : NaN;
  if (Number.isFinite(last)) return now - last > REMIND_AFTER_DAYS * DAY_MS;
  const newest = Math.max(...real.map((p) => (p.createdAt ? Date.parse(p.createdAt) : NaN)).filter(Number.isFinite));
  return Number.isFinite(newest) && now - newest >= FIRST_REMIND_DAYS * DAY_MS;
}

export interface CopiesSummary {
  count: number;
  bytes: number;
}

export function drawingCopies(db: CompanyDb): CopiesSummary {
  const sizes = new Map<string, number>();
  for (const p of db.projects)
    for (const d of p.drawings ?? [])
      if (typeof d.copy === "string" && d.copy !== "") sizes.set(d.copy, typeof d.copySize === "number" ? d.copySize : 0);
  return { count: sizes.size, bytes: [...sizes.values()].reduce((s, n) => s + n, 0) };
}

/** MiB with one decimal below 10, none above. */
export function mebibytes(bytes: number): string {
  const mb = bytes / 1048576;
  return mb < 10 ? mb.toFixed(1) : String(Math.round(mb));
}

export function sampleCount(db: CompanyDb): number {
  const n = (list: ReadonlyArray<{ isSample?: boolean }>) => list.filter((x) => x.isSample === true).length;
  return n(db.projects) + n(db.parties) + n(db.items);
}
