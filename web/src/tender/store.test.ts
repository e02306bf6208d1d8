import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  TENDER_FORMAT, TENDER_FORMAT_PREVIOUS, TENDER_MAX_BYTES, loadTender, newTender, saveQueue, saveTender, tenderKey,
} from "./store";
import { takeoffKey } from "../takeoff/keys";

function memoryStore(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    load: vi.fn(async (key: string) => data.get(key) ?? null),
    save: vi.fn(async (key: string, json: string) => {
      data.set(key, json);
      return null;
    }),
  };
}

const PID = "3f2a9c1e-0b7d-4e55-9a10-aa00bb11cc22";

describe("tender document", () => {
  it("lives under one take-off key per project, apart from the project's drawings", () => {
    expect(tenderKey(PID)).toMatch(/^[0-9a-f]{64}$/);
    expect(tenderKey(PID)).toBe(tenderKey(PID));
    expect(tenderKey(PID)).not.toBe(tenderKey("another"));
    expect(tenderKey(PID).slice(32)).toBe(takeoffKey(PID, "x").slice(32));
  });

  it("round-trips through save and load with updatedAt set to the save time", async () => {
    const store = memoryStore();
    const doc = { ...newTender(new Date("2026-01-02T03:04:05Z")), rows: [{ id: "r1", ref: "J-00003" }], seq: 3 };
    await saveTender(store, PID, doc, new Date("2026-02-01T00:00:00Z"));
    const back = await loadTender(store, PID);
    expect(back?.updatedAt).toBe("2026-02-01T00:00:00.000Z");
    expect(back?.createdAt).toBe("2026-01-02T03:04:05.000Z");
    expect(back?.rows).toEqual([{ id: "r1", ref: "J-00003" }]);
    expect(back?.v).toBe(TENDER_FORMAT);
  });

  it.each([
    ["nothing stored", null],
    ["an empty take-off document", JSON.stringify({ v: 1, meas: [] })],
  ])("loads as no tender: %s", async (_, text) => {
    const store = memoryStore(text === null ? {} : { [tenderKey(PID)]: text });
    expect(await loadTender(store, PID)).toBeNull();
  });

  it.each([
    ["broken JSON", "{", "tender_unreadable"],
    ["a list", "[]", "tender_unreadable"],
    ["a take-off with measurements", JSON.stringify({ v: 1, meas: [{ id: "a" }] }), "tender_unreadable"],
    ["a newer format", JSON.stringify({ v: "tender9", rows: [] }), "tender_newer"],
  ])("refuses %s and leaves it stored as it was", async (_, text, code) => {
    const store = memoryStore({ [tenderKey(PID)]: text });
    await expect(loadTender(store, PID)).rejects.toMatchObject({ code });
    expect(store.save).not.toHaveBeenCalled();
    expect(store.data.get(tenderKey(PID))).toBe(text);
  });

  it("normalises wrong shapes to their defaults and raises seq to the highest reference", async () => {
    const stored = {
      v: TENDER_FORMAT, rows: [{ id: "a", ref: "J-00012" }, "junk", { id: "b", ref: "J-00004" }], seq: 5,
      heads: "x", assign: [], trades: { off: "gen", send: ["mep", "mep", 3] },
      picks: { r1: { all: { party: "c1", pkg: "t:gen" } }, r2: "c2", r3: { s: { party: "c1", pkg: "p-1" }, x: 1 } },
      pk: { list: [{ id: "p-00000001" }, { id: "p-00000001" }] },
      packUser: { a: { add: [{ pkg: "p-00000001" }, { pkg: "p-gone" }], drop: ["p-gone"] }, b: { drop: ["p-gone"] } },
      headPack: { h: { nature: "s", add: [{ pkg: "t:gen" }] } },
    };
    const doc = (await loadTender(memoryStore({ [tenderKey(PID)]: JSON.stringify(stored) }), PID))!;
    expect(doc.rows.map((r) => r.id)).toEqual(["a", "b"]);
    expect(doc.seq).toBe(12);
    expect(doc.heads).toEqual([]);
    expect(doc.assign).toEqual({});
    expect(doc.trades).toEqual({ off: [], custom: [], label: {}, send: ["mep"] });
    expect(doc.picks).toEqual({ r1: { all: { party: "c1", pkg: "t:gen" } } });
    expect(doc.pk).toEqual({ list: [{ id: "p-00000001" }], fallback: true });
    expect(doc.packUser).toEqual({ a: { add: [{ pkg: "p-00000001" }] } });
    expect(doc.headPack).toEqual({ h: { nature: "s", add: [{ pkg: "t:gen" }] } });
    expect(doc.numbering).toBe("unknown");
  });

  it("upgrades the previous format: contractors, offers, choices and confirmations move to trade packages", async () => {
    const old = {
      v: TENDER_FORMAT_PREVIOUS,
      rows: [{ id: "r1" }, { id: "r2" }],
      assign: { r1: { trade: "conc" } },
      parties: { conc: ["c1"], elec: ["c2"] },
      offers: { c1: { r1: { rate: 10 }, r2: { rate: 5 } } },
      picks: { r1: "c1" },
      applied: { at: "2025-01-01", picks: { r2: "c1" }, qty: null },
      ok: { r1: "conc", r2: 7 },
    };
    const doc = (await loadTender(memoryStore({ [tenderKey(PID)]: JSON.stringify(old) }), PID))!;
    expect(doc.v).toBe(TENDER_FORMAT);
    expect(doc.parties).toEqual({ "t:conc": ["c1"], "t:elec": ["c2"] });
    expect(doc.offers).toEqual({
      c1: { "r1@t:conc": { rate: 10, part: "all", legacy: true }, "r2@t:?": { rate: 5, part: "all", legacy: true } },
    });
    expect(doc.picks).toEqual({ r1: { all: { party: "c1", pkg: "t:conc" } } });
    expect(doc.applied?.picks).toEqual({ r2: { all: { party: "c1", pkg: "t:?" } } });
    expect(doc.ok).toEqual({ r1: "t:conc" });
  });

  it("keeps outside keys as plain keys", async () => {
    const text = '{"v":"tender2","assign":{"__proto__":{"trade":"x"}},"headTrade":{"constructor":"gen"}}';
    const doc = (await loadTender(memoryStore({ [tenderKey(PID)]: text }), PID))!;
    expect(Object.keys(doc.assign)).toEqual(["__proto__"]);
    expect(({} as Record<string, unknown>).trade).toBeUndefined();
    expect(doc.headTrade.constructor).toBe("gen");
  });

  it("refuses to save more than 20 MiB with the size in the message", async () => {
    const store = memoryStore();
    const doc = { ...newTender(), rows: [{ id: "r", text: "x".repeat(TENDER_MAX_BYTES) }] };
    await expect(saveTender(store, PID, doc)).rejects.toMatchObject({ code: "tender_too_large", message: expect.stringContaining("20") });
    expect(store.save).not.toHaveBeenCalled();
  });
});

