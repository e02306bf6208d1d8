import { describe, expect, it } from "vitest";
import { hypot2 } from "./hypot";

describe("hypot2", () => {
  it.each([
    [0, 0], [-0, 0], [0, -0], [3, 4], [-3, 4], [1e-310, 5e-324], [5e-324, 5e-324], [1e308, 1e308], [-1e308, 3],
    [Infinity, NaN], [NaN, -Infinity], [NaN, 0], [0, NaN], [Infinity, 1], [1, -Infinity], [0.1, 0.2], [1 / 3, 2 / 3],
    [4500.123456, 0], [0, 2750.5], [6000.25, 5000.75],
  ])("hypot2(%s, %s) is Math.hypot's answer", (x, y) => {
    expect(Object.is(hypot2(x, y), Math.hypot(x, y))).toBe(true);
  });

  it("gives Math.hypot's bits over drawing-like and far-apart magnitudes", () => {
    let seed = 7;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    let differ = 0;
    for (let i = 0; i < 200_000; i++) {
      const s = 10 ** (rnd() * 20 - 8);
      const x = (rnd() - 0.5) * s, y = (rnd() - 0.5) * s * 10 ** (rnd() * 10 - 5);
      const a = Math.round(rnd() * 1e7) / 1000, b = Math.round(rnd() * 1e7) / 1000;
      if (!Object.is(hypot2(x, y), Math.hypot(x, y)) || !Object.is(hypot2(a, -b), Math.hypot(a, -b))) differ++;
    }
    expect(differ).toBe(0);
  });
});
