import { describe, expect, it } from "vitest";
import { scaleToUnitCost, setComponentRate, setUnitCost, splitInProportion, typedUnitCost } from "./edit";
import { laborUnitCost, materialUnitCost, newLaborInput, startMaterialRows, useLaborCalc, useMaterialCalc, type MaterialTemplate } from "./calculators";
import { line, SETTINGS } from "./testLines";
import { COMPONENTS, emptyRates } from "./model";
import fc from "fast-check";
import { roundMoney } from "./money";

describe("changing rates", () => {
  it("drops the source and the calculator of the component set", () => {
    const l = line(
      { materials: 10, labor: 5 },
      { rateSources: { materials: "p1", labor: "p2" }, materialCalc: [{ name: "x", unit: "", per: 1, price: 10 }], laborCalc: { wage: 1, crew: 1, output: 1 } },
    );
    const m = setComponentRate(l, "materials", 12);
    expect(m.rates.materials).toBe(12);
    expect(m.rateSources).toEqual({ labor: "p2" });
    expect(m.materialCalc).toBeUndefined();
    expect(m.laborCalc).toBeDefined();
    expect(l.rates.materials).toBe(10);
  });

  it.each([
    ["the given component", line({ materials: 10, labor: 5 }), "equipment", { materials: 10, labor: 5, equipment: 7.25, subcontract: 0 }],
    ["the only positive rate", line({ labor: 5 }), undefined, { ...emptyRates(), labor: 7.25 }],
    ["an all-in price for several rates", line({ materials: 10, labor: 5 }, { rateSources: { materials: "p" } }), undefined, { ...emptyRates(), subcontract: 7.25 }],
    ["an all-in price for none", line({}), undefined, { ...emptyRates(), subcontract: 7.25 }],
    ["labour on a design line", line({ subcontract: 3 }, { division: "design" }), undefined, { ...emptyRates(), subcontract: 3, labor: 7.25 }],
  ] as const)("sets the unit cost on %s", (_n, l, c, want) => {
    const r = setUnitCost(l, 7.245, c);
    expect(r.rates).toEqual(want);
  });

  it("accepts a typed unit cost only when it changes something", () => {
    const l = line({ labor: 5 });
    expect(typedUnitCost(l, "", undefined)).toBeNull();
    expect(typedUnitCost(l, "-1", undefined)).toBeNull();
    expect(typedUnitCost(l, "abc", undefined)).toBeNull();
    expect(typedUnitCost(l, "5.001", undefined)).toBeNull();
    expect(typedUnitCost(l, "٧٫٥", undefined)?.rates.labor).toBe(7.5);
  });

  it.each([
    ["materials with waste", line({ materials: 100 }, { wastePct: 10 }), "110.00"],
    ["materials and labour with waste", line({ materials: 100, labor: 50 }, { wastePct: 10, rateSources: { materials: "p1", labor: "p2" } }), "160"],
    ["thousands as shown", line({ materials: 1000 }, { wastePct: 10 }), "1,100.00"],
  ] as const)("leaves %s alone when the shown cost comes back unchanged", (_n, l, shown) => {
    expect(typedUnitCost(l, shown, undefined)).toBeNull();
  });

  it("scales 10/5 to a complete price of 100 as 66.67/33.33", () => {
    const r = scaleToUnitCost(line({ materials: 10, labor: 5 }, { rateSources: { materials: "p" } }), "subcontract", 100);
    expect(r.rates).toEqual({ materials: 66.67, labor: 33.33, equipment: 0, subcontract: 0 });
    expect(r.rateSources).toEqual({});
  });

  it("puts a complete price on subcontract when the line has no rates, and sets one component otherwise", () => {
    expect(scaleToUnitCost(line({}), "subcontract", 80.005).rates).toEqual({ ...emptyRates(), subcontract: 80.01 });
    const r = scaleToUnitCost(line({ materials: 10, labor: 5 }, { rateSources: { materials: "p", labor: "q" } }), "labor", 9);
    expect(r.rates).toEqual({ ...emptyRates(), materials: 10, labor: 9 });
    expect(r.rateSources).toEqual({ materials: "p" });
  });

  it("always adds the scaled rates up to the price exactly, in cents", () => {
    const cents = fc.integer({ min: 0, max: 10_000_000 });
    fc.assert(
      fc.property(fc.tuple(cents, cents, cents, cents), fc.integer({ min: 1, max: 50_000_000 }), (rs, target) => {
        if (rs.every((c) => c === 0)) return;
        const rates = { materials: rs[0] / 100, labor: rs[1] / 100, equipment: rs[2] / 100, subcontract: rs[3] / 100 };
        const out = splitInProportion(rates, target / 100);
        const sum = COMPONENTS.reduce((s, k) => s + Math.round(out[k] * 100), 0);
        expect(sum).toBe(target);
        for (const k of COMPONENTS) expect(roundMoney(out[k])).toBe(out[k]);
      }),
      { numRuns: 3000 },
    );
  });
});