describe("save queue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves ten changes within the delay once, with the latest document", async () => {
    const store = memoryStore();
    const q = saveQueue(store, PID);
    for (let i = 0; i < 10; i++) {
      q.queue({ ...newTender(), seq: i });
      await vi.advanceTimersByTimeAsync(70);
    }
    expect(q.dirty).toBe(true);
    expect(store.save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(800);
    expect(store.save).toHaveBeenCalledTimes(1);
    expect(JSON.parse(store.save.mock.calls[0][1]).seq).toBe(9);
    expect(q.dirty).toBe(false);
  });

  it("keeps a failed document pending, reports it, and retries it on flush", async () => {
    const store = memoryStore();
    store.save.mockRejectedValueOnce({ code: "io", message: "disk" });
    const onError = vi.fn();
    const q = saveQueue(store, PID, { onError });
    q.queue({ ...newTender(), seq: 4 });
    await vi.advanceTimersByTimeAsync(800);
    expect(onError).toHaveBeenCalledWith({ code: "io", message: "disk" });
    expect(q.dirty).toBe(true);
    await q.flush();
    expect(store.save).toHaveBeenCalledTimes(2);
    expect(JSON.parse(store.save.mock.calls[1][1]).seq).toBe(4);
    expect(q.dirty).toBe(false);
  });

  it("never runs two saves at once and saves in order; a newer document wins over a failed one", async () => {
    const order: number[] = [];
    let release: () => void = () => {};
    let active = 0;
    let most = 0;
    const store = {
      load: vi.fn(),
      save: vi.fn(async (_k: string, json: string) => {
        active++;
        most = Math.max(most, active);
        const seq = JSON.parse(json).seq;
        if (seq === 1) {
          await new Promise<void>((r) => (release = r));
          active--;
          throw new Error("fail");
        }
        order.push(seq);
        active--;
        return null;
      }),
    };
    const q = saveQueue(store, PID, { onError: () => {} });
    q.queue({ ...newTender(), seq: 1 });
    const first = q.flush();
    q.queue({ ...newTender(), seq: 2 });
    const second = q.flush();
    release();
    await first;
    await second;
    expect(most).toBe(1);
    expect(order).toEqual([2]);
    expect(q.dirty).toBe(false);
  });
});
