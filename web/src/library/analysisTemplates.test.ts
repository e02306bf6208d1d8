import { describe, expect, it } from "vitest";
import type { Resource } from "../pricing/model";
import { ANALYSIS_TEMPLATES_KEY, analysisTemplates, applyTemplate, offeredTemplates, saveAsTemplate } from "./analysisTemplates";

const NOW = new Date(2026, 11, 31);
const settings = {
  materialPrices: { "لاصق رخام": 2.5 },
  [ANALYSIS_TEMPLATES_KEY]: [
    { id: "t1", label: "لياسة", unit: "م²", keywords: "لياسة، plaster", rows: [{ name: "أسمنت", unit: "كيس", kind: "materials", qty: 0.2, wastePct: 90 }, { name: "عامل", unit: "يوم", kind: "labor", qty: 0.05 }] },
    { id: "bad" },
  ],
};

describe("analysis templates", () => {
  it("reads stored templates, waste capped at 50", () => {
    const list = analysisTemplates(settings);
    expect(list.map((t) => t.id)).toEqual(["t1"]);
    expect(list[0]!.rows[0]).toEqual({ name: "أسمنت", unit: "كيس", kind: "materials", qty: 0.2, wastePct: 50 });
  });

  it("offers templates fitting the item name first", () => {
    const offered = offeredTemplates(settings, "رخام أرضيات");
    expect(offered[0]).toMatchObject({ key: "m:marble", fits: true });
    expect(offered.filter((t) => t.fits).map((t) => t.key)).toEqual(["m:marble"]);
    expect(offeredTemplates(settings, "لياسة داخلية")[0]!.key).toBe("a:t1");
  });

  it("applying adds rows, makes missing resources at remembered prices and never repeats a resource", () => {
    const cement: Resource = { id: "c", name: "أسمنت", unit: "كيس", kind: "materials", prices: [] };
    let n = 0;
    const id = () => `n${++n}`;
    const marble = offeredTemplates(settings, "رخام").find((t) => t.key === "m:marble")!;
    const first = applyTemplate([{ resourceId: "c", qty: 1 }], marble, [cement], settings, id, NOW);
    expect(first.created.map((r) => [r.name, r.prices.map((p) => p.price)])).toEqual([["رخام", []], ["لاصق رخام", [2.5]], ["مادة ترويب", []]]);
    expect(first.rows.map((r) => r.qty)).toEqual([1, 1, 6, 0.3]);
    const plaster = offeredTemplates(settings, "x").find((t) => t.key === "a:t1")!;
    const second = applyTemplate(first.rows, plaster, [cement, ...first.created], settings, id, NOW);
    expect(second.rows.slice(4)).toEqual([{ resourceId: second.created[0]!.id, qty: 0.05 }]);
    expect(second.created.map((r) => r.kind)).toEqual(["labor"]);
  });

  it("saving replaces a template of the same label", () => {
    const res: Resource[] = [{ id: "c", name: "أسمنت", unit: "كيس", kind: "materials", prices: [] }];
    const s = saveAsTemplate(settings, { name: "لياسة", unit: "م²" }, [{ resourceId: "c", qty: 0.3, wastePct: 3 }, { resourceId: "gone", qty: 1 }], res, () => "new");
    expect(analysisTemplates(s)).toEqual([{ id: "t1", label: "لياسة", unit: "م²", keywords: "لياسة، plaster", rows: [{ name: "أسمنت", unit: "كيس", kind: "materials", qty: 0.3, wastePct: 3 }] }]);
    expect(analysisTemplates(saveAsTemplate(s, { name: "دهان", unit: "م²" }, [], res, () => "new")).map((t) => t.id)).toEqual(["t1", "new"]);
  });
});
