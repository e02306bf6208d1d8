import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { formatMoney, formatQty, parseTypedNumber, roundDecimal, roundMoney } from "./money";

describe("roundMoney", () => {
  it.each([
    [1.005, 1.01],
    [2.675, 2.68],
    [0.125, 0.13],
    [-0.125, -0.13],
    [-1.005, -1.01],
    [1.0049999, 1.0],
    [1.015, 1.02],
    [0.1 + 0.2, 0.3],
    [19861946.025, 19861946.03],
    [123456789012.345, 123456789012.35],
    [-98765432.105, -98765432.11],
    [134.31, 134.31],
    [0, 0],
  ])("%s rounds to %s", (x, want) => {
    expect(roundMoney(x)).toBe(want);
  });

  it("never gives minus zero, and non-numbers give 0", () => {
    expect(Object.is(roundMoney(-0.001), 0)).toBe(true);
    expect(Object.is(roundMoney(-0), 0)).toBe(true);
    expect(roundMoney(NaN)).toBe(0);
    expect(roundMoney(Infinity)).toBe(0);
  });

  it("matches exact decimal rounding half away from zero at every magnitude", () => {
    // x = n / 10^k for n of up to 15 digits: the decimal the user typed or a spreadsheet holds.
    fc.assert(
      fc.property(fc.bigInt({ min: -(10n ** 15n) + 1n, max: 10n ** 15n - 1n }), fc.integer({ min: 3, max: 6 }), (n, k) => {
        const x = Number(n) / 10 ** k;
        if (Number(n) !== Number(BigInt(Number(n)))) return; // n itself must be a double
        const neg = n < 0n;
        const a = neg ? -n : n;
        const div = 10n ** BigInt(k - 2);
        let cents = a / div;
        if ((a % div) * 2n >= div) cents += 1n;
        const want = (neg && cents !== 0n ? -1 : 1) * (Number(cents) / 100);
        expect(roundMoney(x)).toBe(want === 0 ? 0 : want);
      }),
      { numRuns: 5000 },
    );
  });

  it("rounds to other decimals the same way", () => {
    expect(roundDecimal(1.0005, 3)).toBe(1.001);
    expect(roundDecimal(2.5, 0)).toBe(3);
    expect(roundDecimal(-2.5, 0)).toBe(-3);
  });
});

describe("formatting", () => {
  it.each([
    [1234.5, "1,234.50"],
    [-0.001, "0.00"],
    [NaN, "0.00"],
    [1.005, "1.01"],
    [-12.345, "-12.35"],
  ])("money %s is written %s", (x, want) => expect(formatMoney(x)).toBe(want));

  it.each([
    [1.23456, "1.235"],
    [2, "2"],
    [1500.5, "1,500.5"],
    [Infinity, "0"],
  ])("quantity %s is written %s", (x, want) => expect(formatQty(x)).toBe(want));
});

describe("parseTypedNumber", () => {
  it.each([
    ["١٫٥", 1.5],
    ["1.5", 1.5],
    ["1,250.5", 1250.5],
    ["١٬٢٥٠", 1250],
    ["١٢٣", 123],
    [" 7 ", 7],
    ["-3", -3],
    [".5", 0.5],
    ["", NaN],
    ["abc", NaN],
    ["1.2.3", NaN],
    ["5م", NaN],
  ])("%j reads as %s", (text, want) => {
    expect(parseTypedNumber(text)).toBe(want);
  });
});
