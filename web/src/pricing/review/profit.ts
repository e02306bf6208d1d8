// Profitability of a project: net profit and margin, where the cost sits, the costliest lines, and
// what a different profit rate or client discount would give.

import { COMPONENTS, type Component, type Discount, type Line, type Project, type Settings } from "../model";
import { directUnitCost, effectiveRates, isPendingLine } from "../line";
import { projectTotals, type ProjectTotals } from "../totals";
import { roundDecimal, roundMoney } from "../money";

export interface Profit {
  net: number;
  direct: number;
  expenses: number;
  netProfit: number;
  /** Percent of the net sale; 0 when there is no sale. */
  margin: number;
}

export function profitOf(t: ProjectTotals): Profit {
  const netProfit = t.net - t.direct - t.overhead - t.contingency;
  return { net: t.net, direct: t.direct, expenses: t.overhead + t.contingency, netProfit, margin: t.net > 0 ? (netProfit / t.net) * 100 : 0 };
}

export interface Share {
  id: string;
  amount: number;
  /** Percent of the direct cost, one decimal. */
  share: number;
}

export function costByDivision(t: ProjectTotals): Share[] {
  return t.byDivision.filter((d) => d.direct > 0).map((d) => ({ id: d.id, amount: d.direct, share: t.direct > 0 ? roundDecimal((d.direct / t.direct) * 100, 1) : 0 }));
}

export function costByComponent(t: ProjectTotals): Share[] {
  return COMPONENTS.filter((c) => t.byComponent[c] > 0).map((c: Component) => ({
    id: c,
    amount: t.byComponent[c],
    share: t.direct > 0 ? roundDecimal((t.byComponent[c] / t.direct) * 100, 1) : 0,
  }));
}

export interface CostlyLine {
  line: Line;
  cost: number;
  share: number;
  cumulative: number;
}

/** The ten lines of largest direct cost, with their share and the running share of the direct cost. */
export function costliestLines(project: Project, t: ProjectTotals, n = 10): CostlyLine[] {
  const costs = (project.lines ?? [])
    .map((line, i) => ({ line, i, cost: isPendingLine(line) ? 0 : directUnitCost(line) * line.qty }))
    .filter((x) => x.cost > 0)
    .sort((a, b) => b.cost - a.cost || a.i - b.i)
    .slice(0, n);
  let run = 0;
  return costs.map((x) => {
    run += x.cost;
    return { line: x.line, cost: x.cost, share: t.direct > 0 ? (x.cost / t.direct) * 100 : 0, cumulative: t.direct > 0 ? (run / t.direct) * 100 : 0 };
  });
}

export interface WhatIf {
  profitPct: number;
  discountPct: number;
  totals: ProjectTotals;
  profit: Profit;
  /** Change of net profit from the current figures, or null when nothing differs. */
  change: number | null;
  /** The largest discount (percent) before the profit turns negative at this profit rate. */
  maxDiscountPct: number;
}

/** The starting points of the sliders: the effective profit rate and the discount as a percentage. */
export function startingPoint(project: Project, settings: Settings): { profitPct: number; discountPct: number } {
  const profitPct = effectiveRates(project, settings).profitPct;
  const d = project.discount;
  let discountPct = 0;
  if (d && d.value > 0) {
    if (d.kind === "pct") discountPct = Math.min(d.value, 100);
    else {
      const sub = projectTotals(project, settings).subtotal;
      discountPct = sub > 0 ? (Math.min(d.value, sub) / sub) * 100 : 0;
    }
  }
  return { profitPct, discountPct };
}

function variant(project: Project, profitPct: number, discountPct: number): Project {
  const p: Project = { ...project, profitPct };
  if (discountPct > 0) p.discount = { kind: "pct", value: discountPct };
  else delete p.discount;
  return p;
}

export function whatIf(project: Project, settings: Settings, profitPct: number, discountPct: number): WhatIf {
  const now = projectTotals(project, settings);
  const nowProfit = profitOf(now);
  const totals = projectTotals(variant(project, profitPct, discountPct), settings);
  const profit = profitOf(totals);
  const bare = projectTotals(variant(project, profitPct, 0), settings);
  const bareProfit = profitOf(bare).netProfit;
  const rate = effectiveRates(project, settings).profitPct;
  const differs = profitPct !== rate || Math.abs(totals.total - now.total) > 0.005;
  return {
    profitPct,
    discountPct,
    totals,
    profit,
    change: differs ? profit.netProfit - nowProfit.netProfit : null,
    maxDiscountPct: bare.subtotal > 0 ? Math.max(0, (bareProfit / bare.subtotal) * 100) : 0,
  };
}

/** What applying the sliders stores: the profit rate and a percentage discount in cents, none for 0. */
export function appliedWhatIf(project: Project, profitPct: number, discountPct: number): Project {
  const next: Project = { ...project, profitPct };
  const value = roundMoney(discountPct);
  if (value > 0) next.discount = { kind: "pct", value } satisfies Discount;
  else delete next.discount;
  return next;
}