describe("calculators", () => {
  it.each([
    [{ wage: 200, crew: 2, output: 16 }, 25],
    [{ wage: 150, crew: 0, output: 7 }, 21.43],
    [{ wage: 150, crew: 3, output: 0 }, 0],
    [{ wage: 100, crew: 1, output: 3 }, 33.33],
  ])("labour %j costs %s a unit", (input, want) => expect(laborUnitCost(input)).toBe(want));

  it("sums material rows to cents", () => {
    expect(materialUnitCost([{ name: "a", unit: "", per: 1.05, price: 10 }, { name: "b", unit: "", per: 0.3, price: 3.335 }])).toBe(11.5);
    expect(materialUnitCost([])).toBe(0);
  });

  it("remembers the last wage on the device", () => {
    const mem = new Map<string, string>();
    const store = { getItem: (k: string) => mem.get(k) ?? null, setItem: (k: string, v: string) => void mem.set(k, v) };
    expect(newLaborInput(store)).toEqual({ wage: 0, crew: 1, output: 0 });
    const l = useLaborCalc(line({ labor: 3 }, { rateSources: { labor: "x" } }), { wage: 180, crew: 2, output: 12 }, store);
    expect(l.rates.labor).toBe(30);
    expect(l.laborCalc).toEqual({ wage: 180, crew: 2, output: 12 });
    expect(l.rateSources).toEqual({});
    expect(newLaborInput(store).wage).toBe(180);
  });

  it("keeps named rows, and remembers prices by trimmed name (any name, even __proto__)", () => {
    const rows = [
      { name: " بلاط ", unit: "م²", per: 1.05, price: 40 },
      { name: "", unit: "", per: 1, price: 5 },
      { name: "__proto__", unit: "", per: 0, price: 7 },
    ];
    const { line: l, settings } = useMaterialCalc(line({ materials: 1 }), rows, SETTINGS);
    expect(l.rates.materials).toBe(47);
    expect(l.materialCalc?.map((r) => r.name)).toEqual([" بلاط "]);
    expect(settings.materialPrices?.["بلاط"]).toBe(40);
    expect(Object.prototype.hasOwnProperty.call(settings.materialPrices, "__proto__")).toBe(true);
    expect(JSON.parse(JSON.stringify(settings)).materialPrices).toEqual(JSON.parse('{"بلاط":40,"__proto__":7}'));
  });

  it("opens on the line's rows, else the template of the line's unit, else one empty row", () => {
    const settings = { ...SETTINGS, materialPrices: { رخام: 120 } };
    const t = (label: string, unit: string): MaterialTemplate => ({
      label,
      unit,
      rows: [{ name: "رخام", unit: "م²", per: 1 }],
      fits: (d) => d.includes("رخام"),
    });
    const l = line({}, { description: "رخام أرضيات", unit: "م²" });
    expect(startMaterialRows(l, [t("a", "م.ط"), t("b", "م²")], settings)).toEqual([{ name: "رخام", unit: "م²", per: 1, price: 120 }]);
    expect(startMaterialRows({ ...l, description: "خرسانة" }, [t("a", "م²")], settings)).toEqual([{ name: "", unit: "", per: 1, price: 0 }]);
    const own = [{ name: "x", unit: "", per: 2, price: 3 }];
    expect(startMaterialRows({ ...l, materialCalc: own }, [t("a", "م²")], settings)).toEqual(own);
  });
});
