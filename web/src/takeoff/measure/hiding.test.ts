import { describe, expect, it } from "vitest";
import type { Segment } from "../../plans/vectors";
import { doorsAmong, hiddenGeometry, hiddenTexts, shapeCopies, shapeKey, styleKey, textKey, textsInside, textStyleKey, type StyledLine } from "./hiding";

const square = (x: number, y: number, s: number, key = "k"): StyledLine[] => [
  { x0: x, y0: y, x1: x + s, y1: y, key }, { x0: x + s, y0: y, x1: x + s, y1: y + s, key },
  { x0: x + s, y0: y + s, x1: x, y1: y + s, key }, { x0: x, y0: y + s, x1: x, y1: y, key },
];
const wall: StyledLine = { x0: 0, y0: 500, x1: 900, y1: 500, key: "k" };
const lines = [...square(0, 0, 20), ...square(100, 0, 20), ...square(200, 0, 30), wall, ...square(300, 300, 20, "other")];

describe("hiding a shape and its copies", () => {
  it("finds the copies of the picked piece among its style's lines, not a bigger square nor another style", () => {
    const r = shapeCopies(lines.filter((g) => g.key === "k"), lines[1]!)!;
    expect(r.copies.map((c) => c[0]!.x0)).toEqual([0, 100]);
    expect(shapeCopies(lines.filter((g) => g.key === "k"), wall)).toBeNull();
  });

  it("hides by style, by shape and by text, each key on its own", () => {
    const sig = shapeCopies(lines.filter((g) => g.key === "k"), lines[0]!)!.sig;
    expect(hiddenGeometry(new Set([shapeKey("k", sig)]), lines).size).toBe(8);
    expect(hiddenGeometry(new Set([styleKey("k")]), lines).size).toBe(13);
    const texts = [{ x0: 4, y0: 4, x1: 12, y1: 10, key: "f|6" }, { x0: 104, y0: 4, x1: 112, y1: 10, key: "f|6" }, { x0: 150, y0: 4, x1: 170, y1: 10, key: "f|10" }];
    expect(textsInside(texts, [square(0, 0, 20)])).toEqual([texts[0]]);
    expect(hiddenTexts(new Set([textStyleKey("f|6")]), texts)).toEqual(texts.slice(0, 2));
    expect(hiddenTexts(new Set([textKey(texts[2]!)]), texts)).toEqual([texts[2]]);
  });

  it("counts the doors the door finder recognises: quarter arcs with a leaf from their centre, the leaf in any style", () => {
    const K = 0.5523;
    // A quarter arc of radius r about (x, 0), from (x + r, 0) to (x, r), and its leaf along the y axis.
    const arc = (x: number, r: number, k = K): Segment => ({ x0: x + r, y0: 0, x1: x, y1: r, lw: 1, c: [x + r, k * r, x + k * r, r] });
    const leaf = (x: number, r: number): Segment => ({ x0: x, y0: 0, x1: x, y1: r, lw: 1 });
    const cases: [string, Segment[], Segment[], number][] = [
      ["two doors, leaves among the sheet's lines", [arc(0, 50), arc(200, 40)], [leaf(0, 50), leaf(200, 40)], 2],
      ["an arc without a leaf is no door", [arc(0, 50)], [leaf(300, 50)], 0],
      ["a curve that is not a quarter circle is no door", [arc(0, 50, 0.3)], [leaf(0, 50)], 0],
      ["a leaf far shorter than the radius is no door", [arc(0, 50)], [leaf(0, 20)], 0],
      ["a straight line proposed is no door", [leaf(0, 50)], [leaf(0, 50)], 0],
    ];
    for (const [name, proposed, sheet, n] of cases) expect(doorsAmong(proposed, [...proposed, ...sheet]), name).toBe(n);
  });
});
