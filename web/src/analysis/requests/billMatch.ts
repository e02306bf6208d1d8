// A bill batch's analysed items matched back to the rows that were sent, so that what belongs to a row
// (its picture in the client's file) follows its item. The service answers items, not row references:
// an item is the row of its code when that code is the row's alone, else the row whose description it
// repeats, else the row at its own place when the batch came back one item a row.
import type { ResultItem } from "../model/manifest";

export interface SentRow { code: string; description: string }

const norm = (s: string) => s.replace(/[\u064B-\u0652\u0640]/g, "").replace(/\s+/g, " ").trim().toLowerCase();

function uniqueIndex(values: readonly string[]): Map<string, number> {
  const seen = new Map<string, number>();
  const twice = new Set<string>();
  values.forEach((v, i) => {
    if (!v) return;
    if (seen.has(v)) twice.add(v);
    else seen.set(v, i);
  });
  for (const v of twice) seen.delete(v);
  return seen;
}

/** For each item, the index of its row in the batch, or null when none can be told; each row is taken once. */
export function matchBatch(rows: readonly SentRow[], items: readonly Pick<ResultItem, "proposed">[]): (number | null)[] {
  const byCode = uniqueIndex(rows.map((r) => r.code.trim()));
  const byText = uniqueIndex(rows.map((r) => norm(r.description)));
  const taken = new Set<number>();
  const out: (number | null)[] = items.map(() => null);
  const take = (i: number, row: number | undefined) => {
    if (row === undefined || taken.has(row) || out[i] !== null) return;
    out[i] = row;
    taken.add(row);
  };
  items.forEach((it, i) => take(i, byCode.get(it.proposed.code.trim())));
  items.forEach((it, i) => take(i, byText.get(norm(it.proposed.description))));
  if (items.length === rows.length) items.forEach((_it, i) => take(i, i));
  return out;
}
