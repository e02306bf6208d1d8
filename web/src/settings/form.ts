// The settings form's writing rules: typed fields collected and written together 600 ms after the
// last edit, check boxes at once; the quantities-first choice with its older sources.
import type { Settings } from "../data/model";

export const EDIT_DELAY_MS = 600;

export interface SettingsWriter {
  // Collects a typed field; written with the others after the pause.
  edit(fields: Partial<Settings>): void;
  // Writes at once (with whatever is collected).
  now(fields: Partial<Settings>): void;
  flush(): void;
  cancel(): void;
}

export function settingsWriter(read: () => Settings, write: (s: Settings) => void, onWritten: () => void, delay = EDIT_DELAY_MS): SettingsWriter {
  let pending: Partial<Settings> = {};
  let timer: ReturnType<typeof setTimeout> | null = null;
  const flush = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (Object.keys(pending).length === 0) return;
    const fields = pending;
    pending = {};
    write({ ...read(), ...fields });
    onWritten();
  };
  return {
    edit(fields) {
      pending = { ...pending, ...fields };
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(flush, delay);
    },
    now(fields) {
      pending = { ...pending, ...fields };
      flush();
    },
    flush,
    cancel() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      pending = {};
    },
  };
}

/** The price age limit: a whole number of at least 1. */
export function staleDaysOf(v: number): number {
  return Number.isFinite(v) ? Math.max(1, Math.round(v)) : 1;
}

/** Ticking take-off only also turns quantities-first on. */
export function takeoffOnlyFields(on: boolean): Partial<Settings> {
  return on ? { takeoffOnly: true, splitPricing: true } : { takeoffOnly: false };
}
