import { describe, expect, it } from "vitest";
import { projectTotals } from "../src/pricing/totals";
import { suggestLines } from "../src/pricing/suggest";
import { matchItems } from "../src/data/match";
import { matchItemsByScan } from "../src/data/matchReference.testing";
import { bill, library, median, timeRuns } from "../src/pricing/benchData.testing";
import { SETTINGS } from "../src/pricing/testLines";
import type { CompanyDb, Project } from "../src/pricing/model";

function report(name: string, figures: Record<string, number | string>) {
  console.log(`${name}: ${Object.entries(figures).map(([k, v]) => `${k} ${typeof v === "number" ? v.toFixed(2) : v}`).join(", ")}`);
}

describe("projectTotals grows linearly", () => {
  it("100,000 lines take at most 11 times 10,000 lines (medians)", () => {
    const all = bill(100_000);
    const small: Project = { id: "s", name: "s", lines: all.slice(0, 10_000) };
    const large: Project = { id: "l", name: "l", lines: all };
    timeRuns(5, () => projectTotals(small, SETTINGS)); // warm-up
    timeRuns(2, () => projectTotals(large, SETTINGS));
    // Interleaved rounds, so that both sizes meet the same machine load.
    const smallRuns: number[] = [];
    const largeRuns: number[] = [];
    for (let round = 0; round < 15; round++) {
      smallRuns.push(...timeRuns(3, () => projectTotals(small, SETTINGS)));
      largeRuns.push(...timeRuns(1, () => projectTotals(large, SETTINGS)));
    }
    const t10 = median(smallRuns);
    const t100 = median(largeRuns);
    const ratio = t100 / t10;
    report("projectTotals", { "10k ms": t10, "100k ms": t100, ratio, floor: "<= 11" });
    expect(ratio).toBeLessThanOrEqual(11);
  });
});

describe("matching a bill against the library", () => {
  const { items, prices } = library(5_000);
  const lines = bill(2_000, 7, false);

  it("the token index gives the brute-force results at least 10 times faster", () => {
    const byIndex = () => lines.map((l) => matchItems(l.description, l.unit, items, 5));
    const byScan = () => lines.map((l) => matchItemsByScan(l.description, l.unit, items, 5));
    byIndex();
    const a = byIndex().map((ms) => ms.map((m) => [m.item.id, m.score]));
    const b = byScan().map((ms) => ms.map((m) => [m.item.id, m.score]));
    expect(a).toEqual(b);
    const tIndex = median(timeRuns(5, byIndex));
    const tScan = median(timeRuns(3, byScan));
    const speedup = tScan / tIndex;
    report("match 2000 x 5000", { "index ms": tIndex, "scan ms": tScan, speedup, floor: ">= 10" });
    expect(speedup).toBeGreaterThanOrEqual(10);
  });

  it("suggesting for the whole bill never blocks the main thread over 50 ms", async () => {
    const db: Pick<CompanyDb, "items" | "prices" | "resources" | "settings"> = { items, prices, resources: [], settings: SETTINGS };
    let longest = 0;
    let sliceStart = performance.now();
    const t0 = sliceStart;
    const found = await suggestLines(lines, db, "الرياض", {
      pause: async () => {
        longest = Math.max(longest, performance.now() - sliceStart);
        await new Promise((r) => setTimeout(r, 0));
        sliceStart = performance.now();
      },
    });
    longest = Math.max(longest, performance.now() - sliceStart);
    report("suggest 2000 lines", { "total ms": performance.now() - t0, "longest slice ms": longest, suggested: found.size, floor: "<= 50" });
    expect(found.size).toBeGreaterThan(0);
    expect(longest).toBeLessThanOrEqual(50);
  });
});
