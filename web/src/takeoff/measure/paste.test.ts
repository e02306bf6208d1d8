import { expect, it } from "vitest";
import type { Meas } from "../document";
import { copyShapes, pasteInto, placePoint } from "./paste";

const item: Meas = { id: "m1", name: "بلاط", kind: "area", locked: true, areas: [{ page: 1, poly: [[0, 0], [40, 0], [40, 20], [0, 20]], lbl: [1, 1] }, { page: 2, poly: [[0, 0], [1, 0], [1, 1]] }] };

it("copies a sheet's shapes around their centre and places them turned or mirrored", () => {
  const clip = copyShapes(item, 1)!;
  expect(clip.centre).toEqual([20, 10]);
  expect(copyShapes(item, 3)).toBeNull();
  expect(placePoint(clip, { turns: 0, mirror: false }, [100, 100])([40, 20])).toEqual([120, 110]);
  expect(placePoint(clip, { turns: 1, mirror: false }, [100, 100])([40, 20])).toEqual([90, 120]);
  expect(placePoint(clip, { turns: 3, mirror: false }, [100, 100])([40, 20])).toEqual([110, 80]);
  expect(placePoint(clip, { turns: 0, mirror: true }, [100, 100])([40, 20])).toEqual([80, 110]);
});

it("pastes as a new unlocked item or into the copied item", () => {
  const clip = copyShapes(item, 1)!;
  const asNew = pasteInto([item], clip, { turns: 0, mirror: false }, [20, 10], 2, false, 1000);
  expect(asNew.meas).toHaveLength(2);
  const copy = asNew.meas[1]!;
  expect(copy).toMatchObject({ id: asNew.id, name: "بلاط", kind: "area", areas: [{ page: 2, poly: [[0, 0], [40, 0], [40, 20], [0, 20]] }] });
  expect(copy.locked).toBeUndefined();
  expect((copy.areas as object[])[0]).not.toHaveProperty("lbl");
  const same = pasteInto([item], clip, { turns: 0, mirror: false }, [20, 10], 1, true, 1000);
  expect(same.id).toBe("m1");
  expect((same.meas[0]!.areas as unknown[]).length).toBe(3);
});
