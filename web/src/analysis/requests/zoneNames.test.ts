import { describe, expect, it } from "vitest";
import type { Sheet } from "../model/sheets";
import { cleanName, namesOfAnswer, titleBatches, titleCrops, titlePages, zoneNames } from "./zoneNames";

const s = (page: number, zone: string, type: Sheet["type"] = "plan"): Sheet => ({ page, zone, type });

describe("zone names from title blocks", () => {
  it("reads one page per zone, a flooring or ceiling plan first, at most 12, in batches of 6 of the pages not known", () => {
    const sheets = [s(1, "منطقة 1"), s(2, "منطقة 1", "ceiling"), s(3, "منطقة 2"), ...Array.from({ length: 12 }, (_, i) => s(10 + i, `منطقة ${3 + i}`))];
    const pages = titlePages(sheets);
    expect(pages).toHaveLength(12);
    expect(pages.slice(0, 3)).toEqual([2, 3, 10]);
    expect(titleBatches(pages, new Map([[3, "المجلس"]])).map((b) => b.length)).toEqual([6, 5]);
    expect(titleCrops(4, 2000)).toEqual([
      { id: "4a", x: 2400, y: 1400, w: 600, h: 600, maxWidth: 600 },
      { id: "4b", x: 1650, y: 1700, w: 1350, h: 300, maxWidth: 1200 },
    ]);
  });

  it("cleans names, keeps the first per page, and gives each zone its most frequent name, numbered when taken", () => {
    expect(cleanName("  غرفة النوم الرئيسية (A-101) ")).toBe("غرفة النوم الرئيسية");
    expect(cleanName("x".repeat(50))).toHaveLength(40);
    const found = namesOfAnswer({ names: [{ id: "1a", name: "المجلس" }, { id: "1b", name: "غيره" }, { id: "2b", name: "المجلس (ط1)" }, { id: "3a", name: "الصالة" },
      { id: "4a", name: "المجلس" }, { id: "x", name: "بلا صفحة" }, { id: "5a", name: "  " }] }, new Map([[6, "المجلس"]]));
    expect(Object.fromEntries(found)).toEqual({ 1: "المجلس", 2: "المجلس", 3: "الصالة", 4: "المجلس", 6: "المجلس" });
    const names = zoneNames([s(1, "z1"), s(2, "z1"), s(3, "z1"), s(4, "z2"), s(6, "z3")], found);
    expect(Object.fromEntries(names)).toEqual({ z1: "المجلس", z2: "المجلس 2", z3: "المجلس 3" });
  });
});
