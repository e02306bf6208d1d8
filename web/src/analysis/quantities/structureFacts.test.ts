import { describe, expect, it } from "vitest";
import { defaultStructInputs, inputsWithHints, parseStructFacts, structKindOf } from "./structure";
import { folderZones } from "../screen/zoneTitles";

describe("the structural sheet reading's answer", () => {
  it("keeps elements with positive sizes and drops the rest, pages of unknown kinds and bad numbers", () => {
    const facts = parseStructFacts({ facts: {
      scale: 50,
      pages: [
        { page: 1, kind: "foundation", footings: [{ w: 2, l: 2, type: "F1" }, { w: -1, l: 2 }, { w: "2", l: 2 }], matched: 1, wallStrips: [{ width: 0.6, length: 12.5 }, { width: 0, length: 3 }] },
        { page: 2, kind: "grade_beams", beams: [{ width: 0.3, length: 24 }, { width: 0.3, length: Infinity }] },
        { page: 3, kind: "columns", columns: [{ w: 0.3, d: 0.6 }] },
        { page: 4, kind: "slab", ribFields: [120.5, -3, "9"] },
        { page: 5, kind: "roof" }, { page: 1.5, kind: "slab" }, null,
      ],
      hints: { footingT: { value: 0.6, page: 1 }, beamD: { value: -1, page: 2 } },
    } });
    expect(facts).toEqual({
      scale: 50,
      pages: [
        { page: 1, kind: "foundation", footings: [{ w: 2, l: 2, type: "F1", review: false }], matched: 1, wallStrips: [{ width: 0.6, length: 12.5 }] },
        { page: 2, kind: "grade_beams", beams: [{ width: 0.3, length: 24 }] },
        { page: 3, kind: "columns", columns: [{ w: 0.3, d: 0.6 }] },
        { page: 4, kind: "slab", ribFields: [120.5] },
      ],
      hints: { footingT: { value: 0.6, page: 1 } },
    });
    expect(parseStructFacts({ facts: { pages: [] } })).toBeNull();
    expect(parseStructFacts("nothing")).toBeNull();
  });

  it("fills the thicknesses the drawings give only where the user typed none", () => {
    const facts = parseStructFacts({ pages: [{ page: 3, kind: "columns", columns: [{ w: 0.3, d: 0.3 }] }], hints: { footingT: { value: 0.6, page: 1 }, colH: { value: 3.2, page: 3 } } })!;
    const typed = { ...defaultStructInputs(), footingT: "0.80" };
    expect(inputsWithHints(typed, facts)).toMatchObject({ footingT: "0.80", colH: { 3: "3.20" } });
  });

  it.each([
    ["FOUNDATION PLAN", "foundation"], ["مخطط القواعد", "foundation"], ["GRADE BEAMS LAYOUT", "grade_beams"], ["مخطط الميدات", "grade_beams"],
    ["COLUMNS LAYOUT", "columns"], ["مخطط الأعمدة", "columns"], ["ROOF SLAB", "slab"], ["بلاطة السقف", "slab"], ["STAIR DETAIL", null],
  ])("%s is a %s sheet", (title, kind) => expect(structKindOf(title)).toBe(kind));
});

describe("zones of a project folder", () => {
  const rel = new Map([["a.pdf", "Z1/a.pdf"], ["b.pdf", "Z2/b.pdf"], ["c.pdf", "c.pdf"], ["d.pdf", "Z1\\d.pdf"]]);
  it("numbers the subfolders in page order and leaves root files without a zone", () => {
    const sources = [{ file: "a.pdf", page: 1 }, { file: "a.pdf", page: 2 }, { file: "c.pdf", page: 1 }, { file: "b.pdf", page: 1 }, { file: "d.pdf", page: 1 }];
    expect([...folderZones(sources, (f) => rel.get(f))]).toEqual([[1, "منطقة 1"], [2, "منطقة 1"], [4, "منطقة 2"], [5, "منطقة 1"]]);
  });
  it("gives no zones when the sheets sit in one subfolder only", () => {
    expect(folderZones([{ file: "a.pdf", page: 1 }, { file: "d.pdf", page: 1 }], (f) => rel.get(f)).size).toBe(0);
  });
});
