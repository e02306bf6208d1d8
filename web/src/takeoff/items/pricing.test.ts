import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { CompanyDb, Item, Price } from "../../data/model";
import { setPricingRules } from "../../data/pricingRules";
import { emptyCompany, simplePricing } from "../../data/testing";
import type { Meas, Point } from "../document";
import { estimatedCost, linkable, linkChoices, linkTo, unitPrice } from "./pricing";
import { projectRows } from "./project";

const libItem = (id: string, unit: string, division = "finishes"): Item => ({ id, code: id, division, category: "", name: `صنف ${id}`, spec: "", unit });
const price = (itemId: string, covers: Price["covers"], value: number): Price => ({ id: `${itemId}-${covers}`, itemId, source: "supplier", covers, price: value, includesVat: false, date: "2026-01-01", city: "", note: "" } as Price);
const rect = (w: number, h: number): Point[] => [[0, 0], [w, 0], [w, h], [0, h]];

beforeEach(() => setPricingRules(simplePricing));
afterEach(() => setPricingRules(null));

describe("price-library link", () => {
  const db: CompanyDb = emptyCompany({ items: [libItem("T", "م²"), libItem("P", "نقطة", "electrical"), libItem("X", "م³")], prices: [price("T", "materials", 40), price("T", "labor", 15)] });

  it("offers the library items of the item's unit, count units standing for one another", () => {
    expect(linkChoices(db, "م²").map((i) => i.id)).toEqual(["T"]);
    expect(linkChoices(db, "عدد").map((i) => i.id)).toEqual(["P"]);
  });

  it("linking gives the item the library item's division only when it has none", () => {
    expect(linkTo({ id: "a" }, db.items[1]!)).toEqual({ id: "a", itemId: "P", division: "electrical" });
    expect(linkTo({ id: "a", division: "x" }, db.items[1]!)).toEqual({ id: "a", itemId: "P", division: "x" });
  });

  it("the unit price is the sum of the library rates; the cost counts linked rows with prices", () => {
    expect(unitPrice(db.items[0]!, db, undefined)).toBe(55);
    expect(unitPrice(db.items[2]!, db, undefined)).toBeNull();
    const meas: Meas[] = [
      { id: "a", name: "بلاط", kind: "area", itemId: "T", areas: [{ page: 1, poly: rect(400, 300) }] },
      { id: "b", name: "دهان", kind: "area", areas: [{ page: 1, poly: rect(100, 100) }] },
      { id: "r", name: "غرفة", kind: "area", derive: { walls: true }, areas: [{ page: 1, poly: rect(100, 100) }] },
    ];
    const rows = projectRows(meas, { scaleOf: () => 0.01, mult: () => 1 });
    expect(estimatedCost(meas, rows, db, undefined)).toEqual({ linked: 1, items: 2, cost: 660 });
    expect(linkable(meas[2]!)).toBe(false);
  });
});
