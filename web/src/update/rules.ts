// The update notice's rules, apart from any screen: how far behind the program is, which releases are
// important, the notes preview, and whether a notice shows at all.
import type { ReleaseStatus } from "../shell/api";

export const RECHECK_MS = 21_600_000; // 6 hours
export const HANDOVER_PAUSE_MS = 2_500;
export const MIB = 1_048_576;
export const IMPORTANT_AGE_MS = 604_800_000; // 7 days
export const IMPORTANT_DISTANCE = 5;
export const FAR_BEHIND = 99;

export type Phase = "idle" | "confirm" | "download" | "ready" | "installing";

function parts(v: string): number[] | null {
  const p = v.split(".");
  if (p.length < 3) return null;
  const n = p.map((x) => (/^\d+$/.test(x.trim()) ? Number(x.trim()) : NaN));
  return n.some((x) => !Number.isFinite(x)) ? null : n;
}

/** Patch versions between the two; 99 for a newer minor or major, 0 when either is not a version. */
export function versionDistance(current: string, latest: string): number {
  const c = parts(current);
  const l = parts(latest);
  if (!c || !l) return 0;
  if (c[0] !== l[0] || c[1] !== l[1]) return l[0] > c[0] || (l[0] === c[0] && l[1] > c[1]) ? FAR_BEHIND : 0;
  return Math.max(0, l[2] - c[2]);
}

export function isImportant(status: ReleaseStatus, now: number): boolean {
  if (!status.update_available) return false;
  if (status.latest && versionDistance(status.current, status.latest) >= IMPORTANT_DISTANCE) return true;
  if (!status.released_at) return false;
  const released = Date.parse(status.released_at);
  return Number.isFinite(released) && now - released > IMPORTANT_AGE_MS;
}

/** The first two lines, trimmed and joined; 157 characters and "…" when longer than 160. */
export function notesPreview(notes: string): { text: string; shortened: boolean } {
  const lines = notes.split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== "");
  let text = lines.slice(0, 2).join(" ");
  let shortened = lines.length > 2;
  if (text.length > 160) {
    text = text.slice(0, 157).trim() + "…";
    shortened = true;
  }
  return { text, shortened };
}

export interface Visibility {
  status: ReleaseStatus | null;
  dismissed: string | null;
  phase: Phase;
  lastFailed: boolean;
}

/** "banner", "pill" or null when nothing shows. */
export function noticeKind(v: Visibility, now: number): "banner" | "pill" | null {
  const s = v.status;
  if (!s || !s.latest || !(s.update_available || s.unsupported)) return null;
  if (!s.unsupported && s.latest === v.dismissed && v.phase === "idle" && !v.lastFailed) return null;
  return s.unsupported || isImportant(s, now) ? "banner" : "pill";
}

/** The percentage (floor, at most 100) or null when the total is unknown; sizes in whole MiB. */
export function progressOf(done: number, total: number | null): { percent: number | null; sizes: string | null } {
  if (total === null || total <= 0) return { percent: null, sizes: null };
  const percent = Math.min(100, Math.floor((done / total) * 100));
  return { percent, sizes: `${Math.floor(done / MIB)} / ${Math.floor(total / MIB)}` };
}

/** Any answer but none and "0" means the last installation failed. */
export function installationFailed(result: string | null): boolean {
  return result !== null && result !== "0";
}
