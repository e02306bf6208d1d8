import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sendTakeoffAdd, TAKEOFF_FLUSH_EVENT } from "./events";
import { TakeoffSession } from "./session";
import { memoryTakeoffs } from "./testing";

const KEY = "e".repeat(64);
const drawing = { pages: [1, 2], layers: [{ id: "L", visible: false }], page: 1 };

describe("an opened take-off", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("restores the stored items with the notice, moves carried backups, and saves changes with undo", async () => {
    let clock = 10_000_000;
    const t = memoryTakeoffs({ [KEY]: JSON.stringify({ v: 1, meas: [{ id: "m1", name: "باب" }], backups: [{ at: 5, meas: [] }] }) });
    const notices: string[] = [];
    const events = new EventTarget();
    const s = await TakeoffSession.open({ key: KEY, store: t, drawing, notify: (n) => notices.push(n), now: () => clock, events });
    expect(notices).toEqual(["استُعيد حصرك السابق لهذا الملف (1 بند). يُحفظ كل تعديل تلقائياً."]);
    expect(s.backups).toEqual([{ at: 5, n: 0 }]);
    expect(s.state.hidden).toEqual(["L"]);
    expect(t.saves).toHaveLength(0);

    s.change({ meas: [...s.state.meas, { id: "m2", name: "شباك" }] }, "m");
    clock += 1000;
    events.dispatchEvent(new Event(TAKEOFF_FLUSH_EVENT));
    await vi.advanceTimersByTimeAsync(0);
    expect(JSON.parse(t.docs.get(KEY)!).meas.map((m: { id: string }) => m.id)).toEqual(["m1", "m2"]);

    expect(s.undo()).toContain("«شباك»");
    expect(s.state.meas.map((m) => m.id)).toEqual(["m1"]);
    expect(s.redo()).toBe("تمت إعادة الخطوة.");
    expect(s.state.meas).toHaveLength(2);

    // Another screen adds to this key: the open take-off takes it, nothing is written behind its back.
    const saves = t.saves.length;
    expect(await sendTakeoffAdd(t, KEY, [{ id: "m3", aiKey: "k" }], { target: events })).toBe("workspace");
    expect(t.saves.length).toBe(saves);
    expect(s.state.meas.map((m) => m.id)).toEqual(["m1", "m2", "m3"]);

    await s.close();
    expect(JSON.parse(t.docs.get(KEY)!).meas).toHaveLength(3);
    // Closed: the events go to the stored document now.
    expect(await sendTakeoffAdd(t, KEY, [{ id: "m4", aiKey: "k4" }], { target: events })).toBe("stored");
  });

  it("restores a backup as one undoable step", async () => {
    const t = memoryTakeoffs();
    await t.backupSave(KEY, 77, 1, JSON.stringify([{ id: "old" }]));
    const s = await TakeoffSession.open({ key: KEY, store: t, drawing, events: new EventTarget() });
    s.change({ meas: [{ id: "new" }] }, "m");
    await s.restoreBackup(77);
    expect(s.state.meas).toEqual([{ id: "old" }]);
    s.undo();
    expect(s.state.meas).toEqual([{ id: "new" }]);
    await s.close();
  });
});
