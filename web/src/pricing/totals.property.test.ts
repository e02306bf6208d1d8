// Totals against exact integer arithmetic over many random bills.

import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { projectTotals } from "./totals";
import { DIVISION_IDS } from "./external";
import { line, project, SETTINGS } from "./testLines";
import type { Line } from "./model";

interface Spec {
  cents: [number, number, number, number]; // materials, labour, equipment, subcontract
  waste: number; // whole percent
  milliQty: number; // quantity in thousandths
  pending: boolean;
  division: number;
}

const specArb: fc.Arbitrary<Spec> = fc.record({
  cents: fc.tuple(
    fc.integer({ min: 0, max: 5_000_000 }),
    fc.integer({ min: 0, max: 2_000_000 }),
    fc.integer({ min: 0, max: 1_000_000 }),
    fc.oneof(fc.constant(0), fc.integer({ min: 0, max: 5_000_000 })),
  ),
  waste: fc.integer({ min: 0, max: 50 }),
  milliQty: fc.integer({ min: -1000, max: 10_000_000 }),
  pending: fc.boolean(),
  division: fc.integer({ min: 0, max: DIVISION_IDS.length - 1 }),
});

const pctArb = fc.record({
  overhead: fc.integer({ min: 0, max: 20 }),
  contingency: fc.integer({ min: 0, max: 10 }),
  profit: fc.integer({ min: 0, max: 25 }),
  vat: fc.integer({ min: 0, max: 20 }),
});

/** Half-up division of non-negative integers. */
function divRound(n: bigint, d: bigint): bigint {
  return (2n * n + d) / (2n * d);
}

function exactLineCents(s: Spec, p: { overhead: number; contingency: number; profit: number }): bigint {
  if (s.pending || s.milliQty <= 0) return 0n;
  const [m, l, e, sc] = s.cents.map(BigInt);
  // selling unit price in cents = (m·(100+w) + 100·(l+e+s))/100 · (100+oh+ct)/100 · (100+pf)/100
  const num = (m * BigInt(100 + s.waste) + 100n * (l + e + sc)) * BigInt(100 + p.overhead + p.contingency) * BigInt(100 + p.profit);
  const unitCents = divRound(num, 1_000_000n);
  return divRound(BigInt(s.milliQty) * unitCents, 1000n);
}

function toLine(s: Spec): Line {
  const [m, l, e, sc] = s.cents;
  return line(
    { materials: m / 100, labor: l / 100, equipment: e / 100, subcontract: sc / 100 },
    { wastePct: s.waste || undefined, qty: s.milliQty / 1000, qtyPending: s.pending || undefined, division: DIVISION_IDS[s.division] },
  );
}

describe("project totals over random bills", () => {
  it("equal exact decimal arithmetic, and add up to the cent", () => {
    fc.assert(
      fc.property(fc.array(specArb, { minLength: 0, maxLength: 40 }), pctArb, (specs, pct) => {
        const settings = { ...SETTINGS, vatPct: pct.vat };
        const p = project(specs.map(toLine), { overheadPct: pct.overhead, contingencyPct: pct.contingency, profitPct: pct.profit });
        const t = projectTotals(p, settings);

        const subtotal = specs.reduce((s, x) => s + exactLineCents(x, pct), 0n);
        const vat = divRound(subtotal * BigInt(pct.vat), 100n);
        expect(Math.round(t.subtotal * 100)).toBe(Number(subtotal));
        expect(Math.round(t.vat * 100)).toBe(Number(vat));
        expect(Math.round(t.total * 100)).toBe(Number(subtotal + vat));

        const divCents = t.byDivision.reduce((s, d) => s + Math.round(d.sell * 100), 0);
        expect(divCents).toBe(Number(subtotal));
        expect(t.byDivision.reduce((s, d) => s + d.lines, 0)).toBe(specs.length);
        expect(t.pricedLines + t.partialLines + t.unpricedLines).toBe(specs.length);
        const parts = t.direct + t.overhead + t.contingency + t.profit;
        expect(Math.abs(parts - t.subtotal)).toBeLessThan(1e-6 * Math.max(1, t.subtotal));
        const comp = t.byComponent.materials + t.byComponent.labor + t.byComponent.equipment + t.byComponent.subcontract;
        expect(Math.abs(comp - t.direct)).toBeLessThan(1e-6 * Math.max(1, t.direct));
      }),
      { numRuns: 1500 },
    );
  });
});
