// The update notice's state, shared by the pill and the banner: the last release status (checked at
// once and every 6 hours), the last installation's result, and the download and install flow.
import { flush as flushCompany } from "../data/store";
import { translate } from "../i18n";
import { api, errorCode, errorMessage, type ReleaseStatus } from "../shell/api";
import { unsavedWorkGuard } from "../shell/closeFlow";
import { HANDOVER_PAUSE_MS, installationFailed, RECHECK_MS, type Phase } from "./rules";

export const DISMISSED_KEY = "brs.update.later";

export interface NoticeState {
  status: ReleaseStatus | null;
  lastFailed: boolean;
  phase: Phase;
  done: number;
  total: number | null;
  error: string | null;
  dismissed: string | null;
  panelOpen: boolean;
}

export interface NoticeDeps {
  checkUpdate(): Promise<ReleaseStatus>;
  downloadUpdate(onProgress: (done: number, total: number | null) => void): Promise<string>;
  cancelUpdate(): Promise<unknown>;
  applyUpdate(): Promise<unknown>;
  updateResult(): Promise<string | null>;
  guard(): Promise<boolean>;
  flush(): Promise<void>;
  sleep(ms: number): Promise<void>;
  storage: Pick<Storage, "getItem" | "setItem"> | null;
}

function browserStorage(): Pick<Storage, "getItem" | "setItem"> | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

const realDeps = (): NoticeDeps => ({
  checkUpdate: () => api.checkUpdate(),
  downloadUpdate: (p) => api.downloadUpdate(p),
  cancelUpdate: () => api.cancelUpdate(),
  applyUpdate: () => api.applyUpdate(),
  updateResult: () => api.updateResult(),
  guard: unsavedWorkGuard,
  flush: flushCompany,
  sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
  storage: browserStorage(),
});

export function createNotice(deps: NoticeDeps) {
  let state: NoticeState = {
    status: null,
    lastFailed: false,
    phase: "idle",
    done: 0,
    total: null,
    error: null,
    dismissed: deps.storage?.getItem(DISMISSED_KEY) ?? null,
    panelOpen: false,
  };
  const listeners = new Set<() => void>();
  let mounted = 0;
  let timer: ReturnType<typeof setInterval> | null = null;
  let resultRead = false;

  function set(patch: Partial<NoticeState>): void {
    state = { ...state, ...patch };
    for (const l of [...listeners]) l();
  }

  async function check(): Promise<void> {
    try {
      set({ status: await deps.checkUpdate() });
    } catch {
      // the last good status stays
    }
  }

  async function readResult(): Promise<void> {
    if (resultRead) return;
    resultRead = true;
    try {
      if (installationFailed(await deps.updateResult())) set({ lastFailed: true, panelOpen: true });
    } catch {
      // nothing to report
    }
  }

  return {
    get: () => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** A notice on screen; the first one starts the checks. Answers the function that ends it. */
    mount(): () => void {
      mounted += 1;
      if (mounted === 1) {
        void check();
        timer = setInterval(() => void check(), RECHECK_MS);
      }
      void readResult();
      return () => {
        mounted -= 1;
        if (mounted === 0 && timer !== null) {
          clearInterval(timer);
          timer = null;
        }
      };
    },
    check,
    setPanel: (open: boolean) => set({ panelOpen: open }),
    confirm: () => set({ phase: "confirm" }),
    back: () => set({ phase: "idle" }),
    later(): void {
      const latest = state.status?.latest ?? null;
      if (latest) deps.storage?.setItem(DISMISSED_KEY, latest);
      set({ dismissed: latest, lastFailed: false, phase: "idle", panelOpen: false });
    },
    cancel: () => void deps.cancelUpdate().catch(() => undefined),
    async download(): Promise<void> {
      set({ phase: "download", error: null, lastFailed: false, done: 0, total: null });
      try {
        await deps.downloadUpdate((done, total) => set({ done, total }));
      } catch (failure) {
        set({
          phase: "idle",
          error: errorCode(failure) === "cancelled" ? translate("أُلغي تنزيل التحديث.") : errorMessage(failure),
        });
        return;
      }
      await this.install();
    },
    async install(): Promise<void> {
      if (!(await deps.guard())) {
        set({ phase: "ready" });
        return;
      }
      set({ phase: "installing", panelOpen: true, error: null });
      try {
        await deps.flush();
        await deps.sleep(HANDOVER_PAUSE_MS);
        await deps.applyUpdate();
      } catch (failure) {
        set({ phase: "ready", error: errorMessage(failure) });
      }
    },
  };
}

export type Notice = ReturnType<typeof createNotice>;

let shared: Notice | null = null;
export function notice(): Notice {
  if (!shared) shared = createNotice(realDeps());
  return shared;
}
