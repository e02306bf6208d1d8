// Project totals: direct cost, markups, discount, VAT and the breakdowns by division and component.

import { COMPONENTS, emptyRates, type Project, type Rates, type Settings } from "./model";
import { roundMoney, toCents } from "./money";
import { effectiveRates, isPendingLine, markupFactor, readRates, statusOf, wasteFactor } from "./line";
import { DIVISION_IDS, divisionId } from "./external";

export interface DivisionTotal {
  id: string;
  direct: number;
  sell: number;
  lines: number;
}

export interface ProjectTotals {
  direct: number;
  overhead: number;
  contingency: number;
  profit: number;
  subtotal: number;
  discount: number;
  net: number;
  vat: number;
  total: number;
  perM2: number | null;
  byDivision: DivisionTotal[];
  byComponent: Rates;
  waste: number;
  pricedLines: number;
  partialLines: number;
  unpricedLines: number;
  pendingQtyLines: number;
}

/** Division ids in the project's order: named ones first in that order, the rest in list order. */
export function orderedDivisions(divisionOrder: readonly string[] | undefined, ids: readonly string[] = DIVISION_IDS): string[] {
  if (!divisionOrder || divisionOrder.length === 0) return [...ids];
  const pos = new Map<string, number>();
  divisionOrder.forEach((id, i) => {
    if (!pos.has(id)) pos.set(id, i);
  });
  return ids
    .map((id, i) => ({ id, i, p: pos.get(id) ?? Infinity }))
    .sort((a, b) => (a.p === b.p ? a.i - b.i : a.p - b.p))
    .map((x) => x.id);
}

export function discountAmount(project: Pick<Project, "discount">, subtotal: number): number {
  const d = project.discount;
  if (!d || !(typeof d.value === "number" && d.value > 0) || !(subtotal > 0)) return 0;
  const amount = d.kind === "pct" ? roundMoney((subtotal * Math.min(d.value, 100)) / 100) : roundMoney(d.value);
  return Math.min(amount, subtotal);
}

export function projectTotals(project: Project, settings: Settings): ProjectTotals {
  const rates = effectiveRates(project, settings);
  let direct = 0;
  let waste = 0;
  let sellCents = 0; // line totals are whole cents; summing them as integers keeps the subtotal exact
  const byComponent = emptyRates();
  const counts = { priced: 0, partial: 0, unpriced: 0, pending: 0 };
  const divisions = new Map<string, { direct: number; sellCents: number; lines: number }>();

  const markup = markupFactor(rates);
  const r = emptyRates();
  for (const line of project.lines ?? []) {
    // One read of the rates per line, into one record: this loop runs over the whole bill on each change.
    readRates(line, r);
    const pending = isPendingLine(line);
    const c = pending ? 0 : line.qty;
    const wf = wasteFactor(line);
    const unit = r.materials + r.labor + r.equipment + r.subcontract + r.materials * (wf - 1);
    const d = unit * c;
    direct += d;
    if (pending) counts.pending++;
    const status = statusOf(line, r);
    counts[status === "partial" ? "partial" : status]++;
    for (const k of COMPONENTS) byComponent[k] += (k === "materials" ? r[k] * wf : r[k]) * c;
    waste += r.materials * (wf - 1) * c;
    const cents = pending ? 0 : toCents(c * roundMoney(unit * markup));
    sellCents += cents;
    const id = divisionId(line.division);
    let div = divisions.get(id);
    if (!div) divisions.set(id, (div = { direct: 0, sellCents: 0, lines: 0 }));
    div.direct += d;
    div.sellCents += cents;
    div.lines++;
  }

  const overhead = (direct * rates.overheadPct) / 100;
  const contingency = (direct * rates.contingencyPct) / 100;
  const subtotal = roundMoney(sellCents / 100);
  const profit = subtotal - direct - overhead - contingency;
  const discount = discountAmount(project, subtotal);
  const net = roundMoney(subtotal - discount);
  const vat = roundMoney((net * rates.vatPct) / 100);
  const total = roundMoney(net + vat);
  const area = project.builtUpArea;
  const perM2 = typeof area === "number" && area > 0 ? net / area : null;

  const byDivision: DivisionTotal[] = [];
  for (const id of orderedDivisions(project.divisionOrder)) {
    const div = divisions.get(id);
    if (div) byDivision.push({ id, direct: div.direct, sell: roundMoney(div.sellCents / 100), lines: div.lines });
  }

  return {
    direct,
    overhead,
    contingency,
    profit,
    subtotal,
    discount,
    net,
    vat,
    total,
    perM2,
    byDivision,
    byComponent,
    waste,
    pricedLines: counts.priced,
    partialLines: counts.partial,
    unpricedLines: counts.unpriced,
    pendingQtyLines: counts.pending,
  };
}
