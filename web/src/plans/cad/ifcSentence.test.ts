import { describe, expect, it } from "vitest";
import type { ClassRecord } from "./ifcQuantities";
import { quantitySentence } from "./ifcSentence";

const part = (count: number, area: number) => ({ count, length_m: 0, area_m2: area, volume_m3: 0 });
const rec = (cls: ClassRecord["cls"], split: ClassRecord["split"]): ClassRecord => ({ cls, count: 3, length_m: 0, area_m2: 30, volume_m3: 0, byType: [], split });

describe("the quantity sentence's placements", () => {
  it.each([
    ["walls by their keys", rec("walls", { external: part(1, 10), internal: part(1, 10), unknown: part(1, 10) }), "جدران: 3، 30 م² — خارجي: 1، 10 م²؛ داخلي: 1، 10 م²؛ غير محدد في الملف: 1، 10 م²"],
    ["walls of a reading saved with Arabic keys", rec("walls", { "خارجي": part(2, 20), "داخلي": part(1, 10) }), "جدران: 3، 30 م² — خارجي: 2، 20 م²؛ داخلي: 1، 10 م²"],
    ["slabs by their kinds", rec("slabs", { FLOOR: part(1, 10), ROOF: part(1, 10), LANDING: part(1, 10) }), "بلاطات: 3، 30 م² — بلاطة دور: 1، 10 م²؛ بلاطة سطح: 1، 10 م²؛ بسطة درج: 1، 10 م²"],
  ])("%s", (_, r, line) => expect(quantitySentence({ elements: [r] })).toContain(line));

  it("names the placement of door and window groups, old readings' labels as they are", () => {
    const s = quantitySentence({ elements: [], openings: [{ cls: "door", size: "90x210", count: 2, ext: "internal" }, { cls: "window", size: "120x150", count: 1, ext: "خارجي" }] });
    expect(s).toContain("باب 90x210 داخلي ×2، شباك 120x150 خارجي ×1");
  });
});
