import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReleaseStatus } from "../shell/api";
import { createNotice, DISMISSED_KEY, type NoticeDeps } from "./notice";
import { HANDOVER_PAUSE_MS, RECHECK_MS } from "./rules";

function status(patch: Partial<ReleaseStatus> = {}): ReleaseStatus {
  return {
    current: "0.15.224", latest: "0.15.225", min_supported: null, notes_ar: "", notes_en: null,
    released_at: null, update_available: true, unsupported: false, download_ready: true, ...patch,
  };
}

function memoryStorage() {
  const m = new Map<string, string>();
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
}

function deps(patch: Partial<NoticeDeps> = {}) {
  const calls: string[] = [];
  const d: NoticeDeps = {
    checkUpdate: vi.fn(async () => status()),
    downloadUpdate: vi.fn(async (p) => { p(0, null); p(1_048_576, null); return "/u/setup.exe"; }),
    cancelUpdate: vi.fn(async () => null),
    applyUpdate: vi.fn(async () => { calls.push("apply"); return null; }),
    updateResult: vi.fn(async () => null),
    guard: vi.fn(async () => { calls.push("guard"); return true; }),
    flush: vi.fn(async () => { calls.push("flush"); }),
    sleep: vi.fn(async (ms: number) => { calls.push(`sleep ${ms}`); }),
    storage: memoryStorage(),
    ...patch,
  };
  return { d, calls };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("checks", () => {
  it("checks at once and every 6 hours while a notice is shown; a failed check keeps the last status", async () => {
    let n = 0;
    const { d } = deps({
      checkUpdate: vi.fn(async () => {
        n += 1;
        if (n === 2) throw { code: "offline", message: "x" };
        return status({ latest: `0.15.${224 + n}` });
      }),
    });
    const notice = createNotice(d);
    const stop = notice.mount();
    const stopBanner = notice.mount();
    await vi.advanceTimersByTimeAsync(0);
    expect(d.checkUpdate).toHaveBeenCalledTimes(1);
    expect(notice.get().status?.latest).toBe("0.15.225");
    await vi.advanceTimersByTimeAsync(RECHECK_MS);
    expect(notice.get().status?.latest).toBe("0.15.225");
    await vi.advanceTimersByTimeAsync(RECHECK_MS);
    expect(notice.get().status?.latest).toBe("0.15.227");
    stop();
    stopBanner();
    await vi.advanceTimersByTimeAsync(RECHECK_MS * 3);
    expect(d.checkUpdate).toHaveBeenCalledTimes(3);
    expect(d.updateResult).toHaveBeenCalledTimes(1);
  });

  it("a failed last installation opens the panel with the failure", async () => {
    const { d } = deps({ updateResult: vi.fn(async () => "3010") });
    const notice = createNotice(d);
    notice.mount();
    await vi.advanceTimersByTimeAsync(0);
    expect(notice.get()).toMatchObject({ lastFailed: true, panelOpen: true });
  });
});

describe("download and install", () => {
  it("downloads with progress, then saves, pauses 2,500 ms and hands over", async () => {
    const { d, calls } = deps();
    const notice = createNotice(d);
    notice.confirm();
    expect(notice.get().phase).toBe("confirm");
    await notice.download();
    expect(notice.get()).toMatchObject({ phase: "installing", done: 1_048_576, total: null, panelOpen: true });
    expect(calls).toEqual(["guard", "flush", `sleep ${HANDOVER_PAUSE_MS}`, "apply"]);
  });

  it("cancelling shows the cancellation text and goes back to idle", async () => {
    const { d } = deps({ downloadUpdate: vi.fn(async () => Promise.reject({ code: "cancelled", message: "أُلغي تنزيل التحديث." })) });
    const notice = createNotice(d);
    await notice.download();
    expect(notice.get().phase).toBe("idle");
    expect(notice.get().error).toBe("أُلغي تنزيل التحديث.");
  });

  it("a refused guard keeps the installer ready; a failed hand-over shows its message", async () => {
    const refusing = deps({ guard: vi.fn(async () => false) });
    const a = createNotice(refusing.d);
    await a.download();
    expect(a.get().phase).toBe("ready");
    expect(refusing.d.applyUpdate).not.toHaveBeenCalled();

    const failing = deps({ applyUpdate: vi.fn(async () => Promise.reject({ code: "not_ready", message: "لم يُنزَّل التحديث بعد. حاول مرة أخرى." })) });
    const b = createNotice(failing.d);
    await b.download();
    expect(b.get()).toMatchObject({ phase: "ready", error: "لم يُنزَّل التحديث بعد. حاول مرة أخرى." });
  });

  it("later stores the version put off", async () => {
    const { d } = deps();
    const notice = createNotice(d);
    notice.mount();
    await vi.advanceTimersByTimeAsync(0);
    notice.later();
    expect(notice.get().dismissed).toBe("0.15.225");
    expect(d.storage!.getItem(DISMISSED_KEY)).toBe("0.15.225");
    expect(createNotice(d).get().dismissed).toBe("0.15.225");
  });
});
