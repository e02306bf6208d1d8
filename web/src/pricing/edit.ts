// Changing a line's rates: one component, the whole unit cost, or scaling to a market price.

import { COMPONENTS, emptyRates, type Component, type Line } from "./model";
import { roundMoney, parseTypedNumber } from "./money";
import { directUnitCost, lineRates, rateSum } from "./line";

function withoutSource(line: Line, c: Component): Line["rateSources"] {
  const src = { ...(line.rateSources ?? {}) };
  delete src[c];
  return src;
}

/** Sets one rate; its source and the calculator that produced it no longer apply. */
export function setComponentRate(line: Line, c: Component, value: number): Line {
  const next: Line = { ...line, rates: { ...lineRates(line), [c]: value }, rateSources: withoutSource(line, c) };
  if (c === "materials") delete next.materialCalc;
  if (c === "labor") delete next.laborCalc;
  return next;
}

/** The component a single typed unit cost goes to, or null for an all-in price. */
export function unitCostTarget(line: Line, component?: Component): Component | null {
  if (line.division === "design") return "labor";
  if (component) return component;
  const r = lineRates(line);
  const positive = COMPONENTS.filter((k) => r[k] > 0);
  return positive.length === 1 ? positive[0] : null;
}

/** Sets the direct unit cost from one figure. */
export function setUnitCost(line: Line, value: number, component?: Component): Line {
  const v = roundMoney(value);
  const target = unitCostTarget(line, component);
  if (target) return setComponentRate(line, target, v);
  const next: Line = { ...line, rates: { ...emptyRates(), subcontract: v }, rateSources: {} };
  delete next.materialCalc;
  delete next.laborCalc;
  return next;
}

/**
 * A unit cost typed in the table: accepted when not blank, a finite number of at least 0 and,
 * rounded, different from the direct unit cost the field showed (waste included), so that
 * passing through a field never rewrites a rate. Gives null when nothing is to change.
 */
export function typedUnitCost(line: Line, text: string, component?: Component): Line | null {
  if (String(text ?? "").trim() === "") return null;
  const v = parseTypedNumber(text);
  if (!Number.isFinite(v) || v < 0) return null;
  if (roundMoney(v) === roundMoney(directUnitCost(line))) return null;
  return setUnitCost(line, v, component);
}

/**
 * Applies a market price. A complete price rescales every rate in proportion, in whole cents,
 * and the largest rate takes the rounding difference so the four add up to the price exactly.
 */
export function scaleToUnitCost(line: Line, component: Component, value: number): Line {
  const v = roundMoney(value);
  if (component !== "subcontract") {
    return { ...line, rates: { ...lineRates(line), [component]: v }, rateSources: withoutSource(line, component) };
  }
  const r = lineRates(line);
  const sum = rateSum(line);
  if (!(sum > 0)) return { ...line, rates: { ...emptyRates(), subcontract: v }, rateSources: {} };
  return { ...line, rates: splitInProportion(r, v), rateSources: {} };
}

/** Splits `total` over the rates in proportion, in cents, the largest share absorbing the remainder. */
export function splitInProportion(r: Record<Component, number>, total: number): Record<Component, number> {
  const sum = COMPONENTS.reduce((s, k) => s + r[k], 0);
  const targetCents = Math.round(roundMoney(total) * 100);
  const cents = COMPONENTS.map((k) => Math.round(roundMoney((r[k] * total) / sum) * 100));
  let largest = 0;
  cents.forEach((c, i) => {
    if (c > cents[largest]) largest = i;
  });
  cents[largest] += targetCents - cents.reduce((s, c) => s + c, 0);
  const out = emptyRates();
  COMPONENTS.forEach((k, i) => (out[k] = cents[i] / 100));
  return out;
}
