import { describe, expect, it } from "vitest";
import { newTender, type TenderDoc } from "../store";
import { emptyHistory, record, redo, tradeChanges, undo, undoKey, UNDO_LIMIT, type History } from "./undo";

const withTrade = (d: TenderDoc, n: number): TenderDoc => ({ ...d, assign: { r: { trade: `t${n}`, src: "user" } } });

describe("undo of the split screen", () => {
  it("reaches back 50 changes after 60, and a new change clears redo", () => {
    let d = withTrade(newTender(), 0);
    let h: History = emptyHistory();
    for (let n = 1; n <= 60; n++) {
      h = record(h, d);
      d = withTrade(d, n);
    }
    expect(h.past).toHaveLength(UNDO_LIMIT);
    let steps = 0;
    for (let r = undo(h, d); r; r = undo(h, d)) {
      ({ history: h, doc: d } = r);
      steps++;
    }
    expect(steps).toBe(50);
    expect(d.assign.r.trade).toBe("t10");
    const back = redo(h, d)!;
    expect(back.doc.assign.r.trade).toBe("t11");
    const after = record(back.history, back.doc);
    expect(after.future).toEqual([]);
  });

  it("restores the contractors' send list and confirmations but keeps a package exported meanwhile", () => {
    const before: TenderDoc = { ...newTender(), ok: { a: "t:conc" }, trades: { off: [], custom: [], label: {}, send: ["gen"] }, pk: { list: [], fallback: true } };
    const h = record(emptyHistory(), before);
    const sentPack = { id: "p-1", code: "P-07", name: "حزمة", scope: "si", trades: ["conc"], sent: true };
    const now: TenderDoc = { ...before, ok: undefined, trades: { off: [], custom: [], label: {} }, pk: { list: [sentPack], fallback: true } };
    delete now.ok;
    const r = undo(h, now)!;
    expect(r.doc.ok).toEqual({ a: "t:conc" });
    expect(r.doc.trades.send).toEqual(["gen"]);
    expect(r.doc.pk?.list).toEqual([sentPack]);
  });

  it.each([
    [{ key: "z", ctrlKey: true, metaKey: false, shiftKey: false, target: null }, false, "undo"],
    [{ key: "z", ctrlKey: false, metaKey: true, shiftKey: false, target: null }, false, "undo"],
    [{ key: "Z", ctrlKey: true, metaKey: false, shiftKey: true, target: null }, false, "redo"],
    [{ key: "y", ctrlKey: true, metaKey: false, shiftKey: false, target: null }, false, "redo"],
    [{ key: "z", ctrlKey: true, metaKey: false, shiftKey: false, target: { tagName: "input" } }, false, null],
    [{ key: "z", ctrlKey: true, metaKey: false, shiftKey: false, target: { tagName: "DIV", isContentEditable: true } }, false, null],
    [{ key: "z", ctrlKey: true, metaKey: false, shiftKey: false, target: null }, true, null],
    [{ key: "z", ctrlKey: false, metaKey: false, shiftKey: false, target: null }, false, null],
  ])("keys %j with a dialog %s: %s", (e, dialog, want) => {
    expect(undoKey(e, dialog)).toBe(want);
  });

  it("tells the trade changes for the learned map", () => {
    expect(tradeChanges({ a: { trade: "x" }, b: { trade: "y" } }, { a: { trade: "x" }, b: { trade: null }, c: { trade: "z" } })).toEqual([
      { id: "b", from: "y", to: null }, { id: "c", from: null, to: "z" },
    ]);
  });
});
