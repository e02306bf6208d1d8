import { expect, it } from "vitest";
import { dimAtLabel, dimLine, dimsOf, dimText, makeDim, textAngle, tooClose } from "./dims";

const M100 = ((25.4 / 72) * 100) / 1000;

it("makes linear, angle and arc dimensions with their texts", () => {
  const side = 5 / M100;
  const lin = makeDim(1, "lin", [[0, 0], [side, 2], [10, 40]], 1, true)!;
  expect(lin).toEqual({ page: 1, kind: "lin", a: [0, 0], b: [side, 0], c: [10, 40] });
  expect(dimLine(lin)).toEqual([[0, 40], [side, 40]]);
  expect(dimText(lin, M100)).toBe("5.00");
  expect(dimText(lin, null)).toBeNull();
  // A dimension line placed within 3 pixels keeps no offset.
  expect(makeDim(1, "lin", [[0, 0], [100, 0], [50, 2]], 1, false)!.c).toBeUndefined();
  expect(makeDim(1, "lin", [[0, 0], [100, 0], [50, 2]], 2, false)!.c).toEqual([50, 2]);
  expect(makeDim(1, "lin", [[0, 0], [0.5, 0], [50, 2]], 1, false)).toBeNull();
  expect(dimText(makeDim(1, "ang", [[0, 0], [10, 0], [0, 10]], 1, false)!, null)).toBe("90.0°");
  const r = 2 / M100;
  const arc = makeDim(1, "arc", [[r, 0], [0, r], [-r, 0]], 1, false)!;
  expect(Number(dimText(arc, M100))).toBeCloseTo(Math.PI * 2, 2);
  expect(makeDim(1, "arc", [[0, 0], [1, 1], [2, 2]], 1, false)).toBeNull();
  expect(tooClose([0, 0], [1, 0], 1)).toBe(true);
  expect(tooClose([0, 0], [1, 0], 3)).toBe(false);
});

it("finds a dimension by its text and drops malformed stored ones", () => {
  const raw = [{ page: 1, kind: "lin", a: [0, 0], b: [100, 0], c: [0, 20] }, { page: 1, kind: "x", a: [0, 0], b: [1, 1] }, { page: 2, kind: "lin", a: [0, 0] }];
  expect(dimsOf(raw)).toHaveLength(1);
  expect(dimAtLabel(raw, 1, [52, 22], 1)).toBe(0);
  expect(dimAtLabel(raw, 1, [50, 0], 1)).toBeNull();
  expect(dimAtLabel(raw, 2, [52, 22], 1)).toBeNull();
});

it.each<[string, [[number, number], [number, number]] | null, number, number]>([
  ["along a horizontal line", [[0, 0], [10, 0]], 0, 0],
  ["drawn right to left, still upright", [[10, 0], [0, 0]], 0, 0],
  ["along a line sloping down", [[0, 0], [10, 10]], 0, 45],
  ["a vertical line reads upwards", [[0, 0], [0, 10]], 0, -90],
  ["on a sheet turned 90°", [[0, 0], [10, 0]], 90, 180],
  ["on a sheet turned 270°", [[0, 0], [10, 0]], 270, 0],
  ["an angle's text reads across the turned screen", null, 90, -90],
])("turns a dimension's text %s", (_, line, rot, want) => {
  expect(textAngle(line, rot)).toBe(want);
});
