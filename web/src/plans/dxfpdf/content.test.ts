import { describe, expect, it } from "vitest";
import fc from "fast-check";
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

  // thousandths as Math.round gives them, the whole part and the fraction's digits without trailing zeros
  const thousandths = (v: number) => {
    let m = Math.round(Math.abs(v) * 1000);
    if (!(m <= 1e15)) m = m === m ? 1e15 : 0;
    const whole = Math.floor(m / 1000), frac = m - whole * 1000;
    return (v < 0 && m > 0 ? "-" : "") + String(whole) + (frac ? "." + String(frac).padStart(3, "0").replace(/0+$/, "") : "");
  };
  it("writes any number as its thousandths rounded, halves and the values next to them included", () => {
    const below = (x: number) => x - Number.EPSILON * Math.max(1, Math.abs(x)); // about the next value down
    const edges = [0.0005, below(0.0005), 1.0005, below(1.0005), 2.5e-3, 99.9995, below(99.9995), 123456.7895, 2147483.6465];
    fc.assert(fc.property(fc.oneof(fc.double({ noNaN: true }), fc.double({ min: -1e7, max: 1e7, noNaN: true }), fc.constantFrom(...edges, ...edges.map((x) => -x))), (v) => {
      expect(text(new Content().num(v))).toBe(`${thousandths(v)} `);
    }), { numRuns: 20_000 });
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
