// Which cell of the client's workbook gets which price: every priced project line matched to its
// client row (its own origin first, then the same text and quantity in bill order).
import { autoRead } from "../../boq/columns";
import { parseNumber } from "../../boq/cells";
import type { SheetTable } from "../../boq/spreadsheet";
import { colLetters } from "./columns";
import type { CellWrite } from "./patch";

export interface WriteLine {
  id: string;
  description: string;
  zone?: string;
  qty: number;
  /** Unit selling price. */
  price: number;
  qtyPending?: boolean;
  origin?: { sheet?: string; row?: number } | null;
}

export interface ClientRow {
  sheet: string;
  row: number;
  qty: number | null;
  text: string;
  name: string;
}

export interface ClientSheet {
  name: string;
  rows: ClientRow[];
  priceCol: number | null;
  totalCol: number | null;
  headerRowNo: number | null;
  lastCol: number;
}

export interface PlanCell extends CellWrite {
  kind: "rate" | "total" | "header";
}

export interface WritePlan {
  writes: { sheet: string; cells: PlanCell[] }[];
  priced: number;
  rows: number;
  unpriced: string[];
  /** Client rows no line was matched to. */
  extra: ClientRow[];
  qtyDiff: { lineId: string; mine: number; client: number }[];
  noPriceCol: string[];
  formulaRate: string[];
  formulaSheets: string[];
}

export const PRICE_HEADER = "سعر الوحدة";
export const TOTAL_HEADER = "الإجمالي";

const norm = (s: string) => String(s ?? "").replace(/\s+/g, " ").trim().toLowerCase();

/** A line's description without a leading "zone: ". */
export function lineText(line: Pick<WriteLine, "description" | "zone">): string {
  let d = String(line.description ?? "");
  const z = String(line.zone ?? "").trim();
  if (z && d.startsWith(`${z}: `)) d = d.slice(z.length + 2);
  return norm(d);
}

function agrees(text: string, row: ClientRow): boolean {
  if (text === "") return false;
  const t = norm(row.text);
  const n = norm(row.name);
  return text === t || text === n || (n !== "" && n.includes(text)) || (t !== "" && text.startsWith(t));
}

const sameQty = (a: number, b: number) => Math.abs(a - b) <= Math.max(0.005, 1e-6 * Math.abs(b));

/** The bill rows of each sheet with the price and total columns the reader found. */
export function clientSheets(tables: readonly SheetTable[]): ClientSheet[] {
  const out: ClientSheet[] = [];
  for (const t of tables) {
    const guess = autoRead(t.rows);
    const { cols } = guess;
    if (cols.name === undefined) continue;
    const rowNo = (i: number) => t.rowNums?.[i] ?? i + 1;
    const rows: ClientRow[] = [];
    let lastCol = 0;
    t.rows.forEach((r, i) => {
      for (let c = r.length - 1; c >= 0; c--) if (String(r[c] ?? "").trim() !== "") {
        lastCol = Math.max(lastCol, c);
        break;
      }
      if (i <= guess.headerRow) return;
      const name = String(r[cols.name!] ?? "").trim();
      if (name === "") return;
      const qtyText = cols.qty === undefined ? "" : String(r[cols.qty] ?? "").trim();
      const unit = cols.unit === undefined ? "" : String(r[cols.unit] ?? "").trim();
      if (qtyText === "" && unit === "") return;
      const spec = cols.spec === undefined ? "" : String(r[cols.spec] ?? "").trim();
      rows.push({ sheet: t.name, row: rowNo(i), qty: qtyText === "" ? null : parseNumber(qtyText), name, text: spec ? `${name} ${spec}` : name });
    });
    if (rows.length === 0) continue;
    out.push({
      name: t.name, rows, priceCol: cols.price ?? null, totalCol: cols.total ?? null,
      headerRowNo: guess.headerRow >= 0 ? rowNo(guess.headerRow) : null, lastCol,
    });
  }
  return out;
}

export interface ColumnChoice {
  /** A price column chosen by the user (0-based). */
  priceCol?: number;
  totalCol?: number | null;
  /** Add unit-price and total columns after the last used column. */
  addColumns?: boolean;
}

const money = (v: number) => Math.round(v * 100) / 100;

