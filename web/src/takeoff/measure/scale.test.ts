import { describe, expect, it } from "vitest";
import { calibrate, readLength, readNumber, readScale } from "./scale";

describe("typed numbers", () => {
  it.each([
    ["3.5", 3.5], ["٣٫٥", 3.5], ["3,5", 3.5], ["۱۲", 12], [" -2 ", -2], ["+10", 10], ["abc", null], ["", null], ["1.2.3", null],
  ])("%s reads as %s", (text, want) => {
    expect(readNumber(text)).toBe(want);
  });

  it("takes a unit written after the length, else the chosen one", () => {
    expect(readLength("5 m", "mm")).toEqual({ value: 5, unit: "m" });
    expect(readLength("٢٥٠سم", "mm")).toEqual({ value: 250, unit: "cm" });
    expect(readLength("1200", "mm")).toEqual({ value: 1200, unit: "mm" });
    expect(readLength("1200mm", "m")).toEqual({ value: 1200, unit: "mm" });
    expect(readLength("x", "m")).toBeNull();
  });
});

describe("calibration", () => {
  const fiveCm = (50 / 25.4) * 72; // 141.73 points
  it.each([
    [[0, 0], [fiveCm, 0], 5, "m", { ok: true, scale: 100 }],
    [[0, 0], [0, fiveCm], 5000, "mm", { ok: true, scale: 100 }],
    [[0, 0], [fiveCm, 0], 143.5, "cm", { ok: true, scale: 28.7 }],
    [[0, 0], [2, 0], 1, "m", { ok: false, reason: "short" }],
    [[0, 0], [fiveCm, 0], 0, "m", { ok: false, reason: "length" }],
    [[0, 0], [fiveCm, 0], 100, "m", { ok: false, reason: "range", value: 2000 }],
    [[0, 0], [fiveCm, 0], 20, "cm", { ok: false, reason: "range", value: 4 }],
  ] as const)("%j to %j typed %s %s", (a, b, len, unit, want) => {
    expect(calibrate(a, b, len, unit)).toEqual(want);
  });

  it("accepts a typed scale inside 5-500 only", () => {
    expect(readScale("28.7")).toEqual({ ok: true, scale: 28.7 });
    expect(readScale("1:٥٠")).toEqual({ ok: true, scale: 50 });
    expect(readScale("1:1000")).toEqual({ ok: false, reason: "range", value: 1000 });
    expect(readScale("4.9")).toEqual({ ok: false, reason: "range", value: 4.9 });
    expect(readScale("")).toEqual({ ok: false, reason: "length" });
  });
});
