// What the exports take from the item quantity rules: the derived rows of a room and the quantity
// rows of the table pages. Other rules can be set in their place (the tests do).
import type { TakeoffState } from "../document";
import { multOf, rowsOfState } from "../items/handoff";
import { scaleLookup } from "../items/quantity";
import { itemRows } from "../items/rows";
import type { ExportItem } from "./items";
import type { DerivedRow, DerivedRowsOf } from "./schedules";
import type { TableRow } from "./sheetsPdf";

export type QuantityRowsOf = (items: readonly ExportItem[], state: TakeoffState) => TableRow[];
export type RoomRowsOf = (state: TakeoffState) => DerivedRowsOf;

/** A room's derived rows (floor, ceiling, skirting, walls...) by the item quantity rules. */
export const ruleRoomRows: RoomRowsOf = (state) => (room) =>
  itemRows(room.source, { all: state.meas, scaleOf: scaleLookup(state.scales), mult: multOf(state.places) })
    .filter((r) => r.suffix !== "")
    .map((r): DerivedRow => ({ name: r.name, unit: r.unit, qty: r.qty, ...(r.breakdown || r.note ? { formula: [r.breakdown, r.note].filter(Boolean).join(" · ") } : {}) }));

let derived: RoomRowsOf = ruleRoomRows;
let quantityRows: QuantityRowsOf | null = null;

export function setDerivedRows(fn: RoomRowsOf): void {
  derived = fn;
}

export function setQuantityRows(fn: QuantityRowsOf | null): void {
  quantityRows = fn;
}

export const derivedRowsOf = (state: TakeoffState): DerivedRowsOf => derived(state);

/** The table rows: the project's quantity rows of the drawing, with division names. */
export function tableRowsOf(items: readonly ExportItem[], state: TakeoffState, divisionName: (id: string) => string): TableRow[] {
  if (quantityRows) return quantityRows(items, state);
  return rowsOfState(state).map((r) => ({
    code: r.code ?? "", name: r.name, description: r.desc || r.name, quantity: r.qty, unit: r.unit, place: r.place,
    division: r.division ? divisionName(r.division) : "", note: r.note, breakdown: r.breakdown,
  }));
}
