// The labour and material calculators and what they leave behind: the last wage on this
// device and the remembered material prices in the company settings.

import type { LaborInput, Line, MaterialRow, Settings } from "./model";
import { roundMoney } from "./money";
import { setComponentRate } from "./edit";

export function laborUnitCost(input: LaborInput): number {
  const output = Number(input.output);
  if (!(output > 0)) return 0;
  return roundMoney((Number(input.wage) * Math.max(Number(input.crew) || 0, 1)) / output);
}

export function materialUnitCost(rows: readonly MaterialRow[]): number {
  let sum = 0;
  for (const row of rows) sum += (Number(row.per) || 0) * (Number(row.price) || 0);
  return roundMoney(sum);
}

export const LAST_WAGE_KEY = "brs-last-wage";

type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

function deviceStore(): KeyValueStore | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function lastWage(store: KeyValueStore | null = deviceStore()): number {
  const v = Number(store?.getItem(LAST_WAGE_KEY));
  return Number.isFinite(v) && v > 0 ? v : 0;
}

export function rememberWage(wage: number, store: KeyValueStore | null = deviceStore()): void {
  if (Number.isFinite(wage) && wage > 0) store?.setItem(LAST_WAGE_KEY, String(wage));
}

export function newLaborInput(store: KeyValueStore | null = deviceStore()): LaborInput {
  return { wage: lastWage(store), crew: 1, output: 0 };
}

/** "Use" in the labour calculator. */
export function useLaborCalc(line: Line, input: LaborInput, store: KeyValueStore | null = deviceStore()): Line {
  rememberWage(input.wage, store);
  return { ...setComponentRate(line, "labor", laborUnitCost(input)), laborCalc: { ...input } };
}

/** Material prices keyed by material name; the map has no prototype, so any name is just a name. */
export function materialPriceMap(settings: Pick<Settings, "materialPrices">): Record<string, number> {
  return Object.assign(Object.create(null) as Record<string, number>, settings.materialPrices ?? {});
}

export function materialPriceOf(settings: Pick<Settings, "materialPrices">, name: string): number {
  const map = settings.materialPrices;
  const key = String(name ?? "").trim();
  if (!map || !key || !Object.prototype.hasOwnProperty.call(map, key)) return 0;
  const v = Number(map[key]);
  return Number.isFinite(v) && v > 0 ? v : 0;
}

/** "Use" in the material calculator: the line's rate and rows, and the prices remembered in the settings. */
export function useMaterialCalc(line: Line, rows: readonly MaterialRow[], settings: Settings): { line: Line; settings: Settings } {
  const kept = rows.filter((r) => String(r.name ?? "").trim() !== "" && Number(r.per) > 0).map((r) => ({ ...r }));
  const next: Line = { ...setComponentRate(line, "materials", materialUnitCost(rows)), materialCalc: kept };
  const prices = materialPriceMap(settings);
  let changed = false;
  for (const r of rows) {
    const name = String(r.name ?? "").trim();
    const price = Number(r.price);
    if (name && price > 0 && prices[name] !== price) {
      prices[name] = price;
      changed = true;
    }
  }
  return { line: next, settings: changed ? { ...settings, materialPrices: prices } : settings };
}

export interface MaterialTemplate {
  label: string;
  unit: string;
  rows: { name: string; unit: string; per: number }[];
  fits: (description: string) => boolean;
}

export function emptyMaterialRow(): MaterialRow {
  return { name: "", unit: "", per: 1, price: 0 };
}

/** Rows the calculator opens with: the line's own, else the best fitting template, else one empty row. */
export function startMaterialRows(line: Line, templates: readonly MaterialTemplate[], settings: Settings): MaterialRow[] {
  if (line.materialCalc && line.materialCalc.length) return line.materialCalc.map((r) => ({ ...r }));
  const fitting = templates.filter((t) => t.fits(line.description ?? ""));
  const best = fitting.find((t) => t.unit === line.unit) ?? fitting[0];
  if (!best) return [emptyMaterialRow()];
  return best.rows.map((r) => ({ name: r.name, unit: r.unit, per: r.per, price: materialPriceOf(settings, r.name) }));
}
