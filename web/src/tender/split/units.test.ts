import { describe, expect, it } from "vitest";
import { canonicalUnit, COUNT_UNIT, EMPTY_UNIT, LUMP_UNIT, unitLabels } from "./units";

describe("canonical units", () => {
  it.each([
    ["m2", "م²"], ["M²", "م²"], ["sq.m", "م²"], ["Sq-Mtr", "م²"], ["م²", "م²"], ["م2", "م²"], ["متر مربع", "م²"], ["م٢", "م²"],
    ["m3", "م³"], ["cu.m", "م³"], ["م³", "م³"], ["متر مكعب", "م³"],
    ["m", "م.ط"], ["L.M", "م.ط"], ["م.ط", "م.ط"], ["مترطولي", "م.ط"], ["م", "م.ط"],
    ["No.", COUNT_UNIT], ["nos", COUNT_UNIT], ["Each", COUNT_UNIT], ["عدد", COUNT_UNIT], ["حبة", COUNT_UNIT],
    ["L.S", LUMP_UNIT], ["Lump Sum", LUMP_UNIT], ["مقطوعية", LUMP_UNIT], ["بالمقطوعيـة", LUMP_UNIT],
    ["kg", "كجم"], ["كغ", "كجم"], ["Ton", "طن"], ["tonnes", "طن"],
    ["", EMPTY_UNIT], ["  ", EMPTY_UNIT], ["- ", EMPTY_UNIT],
    ["  Set ", "set"], ["لفة", "لفة"],
  ])("%j is %j", (unit, canonical) => {
    expect(canonicalUnit(unit)).toBe(canonical);
  });

  it("names each unit as the bill spells it most often", () => {
    expect(unitLabels(["m2", "M2", "m2", "م²", "nr", "عدد", "عدد", ""])).toEqual({ "م²": "m2", [COUNT_UNIT]: "عدد", [EMPTY_UNIT]: EMPTY_UNIT });
  });
});
