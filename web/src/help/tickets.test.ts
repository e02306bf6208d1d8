import { describe, expect, it, vi } from "vitest";
import { createTicketStore, POLL_MS } from "./tickets";

const fail = (code: string) => ({ code, message: "x", status: 0 });
const LIST = {
  tickets: [
    { id: "BRS-1", type: "help", status: "answered", unread: true, message: "q", replies: [{ by: "support", at: "t", text: "a" }] },
    { id: "BRS-2", type: "odd", status: "new", unread: true, message: "q2" },
  ],
};

function setup(tickets: () => Promise<unknown>) {
  const api = { tickets: vi.fn(tickets), ticketRead: vi.fn(async () => { throw fail("offline"); }), ticketReply: vi.fn(async () => undefined) };
  const timers = { every: vi.fn(() => 7), stop: vi.fn() };
  return { api, timers, store: createTicketStore(api, timers) };
}

describe("ticket store", () => {
  it("counts unread tickets when the service gives no total, and prefers its total", async () => {
    const { store } = setup(async () => LIST);
    await store.refresh();
    expect(store.get()).toMatchObject({ available: true, unread: 2 });
    const other = setup(async () => ({ ...LIST, unread_total: 5 })).store;
    await other.refresh();
    expect(other.get().unread).toBe(5);
  });

  it("a refresh asked while one runs joins it", async () => {
    const { api, store } = setup(async () => LIST);
    await Promise.all([store.refresh(), store.refresh()]);
    expect(api.tickets).toHaveBeenCalledTimes(1);
  });

  it("a failure keeps a listed store, except the no-tickets code; a never-listed store becomes unavailable", async () => {
    const answers = [LIST, fail("offline"), fail("not_found")];
    const { store } = setup(async () => { const a = answers.shift(); if (a && "code" in a) throw a; return a; });
    await store.refresh();
    await store.refresh();
    expect(store.get()).toMatchObject({ available: true, unread: 2 });
    await store.refresh();
    expect(store.get()).toEqual({ available: false, list: [], unread: 0 });
    const fresh = setup(async () => { throw fail("offline"); }).store;
    await fresh.refresh();
    expect(fresh.get().available).toBe(false);
  });

  it("opening an unread ticket lowers the count at once, even when the read request fails", async () => {
    const { api, store } = setup(async () => LIST);
    await store.refresh();
    store.markRead("BRS-1");
    expect(store.get().unread).toBe(1);
    expect(store.get().list[0].unread).toBe(false);
    store.markRead("BRS-1");
    expect(store.get().unread).toBe(1);
    expect(api.ticketRead).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    expect(store.get().unread).toBe(1);
  });

  it("polls only while a polling subscriber is there", () => {
    const { api, timers, store } = setup(async () => LIST);
    const plain = store.subscribe(() => undefined);
    expect(timers.every).not.toHaveBeenCalled();
    const a = store.subscribe(() => undefined, true);
    const b = store.subscribe(() => undefined, true);
    expect(timers.every).toHaveBeenCalledTimes(1);
    expect(timers.every).toHaveBeenCalledWith(expect.any(Function), POLL_MS);
    expect(api.tickets).toHaveBeenCalledTimes(1);
    a();
    expect(timers.stop).not.toHaveBeenCalled();
    b();
    expect(timers.stop).toHaveBeenCalledWith(7);
    plain();
  });

  it("a reply sends the trimmed text and refreshes", async () => {
    const { api, store } = setup(async () => LIST);
    await store.reply("BRS-1", "  شكراً  ");
    expect(api.ticketReply).toHaveBeenCalledWith("BRS-1", "شكراً", expect.stringMatching(/^(ar|en)$/));
    expect(api.tickets).toHaveBeenCalledTimes(1);
  });
});
