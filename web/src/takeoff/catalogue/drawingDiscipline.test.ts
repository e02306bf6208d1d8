import { describe, expect, it } from "vitest";
import { drawingDiscipline } from "./drawingDiscipline";

describe("the ribbon discipline of a drawing", () => {
  it.each([
    [["A-101 Ground floor plan.pdf", "A-102 first floor plan"], "arch"],
    [["S-101 foundation layout.dwg", "S-102 columns"], "struct"],
    [["E-101 lighting layout", "E-102 power layout"], "elec"],
    [["LC-201 cctv and data network", "E-301 low current"], "elec"],
    [["C-101 roads and asphalt", "C-102 storm manholes"], "roads"],
    [["مخطط معماري الدور الأرضي", "المسقط المعماري"], "arch"],
    [["HVAC ducts layout"], "mech"],
    [["plan.pdf", "اللوحة 1"], null],
  ] as const)("%j -> %s", (names, d) => expect(drawingDiscipline(names)).toBe(d));

  it("falls back on the items' codes", () => {
    expect(drawingDiscipline(["plan.pdf"], ["E-101", "E-102", "E-103", "E-104"])).toBe("elec");
  });
});
