import { describe, expect, it } from "vitest";
import { acceptAll, acceptFresh, acceptSuggested, addBlankLine, canStep, handOver, deleteLines, dropLine, moveToDivision, resolveQuery, restoreDeleted, stepLine, typedQty } from "./boqActions";
import type { Line } from "./model";
import { line, project } from "./testLines";

const ids = (ls: readonly Line[]) => ls.map((l) => l.id);
const bill = () =>
  project([
    line({}, { id: "a", division: "structural" }),
    line({}, { id: "b", division: "finishes" }),
    line({}, { id: "c", division: "structural" }),
    line({}, { id: "d", division: "finishes", noDiv: true, fresh: true }),
  ]);

describe("editing the bill", () => {
  it("steps a line over its neighbour of the same division only", () => {
    const p = bill();
    expect(ids(stepLine(p, "c", -1).lines)).toEqual(["c", "b", "a", "d"]);
    expect(stepLine(p, "a", -1)).toBe(p);
    expect([canStep(p, "a", -1), canStep(p, "a", 1), canStep(p, "d", 1), canStep(p, "d", -1)]).toEqual([false, true, false, true]);
  });

  it("drops a line before another (taking its division) or at the end of a division", () => {
    const onLine = dropLine(bill(), "a", { lineId: "d" });
    expect(ids(onLine.lines)).toEqual(["b", "c", "a", "d"]);
    expect(onLine.lines[2].division).toBe("finishes");
    const onDiv = dropLine(bill(), "b", { division: "structural" });
    expect(ids(onDiv.lines)).toEqual(["a", "c", "b", "d"]);
    expect(onDiv.lines[2].division).toBe("structural");
    expect(ids(dropLine(bill(), "a", { division: "site" }).lines)).toEqual(["b", "c", "d", "a"]);
  });

  it("moves lines to a division and accepts fresh and suggested lines", () => {
    const moved = moveToDivision(bill(), new Set(["d"]), "electrical");
    expect(moved.lines[3]).toMatchObject({ division: "electrical" });
    expect(moved.lines[3].noDiv).toBeUndefined();
    const p = project([line({}, { suggested: true }), line({}, { fresh: true, noDiv: true }), line({}, { qtyQuery: "؟" })]);
    expect(acceptSuggested(p).lines.some((l) => l.suggested)).toBe(false);
    expect(acceptFresh(p).lines.some((l) => l.fresh || l.noDiv)).toBe(false);
    expect(resolveQuery(p, p.lines[2].id).lines[2].qtyQuery).toBeUndefined();
  });

  it("deletes and restores through the project", () => {
    const { project: left, removed } = deleteLines(bill(), new Set(["b", "c"]));
    expect(ids(left.lines)).toEqual(["a", "d"]);
    expect(ids(restoreDeleted(left, removed).lines)).toEqual(["a", "b", "c", "d"]);
  });

  it("makes a pending line a normal one when a quantity above 0 is typed", () => {
    const l = line({}, { qty: 0, qtyPending: true });
    expect(typedQty(l, 5)).toMatchObject({ qty: 5 });
    expect(typedQty(l, 5).qtyPending).toBeUndefined();
    expect(typedQty(l, 0).qtyPending).toBe(true);
  });
});

describe("handing the quantities over", () => {
  const now = new Date("2026-12-31T09:00:00Z");

  it("snapshots the lines, counts them, and records the difference to the last hand-over", () => {
    const [first, n] = handOver(bill(), now);
    expect(n).toBe(4);
    expect(first.qtyStage).toMatchObject({ status: "ready", version: 1, handedAt: now.toISOString() });
    expect(first.qtyStage?.lastDiff).toBeUndefined();
    const edited = { ...first, qtyStage: { ...first.qtyStage!, status: "draft" as const } };
    edited.lines = [...first.lines.filter((l) => l.id !== "b").map((l) => (l.id === "a" ? { ...l, qty: 9 } : l)), line({}, { id: "z" })];
    const [second] = handOver(edited, now);
    expect(second.qtyStage?.version).toBe(2);
    expect(second.qtyStage?.lastDiff).toEqual({
      added: ["z"],
      removed: [expect.objectContaining({ id: "b" })],
      changed: [{ id: "a", from: 1, to: 9 }],
    });
  });

  it("adds a blank line in the last line's division and accepts chosen lines in bulk", () => {
    const p = addBlankLine(bill(), "n");
    expect(p.lines[4]).toMatchObject({ id: "n", division: "finishes", qty: 0, description: "" });
    const accepted = acceptAll(project([line({}, { id: "s", suggested: true, fresh: true }), line({}, { id: "t", suggested: true })]), new Set(["s"]));
    expect(accepted.lines.map((l) => [l.suggested, l.fresh])).toEqual([[undefined, undefined], [true, undefined]]);
  });
});
