// Backups of a take-off's item list: kept by the native store, ten per key, one at most every ten
// minutes; those the store refused stay in memory and travel inside the document.
import { textKey } from "../i18n";
import type { Api } from "../shell/api/types";
import type { EmbeddedBackup, Meas } from "./document";

export const BACKUP_EVERY_MS = 600_000;
export const BACKUPS_KEPT = 10;

export type BackupStore = Pick<Api["takeoffs"], "backupSave" | "backupList" | "backupLoad">;

export interface BackupRef {
  at: number;
  n: number;
}

export const NOT_A_BACKUP = textKey("تعذّرت قراءة هذه النسخة الاحتياطية: ليست قائمة بنود.");

function lastTen(list: BackupRef[]): BackupRef[] {
  return [...list].sort((a, b) => a.at - b.at).slice(-BACKUPS_KEPT);
}

function refsOf(answer: unknown): BackupRef[] {
  if (!Array.isArray(answer)) return [];
  return answer
    .filter((p): p is [number, number] => Array.isArray(p) && typeof p[0] === "number" && typeof p[1] === "number")
    .map(([at, n]) => ({ at, n }));
}

/** The backup list of one open take-off: what the native store holds and what it refused. */
export class BackupKeeper {
  list: BackupRef[] = [];
  memory = new Map<number, unknown[]>();
  private lastJson: string | null = null;

  constructor(private readonly store: BackupStore, private readonly key: string) {}

  /** At load: the backups the document carried go to the native store; refused ones stay in memory. */
  async moveEmbedded(embedded: readonly unknown[], now: number): Promise<BackupRef[]> {
    const carried = embedded.filter((b): b is { at?: unknown; meas: unknown[] } =>
      typeof b === "object" && b !== null && Array.isArray((b as { meas?: unknown }).meas)).slice(-BACKUPS_KEPT);
    const failed: BackupRef[] = [];
    for (const b of carried) {
      const at = typeof b.at === "number" && Number.isFinite(b.at) && b.at >= 0 ? Math.floor(b.at) : now;
      try {
        await this.store.backupSave(this.key, at, b.meas.length, JSON.stringify(b.meas));
      } catch {
        failed.push({ at, n: b.meas.length });
        this.memory.set(at, b.meas);
      }
    }
    let native: BackupRef[] = [];
    try {
      native = refsOf(await this.store.backupList(this.key));
    } catch {
      // none listed: the refused ones still show
    }
    const ats = new Set(native.map((b) => b.at));
    this.list = lastTen([...native, ...failed.filter((b) => !ats.has(b.at))]);
    return this.list;
  }

  /** Before each save: a new backup when the list changed and the newest is ten minutes old. */
  async beforeSave(meas: readonly Meas[], now: number): Promise<void> {
    if (meas.length === 0) return;
    const newest = this.list.length > 0 ? Math.max(...this.list.map((b) => b.at)) : null;
    if (newest !== null && now - newest <= BACKUP_EVERY_MS) return;
    const json = JSON.stringify(meas);
    if (json === this.lastJson) return;
    this.lastJson = json;
    try {
      await this.store.backupSave(this.key, now, meas.length, json);
      this.list = lastTen([...this.list.filter((b) => b.at !== now), { at: now, n: meas.length }]);
    } catch {
      // The next save tries again; meanwhile the document carries it.
      this.lastJson = null;
      this.memory.set(now, JSON.parse(json) as unknown[]);
      const kept = [...this.memory.keys()].sort((a, b) => a - b);
      while (kept.length > BACKUPS_KEPT) this.memory.delete(kept.shift()!);
    }
  }

  /** The refused backups, for the document to carry. */
  held(): EmbeddedBackup[] {
    return [...this.memory].map(([at, meas]) => ({ at, meas }));
  }

  /** The item list of a backup the user picked; anything but an array is refused. */
  async restore(at: number): Promise<Meas[]> {
    const inMemory = this.memory.get(at);
    let value: unknown = inMemory;
    if (value === undefined) {
      const text = await this.store.backupLoad(this.key, at);
      try {
        value = typeof text === "string" ? JSON.parse(text) : null;
      } catch {
        value = null;
      }
    }
    if (!Array.isArray(value)) throw { code: "bad_backup", message: NOT_A_BACKUP };
    return value.filter((m): m is Meas => typeof m === "object" && m !== null && typeof (m as Meas).id === "string");
  }
}
