import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyCompany, line, project } from "../data/testing";
import type { CompanyDb, Settings } from "../data/model";
import {
  backupText, drawingCopies, mebibytes, needsBackupReminder, readBackup, readSnapshot, sampleCount, snapshotRecords,
} from "./backup";
import { settingsWriter, staleDaysOf, takeoffOnlyFields } from "./form";
import { createReverter, type TakeoffStore } from "./revert";

const DAY = 86_400_000;
afterEach(() => vi.useRealTimers());

describe("backups", () => {
  it.each([
    ['{"version":1,"items":[],"projects":[]}', true],
    ['{"version":2,"items":[],"projects":[]}', false],
    ['{"version":1,"projects":[]}', false],
    ['{"version":1,"items":{},"projects":[]}', false],
    ["[1]", false],
    ["not json", false],
  ])("a backup %s is accepted: %s", (text, ok) => expect(readBackup(text) !== null).toBe(ok));

  it("a snapshot needs version 1 and projects only", () => {
    expect(readSnapshot('{"version":1,"projects":[]}')).not.toBeNull();
    expect(readSnapshot('{"version":1}')).toBeNull();
  });

  it("exports the whole tree indented by two blanks and reads it back", () => {
    const db = emptyCompany({ projects: [project("p", [line("a")])] });
    const text = backupText(db);
    expect(text.split("\n")[1]).toBe('  "version": 1,');
    expect(readBackup(text)).toEqual(db);
  });

  it("keeps only well-formed snapshot records", () => {
    expect(snapshotRecords([{ name: "a", at: 1, size: 2 }, { name: 3 }, null])).toEqual([{ name: "a", at: 1, size: 2 }]);
    expect(snapshotRecords({})).toEqual([]);
  });

  it("reminds a week after a first project, or 30 days after the last backup", () => {
    const now = Date.parse("2026-06-20T12:00:00Z");
    const fresh = (createdAt: string, settings: Partial<Settings> = {}): CompanyDb => {
      const base = emptyCompany();
      return { ...base, settings: { ...base.settings, ...settings }, projects: [project("s", [], { isSample: true, createdAt: "2020-01-01T00:00:00Z" }), project("p", [], { createdAt })] };
    };
    const today = new Date(now).toISOString();
    expect(needsBackupReminder(fresh(today), now)).toBe(false);
    expect(needsBackupReminder(fresh(today), now + 8 * DAY)).toBe(true);
    expect(needsBackupReminder(fresh("2020-01-01T00:00:00Z", { lastBackupAt: new Date(now - 29 * DAY).toISOString() }), now)).toBe(false);
    expect(needsBackupReminder(fresh("2020-01-01T00:00:00Z", { lastBackupAt: new Date(now - 31 * DAY).toISOString() }), now)).toBe(true);
    expect(needsBackupReminder(emptyCompany({ projects: [project("s", [], { isSample: true, createdAt: "2020-01-01" })] }), now)).toBe(false);
  });

  it("counts distinct drawing copies with their size, and the samples", () => {
    const d = (key: string, copy?: string, copySize?: number) => ({ key, path: "", name: key, copy, copySize });
    const db = emptyCompany({
      items: [{ id: "i", isSample: true, code: "", division: "", category: "", name: "", spec: "", unit: "" }],
      projects: [
        project("a", [], { isSample: true, drawings: [d("1", "/c/1.pdf", 3 * 1048576), d("2")] }),
        project("b", [], { drawings: [d("1", "/c/1.pdf", 3 * 1048576), d("3", "/c/3.pdf", 1048576 / 2)] }),
      ],
    });
    expect(drawingCopies(db)).toEqual({ count: 2, bytes: 3.5 * 1048576 });
    expect([mebibytes(3.5 * 1048576), mebibytes(12.6 * 1048576)]).toEqual(["3.5", "13"]);
    expect(sampleCount(db)).toBe(2);
  });
});

describe("settings form", () => {
  it("writes typed fields once, 600 ms after the last edit, over the current settings", () => {
    vi.useFakeTimers();
    let settings = { ...emptyCompany().settings, city: "جدة" } as Settings;
    const writes: Settings[] = [];
    const noted = vi.fn();
    const w = settingsWriter(() => settings, (s) => { writes.push(s); settings = s; }, noted);
    let name = "";
    for (const ch of "شركة البناء") {
      name += ch;
      w.edit({ companyName: name });
      vi.advanceTimersByTime(100);
    }
    expect(writes).toHaveLength(0);
    vi.advanceTimersByTime(500);
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatchObject({ companyName: "شركة البناء", city: "جدة" });
    expect(noted).toHaveBeenCalledTimes(1);
    w.now({ lockQty: true });
    expect(writes).toHaveLength(2);
  });

  it("stores the price age as a whole number of at least 1; take-off only turns quantities-first on", () => {
    expect([staleDaysOf(0), staleDaysOf(-4), staleDaysOf(30.6), staleDaysOf(NaN)]).toEqual([1, 1, 31, 1]);
    expect(takeoffOnlyFields(true)).toEqual({ takeoffOnly: true, splitPricing: true });
    expect(takeoffOnlyFields(false)).toEqual({ takeoffOnly: false });
  });
});

