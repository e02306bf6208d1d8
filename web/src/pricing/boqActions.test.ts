import { describe, expect, it } from "vitest";
import { blankLine, canStep, restoreDeleted, typedQty } from "./boqActions";
import { removeLines } from "./boqUndo";
import { line, project } from "./testLines";

const bill = () =>
  project([
    line({}, { id: "a", division: "structural" }),
    line({}, { id: "b", division: "finishes" }),
    line({}, { id: "c", division: "structural", srcKey: "tk:k:1" }),
    line({}, { id: "d", division: "finishes" }),
  ]);

describe("the editor's own line rules", () => {
  it("steps only over a neighbour of the same division", () => {
    const p = bill();
    expect([canStep(p, "a", -1), canStep(p, "a", 1), canStep(p, "d", 1), canStep(p, "d", -1)]).toEqual([false, true, false, true]);
  });

  it("undoes a delete beside the neighbours and takes the take-off key off the skipped list", () => {
    const p = bill();
    const { lines, removed } = removeLines(p.lines, new Set(["b", "c"]));
    const after = { ...p, lines, tkSkip: ["tk:k:1", "tk:other:2"] };
    const back = restoreDeleted(after, removed);
    expect(back.lines.map((l) => l.id)).toEqual(["a", "b", "c", "d"]);
    expect(back.tkSkip).toEqual(["tk:other:2"]);
  });

  it("makes a pending line a normal one when a quantity above 0 is typed, and adds blank lines to the last division", () => {
    const l = line({}, { qty: 0, qtyPending: true });
    expect(typedQty(l, 5)).toMatchObject({ qty: 5 });
    expect(typedQty(l, 5).qtyPending).toBeUndefined();
    expect(typedQty(l, 0).qtyPending).toBe(true);
    expect(blankLine(bill(), "n")).toMatchObject({ id: "n", division: "finishes", qty: 0, description: "" });
  });
});
