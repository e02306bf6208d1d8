// Latency of a store action that edits one line, on company trees of 1, 10 and
// 50 MB, beside the same edit made on a deep copy of the whole tree. Goal: the
// 50 MB edit costs at most twice the 1 MB edit.

import { bench, describe } from "vitest";
import { saveLine } from "../src/data/actions";
import type { CompanyDb } from "../src/data/model";
import { current, load, resetForTests } from "../src/data/store";
import { memoryBackend } from "../src/data/testing";
import { companyOf } from "./fixtures";

const trees = new Map<number, CompanyDb>();
let loaded = 0;

async function ensure(mb: number): Promise<void> {
  if (loaded === mb) return;
  if (!trees.has(mb)) trees.set(mb, companyOf(mb));
  resetForTests();
  const backend = memoryBackend();
  backend.load = async () => trees.get(mb)!;
  backend.save = async () => undefined;
  await load(backend);
  loaded = mb;
}

let n = 0;
function editOneLine(): void {
  const db = current();
  const p = db.projects[Math.floor(db.projects.length / 2)]!;
  const line = p.lines[100]!;
  saveLine(p.id, { ...line, qty: ++n });
}

function editOnDeepCopy(): void {
  const copy = structuredClone(current());
  const p = copy.projects[Math.floor(copy.projects.length / 2)]!;
  p.lines[100] = { ...p.lines[100]!, qty: ++n };
}

// Side by side, so the run prints how much slower the 50 MB edit is than the 1 MB one.
describe("edit one line by company size", () => {
  for (const mb of [1, 10, 50]) bench(`store action (${mb} MB)`, editOneLine, { setup: () => ensure(mb), time: 1000 });
});

for (const mb of [1, 10, 50]) {
  describe(`edit one line, ${mb} MB company, beside a deep copy`, () => {
    bench(`store action (${mb} MB)`, editOneLine, { setup: () => ensure(mb), time: 500 });
    bench(`deep copy of the tree (${mb} MB, baseline)`, editOnDeepCopy, { setup: () => ensure(mb), time: 0, iterations: 3, warmupIterations: 1 });
  });
}