describe("revert", () => {
  const part = "b".repeat(32);
  const key = (file: string) => file.repeat(32) + part;
  function takeoffs(docs: Record<string, string>): TakeoffStore & { docs: Record<string, string> } {
    return {
      docs,
      list: async () => Object.keys(docs),
      load: async (k) => docs[k] ?? null,
      save: async (k, json) => { docs[k] = json; },
    };
  }

  it("puts the project back, restores its documents and empties a drawing measured after opening", async () => {
    const store = takeoffs({ [key("1")]: '{"v":1,"meas":[1]}', [key("2").replace(part, "c".repeat(32))]: "other project" });
    const p = project("p", [line("a")]);
    let now = p;
    const put = vi.fn((x) => { now = x; });
    const r = createReverter({ takeoffs: store, projectPart: () => part, current: () => now, put, wait: async () => undefined, now: () => 5 });
    await r.take(p);
    expect(r.changed(p)).toBe(false);
    now = { ...p, lines: [] };
    expect(r.changed(now)).toBe(true);
    store.docs[key("1")] = '{"v":1,"meas":[1,2]}';
    store.docs[key("3")] = '{"v":1,"meas":[9]}';
    const prepare = vi.fn(() => expect(r.reverting("p")).toBe(true));
    expect(await r.discard("p", prepare)).toBe(true);
    expect(prepare).toHaveBeenCalled();
    expect(put).toHaveBeenCalledWith(p);
    expect(store.docs[key("1")]).toBe('{"v":1,"meas":[1]}');
    expect(JSON.parse(store.docs[key("3")]!)).toEqual({ v: 1, meas: [], saved_at: 5 });
    expect(store.docs[key("2").replace(part, "c".repeat(32))]).toBe("other project");
    expect(r.reverting("p")).toBe(false);
    expect(await r.discard("p")).toBe(false);
  });

  it("a re-based copy does not count the synchronisation as a change; failed saves are ignored", async () => {
    const store = takeoffs({ [key("1")]: "x" });
    store.save = async () => { throw new Error("disk"); };
    const p = project("p", []);
    const r = createReverter({ takeoffs: store, projectPart: () => part, current: () => p, put: () => undefined, wait: async () => undefined });
    await r.take(p);
    const synced = { ...p, lines: [line("t")] };
    r.rebase(synced);
    expect(r.changed(synced)).toBe(false);
    await expect(r.discard("p")).resolves.toBe(true);
  });
  it("a discard at once waits for the copy, and leaves alone a document it could not read", async () => {
    const store = takeoffs({ [key("1")]: '{"v":1,"meas":[1]}', [key("2")]: '{"v":1,"meas":[2]}', [key("3")]: '{"v":1,"meas":[3]}' });
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    const load = store.load;
    store.load = async (k) => {
      if (k === key("2")) throw new Error("unreadable");
      if (k === key("3")) await held;
      return load(k);
    };
    const p = project("p", []);
    const r = createReverter({ takeoffs: store, projectPart: () => part, current: () => p, put: () => undefined, wait: async () => undefined });
    void r.take(p);
    const done = r.discard("p");
    store.docs[key("3")] = '{"v":1,"meas":[3,4]}';
    release();
    await expect(done).resolves.toBe(true);
    expect(store.docs).toEqual({ [key("1")]: '{"v":1,"meas":[1]}', [key("2")]: '{"v":1,"meas":[2]}', [key("3")]: '{"v":1,"meas":[3,4]}' });
  });

  it("writes no empty document when the keys could not be listed at opening", async () => {
    const store = takeoffs({ [key("1")]: '{"v":1,"meas":[1]}' });
    const list = store.list;
    store.list = async () => { throw new Error("busy"); };
    const p = project("p", []);
    const r = createReverter({ takeoffs: store, projectPart: () => part, current: () => p, put: () => undefined, wait: async () => undefined });
    await r.take(p);
    store.list = list;
    await r.discard("p");
    expect(store.docs[key("1")]).toBe('{"v":1,"meas":[1]}');
  });
});

describe("revert through the shell", () => {
  it("the shell takes the copy with its own and discards through it, falling back on its own copy", async () => {
    const { companyProjects } = await import("../shell/projects");
    let projects = [{ id: "p", name: "أ", lines: [] as unknown[] }];
    const reverted: unknown[] = [];
    const taken: unknown[] = [];
    let answer = true;
    const shell = companyProjects({
      current: () => ({ projects }),
      subscribe: () => () => undefined,
      flush: async () => undefined,
      saveProject: () => undefined,
      revertProject: (p) => reverted.push(p),
      takeCopy: (p) => taken.push(p),
      discardCopy: async () => answer,
    }, () => "price");
    shell.opened("p");
    expect(taken).toEqual([projects[0]]);
    projects = [{ ...projects[0]!, name: "ب" }];
    await shell.discard("p");
    expect(reverted).toEqual([]);
    answer = false;
    shell.opened("p");
    projects = [{ ...projects[0]!, name: "ج" }];
    await shell.discard("p");
    expect(reverted).toEqual([{ id: "p", name: "ب", lines: [] }]);
  });
});
