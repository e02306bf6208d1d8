import { describe, expect, it } from "vitest";
import { appendNew, applyCodeDefinition, kindOfUnit, listenTakeoffAdd, resultsToMeas, sendTakeoffAdd } from "./events";
import { memoryTakeoffs } from "./testing";

const KEY = "c".repeat(64);

describe("measurements from other screens", () => {
  it.each([
    ["m2", "area"], [" M² ", "area"], ["م.ط", "length"], ["مط", "length"], ["LM", "length"], ["m", "length"],
    ["نقطة", "count"], ["Each", "count"], ["كجم", null], ["", null], [7, null],
  ])("unit %s gives %s", (unit, kind) => {
    expect(kindOfUnit(unit)).toBe(kind);
  });

  it("converts positions from page fractions to points and skips held and unknown rows", () => {
    const size = () => ({ width: 600, height: 300 });
    const out = resultsToMeas([
      { aiKey: "k1", name: "باب", unit: "عدد", qty: 2, shapes: [{ pt: [0.5, 0.5] }, { box: [0, 0, 0.2, 0.2] }] },
      { aiKey: "k2", name: "بلاط", unit: "m2", shapes: [{ box: [0, 0, 0.5, 0.5] }, { poly: [[0, 0], [1, 0], [1, 1]] }] },
      { aiKey: "k3", name: "حديد", unit: "كجم" },
      { aiKey: "k4", name: "ماسورة", unit: "م.ط", shapes: [{ poly: [[0, 0], [1, 0]] }] },
      { aiKey: "old", name: "قديم", unit: "عدد" },
    ], size, [{ id: "m0", aiKey: "old" }], 1000);
    expect(out.map((m) => [m.aiKey, m.kind])).toEqual([["k1", "count"], ["k2", "area"], ["k4", "length"]]);
    expect(out[0]).toMatchObject({ named: "ai", pending: true, aiQty: 2, hits: [{ page: 1, cx: 300, cy: 150, box: [298, 148, 302, 152] }, { cx: 60, cy: 30 }] });
    expect(out[1]!.areas).toEqual([{ page: 1, poly: [[0, 0], [300, 0], [300, 150], [0, 150]] }, { page: 1, poly: [[0, 0], [600, 0], [600, 300]] }]);
    expect(out[2]!.lines).toEqual([{ page: 1, pts: [[0, 0], [600, 0], [0, 0]] }]);
    expect(new Set(out.map((m) => m.id)).size).toBe(3);
  });

  it("an open workspace takes records for its key; otherwise the sender adds them to the stored document", async () => {
    const target = new EventTarget();
    const t = memoryTakeoffs({ [KEY]: JSON.stringify({ v: 1, meas: [{ id: "a", aiKey: "k1" }], scales: { "1": 50 }, hidden: ["L"] }) });
    const taken: unknown[] = [];
    const stop = listenTakeoffAdd(KEY, (m) => taken.push(...m), target);
    expect(await sendTakeoffAdd(t, KEY, [{ id: "b", aiKey: "k2" }], { target })).toBe("workspace");
    expect(taken).toEqual([{ id: "b", aiKey: "k2" }]);
    expect(t.saves).toHaveLength(0);
    stop();
    expect(await sendTakeoffAdd(t, KEY, [{ id: "c", aiKey: "k1" }, { id: "d", aiKey: "k3" }], { target, now: 9 })).toBe("stored");
    const doc = JSON.parse(t.docs.get(KEY)!);
    expect(doc).toMatchObject({ v: 1, scales: { "1": 50 }, hidden: ["L"], saved_at: 9 });
    expect(doc.meas.map((m: { id: string }) => m.id)).toEqual(["a", "d"]);
    expect(await sendTakeoffAdd(t, "d".repeat(64), [{ id: "e" }], { target, now: 1 })).toBe("stored");
    expect(JSON.parse(t.docs.get("d".repeat(64))!)).toEqual({ v: 1, scales: {}, meas: [{ id: "e" }], saved_at: 1 });
  });

  it("applies a code definition to items of that code, trimmed and in any case", () => {
    const { meas, changed } = applyCodeDefinition(
      [{ id: "1", code: " d1 " }, { id: "2", code: "D1", desc: "باب", color: "#111111" }, { id: "3", code: "D2" }],
      "D1", { desc: "باب", color: "#111111" },
    );
    expect(changed).toBe(1);
    expect(meas[0]).toMatchObject({ desc: "باب", color: "#111111" });
    expect(appendNew([{ id: "x", aiKey: "a" }], [{ id: "y", aiKey: "a" }, { id: "z" }]).map((m) => m.id)).toEqual(["x", "z"]);
  });
});
