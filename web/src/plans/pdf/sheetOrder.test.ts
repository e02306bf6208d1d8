import { expect, it } from "vitest";
import { floorRank, sheetOrder } from "./sheetOrder";

it.each([
  ["Upper Roof", 1001], ["ROOF FLOOR", 1000], ["السطح", 1000], ["Penthouse", 900], ["Basement 2", -12], ["B1", -11],
  ["القبو", -11], ["Upper Ground", 0.3], ["Mezzanine", 0.5], ["Ground floor", 0], ["الدور الأرضي", 0], ["G.F", 0],
  ["Typical floor", 500], ["3rd floor", 3], ["Level 4", 4], ["L7", 7], ["2F", 2], ["Floor ٥", 5], ["fifth floor", 5],
  ["الدور الثاني عشر", 12], ["الدور الثاني", 2], ["الدور الأول", 1], ["Section A", null],
])("floorRank(%s) = %s", (name, want) => {
  expect(floorRank(name)).toBe(want);
});

it("orders by building, ranked floors first, and keeps a saved order", () => {
  const sheets = [
    { key: "a-roof", building: "A", floor: "Roof" },
    { key: "a-notes", building: "A", floor: "General notes" },
    { key: "b-gf", building: "B", floor: "Ground" },
    { key: "a-gf", building: "A", floor: "Ground floor" },
    { key: "a-b1", building: "A", floor: "Basement" },
  ];
  expect(sheetOrder(sheets)).toEqual(["a-b1", "a-gf", "a-roof", "a-notes", "b-gf"]);
  // a-gf is new to the saved order: it goes right after a-b1, its nearest preceding saved sheet.
  expect(sheetOrder(sheets, ["b-gf", "a-roof", "a-b1", "a-notes", "gone"])).toEqual(["b-gf", "a-roof", "a-b1", "a-gf", "a-notes"]);
});
