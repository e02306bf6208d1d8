import { describe, expect, it } from "vitest";
import { inSlices } from "./slices";
import { suggestLines } from "./suggest";
import { line } from "./testLines";
import { db, item, price, TODAY } from "./testDb";

describe("work in slices", () => {
  it("pauses once the budget is spent, reports progress and keeps the order", async () => {
    let clock = 0;
    const pauses: number[] = [];
    const progress: number[] = [];
    const out = await inSlices([1, 2, 3, 4, 5], (x, i) => ((clock += 10), x * 10 + i), {
      budgetMs: 25,
      now: () => clock,
      pause: async () => void pauses.push(clock),
      onProgress: (done) => progress.push(done),
    });
    expect(out).toEqual([10, 21, 32, 43, 54]);
    expect(pauses).toEqual([30]);
    expect(progress).toEqual([3, 5]);
  });

  it("stops when aborted", async () => {
    const ctl = new AbortController();
    const out = await inSlices([1, 2, 3], (x) => (x === 2 && ctl.abort(), x), { signal: ctl.signal });
    expect(out).toEqual([1, 2]);
  });

  it("suggests for the unpriced lines of a bill only", async () => {
    const d = db([item("a", "دهان جدران داخلي")], [price("a", "materials", 12)]);
    const lines = [line({}, { description: "دهان جدران داخلي" }), line({ labor: 1 }, { description: "دهان جدران داخلي" })];
    const found = await suggestLines(lines, d, "الرياض", { today: TODAY });
    expect([...found.keys()]).toEqual([lines[0].id]);
    expect(found.get(lines[0].id)?.rates.materials).toBe(12);
  });
});
