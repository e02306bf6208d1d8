import { describe, expect, it } from "vitest";
import { analysisRates, calculatorsToAnalysis, valueAnalysis } from "./analysis";
import { currencyLabel, isSaudiRiyal, RIYAL_SIGN } from "./currency";
import type { Resource } from "./model";
import { SETTINGS } from "./testLines";

const TODAY = new Date(2025, 5, 30);
const res = (id: string, kind: Resource["kind"], price: number | null, more: Partial<Resource> = {}): Resource => ({
  id,
  name: id,
  unit: "كجم",
  kind,
  prices: price === null ? [] : [{ id: `${id}-p`, price, includesVat: false, date: "2025-06-01" }],
  ...more,
});

const db = {
  settings: SETTINGS,
  resources: [res("cement", "materials", 0.333), res("sand", "materials", 10), res("mason", "labor", 250), res("mixer", "equipment", null)],
};

describe("valuing an analysis", () => {
  it("values rows with their waste and sums kind totals in cents", () => {
    const v = valueAnalysis(
      [
        { resourceId: "cement", qty: 7, wastePct: 5 },
        { resourceId: "sand", qty: 0.045 },
        { resourceId: "mason", qty: 0.125 },
      ],
      db,
      TODAY,
    );
    expect(v.lines.map((l) => l.value)).toEqual([2.43, 0.45, 31.25]);
    expect(v.totals).toEqual({ materials: 2.88, labor: 31.25, equipment: 0, subcontract: 0 });
    expect(v.missing).toBe(false);
  });

  it.each([
    ["a resource that is gone", "nobody"],
    ["a resource without a price", "mixer"],
  ])("marks %s as missing", (_n, id) => {
    const v = valueAnalysis([{ resourceId: id, qty: 1 }, { resourceId: "sand", qty: 1 }], db, TODAY);
    expect(v.missing).toBe(true);
    expect(v.lines[0].value).toBe(0);
    expect(v.totals.materials).toBe(10);
  });

  it("gives an item's analysis rates above 0 only", () => {
    expect(analysisRates({ analysis: [{ resourceId: "mason", qty: 0.5 }] }, db, TODAY)).toEqual({ labor: 125 });
    expect(analysisRates({}, db, TODAY)).toEqual({});
  });
});

describe("calculators into an analysis", () => {
  let n = 0;
  const id = () => `new${++n}`;

  it("reuses resources of the same kind, normalised name and unit, and creates the others", () => {
    const resources = [res("sand", "materials", 10, { name: "رمل", unit: "م³" })];
    const out = calculatorsToAnalysis(
      [
        { name: " رمل ", unit: "م³", per: 0.04, price: 12 },
        { name: "أسمنت", unit: "كيس", per: 0.2, price: 18 },
        { name: "ماء", unit: "لتر", per: 5, price: 0 },
        { name: "", unit: "", per: 1, price: 3 },
        { name: "بلا كمية", unit: "", per: 0, price: 3 },
      ],
      { wage: 300, crew: 2, output: 30 },
      resources,
      id,
      TODAY,
    );
    expect(out.rows.map((r) => r.qty)).toEqual([0.04, 0.2, 5, 0.0667]);
    expect(out.rows[0].resourceId).toBe("sand");
    expect(out.created.map((r) => [r.kind, r.name, r.prices.map((p) => p.price)])).toEqual([
      ["materials", "أسمنت", [18]],
      ["materials", "ماء", []],
      ["labor", "عامل", [300]],
    ]);
    expect(out.created[0].prices[0]).toMatchObject({ includesVat: false, date: "2025-06-30" });
  });

  it("leaves out a labour calculator that lacks wage, crew or output", () => {
    expect(calculatorsToAnalysis([], { wage: 300, crew: 2, output: 0 }, [], id, TODAY).rows).toEqual([]);
  });
});

describe("currency", () => {
  it.each(["ر.س", "ر. س.", "رس", "ر س", "ريال", "ريال سعودي", "SAR", " sar ", "SR", "sr"])("%j is the Saudi riyal", (c) => {
    expect(isSaudiRiyal(c)).toBe(true);
    expect(currencyLabel(c)).toEqual({ text: RIYAL_SIGN, sign: true });
  });

  it("writes the text when plain is asked for, and other currencies as typed", () => {
    expect(currencyLabel("SAR", true)).toEqual({ text: "SAR", sign: false });
    expect(currencyLabel("USD")).toEqual({ text: "USD", sign: false });
    expect(isSaudiRiyal("ريالات")).toBe(false);
    expect(currencyLabel("ر.س", true, (s) => (s === "ر.س" ? "SAR" : s)).text).toBe("SAR");
  });
});
