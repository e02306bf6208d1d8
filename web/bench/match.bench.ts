// matchItems of a 2,000-line bill against 10,000 library items, beside scoring
// every item in turn. Goal: at least 10x faster; the answers are identical
// (the unit tests compare them, ties included).

import { bench, describe } from "vitest";
import { matchItems } from "../src/data/match";
import { matchItemsByScan } from "../src/data/matchReference.testing";
import { bill, library } from "./fixtures";

const items = library(10_000);
const lines = bill(2_000);

let same = true;
for (const l of lines.slice(0, 100)) {
  if (JSON.stringify(matchItems(l.description, l.unit, items)) !== JSON.stringify(matchItemsByScan(l.description, l.unit, items))) same = false;
}
if (!same) throw new Error("the indexed matcher and the scan disagree");

describe("match a 2,000-line bill against 10,000 items", () => {
  bench("indexed matcher", () => {
    for (const l of lines) matchItems(l.description, l.unit, items);
  }, { time: 0, iterations: 3, warmupIterations: 1 });
  bench("every item scored (baseline)", () => {
    for (const l of lines) matchItemsByScan(l.description, l.unit, items);
    // About a minute for one pass: a single one, without warm-up.
  }, { time: 0, iterations: 1, warmupIterations: 0, warmupTime: 0 });
});
