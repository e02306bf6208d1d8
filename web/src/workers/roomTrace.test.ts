import { describe, expect, it } from "vitest";
import { handleRoomMessage, type TraceReply } from "./roomTrace";
import { PageStore } from "../plans/rooms/trace";
import { RoomTracer, type WorkerLike } from "../plans/rooms/tracer";
import { at, box, planGeometry, type M } from "../plans/rooms/testPlans";

const lines: M[] = [...box(0, 0, 7, 4), [4, 0, 4, 1.5], [4, 2.4, 4, 4]];
const geo = planGeometry(lines);

function run(store: PageStore, msg: unknown) {
  const out: TraceReply[] = [];
  handleRoomMessage(store, structuredClone(msg) as never, (m) => out.push(structuredClone(m)));
  return out;
}

// Runs the real handler behind a message channel, the way the worker does, and records what it receives.
class FakeWorker implements WorkerLike {
  store = new PageStore(4);
  got: { kind: string; req?: number }[] = [];
  hold = false;
  held: (() => void)[] = [];
  terminated = false;
  private cbs: Record<string, ((ev: MessageEvent | ErrorEvent) => void)[]> = { message: [], error: [] };
  postMessage(m: unknown) {
    const msg = structuredClone(m) as { kind: string; req?: number };
    this.got.push({ kind: msg.kind, req: msg.req });
    const go = () => handleRoomMessage(this.store, msg as never, (r) => this.cbs.message.forEach((cb) => cb({ data: structuredClone(r) } as MessageEvent)));
    if (this.hold && msg.kind === "trace") this.held.push(go);
    else setTimeout(go, 0);
  }
  terminate() { this.terminated = true; }
  addEventListener(type: "message" | "error", cb: (ev: MessageEvent | ErrorEvent) => void) { this.cbs[type].push(cb); }
  fail() { this.cbs.error.forEach((cb) => cb({} as ErrorEvent)); }
}

const job = (page = "d:1", x = 2) => ({ page, geo, scale: 100, n: 1, clicks: at(x, 2) });

describe("room-tracing worker messages", { timeout: 30_000 }, () => {
  it("stores and traces a sheet of 300,000 segments", () => {
    // the rooms' walls drawn in 2.5 cm pieces, as some drawing programs export them
    const pieces: M[] = [];
    const rooms: M[] = [];
    for (let x = 0; x < 120; x += 4) for (let y = 0; y < 60; y += 3) rooms.push(...box(x, y, x + 4, y + 3, [[0, x + 1, x + 1.9]]));
    for (const [a, b, c, d] of rooms) {
      const n = Math.max(1, Math.round(Math.hypot(c - a, d - b) / 0.025));
      for (let k = 0; k < n; k++) pieces.push([a + ((c - a) * k) / n, b + ((d - b) * k) / n, a + ((c - a) * (k + 1)) / n, b + ((d - b) * (k + 1)) / n]);
    }
    expect(pieces.length).toBeGreaterThan(300_000);
    const store = new PageStore(4);
    const heavy = { ...planGeometry(pieces, { size: 3400 }), ph: 2400 };
    run(store, { kind: "page", page: "a0", geo: heavy });
    const [reply] = run(store, { kind: "trace", req: 1, page: "a0", scale: 100, n: 1, clicks: at(14, 10.5) });
    expect(reply).toMatchObject({ req: 1, result: { page: 1 } });
    expect((reply as { result: { area: number } }).result.area).toBeGreaterThan(10);
  });

  it("answers a trace on a stored page; an unknown page answers an error at once", () => {
    const store = new PageStore(4);
    expect(run(store, { kind: "trace", req: 1, page: "p", scale: 100, n: 1, clicks: at(2, 2) })).toEqual([{ req: 1, error: "unknown page" }]);
    expect(run(store, { kind: "page", page: "p", geo })).toEqual([]);
    const [r] = run(store, { kind: "trace", req: 2, page: "p", scale: 100, n: 1, clicks: [at(2, 2)] });
    expect(r).toMatchObject({ req: 2, result: { page: 1, scale: 100, gap: 1 } });
  });

  it.each([
    ["a seed without coordinates", { clicks: { x: "a" } }],
    ["no scale", { scale: 0 }],
    ["a separator of three numbers", { seps: [[1, 2, 3]] }],
  ])("refuses %s", (_, bad) => {
    const store = new PageStore(4);
    run(store, { kind: "page", page: "p", geo });
    expect(run(store, { kind: "trace", req: 3, page: "p", scale: 100, n: 1, clicks: at(2, 2), ...bad })).toEqual([{ req: 3, error: "bad request" }]);
  });

  it("a fifth page evicts the least recently used; tracing on it answers an error", () => {
    const store = new PageStore(4);
    for (const p of ["a", "b", "c", "d"]) run(store, { kind: "page", page: p, geo });
    run(store, { kind: "trace", req: 1, page: "a", scale: 100, n: 1, clicks: at(2, 2) });
    run(store, { kind: "page", page: "e", geo });
    expect(run(store, { kind: "trace", req: 2, page: "b", scale: 100, n: 1, clicks: at(2, 2) })).toEqual([{ req: 2, error: "unknown page" }]);
    expect(run(store, { kind: "trace", req: 3, page: "a", scale: 100, n: 1, clicks: at(2, 2) })[0]).toHaveProperty("result");
  });
});

describe("room tracer client", { timeout: 30_000 }, () => {
  it("sends a page once, then only traces, one at a time in order; the worker gives the fallback's result", async () => {
    const w = new FakeWorker();
    const t = new RoomTracer(() => w);
    const [a, b] = await Promise.all([t.trace(job("d:1", 2)), t.trace(job("d:1", 5.5))]);
    expect(w.got).toEqual([{ kind: "page" }, { kind: "trace", req: 1 }, { kind: "trace", req: 2 }]);
    expect(a).toEqual(new RoomTracer(() => null).runHere(job("d:1", 2)));
    expect(b).not.toEqual(a);
  });

  it("an abort drops a queued request, and ends the worker when it is running", async () => {
    const w = new FakeWorker();
    w.hold = true;
    const t = new RoomTracer(() => w);
    const first = new AbortController(), second = new AbortController();
    const p1 = t.trace({ ...job(), signal: first.signal });
    const p2 = t.trace({ ...job(), signal: second.signal });
    second.abort();
    await expect(p2).rejects.toMatchObject({ name: "AbortError" });
    expect(w.got.filter((m) => m.kind === "trace")).toHaveLength(1);
    first.abort();
    await expect(p1).rejects.toMatchObject({ name: "AbortError" });
    expect(w.terminated).toBe(true);
  });

  it("a worker that fails sends the running and every later request to this thread", async () => {
    const w = new FakeWorker();
    w.hold = true;
    let made = 0;
    const t = new RoomTracer(() => (made++, w));
    const p = t.trace(job());
    await new Promise((r) => setTimeout(r, 0));
    w.fail();
    expect(await p).toMatchObject({ gap: 1 });
    expect(await t.trace(job())).toMatchObject({ gap: 1 });
    expect(made).toBe(1);
  });

  it("a worker that cannot start means this thread, with the same answer", async () => {
    const t = new RoomTracer(() => { throw new Error("no workers"); });
    expect(await t.trace(job())).toEqual(t.runHere(job()));
  });
});
