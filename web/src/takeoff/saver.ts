// Saving the open take-off: 800 ms after the last change, at once when leaving or when another
// screen asks (brs-takeoff-flush), never before loading finished or while the project is reverted.
import { errorMessage } from "../shell/errors";
import type { Api } from "../shell/api/types";
import { BackupKeeper } from "./backups";
import { buildDocument, type TakeoffState } from "./document";

export const SAVE_DELAY_MS = 800;

export interface SaverOptions {
  key: string | null;
  store: Pick<Api["takeoffs"], "save" | "backupSave" | "backupList" | "backupLoad">;
  state(): TakeoffState;
  /** The layers the PDF hides by itself (see buildDocument). */
  defaultHidden?: () => readonly string[];
  /** True while the project's revert restores the project this key belongs to. */
  reverting?: () => boolean;
  notify?: (message: string) => void;
  now?: () => number;
}

export class TakeoffSaver {
  readonly backups: BackupKeeper;
  private loaded = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private error: string | null = null;

  constructor(private readonly opts: SaverOptions) {
    this.backups = new BackupKeeper(opts.store, opts.key ?? "");
  }

  private now(): number {
    return (this.opts.now ?? Date.now)();
  }

  /** The message of the last failed save, until a later save succeeds. */
  get saveError(): string | null {
    return this.error;
  }

  /** Loading finished: saves are allowed from now on. */
  ready(): void {
    this.loaded = true;
  }

  changed(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.save();
    }, SAVE_DELAY_MS);
  }

  /** Saves at once (leaving the workspace, brs-takeoff-flush). */
  flush(): Promise<boolean> {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    return this.save();
  }

  /** Answers whether the document was written. */
  async save(): Promise<boolean> {
    const { key } = this.opts;
    if (!this.loaded || !key || this.opts.reverting?.()) return false;
    const state = this.opts.state();
    const now = this.now();
    await this.backups.beforeSave(state.meas, now);
    const text = buildDocument(state, { now, memoryBackups: this.backups.held(), defaultHidden: this.opts.defaultHidden?.() });
    try {
      await this.opts.store.save(key, text);
    } catch (failure) {
      this.error = errorMessage(failure);
      this.opts.notify?.(this.error);
      return false;
    }
    this.error = null;
    return true;
  }

  /** Leaving: the pending change is saved, and nothing fires later. */
  close(): Promise<boolean> {
    return this.flush();
  }
}
