import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { copyToSheet, sheetMap } from "./copySheet";

describe("copy to another sheet", () => {
  const a = { page: 1, width: 1000, height: 800, scale: 100 };
  it("keeps real sizes between scales, else follows the sheet sizes", () => {
    expect(sheetMap(a, { page: 2, width: 1000, height: 800, scale: 50 })([600, 400])).toEqual([700, 400]);
    expect(sheetMap({ ...a, scale: null }, { page: 2, width: 500, height: 400, scale: null })([600, 400])).toEqual([300, 200]);
  });

  it("makes new items of the shapes and counted spots on the sheet, without the excluded ones, on the floor typed", () => {
    const meas: Meas[] = [
      { id: "r", name: "غرفة", kind: "area", color: "#f00", areas: [{ page: 1, poly: [[0, 0], [10, 0], [10, 10]] }, { page: 3, poly: [[0, 0], [1, 0], [1, 1]] }] },
      { id: "c", name: "باب", kind: "count", hits: [{ page: 1, cx: 500, cy: 400, box: [490, 390, 510, 410], quad: [1] }, { page: 1, cx: 1, cy: 1 }], off: [1] },
    ];
    const r = copyToSheet(meas, ["r", "c"], a, { ...a, page: 2 }, 7, "أول");
    expect(r).toMatchObject({ shapes: 1, spots: 1 });
    const [room, door] = r.meas.slice(2);
    expect(room).toMatchObject({ name: "غرفة", color: "#f00", floor: "أول", areas: [{ page: 2, poly: [[0, 0], [10, 0], [10, 10]] }] });
    expect(door!.hits).toEqual([{ page: 2, cx: 500, cy: 400, box: [490, 390, 510, 410] }]);
    expect(door!.off).toBeUndefined();
    expect(r.ids).toEqual([room!.id, door!.id]);
  });
});
