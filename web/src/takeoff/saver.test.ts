import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyState, type TakeoffState } from "./document";
import { SAVE_DELAY_MS, TakeoffSaver } from "./saver";
import { memoryTakeoffs } from "./testing";

const KEY = "b".repeat(64);

describe("saving the open take-off", () => {
  let state: TakeoffState;
  beforeEach(() => {
    vi.useFakeTimers();
    state = emptyState();
    state.meas = [{ id: "m1", name: "باب" }];
  });
  afterEach(() => vi.useRealTimers());

  it("saves once, 800 ms after the last change, and only after loading finished", async () => {
    const t = memoryTakeoffs();
    const s = new TakeoffSaver({ key: KEY, store: t, state: () => state, now: () => 42 });
    s.changed();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS + 10);
    expect(t.saves).toHaveLength(0);
    s.ready();
    for (let i = 0; i < 5; i++) {
      s.changed();
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(t.saves).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(t.saves).toHaveLength(1);
    expect(JSON.parse(t.docs.get(KEY)!)).toMatchObject({ v: 1, meas: state.meas, saved_at: 42 });
    // The first save also made the first backup.
    expect(await t.backupList(KEY)).toEqual([[42, 1]]);
  });

  it("does not save without a key or while the project is reverted", async () => {
    const t = memoryTakeoffs();
    let reverting = true;
    const s = new TakeoffSaver({ key: KEY, store: t, state: () => state, reverting: () => reverting });
    s.ready();
    expect(await s.flush()).toBe(false);
    reverting = false;
    expect(await s.flush()).toBe(true);
    const none = new TakeoffSaver({ key: null, store: t, state: () => state });
    none.ready();
    expect(await none.flush()).toBe(false);
  });

  it("shows a refused save, keeps it as the error until a later save succeeds, and carries the refused backup", async () => {
    const t = memoryTakeoffs();
    const notices: string[] = [];
    const s = new TakeoffSaver({ key: KEY, store: t, state: () => state, notify: (n) => notices.push(n), now: () => 7 });
    s.ready();
    t.failSave = { code: "file", message: "تعذّر حفظ الحصر: disk full", status: 0 };
    t.failBackup = "down";
    expect(await s.flush()).toBe(false);
    expect(notices).toEqual(["تعذّر حفظ الحصر: disk full"]);
    expect(s.saveError).toBe("تعذّر حفظ الحصر: disk full");
    t.failSave = undefined;
    expect(await s.flush()).toBe(true);
    expect(s.saveError).toBeNull();
    expect(JSON.parse(t.docs.get(KEY)!).backups).toEqual([{ at: 7, meas: state.meas }]);
  });
});
