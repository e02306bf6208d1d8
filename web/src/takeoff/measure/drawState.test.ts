import { expect, it } from "vitest";
import { addClick, closesPolygon, EMPTY_DRAW, lastPoint, undoClick } from "./drawState";

it("takes back the points of the last click and closes on the first vertex", () => {
  let s = addClick(EMPTY_DRAW, [[0, 0]]);
  s = addClick(s, [[10, 0], [10, 10]]);
  s = addClick(s, []);
  expect(s.clicks).toEqual([1, 2]);
  expect(lastPoint(s)).toEqual([10, 10]);
  expect(closesPolygon(s, [2, 2], 1)).toBe(true);
  expect(closesPolygon(s, [2, 2], 10)).toBe(false);
  s = undoClick(s);
  expect(s.points).toEqual([[0, 0]]);
  expect(closesPolygon(s, [0, 0], 1)).toBe(false);
  expect(undoClick(undoClick(s))).toEqual(EMPTY_DRAW);
  expect(lastPoint(EMPTY_DRAW)).toBeNull();
});
