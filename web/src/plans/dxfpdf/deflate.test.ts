import { inflate } from "pako";
import { describe, expect, it } from "vitest";
import type { WorkerLike } from "../../workers/workerLike";
import { DeflatePool, deflateHere, handleDeflate } from "./deflate";

// A worker that runs the real handler on this thread, answering asynchronously; `fail` makes it report an error
// instead of answering its n-th request.
function fakeWorker(log: string[], name: string, fail?: number): WorkerLike {
  const on: Record<string, ((ev: never) => void)[]> = { message: [], error: [] };
  let n = 0;
  return {
    postMessage(m: unknown, transfer?: Transferable[]) {
      const req = m as { id: number; bytes: Uint8Array };
      log.push(`${name}:${req.id}`);
      // what a real worker would take: the buffer is moved, not shared
      expect(transfer?.[0]).toBe(req.bytes.buffer);
      if (++n === fail) {
        queueMicrotask(() => on.error.forEach((cb) => cb({ message: "boom" } as never)));
        return;
      }
      void handleDeflate(req, (r) => on.message.forEach((cb) => cb({ data: r } as never)));
    },
    terminate() {
      log.push(`${name}:end`);
    },
    addEventListener(type, cb) {
      on[type].push(cb as (ev: never) => void);
    },
  };
}

const chunks = Array.from({ length: 7 }, (_, k) => new TextEncoder().encode(`${k} 0 0 1 ${k * 3.5} 12.25 cm\n`.repeat(200 + k * 30)));

describe("compressing page content in workers", () => {
  it("gives the bytes this thread gives, for chunks in flight together, spread over the workers", async () => {
    const log: string[] = [];
    let made = 0;
    const pool = new DeflatePool(2, () => fakeWorker(log, `w${made++}`));
    const got = await Promise.all(chunks.map((c) => pool.deflate(c)));
    const here = await Promise.all(chunks.map((c) => deflateHere(c)));
    expect(got).toEqual(here);
    got.forEach((g, k) => expect(inflate(g)).toEqual(chunks[k]));
    expect(log.filter((l) => l.startsWith("w0:")).length).toBe(4);
    expect(log.filter((l) => l.startsWith("w1:")).length).toBe(3);
    // the chunks handed over stay whole on this side
    chunks.forEach((c) => expect(c.byteLength).toBeGreaterThan(0));
  });

  it("compresses here what a failed worker held, and sends it nothing more", async () => {
    const log: string[] = [];
    let made = 0;
    // the first worker fails on its second chunk
    const pool = new DeflatePool(2, () => {
      const fails = made === 0 ? 2 : undefined;
      return fakeWorker(log, `w${made++}`, fails);
    });
    const got = await Promise.all(chunks.map((c) => pool.deflate(c)));
    got.forEach((g, k) => expect(inflate(g)).toEqual(chunks[k]));
    expect(log).toContain("w0:end");
    const after = await pool.deflate(chunks[0]);
    expect(inflate(after)).toEqual(chunks[0]);
    expect(log.slice(log.indexOf("w0:end")).some((l) => l.startsWith("w0:") && l !== "w0:end")).toBe(false);
  });

  it("compresses on this thread where no worker starts", async () => {
    const pool = new DeflatePool(3, () => {
      throw new Error("no workers here");
    });
    expect(inflate(await pool.deflate(chunks[1]))).toEqual(chunks[1]);
  });
});
