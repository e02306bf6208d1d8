// The client's bill as the project's own bill: each item row a line, in the bill's order, that keeps
// where it was read from (file, sheet and row), so the lines group by source sheet, the contractors'
// prices land on them and the prices can be written back into the client's workbook.
import { normalizeUnit } from "../boq/cells";
import { imgKey } from "../boq/rowImages";
import { emptyRates, type Line } from "../pricing/model";
import { guessDivision } from "../suppliers/priceImport";
import { SOURCE_PREFIX } from "../suppliers/offers/compare";
import { tradesOf } from "../suppliers/rfq/tenderView";
import type { TenderDoc } from "./store";

const NO_DIVISION = "architectural";

const str = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" && Number.isFinite(v) ? String(v) : "");

/** The project's lines without the unpriced ones read from rows the bill no longer has. */
export function withoutGoneRows(doc: TenderDoc, lines: readonly Line[]): Line[] {
  const rows = new Set(doc.rows.filter((r) => r.kind === "item").map((r) => SOURCE_PREFIX + str(r.id)));
  const priced = (l: Line) => Object.values(l.rates ?? {}).some((v) => typeof v === "number" && v > 0);
  return lines.filter((l) => typeof l.srcKey !== "string" || !l.srcKey.startsWith(SOURCE_PREFIX) || rows.has(l.srcKey) || priced(l));
}

/** Lines for the bill's item rows that the project does not hold yet. */
export function billLines(doc: TenderDoc, existing: readonly Line[], newId: () => string, pictures?: ReadonlyMap<string, ReadonlyMap<string, string>>): Line[] {
  const held = new Set(existing.map((l) => l.srcKey).filter((k): k is string => typeof k === "string"));
  const heads = doc.heads as { text?: unknown; code?: unknown; isSheet?: unknown }[];
  const out: Line[] = [];
  const trades = new Map(tradesOf(doc).map((t) => [t.id, t]));
  for (const r of doc.rows) {
    const id = str(r.id);
    if (!id || r.kind !== "item" || held.has(SOURCE_PREFIX + id)) continue;
    const path = Array.isArray(r.path) ? (r.path as unknown[]).filter((i): i is number => Number.isInteger(i)) : [];
    // A sheet's own heading is the sheet group's label already.
    const near = path.length && !heads[path[path.length - 1]]?.isSheet ? heads[path[path.length - 1]] : undefined;
    const section = near ? `${str(near.code)} ${str(near.text)}`.trim() : "";
    const top = path.map((i) => heads[i]).find((h) => h && !h.isSheet);
    const text = str(r.text);
    // The row's trade names its division, else its words; a line neither places waits in the
    // architectural works for the user to choose.
    const trade = doc.assign?.[id]?.trade;
    const division = (typeof trade === "string" ? trades.get(trade)?.div : undefined) ?? guessDivision(str(r.sheet), `${str(top?.text)} ${section}`, text);
    const qty = typeof r.qty === "number" && Number.isFinite(r.qty) ? r.qty : null;
    const line: Line = {
      id: newId(), division: division ?? NO_DIVISION, code: str(r.code), description: text, unit: normalizeUnit(str(r.unit)) || str(r.unit),
      qty: qty ?? 0, rates: emptyRates(), srcKey: SOURCE_PREFIX + id,
      origin: { file: str(r.file), sheet: str(r.sheet), row: typeof r.row === "number" ? r.row : 0 },
    };
    if (qty === null) line.qtyPending = true;
    if (!division) line.noDiv = true;
    if (section) line.tkGroup = section;
    // Workbook pictures are found by sheet and row, a PDF's by the row itself.
    const mine = pictures?.get(str(r.file));
    const img = typeof r.row === "number" ? mine?.get(imgKey(str(r.sheet), r.row)) : mine?.get(id);
    if (img) line.img = img;
    out.push(line);
  }
  return out;
}
