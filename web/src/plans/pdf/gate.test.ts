import { describe, expect, it } from "vitest";
import { gated } from "./render";

describe("render batches", () => {
  it("run one after the other, and a failed one does not stop the next", async () => {
    const log: string[] = [];
    let release!: () => void;
    const first = gated(() => new Promise<void>((r) => { log.push("a starts"); release = () => { log.push("a ends"); r(); }; }));
    const failing = gated(async () => { log.push("b runs"); throw new Error("unreadable page"); });
    const third = gated(async () => { log.push("c runs"); return 3; });
    // b and c wait for a
    await new Promise((r) => setTimeout(r, 0));
    expect(log).toEqual(["a starts"]);
    release();
    await first;
    await expect(failing).rejects.toThrow("unreadable page");
    expect(await third).toBe(3);
    expect(log).toEqual(["a starts", "a ends", "b runs", "c runs"]);
  });
});
