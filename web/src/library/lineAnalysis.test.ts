import { describe, expect, it } from "vitest";
import type { Line, Resource, Settings } from "../pricing/model";
import { itemForLine, applyAnalysisToLine } from "./lineAnalysis";

const NOW = new Date(2026, 11, 31);
const settings: Settings = { vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90, currency: "ر.س", city: "الرياض" };
const resources: Resource[] = [
  { id: "m", name: "بلاط", unit: "م²", kind: "materials", prices: [{ id: "1", price: 30, includesVat: false, date: "2026-12-01" }] },
  { id: "l", name: "عامل", unit: "يوم", kind: "labor", prices: [{ id: "2", price: 0, includesVat: false, date: "2026-12-01" }] },
];
const line: Line = {
  id: "x", division: "finishes", code: "F-9", description: " بلاط أرضيات ", unit: "م²", qty: 10,
  rates: { materials: 5, labor: 7, equipment: 0, subcontract: 0 }, rateSources: { labor: "p1" },
  materialCalc: [{ name: "a", unit: "", per: 1, price: 5 }], laborCalc: { wage: 100, crew: 1, output: 10 },
};

describe("analysis of one line", () => {
  it("opens on a new item made from the line when it has none", () => {
    const { item, isNew } = itemForLine(line, { items: [] }, () => "new", NOW);
    expect(isNew).toBe(true);
    expect(item).toMatchObject({ id: "new", code: "F-9", division: "finishes", name: "بلاط أرضيات", unit: "م²" });
    expect(itemForLine({ ...line, itemId: "i" }, { items: [item, { ...item, id: "i" }] }).isNew).toBe(false);
  });

  it("sets only the kinds whose total is above 0 and drops their calculators", () => {
    const item = { ...itemForLine(line, { items: [] }, () => "it", NOW).item, analysis: [{ resourceId: "m", qty: 1, wastePct: 10 }, { resourceId: "l", qty: 0.1 }] };
    const out = applyAnalysisToLine(line, item, { resources, settings }, NOW);
    expect(out.rates).toEqual({ materials: 33, labor: 7, equipment: 0, subcontract: 0 });
    expect(out.rateSources).toEqual({ labor: "p1", materials: "an:it:materials:3300" });
    expect(out.materialCalc).toBeUndefined();
    expect(out.laborCalc).toEqual(line.laborCalc);
    expect(out.itemId).toBe("it");
  });
});
