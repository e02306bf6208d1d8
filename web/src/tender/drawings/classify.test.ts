import { describe, expect, it } from "vitest";
import { classify, folderMajority, learnable, levelOf, type Classification } from "./classify";

const pick = (c: Classification) => [c.discipline, c.kind, c.confidence, c.src, c.review];

describe("classifying a drawing by its name", () => {
  it.each<[string, string | undefined, unknown[]]>([
    ["A-101 ground floor plan.pdf", "Drawings/A-101 ground floor plan.pdf", ["arch", "plan", 0.9, "code", false]],
    ["E-201 fire alarm layout.dwg", undefined, ["elv", "plan", 0.9, "code", false]],
    ["P-301 sprinkler layout.pdf", undefined, ["fire", "plan", 0.9, "code", false]],
    ["S-12 foundation plan.pdf", undefined, ["struct", "plan", 0.9, "code", false]],
    ["STR-05 electrical room.pdf", undefined, ["struct", "plan", 0.75, "code", false]],
    ["AR-305.pdf", undefined, ["arch", "section", 0.9, "code", false]],
    ["AR-601.pdf", undefined, ["arch", "other", 0.9, "code", false]],
    ["AR-501.pdf", undefined, ["arch", "detail", 0.9, "code", false]],
    ["A1 sketch.pdf", undefined, ["unknown", "other", 0, "kind", true]],
    ["HVAC ducting layout.pdf", undefined, ["mech", "plan", 0.8, "bare", false]],
    ["fire exit door details.pdf", undefined, ["unknown", "detail", 0, "kind", true]],
    ["toilet details.pdf", "Architectural/toilet details.pdf", ["arch", "detail", 0.7, "folder", false]],
    ["مخطط الإنارة الدور الأرضي.pdf", undefined, ["elec", "plan", 0.8, "words", false]],
    ["واجهة شمالية.pdf", undefined, ["arch", "elevation", 0.6, "kind", false]],
    ["cover sheet.pdf", "Electrical/cover sheet.pdf", ["unknown", "other", 0, "kind", true]],
    ["Site Plan.pdf", "Civil/Site Plan.pdf", ["civil", "site", 0.7, "folder", false]],
    ["Ground Floor.pdf", "Structural/Ground Floor.pdf", ["struct", "plan", 0.7, "folder", false]],
  ])("%s", (name, rel, want) => {
    expect(pick(classify(name, rel))).toEqual(want);
  });

  it("keeps the code found and an unknown prefix, and uses a learned one", () => {
    expect(classify("A-101 plan.pdf", undefined).code).toBe("A-101");
    const unk = classify("QX-204.pdf", undefined);
    expect(unk.unk).toBe("QX");
    expect(unk.discipline).toBe("unknown");
    expect(pick(classify("QX-204.pdf", undefined, new Map([["QX", "mech"]])))).toEqual(["mech", "plan", 0.8, "learned", false]);
    expect(classify("REV-02 GF-10.pdf", undefined).unk).toBeUndefined();
    expect([learnable("QX"), learnable("SK"), learnable("DR"), learnable("qx"), learnable("ABCDE")]).toEqual([true, false, false, false, false]);
  });

  it("gives unknown prefixes the discipline most coded drawings of their folder share", () => {
    const names = ["S-101 plan.pdf", "S-102 plan.pdf", "S-103 plan.pdf", "A-101 plan.pdf", "QX-201.pdf"].map((n) => `Set/Struct/${n}`);
    const list = names.map((rel) => ({ key: rel, rel, cls: classify(rel.split("/").pop()!, rel) }));
    const out = folderMajority(list);
    expect(pick(out[4].cls)).toEqual(["struct", "other", 0.75, "folder-majority", false]);
    // Three of four is 75 %: enough. With two structural codes only, nothing is decided.
    const few = folderMajority(list.filter((_, i) => i !== 0));
    expect(few[3].cls.src).not.toBe("folder-majority");
  });

  it("tells the level: under review or by the kind alone needs a look, a code is sure, a confirmation makes it sure", () => {
    expect(levelOf(classify("cover.pdf", undefined), false)).toBe("look");
    expect(levelOf(classify("واجهة.pdf", undefined), false)).toBe("look");
    expect(levelOf(classify("lighting layout.pdf", undefined), false)).toBe("likely");
    expect(levelOf(classify("A-101.pdf", undefined), false)).toBe("sure");
    expect(levelOf(classify("cover.pdf", undefined), true)).toBe("sure");
  });
});