export function planWriteBack(
  lines: readonly WriteLine[],
  sheets: readonly ClientSheet[],
  choices: ReadonlyMap<string, ColumnChoice> = new Map(),
  formulas: ReadonlySet<string> = new Set(),
): WritePlan {
  const all: ClientRow[] = sheets.flatMap((s) => s.rows);
  const key = (r: ClientRow) => `${r.sheet}\u0000${r.row}`;
  const index = new Map(all.map((r, i) => [key(r), i]));
  const taken = new Map<number, WriteLine>();
  const lineRow = new Map<string, number>();
  // Lines with an origin first: their own row when it agrees and is free.
  for (const l of lines) {
    const o = l.origin;
    if (!o || typeof o.sheet !== "string" || typeof o.row !== "number") continue;
    const i = index.get(`${o.sheet}\u0000${o.row}`);
    if (i === undefined || taken.has(i) || !agrees(lineText(l), all[i])) continue;
    taken.set(i, l);
    lineRow.set(l.id, i);
  }
  let last = -1;
  for (const l of lines) {
    if (lineRow.has(l.id)) continue;
    const text = lineText(l);
    const free: number[] = [];
    all.forEach((r, i) => {
      if (!taken.has(i) && agrees(text, r)) free.push(i);
    });
    if (free.length === 0) continue;
    const eq = (i: number) => all[i].qty !== null && sameQty(l.qty, all[i].qty!);
    const pick = free.find((i) => i > last && eq(i)) ?? free.find(eq) ?? free.find((i) => i > last) ?? free[0];
    taken.set(pick, l);
    lineRow.set(l.id, pick);
    last = pick;
  }

  const plan: WritePlan = { writes: [], priced: 0, rows: all.length, unpriced: [], extra: [], qtyDiff: [], noPriceCol: [], formulaRate: [], formulaSheets: [] };
  const bySheet = new Map<string, PlanCell[]>();
  const cols = new Map<string, { price: number | null; total: number | null }>();
  for (const s of sheets) {
    const c = choices.get(s.name);
    let price = c?.priceCol ?? s.priceCol;
    let total = c && c.totalCol !== undefined ? c.totalCol : s.totalCol;
    if (price === null || price === undefined) {
      plan.noPriceCol.push(s.name);
      if (c?.addColumns) {
        price = s.lastCol + 1;
        total = s.lastCol + 2;
        if (s.headerRowNo !== null) {
          bySheet.set(s.name, [
            { ref: `${colLetters(price + 1)}${s.headerRowNo}`, value: PRICE_HEADER, kind: "header" },
            { ref: `${colLetters(total + 1)}${s.headerRowNo}`, value: TOTAL_HEADER, kind: "header" },
          ]);
        }
      }
    }
    cols.set(s.name, { price: price ?? null, total: total ?? null });
  }
  for (const l of lines) {
    const i = lineRow.get(l.id);
    if (i === undefined) {
      plan.unpriced.push(l.id);
      continue;
    }
    const row = all[i];
    if (row.qty !== null && !l.qtyPending && !sameQty(l.qty, row.qty)) plan.qtyDiff.push({ lineId: l.id, mine: l.qty, client: row.qty });
    const c = cols.get(row.sheet);
    if (!c || c.price === null || !(l.price > 0)) continue;
    const ref = `${colLetters(c.price + 1)}${row.row}`;
    if (formulas.has(`${row.sheet}\u0000${ref}`)) {
      plan.formulaRate.push(l.id);
      if (!plan.formulaSheets.includes(row.sheet)) plan.formulaSheets.push(row.sheet);
      continue;
    }
    const rate = money(l.price);
    const list = bySheet.get(row.sheet) ?? [];
    list.push({ ref, value: rate, kind: "rate" });
    if (c.total !== null) list.push({ ref: `${colLetters(c.total + 1)}${row.row}`, value: money(rate * (row.qty ?? 1)), kind: "total" });
    bySheet.set(row.sheet, list);
    plan.priced++;
  }
  all.forEach((r, i) => {
    if (!taken.has(i)) plan.extra.push(r);
  });
  plan.writes = [...bySheet].map(([sheet, cells]) => ({ sheet, cells }));
  return plan;
}

/** The price cells a plan would write, for asking which hold formulas. */
export function rateRefs(plan: WritePlan): { sheet: string; refs: string[] }[] {
  return plan.writes.map((w) => ({ sheet: w.sheet, refs: w.cells.filter((c) => c.kind === "rate").map((c) => c.ref) }));
}

/** "client - مسعّر.xlsx" */
export function pricedFileName(clientName: string): string {
  return `${clientName.replace(/\.xlsx$/i, "")} - مسعّر.xlsx`;
}
