import { describe, expect, it } from "vitest";
import { divisionOfDescription, placeByDescription } from "./classify";
import { line } from "./testLines";

describe("the division a line's words name", () => {
  it.each([
    ["لياسة حوائط داخلية", "finishes"],
    ["باب خشب داخلي", "architectural"],
    ["شباك ألمنيوم", "architectural"],
    ["باب", "architectural"],
    ["أبواب", "architectural"],
    ["باب حمام 80×210 سم", "architectural"],
    ["Door type D2", "architectural"],
    ["الباب الرئيسي للفيلا", "architectural"],
    ["بابكو", null],
    ["بلاط أرضيات بورسلان", "finishes"],
    ["دهان بلاستيك", "finishes"],
    ["خرسانة مسلحة للأعمدة", "structural"],
    ["wall plaster", "finishes"],
    ["بند", null],
    ["", null],
  ])("%s → %s", (text, want) => expect(divisionOfDescription(text)).toBe(want));

  it("places a hand-made line by its first description only", () => {
    const blank = line({}, { description: "", division: "structural" });
    expect(placeByDescription(blank, { ...blank, description: "لياسة حوائط" }).division).toBe("finishes");
    // A line that had a description, was moved, comes from a drawing or a client's file keeps its division.
    const named = { ...blank, description: "بند" };
    expect(placeByDescription(named, { ...named, description: "لياسة حوائط" }).division).toBe("structural");
    expect(placeByDescription(blank, { ...blank, description: "لياسة حوائط", division: "site" }).division).toBe("site");
    expect(placeByDescription(blank, { ...blank, description: "لياسة حوائط", srcKey: "tk:1" }).division).toBe("structural");
    expect(placeByDescription(blank, { ...blank, description: "لياسة حوائط", origin: { file: "a.xlsx" } }).division).toBe("structural");
  });
});
