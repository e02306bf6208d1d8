import { describe, expect, it } from "vitest";
import { projectPart } from "./keys";
import { trashOrphanTakeoffs } from "./orphans";

describe("orphaned take-offs", () => {
  it("trashes only per-project documents whose project is gone", async () => {
    const kept = "a".repeat(32) + projectPart("p1");
    const tender = "f".repeat(32) + projectPart("p2");
    const gone = "b".repeat(32) + projectPart("deleted");
    const legacy = "c".repeat(32);
    const trashed: string[][] = [];
    const n = await trashOrphanTakeoffs({
      list: async () => [kept, tender, gone, legacy],
      trash: async (keys) => (trashed.push(keys), keys.length),
    }, ["p1", "p2"]);
    expect(n).toBe(1);
    expect(trashed).toEqual([[gone]]);
  });
});
