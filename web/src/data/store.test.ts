import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { browserBackend, browserKey, desktopBackend, setBrowserProfile, UNREADABLE_MESSAGE } from "./backends";
import type { CompanyDb } from "./model";
import { DAMAGED_MESSAGE } from "./repair";
import { change, current, flush, isDirty, load, NOT_LOADED, resetForTests, storageInfo, subscribe, unload, wasStored } from "./store";
import { memoryBackend } from "./testing";

function rename(name: string): void {
  change((db) => [{ ...db, settings: { ...db.settings, companyName: name } }, undefined]);
}

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

beforeEach(() => resetForTests());
afterEach(() => {
  vi.useRealTimers();
  resetForTests();
});

describe("debounced saving", () => {
  it("saves once, 300 ms after the last of ten changes 100 ms apart", async () => {
    const b = memoryBackend();
    await load(b);
    expect(b.saves).toHaveLength(1); // the save after the load
    vi.useFakeTimers();
    for (let i = 0; i < 10; i++) {
      rename("n" + i);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(b.saves).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(199);
    expect(b.saves).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(b.saves).toHaveLength(2);
    expect(JSON.parse(b.saves[1]!).settings.companyName).toBe("n9");
    expect(isDirty()).toBe(false);
  });

  it("flush saves at once and the timer no longer fires a second save", async () => {
    const b = memoryBackend();
    await load(b);
    vi.useFakeTimers();
    rename("x");
    await vi.advanceTimersByTimeAsync(100);
    await flush();
    expect(b.saves).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1000);
    expect(b.saves).toHaveLength(2);
  });

  it("keeps a failed save unsaved, shows its error, and flush saves it", async () => {
    const b = memoryBackend();
    await load(b);
    const heard = vi.fn();
    subscribe(heard);
    vi.useFakeTimers();
    b.failWith = "تعذّر حفظ الملف: القرص ممتلئ";
    rename("y");
    await vi.advanceTimersByTimeAsync(300);
    expect(b.saves).toHaveLength(1);
    expect(isDirty()).toBe(true);
    expect(storageInfo().error).toBe("تعذّر حفظ الملف: القرص ممتلئ");
    expect(heard).toHaveBeenCalledTimes(2); // the change and the failure
    // Not retried on its own.
    await vi.advanceTimersByTimeAsync(5000);
    expect(b.saves).toHaveLength(1);
    // Still failing: flush reports it, so closing can stop.
    await expect(flush()).rejects.toBe("تعذّر حفظ الملف: القرص ممتلئ");
    b.failWith = undefined;
    await flush();
    expect(JSON.parse(b.saves[1]!).settings.companyName).toBe("y");
    expect(isDirty()).toBe(false);
    expect(storageInfo().error).toBeNull();
  });

  it("does not let an earlier failure mark a later good save as failed", async () => {
    const b = memoryBackend();
    await load(b);
    let release!: () => void;
    b.hold = new Promise((r) => (release = r));
    b.failWith = "تعذّرت الكتابة: خطأ";
    rename("a");
    const first = flush();
    await settle();
    b.failWith = undefined; // the second save will succeed
    rename("b");
    const second = flush();
    release();
    await expect(first).rejects.toBe("تعذّرت الكتابة: خطأ");
    b.hold = null;
    await second;
    expect(isDirty()).toBe(false);
    expect(storageInfo().error).toBeNull();
    expect(JSON.parse(b.stored!).settings.companyName).toBe("b");
  });

  it("unload stops when the pending change cannot be saved, and keeps the tree", async () => {
    const b = memoryBackend();
    await load(b);
    rename("z");
    b.failWith = "تعذّر حفظ الملف: x";
    await expect(unload()).rejects.toBe("تعذّر حفظ الملف: x");
    expect(current().settings.companyName).toBe("z");
    b.failWith = undefined;
    await unload();
    expect(() => current()).toThrow(NOT_LOADED);
    expect(JSON.parse(b.stored!).settings.companyName).toBe("z");
  });
});

describe("load", () => {
  it("throws its own message before the first load", () => {
    expect(() => current()).toThrow(NOT_LOADED);
  });

  it("seeds the sample company on a first run, then reads it back without seeding again", async () => {
    const b = memoryBackend();
    await load(b);
    expect(wasStored()).toBe(false);
    const first = current();
    expect(first.settings.designSeeded).toBe(true);
    expect(first.projects).toHaveLength(1);
    expect(first.items).toHaveLength(12);
    expect(b.saves).toHaveLength(1);
    await unload();
    await load(b);
    expect(wasStored()).toBe(true);
    expect(current().items).toHaveLength(12);
    expect(current().items.filter((i) => i.division === "design")).toHaveLength(4);
  });

  it("keeps keys it does not know through a load and a save", async () => {
    const stored = {
      version: 1,
      future: { a: 1 },
      settings: { companyName: "ش", city: "جدة", designSeeded: true, newSetting: [1, 2] },
      parties: [{ id: "p1", kind: "client", name: "عميل", rating: 5 }, { id: "p2", kind: "consultant", name: "استشاري" }, { id: "p3", name: "بلا نوع" }],
      prices: [{ id: "r1", itemId: "i1", source: "market", covers: "overheads", price: 4 }],
      items: [{ id: "i1", code: "", division: "x", category: "", name: "n", spec: "", unit: "م²", colour: "red" }],
      projects: [{ id: "j1", name: "م", overheadPct: null, contingencyPct: 0, profitPct: 5, lines: [{ id: "l1", description: "d", qty: 2, rates: { materials: 1, extraRate: 7 }, mark: "k" }], stage2: true }],
    };
    const b = memoryBackend(stored);
    await load(b);
    const saved = JSON.parse(b.saves[0]!);
    expect(saved.future).toEqual({ a: 1 });
    expect(saved.settings.newSetting).toEqual([1, 2]);
    expect(saved.parties[0].rating).toBe(5);
    // Values a newer version writes stay; a missing kind gets the default.
    expect(saved.parties.map((p: { kind: string }) => p.kind)).toEqual(["client", "consultant", "client"]);
    expect(saved.prices[0].covers).toBe("overheads");
    expect(saved.items[0].colour).toBe("red");
    expect(saved.projects[0].stage2).toBe(true);
    expect(saved.projects[0].lines[0].mark).toBe("k");
    expect(saved.projects[0].lines[0].rates).toEqual({ materials: 1, labor: 0, equipment: 0, subcontract: 0, extraRate: 7 });
    // The project percentages: null stays null (company default), 0 stays 0.
    expect(saved.projects[0].overheadPct).toBeNull();
    expect(saved.projects[0].contingencyPct).toBe(0);
    expect(saved.resources).toBeUndefined();
  });

  it("refuses a damaged tree and writes nothing over it", async () => {
    const b = memoryBackend({ version: 1, settings: {}, items: "not a list", projects: [] });
    await expect(load(b)).rejects.toThrow(DAMAGED_MESSAGE);
    expect(b.saves).toHaveLength(0);
    expect(() => current()).toThrow(NOT_LOADED);
  });
});

