import { textKey } from "../i18n";

// Shared states the shell shows: running background jobs, the service's reachability and the running
// AI analysis. Pages write them; the status bar and the analysis notice read them.

export interface Job {
  key: string;
  label: string;
  start: number;
}

export interface AnalysisState {
  running: boolean;
  stage: number;
  stages: number;
  label: string;
  // Set when it ended: the ok text, or error true.
  done?: { ok: string } | { error: true };
  // While it runs: when it started, its status line and how to stop it, where the page offers that.
  started?: number;
  status?: string;
  cancel?: () => void;
}

function cell<T>(initial: T) {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next: T) {
      value = next;
      listeners.forEach((l) => l());
    },
    subscribe(l: () => void) {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
}

export const jobs = cell<readonly Job[]>([]);
export const offline = cell(false);
export const analysis = cell<AnalysisState>({ running: false, stage: 0, stages: 0, label: "" });

// Registers a running job under its key; no label removes it. The first registration's time stays
// the job's start.
export function setJob(key: string, label: string | null | undefined, now: number = Date.now()): void {
  const list = jobs.get();
  const at = list.findIndex((j) => j.key === key);
  if (!label) {
    if (at >= 0) jobs.set(list.filter((j) => j.key !== key));
    return;
  }
  if (at >= 0) jobs.set(list.map((j) => (j.key === key ? { ...j, label } : j)));
  else jobs.set([...list, { key, label, start: now }]);
}

export function newestJob(list: readonly Job[]): Job | null {
  return list.reduce<Job | null>((a, j) => (a === null || j.start >= a.start ? j : a), null);
}

// "{s} ث" below a minute, minutes and seconds from 60 s on.
export function runningTime(ms: number): { text: string; values: Record<string, number | string> } {
  const s = Math.max(0, Math.floor(ms / 1000));
  if (s < 60) return { text: textKey("{s} ث"), values: { s } };
  return { text: textKey("{m}:{ss} د"), values: { m: Math.floor(s / 60), ss: String(s % 60).padStart(2, "0") } };
}

export const TICK_MS = 500;
export const LATE_MS = 1000;
export const LATE_NOTE_MS = 6000;

// The delay of a tick beyond its schedule, in seconds with one decimal, when it is over the limit.
export function lateness(expected: number, arrived: number): string | null {
  const late = arrived - expected;
  return late > LATE_MS ? (late / 1000).toFixed(1) : null;
}
