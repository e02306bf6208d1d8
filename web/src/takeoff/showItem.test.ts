import { describe, expect, it } from "vitest";
import type { Meas } from "./document";
import type { QtyRow } from "./items/rows";
import { countStops, itemView, nextStop, rowItem } from "./showItem";

const area: Meas = { id: "a1", kind: "area", name: "بلاط", areas: [{ page: 2, poly: [[10, 10], [50, 10], [50, 40], [10, 40]] }] };
const spots: Meas = { id: "c1", kind: "count", name: "عدد 1", hits: [
  { page: 3, cx: 5, cy: 5, box: [4, 4, 6, 6] }, { page: 1, cx: 1, cy: 1, box: [0, 0, 2, 2] }, { page: 1, cx: 9, cy: 9, box: [8, 8, 10, 10] },
], off: [2] };
const merged: Meas = { id: "p9", kind: "area", std: "دهان", areas: [{ page: 1, poly: [[0, 0], [5, 0], [5, 5]] }] };
const row = (id: string, card: string, extra: Partial<QtyRow> = {}): QtyRow =>
  ({ id, card, name: "", unit: "", qty: 0, division: "", breakdown: "", note: "", place: "", placeKey: "", marks: [], suffix: "", ...extra }) as QtyRow;

describe("showing an item", () => {
  it("goes to the first page holding it when the current one does not", () => {
    expect(itemView(area, 1, [1, 2, 3])).toEqual({ page: 2, box: [10, 10, 50, 40], single: false });
    expect(itemView(area, 2, [1, 3])).toBeNull();
    // An excluded spot does not count; one spot on the current page is a single position.
    expect(itemView(spots, 1, [1, 3])).toEqual({ page: 1, box: [0, 0, 2, 2], single: true });
  });

  it("steps through the counted spots by page, wrapping both ways", () => {
    expect(countStops(spots, [1, 3]).map((s) => s.page)).toEqual([1, 3]);
    expect(countStops(spots, [3]).length).toBe(1);
    const seq = [nextStop(-1, 3, 1), nextStop(2, 3, 1), nextStop(0, 3, -1), nextStop(-1, 3, -1), nextStop(-1, 0, 1)];
    expect(seq).toEqual([0, 0, 2, 2, -1]);
  });

  it.each<[string, QtyRow[], string, string, string | null]>([
    ["its row's card", [row("a1#walls", "a1")], "a1#walls", "", "a1"],
    ["the item id before #", [], "a1#skirt", "", "a1"],
    ["a merged row's items", [row("fin#0", "gone", { cards: ["c1"] })], "fin#0", "", "c1"],
    ["a merged row's description", [], "std#3", "دهان", "p9"],
    ["nothing", [], "zz#1", "", null],
  ])("finds a bill row's item by %s", (_, rows, id, desc, want) => {
    expect(rowItem([area, spots, merged], rows, id, desc)?.id ?? null).toBe(want);
  });
});
