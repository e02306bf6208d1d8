import { afterEach, describe, expect, it } from "vitest";
import { currentPrice, isStale, netOfVat, priceAgeDays } from "./prices";
import type { PriceEntry } from "./model";
import { SETTINGS } from "./testLines";

const TODAY = new Date(2025, 5, 30, 15, 0); // 30 June 2025, local

function entry(id: string, more: Partial<PriceEntry>): PriceEntry {
  return { id, price: 100, includesVat: false, date: "2025-06-01", ...more };
}

describe("price entries", () => {
  it("takes VAT out of a price that includes it", () => {
    expect(netOfVat({ price: 115, includesVat: true }, 15)).toBeCloseTo(100, 12);
    expect(netOfVat({ price: 115, includesVat: false }, 15)).toBe(115);
  });

  it.each([
    ["2025-06-30", 0],
    ["2025-06-29", 1],
    ["2025-04-01", 90],
    ["2025-03-31", 91],
    ["2024-06-30", 365],
    ["bad", NaN],
  ])("a price dated %s is %s days old", (date, days) => {
    expect(priceAgeDays(date, TODAY)).toBe(days);
  });

  it("is stale only past staleDays", () => {
    expect(isStale({ date: "2025-04-01" }, 90, TODAY)).toBe(false);
    expect(isStale({ date: "2025-03-31" }, 90, TODAY)).toBe(true);
  });
});

describe("calendar days across a clock change", () => {
  const saved = process.env.TZ;
  afterEach(() => {
    process.env.TZ = saved;
  });
  it("counts days, not hours, over the spring change", () => {
    process.env.TZ = "America/New_York";
    // 9 March 2024 to 00:30 on 11 March: 47.5 hours, but two calendar days.
    expect(priceAgeDays("2024-03-09", new Date(2024, 2, 11, 0, 30))).toBe(2);
    process.env.TZ = "Asia/Riyadh";
    expect(priceAgeDays("2024-03-09", new Date(2024, 2, 11, 0, 30))).toBe(2);
  });
});

describe("currentPrice", () => {
  const cp = (prices: PriceEntry[], settings = SETTINGS) => currentPrice({ prices }, settings, TODAY);

  it("gives 0 without entries", () => {
    expect(cp([])).toEqual({ price: 0, entry: null, stale: false });
  });

  it.each([
    ["preferred before local and newer", [entry("a", { preferred: true, date: "2025-05-01" }), entry("b", { city: "الرياض", date: "2025-06-20" })], "b", "a"],
    ["the company city before newer", [entry("a", { city: "جدة", date: "2025-06-20" }), entry("b", { city: "الرياض", date: "2025-05-01" })], "b", "b"],
    ["the city through the normaliser", [entry("a", { city: "جدة", date: "2025-06-20" }), entry("b", { city: "  الرياض ", date: "2025-05-01" })], "b", "b"],
    ["newer date first", [entry("a", { date: "2025-06-20" }), entry("b", { date: "2025-05-01" })], "a", "a"],
    ["the later entry on equal dates", [entry("a", {}), entry("b", {})], "b", "b"],
    ["fresh before a stale preferred one", [entry("a", { preferred: true, date: "2024-01-01" }), entry("b", {})], "b", "b"],
  ])("%s", (_n, prices, _unused, want) => {
    expect(cp(prices).entry?.id).toBe(want);
    expect(cp(prices).stale).toBe(false);
  });

  it("falls back to a stale entry and says so", () => {
    const r = cp([entry("old", { date: "2024-12-12", price: 230, includesVat: true })]); // 200 days old
    expect(r.entry?.id).toBe("old");
    expect(r.stale).toBe(true);
    expect(r.price).toBe(200);
  });

  it("matches an empty city to an empty company city", () => {
    const r = cp([entry("a", { city: "x", date: "2025-06-20" }), entry("b", { date: "2025-05-01" })], { ...SETTINGS, city: "" });
    expect(r.entry?.id).toBe("b");
  });
});
