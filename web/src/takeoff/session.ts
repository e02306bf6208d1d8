// One opened drawing's take-off: loading, the state the screens change through it, undo and redo,
// backups, saving, and the window events of other screens. The workspace screen renders `state` and
// calls these; it holds no rules of its own.
import { translate } from "../i18n";
import type { Api } from "../shell/api/types";
import type { BackupRef } from "./backups";
import { restoreDocument, RESTORED_NOTICE, type DrawingFacts, type Meas, type TakeoffState } from "./document";
import { appendNew, listenTakeoffAdd, TAKEOFF_FLUSH_EVENT } from "./events";
import { History, type Step } from "./history";
import { TakeoffSaver } from "./saver";

export interface SessionOptions {
  key: string | null;
  store: Pick<Api["takeoffs"], "load" | "save" | "backupSave" | "backupList" | "backupLoad">;
  drawing: DrawingFacts;
  notify?: (message: string) => void;
  reverting?: () => boolean;
  now?: () => number;
  /** Where the window events arrive (the window, or a stand-in in tests). */
  events?: EventTarget;
}

export type ChangeKind = Step["kind"] | null;

/**
 * The revert guard of one opened drawing: true while its project is being reverted and ever after,
 * since the copy in memory is then the work the user discarded and must not be written back.
 */
export function revertGuard(reverting: () => boolean): () => boolean {
  let reverted = false;
  return () => (reverted ||= reverting());
}

export class TakeoffSession {
  state!: TakeoffState;
  page!: number;
  private readonly history = new History();
  private readonly saver: TakeoffSaver;
  private defaultHidden: string[] = [];
  private stops: (() => void)[] = [];
  private readonly listeners = new Set<() => void>();

  private constructor(private readonly opts: SessionOptions) {
    this.saver = new TakeoffSaver({
      key: opts.key, store: opts.store, state: () => this.state, defaultHidden: () => this.defaultHidden,
      reverting: opts.reverting, notify: opts.notify, now: opts.now,
    });
  }

  private now(): number {
    return (this.opts.now ?? Date.now)();
  }

  /** Loads the stored document of the key (a failure counts as none) and only then allows saving. */
  static async open(opts: SessionOptions): Promise<TakeoffSession> {
    const s = new TakeoffSession(opts);
    let text: string | null = null;
    if (opts.key) {
      try {
        text = await opts.store.load(opts.key);
      } catch {
        text = null;
      }
    }
    const r = restoreDocument(text, opts.drawing);
    s.state = r.state;
    s.page = r.page;
    s.defaultHidden = r.defaultHidden;
    if (opts.key) await s.saver.backups.moveEmbedded(r.embedded, s.now());
    if (r.restored > 0) opts.notify?.(translate(RESTORED_NOTICE, { n: r.restored }));
    s.saver.ready();
    s.attach();
    return s;
  }

  private attach(): void {
    const target = this.opts.events ?? (typeof window !== "undefined" ? window : null);
    if (!target) return;
    const onFlush = () => void this.saver.flush();
    target.addEventListener(TAKEOFF_FLUSH_EVENT, onFlush);
    this.stops.push(() => target.removeEventListener(TAKEOFF_FLUSH_EVENT, onFlush));
    if (this.opts.key) {
      this.stops.push(listenTakeoffAdd(this.opts.key, (incoming) => {
        this.change({ meas: appendNew(this.state.meas, incoming) }, "m");
      }, target));
    }
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  get backups(): BackupRef[] {
    return this.saver.backups.list;
  }

  get saveError(): string | null {
    return this.saver.saveError;
  }

  get canRedo(): boolean {
    return this.history.canRedo;
  }

  /**
   * Applies a change. `undo` names the kind of step it records (null: not undoable, as a change of
   * scale or rotation); `typed` marks an edit typed into the item list.
   */
  change(next: Partial<TakeoffState>, undo: ChangeKind, typed = false): void {
    const before = this.state;
    if (undo === "m") {
      const step: Step = next.drop ? { kind: "m", meas: before.meas, drop: before.drop } : { kind: "m", meas: before.meas };
      this.history.record(step, { at: this.now(), typed, countAfter: next.meas?.length ?? before.meas.length });
    }
    else if (undo === "a") this.history.record({ kind: "a", dims: before.dims, seps: before.seps }, { at: this.now() });
    else if (undo === "v") this.history.record({ kind: "v", hidden: before.hidden, chidden: before.chidden, tkeep: before.tkeep }, { at: this.now() });
    this.state = { ...before, ...next };
    this.saver.changed();
    this.listeners.forEach((l) => l());
  }

  private apply(step: Step): void {
    if (step.kind === "m") this.state = { ...this.state, meas: step.meas, ...(step.drop ? { drop: step.drop } : {}) };
    else if (step.kind === "a") this.state = { ...this.state, dims: step.dims as TakeoffState["dims"], seps: step.seps as TakeoffState["seps"] };
    else this.state = { ...this.state, hidden: step.hidden, chidden: step.chidden, tkeep: step.tkeep };
    this.saver.changed();
    this.listeners.forEach((l) => l());
  }

  undo(): string | null {
    const move = this.history.undo(this.state);
    if (!move) return null;
    this.apply(move.step);
    return move.notice;
  }

  redo(): string | null {
    const move = this.history.redo(this.state);
    if (!move) return null;
    this.apply(move.step);
    return move.notice;
  }

  /** Puts a backup's item list in place of the current one, as one undoable step. */
  async restoreBackup(at: number): Promise<Meas[]> {
    const meas = await this.saver.backups.restore(at);
    this.change({ meas }, "m");
    return meas;
  }

  flush(): Promise<boolean> {
    return this.saver.flush();
  }

  /** Leaving the workspace: the final save, and no more events. */
  async close(): Promise<boolean> {
    this.stops.forEach((stop) => stop());
    this.stops = [];
    return this.saver.close();
  }
}
