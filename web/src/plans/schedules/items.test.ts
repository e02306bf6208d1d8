import { describe, expect, it } from "vitest";
import { discipline, disciplineScores } from "./discipline";
import { steelSection } from "./steel";
import {
  beamForm, derivedItemText, ductPerimeter, elementClass, facadeHeight, footingExcavation, mountingHeight, rebarRatio, slabThickness,
} from "./structural";

describe("steel sections", () => {
  it.each([
    ["IPE 200", 22.4, 0.768, "table"], ["ipe200 beam", 22.4, 0.768, "table"], ["HEA 200", 42.3, 1.14, "table"], ["HEB-200", 61.3, 1.15, "table"],
    ["UPN 200", 25.3, 0.661, "table"], ["L 50×5", 3.77, 0.19, "table"], ["زاوية L50*5", 3.77, 0.19, "table"], ["CHS 114.3X5", 13.48, 0.359, "computed"],
    ["SHS 100x5", 14.41, 0.383, "computed"], ["RHS 200x100x6", 26.4, 0.579, "computed"],
  ] as const)("%s", (d, kgm, m2m, source) => expect(steelSection(d)).toEqual({ kgm, m2m, source }));
  it.each(["IPE 210", "HEB 550", "UPN 60", "L 55x5", "CHS 10x5", "SHS 20x10", "RHS 100x50x30", "concrete", ""])("%s gives nothing", (d) =>
    expect(steelSection(d)).toBeNull());
});

describe("structural and MEP words", () => {
  it("reads duct perimeters, beam forms, facade heights and slabs", () => {
    expect(ductPerimeter("مجرى هواء مجلفن 600×400 مم")).toBe(2);
    expect(ductPerimeter("ماسورة 600×400")).toBeNull();
    expect(beamForm("ميدة أرضية 30×60 سم")).toEqual({ w: 0.3, h: 0.6, form: 1.2 });
    expect(beamForm("كمرة ساقطة 25x70 سم")).toEqual({ w: 0.25, h: 0.7, form: 1.65 });
    expect(beamForm("جدار استنادي ٢٥×٣٠٠ سم")).toEqual({ w: 0.25, h: 3, form: 6 });
    expect(beamForm("بلاطة 20 سم")).toBeNull();
    expect(facadeHeight("كسوة حجر بارتفاع 3.5 م")).toBe(3.5);
    expect(facadeHeight("درابزين زجاج ارتفاع 1.1 م")).toBe(1.1);
    expect(facadeHeight("واجهة زجاجية")).toBeNull();
    expect(slabThickness("بلاطة مصمتة سمك 20 سم")).toEqual({ t: 0.2, form: true });
    expect(slabThickness("لبشة 80 سم")).toEqual({ t: 0.8, form: false });
    expect(slabThickness("ميدة 30×60 سم")).toBeNull();
  });

  it.each([
    ["قاعدة منفصلة F1", "footing", 90], ["ميدة ربط القواعد", "groundBeam", 110], ["قاعدة عمود", "footing", 90], ["رقاب الأعمدة", "neck", 180], ["أعمدة خرسانية", "column", 180],
    ["الميدات الأرضية", "groundBeam", 110], ["كمرات السقف", "beam", 140], ["جدار استنادي", "retainingWall", 100],
    ["اللبشة", "raft", 110], ["البلاطات", "slab", 100], ["بلوك", null, 100],
  ] as const)("%s is %s with %d kg/m³", (d, cls, ratio) => {
    expect(elementClass(d)).toBe(cls);
    expect(rebarRatio(elementClass(d))).toBe(ratio);
  });

  it("gives mounting heights only for the electrical discipline", () => {
    expect(mountingHeight("sw", "electrical")).toBe(1.8);
    expect(mountingHeight("FACP", "electrical")).toBe(1.5);
    expect(mountingHeight("XX", "electrical")).toBe(0);
    expect(mountingHeight("SW", "plumbing")).toBe(0);
    expect(mountingHeight("__proto__", "electrical")).toBe(0);
  });

  it("excavates footings with the working margin", () => {
    const f = { l: 1.5, w: 1.5, d: 0.6 };
    expect(footingExcavation(f, 0.25, "volume")).toBe(2.4);
    expect(footingExcavation(f, 0.25, "volume", { depth: 1.5 })).toBe(6);
    expect(footingExcavation(f, 0.25, "area")).toBe(4);
    expect(footingExcavation(f, 0.25, "form")).toBe(4.8);
    expect(footingExcavation(f, 0, "volume", { lean: true })).toBe(0);
    expect(derivedItemText("excavation", "footing", "")).toBe("حفر للقواعد");
    expect(derivedItemText("bottomForm", "slab", "")).toBe("شدة قاع البلاطات");
    expect(derivedItemText("rebar", "column", "")).toBe("حديد تسليح للأعمدة، توريد وقص وتركيب");
  });
});

describe("discipline of a drawing set", () => {
  it.each([
    [["A-101 Ground floor plan.pdf", "A-102 First floor plan.pdf", "A-201 elevations.dwg"], "architecture"],
    [["S-101 foundation layout.pdf", "S-102 columns.pdf"], "structure"],
    [["P-301 drainage.pdf", "P-302 water supply.pdf", "ME-201 plumbing risers"], "plumbing"],
    [["HVAC layout ground floor", "ME-201 duct layout"], "mechanical"],
    [["E-101 lighting layout", "E-102 power layout"], "electrical"],
    [["drawing_1.pdf", "sheet_2.pdf"], null],
  ] as const)("%j -> %s", (names, d) => expect(discipline(names)).toBe(d));

  it("caps mechanical when plumbing leads without HVAC words, and falls back to item codes", () => {
    const s = disciplineScores(["ME-201 plumbing sanitary", "P-301 drainage"]);
    expect(s.get("mechanical")).toBeLessThanOrEqual(1);
    expect(discipline(["file.pdf"], ["E-101", "E-102", "E-103", "A-101"])).toBe("electrical");
    expect(discipline(["file.pdf"], ["E-101", "E-102", "A-103"])).toBeNull();
  });
});
