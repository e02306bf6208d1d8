import { describe, expect, it } from "vitest";
import { parseManifest } from "../model/manifest";
import { rowsFromResult } from "./rows";
import { measuredRows } from "./toTakeoff";

const result = parseManifest({ id: "a1", items: [
  { key: "t", proposed: { description: "بلاط", unit: "م²", qty: 40, marks: [{ page: 2, kind: "box", points: [[0.5, 0.5], [0.1, 0.1]] }] } },
  { key: "d", proposed: { description: "أبواب", unit: "عدد", qty: 2, marks: [{ page: 1, kind: "point", points: [[0.5, 0.5]] }, { page: 1, kind: "point", points: [[0.25, 0.5]] }] } },
  { key: "s", proposed: { description: "وزرة", unit: "م.ط", marks: [{ page: 1, kind: "line", points: [[0, 0], [1, 0]] }] } },
  { key: "k", proposed: { description: "حديد", unit: "كجم", qty: 9, marks: [{ page: 1, kind: "point", points: [[0.5, 0.5]] }] } },
  { key: "n", proposed: { description: "دهان", unit: "م²", qty: 9 } },
] });
const page = () => ({ width: 1000, height: 600 });

describe("accepted rows with marks as take-off measurements", () => {
  it("measures boxes, points and lines of known units in page points; rows without marks or of other units stay lines", () => {
    const rows = rowsFromResult(result);
    const { meas, keys } = measuredRows(rows, "a1", page, 1000);
    expect([...keys].sort()).toEqual(["d", "s", "t"]);
    const tiles = meas.find((m) => m.aiKey === "a1:t")!;
    expect(tiles).toMatchObject({ kind: "area", name: "بلاط", aiQty: 40, pending: true, named: "ai" });
    expect(tiles.areas).toEqual([{ page: 2, poly: [[100, 60], [500, 60], [500, 300], [100, 300]] }]);
    expect((meas.find((m) => m.aiKey === "a1:d")!.hits as { cx: number }[]).map((h) => h.cx)).toEqual([500, 250]);
    expect(meas.find((m) => m.aiKey === "a1:s")!.lines).toEqual([{ page: 1, pts: [[0, 0], [1000, 0]] }]);
  });

  it("leaves out rows the user excluded", () => {
    const rows = rowsFromResult(result).map((r) => (r.key === "t" ? { ...r, include: false } : r));
    expect(measuredRows(rows, "a1", page, 1000).keys.has("t")).toBe(false);
  });
});
