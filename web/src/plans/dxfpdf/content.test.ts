import { describe, expect, it } from "vitest";
import { PDFHexString } from "pdf-lib";
import { Content } from "./content";
import { utf16Hex } from "./render";

const text = (c: Content) => new TextDecoder().decode(c.take());

describe("Content", () => {
  it.each([
    [0, "0"], [1, "1"], [-1, "-1"], [0.5, "0.5"], [0.05, "0.05"], [0.005, "0.005"], [0.0004, "0"], [-0.0004, "0"],
    [-0.0005, "-0.001"], [12.3, "12.3"], [12.34, "12.34"], [-1234.056, "-1234.056"], [999.9996, "1000"], [1e6 + 0.25, "1000000.25"],
    [2147483.6475, "2147483.648"], [2 ** 35 + 0.125, "34359738368.125"], [1e20, "1000000000000"], [NaN, "0"], [Infinity, "1000000000000"],
  ])("writes %d as %s", (v, s) => {
    expect(text(new Content().num(v))).toBe(`${s} `);
  });

  it("writes a segment as a path of its own and grows past its buffer", () => {
    const c = new Content();
    for (let i = 0; i < 30_000; i++) c.seg(i, -i / 4, 1.5, 2);
    const t = text(c).split("\n");
    expect(t[0]).toBe("0 0 m 1.5 2 l");
    expect(t[29_999]).toBe("29999 -7499.75 m 1.5 2 l");
  });

  it("joins a segment to the one before where they touch, until the path is stroked", () => {
    const c = new Content();
    c.seg(0, 0, 1, 0); c.seg(1, 0, 1, 1); c.seg(1, 1, 0, 1); c.seg(0.5, 1, 0, 0); c.stroke(); c.seg(0, 0, 1, 0);
    expect(text(c)).toBe("0 0 m 1 0 l\n1 1 l\n0 1 l\n0.5 1 m 0 0 l\nS\n0 0 m 1 0 l\n");
  });
});

describe("utf16Hex", () => {
  it.each([
    ["nothing", ""], ["a block record", "brs-cad-blocks={\"n\":[\"باب\"]}"], ["Arabic", "رمز بلا اسم 3"],
    ["pairs and a lone surrogate", "𝑥 emoji 🚪 and a lone \ud800 surrogate"], ["a long text", "x".repeat(70_000)],
  ])("writes %s as the library's hex string does", (_, s) => {
    expect(utf16Hex(s)).toBe(PDFHexString.fromText(s).asString().replace(/^<|>$/g, ""));
  });
});
