// What the exports take from the item quantity rules when those are present: the derived rows of
// a room and the quantity rows of the table pages. Without them the items' own quantities are used.
import type { TakeoffState } from "../document";
import type { ExportItem } from "./items";
import type { DerivedRowsOf } from "./schedules";
import type { TableRow } from "./sheetsPdf";

export type QuantityRowsOf = (items: readonly ExportItem[], state: TakeoffState) => TableRow[];

let derived: DerivedRowsOf = () => [];
let quantityRows: QuantityRowsOf | null = null;

export function setDerivedRows(fn: DerivedRowsOf): void {
  derived = fn;
}

export function setQuantityRows(fn: QuantityRowsOf | null): void {
  quantityRows = fn;
}

export const derivedRowsOf: DerivedRowsOf = (room) => derived(room);

/** The table rows: the quantity rules' rows, or one row per item with its own quantity. */
export function tableRowsOf(items: readonly ExportItem[], state: TakeoffState, divisionName: (id: string) => string, unitText: (u: string) => string): TableRow[] {
  if (quantityRows) return quantityRows(items, state);
  return items.map((it) => ({
    code: it.code, name: it.name, description: it.desc || it.name, quantity: Math.round(it.qty * it.mult * 100) / 100, unit: unitText(it.unit),
    place: [it.bldg, it.floor].filter(Boolean).join(" › "), division: it.division ? divisionName(it.division) : "", note: "", breakdown: it.mult !== 1 ? `×${it.mult}` : "",
  }));
}
