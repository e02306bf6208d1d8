import { describe, expect, it } from "vitest";
import type { Meas } from "./document";
import { History, type Undoable } from "./history";

const m = (id: string, name = id, extra: object = {}): Meas => ({ id, name, ...extra });
const state = (meas: Meas[], more: Partial<Undoable> = {}): Undoable => ({ meas, drop: [], dims: [], seps: [], hidden: [], chidden: [], tkeep: [], ...more });

describe("the undo history", () => {
  it("keeps the last 60 of 61 changes", () => {
    const h = new History();
    for (let i = 0; i <= 60; i++) h.record({ kind: "m", meas: [m(`m${i}`)] }, { at: i * 1000 });
    expect(h.size).toBe(60);
    let now = state([m("current")]);
    let last: Meas[] = [];
    for (let move = h.undo(now); move; move = h.undo(now)) {
      if (move.step.kind === "m") last = move.step.meas;
      now = state(move.step.kind === "m" ? move.step.meas : now.meas);
    }
    // The oldest change (m0) was dropped.
    expect(last.map((x) => x.id)).toEqual(["m1"]);
  });

  it("joins typed edits within 700 ms that keep the item count", () => {
    const h = new History();
    h.record({ kind: "m", meas: [m("a", "ب")] }, { at: 0, typed: true, countAfter: 1 });
    h.record({ kind: "m", meas: [m("a", "با")] }, { at: 300, typed: true, countAfter: 1 });
    h.record({ kind: "m", meas: [m("a", "باب")] }, { at: 1200, typed: true, countAfter: 1 });
    expect(h.size).toBe(2);
  });

  it("names the item an undo brought back, removed or changed, and redoes", () => {
    const h = new History();
    h.record({ kind: "m", meas: [m("a", "جدار")] }, { at: 0 });
    const removed = h.undo(state([]));
    expect(removed?.notice).toContain("جدار");
    expect(removed?.notice.startsWith("أُعيد")).toBe(true);
    const again = h.redo(state([m("a", "جدار")]));
    expect(again?.notice).toBe("تمت إعادة الخطوة.");
    expect(again?.step).toEqual({ kind: "m", meas: [] });

    const h2 = new History();
    h2.record({ kind: "m", meas: [] }, { at: 0 });
    expect(h2.undo(state([m("b", "عمود")]))?.notice).toContain("أُزيل البند «عمود»");
    const h3 = new History();
    h3.record({ kind: "m", meas: [m("c", "بلاط", { qty: 1 })] }, { at: 0 });
    expect(h3.undo(state([m("c", "بلاط", { qty: 2 })]))?.notice).toContain("«بلاط»");
  });

  it("skips steps equal to the current list; an annotation step has its own notice; a new step clears redo", () => {
    const h = new History();
    h.record({ kind: "a", dims: [{ page: 1 }], seps: [] }, { at: 0 });
    h.record({ kind: "m", meas: [m("x")] }, { at: 1000 });
    const move = h.undo(state([m("x")]));
    expect(move?.step.kind).toBe("a");
    expect(move?.notice).toBe("تم التراجع عن آخر بُعد أو خط فاصل.");
    expect(h.canRedo).toBe(true);
    h.record({ kind: "v", hidden: [], chidden: [], tkeep: [] }, { at: 5000 });
    expect(h.canRedo).toBe(false);
  });

  it("a deleted sheet is its own step: undo brings the sheet and its items back, redo deletes them again", () => {
    const h = new History();
    h.record({ kind: "m", meas: [] }, { at: 0 });
    // Deleting sheet 2 took item "b" with it.
    h.record({ kind: "m", meas: [m("a"), m("b")], drop: [] }, { at: 1000 });
    const move = h.undo(state([m("a")], { drop: [2] }));
    expect(move?.step).toEqual({ kind: "m", meas: [m("a"), m("b")], drop: [] });
    const again = h.redo(state([m("a"), m("b")]));
    expect(again?.step).toEqual({ kind: "m", meas: [m("a")], drop: [2] });
    // Deleting an empty sheet changes no item and is still undone.
    const h2 = new History();
    h2.record({ kind: "m", meas: [m("a")] }, { at: 0 });
    h2.record({ kind: "m", meas: [m("a"), m("b")], drop: [] }, { at: 1000 });
    expect(h2.undo(state([m("a"), m("b")], { drop: [3] }))?.notice).toBe("أُرجعت اللوحات المحذوفة كما كانت.");
  });
});
