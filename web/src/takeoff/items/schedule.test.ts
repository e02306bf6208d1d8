import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { openingSizeOf } from "./quantity";
import { applyRows, mergeSchedule, nothingNew, usableRows } from "./schedule";

describe("sizes from a schedule", () => {
  const rows = usableRows([
    { code: "D1", w: 0.95, h: 2.2, desc: "باب خشب" },
    { code: "F2", w: 1.8, h: 1.6, d: 0.6 },
    { code: "W9", w: 1.2, h: 1.5 },
    { code: "", w: 1, h: 1 }, { code: "X", w: 0, h: 1 }, { code: "Y", w: 1000, h: 1 }, "row",
  ]);

  it("keeps only well-formed rows", () => {
    expect(rows.map((r) => r.code)).toEqual(["D1", "F2", "W9"]);
  });

  it("door and window types take width and height in cm; other elements a size set", () => {
    const meas: Meas[] = [
      { id: "a", name: "باب", code: "d1", kind: "count", qt: "dw", tv: { w: 90, h: 210 } },
      { id: "b", name: "قاعدة F2", kind: "count" },
      { id: "c", name: "قاعدة F2", kind: "count", size: { items: [{ name: "خرسانة", basis: "vol" }, { name: "حفر", basis: "vol", exc: true }] } },
      { id: "e", name: "F22", kind: "count" },
      { id: "f", name: "F2", kind: "area" },
    ];
    const r = applyRows(meas, rows);
    expect(r.meas[0]!.tv).toEqual({ w: 95, h: 220 });
    expect(openingSizeOf(r.meas[0]!)).toEqual({ w: 0.95, h: 2.2, dflt: false });
    expect(r.meas[1]!.size).toEqual({ l: 1.8, w: 1.6, d: 0.6, items: [{ name: "خرسانة", basis: "vol" }] });
    expect((r.meas[2]!.size as { items: unknown[] }).items).toHaveLength(2);
    expect(r.meas[3]).toBe(meas[3]);
    expect(r.meas[4]).toBe(meas[4]);
    expect(r.unmatched).toEqual(["W9"]);
    expect(r.notice).toContain("W9");
  });

  it("merges into the project's schedule by code and tells when nothing is new", () => {
    const kept = mergeSchedule([{ code: "d1", w: 90, h: 210 }, { code: "W5", w: 100, h: 100 }], rows, "مسقط");
    expect(kept.map((k) => [k.code, k.w, k.h])).toEqual([["W5", 100, 100], ["D1", 95, 220], ["F2", 180, 160], ["W9", 120, 150]]);
    expect(nothingNew(kept, rows)).toBe(true);
    expect(nothingNew(kept, [{ code: "D1", w: 0.96, h: 2.2 }])).toBe(false);
  });
});
