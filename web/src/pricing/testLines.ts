// Small builders of bill lines and settings for the pricing tests.

import { emptyRates, type Line, type Project, type Rates, type Settings } from "./model";

export const SETTINGS: Settings = {
  vatPct: 15,
  overheadPct: 8,
  contingencyPct: 3,
  profitPct: 10,
  staleDays: 90,
  currency: "ر.س",
  city: "الرياض",
};

let seq = 0;

export function line(rates: Partial<Rates>, more: Partial<Line> = {}): Line {
  seq++;
  return {
    id: `l${seq}`,
    division: "structural",
    description: `line ${seq}`,
    unit: "م²",
    qty: 1,
    rates: { ...emptyRates(), ...rates },
    ...more,
  };
}

export function project(lines: Line[], more: Partial<Project> = {}): Project {
  return { id: "p1", name: "مشروع", lines, overheadPct: null, contingencyPct: null, profitPct: null, ...more };
}