describe("backends", () => {
  function fakeStorage(initial: Record<string, string> = {}) {
    const data = new Map(Object.entries(initial));
    return {
      data,
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
    };
  }

  afterEach(() => setBrowserProfile(null));

  it("keeps each browser profile under its own key", async () => {
    const s = fakeStorage();
    const b = browserBackend(() => s);
    await b.save("{}");
    setBrowserProfile("acc-7");
    expect(browserKey()).toBe("brisotane.company.db.v1:acc-7");
    expect(await b.load()).toBeNull();
    await b.save('{"a":1}');
    expect([...s.data.keys()]).toEqual(["brisotane.company.db.v1", "brisotane.company.db.v1:acc-7"]);
    expect(await b.load()).toEqual({ a: 1 });
  });

  it("reports a full browser storage in Arabic, keeping the browser's text", async () => {
    const full = browserBackend(() => ({
      getItem: () => null,
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    }));
    await load(full);
    expect(storageInfo().error).toBe("تعذّر الحفظ في ذاكرة المتصفح: QuotaExceededError");
    expect(isDirty()).toBe(true);
  });

  it("never seeds the sample company over a browser value it could not read", async () => {
    const s = fakeStorage({ "brisotane.company.db.v1": "{broken" });
    await expect(load(browserBackend(() => s))).rejects.toBe(UNREADABLE_MESSAGE);
    expect(s.data.get("brisotane.company.db.v1")).toBe("{broken");
    const locked = browserBackend(() => ({
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => undefined,
    }));
    await expect(locked.load()).rejects.toBe(UNREADABLE_MESSAGE);
  });

  it("loads and saves through db_load and db_save on the desktop", async () => {
    const calls: [string, unknown][] = [];
    let answer: unknown = null;
    const ch = {
      invoke: async <T,>(cmd: string, args?: object): Promise<T> => {
        calls.push([cmd, args]);
        return (cmd === "db_load" ? answer : null) as T;
      },
    };
    const b = desktopBackend(ch);
    expect(b.encrypted).toBe(true);
    expect(await b.load()).toBeNull();
    answer = '{"version":1}';
    expect(await b.load()).toEqual({ version: 1 });
    answer = "{nope";
    await expect(b.load()).rejects.toBe(UNREADABLE_MESSAGE);
    await b.save('{"x":1}');
    expect(calls.at(-1)).toEqual(["db_save", { json: '{"x":1}' }]);
  });

  it("passes the native store's failure through unchanged", async () => {
    const ch = { invoke: async () => Promise.reject("تعذّرت قراءة الملف: x") };
    await expect(load(desktopBackend(ch))).rejects.toBe("تعذّرت قراءة الملف: x");
  });
});

describe("load repairs", () => {
  it("fills fromProject from the old note, trims it, and gives sample projects a ready stage", async () => {
    const db: Partial<CompanyDb> = {
      version: 1,
      settings: { designSeeded: true } as CompanyDb["settings"],
      parties: [],
      items: [],
      prices: [
        { id: "a", itemId: "i", source: "catalog", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "محفوظ من مشروع: فيلا النخيل " },
        { id: "b", itemId: "i", source: "catalog", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "Saved from project Tower A" },
        { id: "c", itemId: "i", source: "catalog", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "x", fromProject: "  برج  " },
        { id: "d", itemId: "i", source: "market", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "محفوظ من مشروع: س" },
      ],
      projects: [
        { id: "s", name: "s", isSample: true, overheadPct: null, contingencyPct: null, profitPct: null, lines: [] },
        { id: "d", name: "d", isSample: true, kind: "design", overheadPct: null, contingencyPct: null, profitPct: null, lines: [] },
        { id: "u", name: "u", overheadPct: null, contingencyPct: null, profitPct: null, lines: [] },
      ],
    };
    await load(memoryBackend(db));
    const got = current();
    expect(got.prices.map((p) => [p.fromProject, p.note])).toEqual([
      ["فيلا النخيل", ""],
      ["Tower A", ""],
      ["برج", "x"],
      [undefined, "محفوظ من مشروع: س"],
    ]);
    expect(got.projects.map((p) => p.qtyStage?.status)).toEqual(["ready", undefined, undefined]);
    expect(got.projects[0]!.qtyStage!.version).toBe(1);
    expect(got.items).toHaveLength(0); // already seeded
  });
});
