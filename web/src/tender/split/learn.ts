// What the user's trade decisions on this screen teach the learned trade map: the difference between
// the assignments before and after a change (or an undo), as pairs the company store merges.
import { learnedUpdates } from "../../boq/assign";
import type { TradeAssignment } from "../../boq/model";
import type { BillStore } from "../bill";
import { recognitionRows } from "../importBills";
import type { TenderDoc } from "../store";

const asMap = (assign: TenderDoc["assign"]) => new Map(Object.entries(assign) as unknown as [string, TradeAssignment][]);

/** Pairs of learned key and trade; null forgets a key still holding the trade the user took away. */
export function learnedPairs(before: TenderDoc, after: TenderDoc, learned: Readonly<Record<string, unknown>>): [string, string | null][] {
  if (before.assign === after.assign) return [];
  const changes = learnedUpdates(asMap(after.assign), asMap(before.assign), recognitionRows(after as unknown as BillStore));
  const out: [string, string | null][] = [];
  for (const c of changes) {
    if ("trade" in c) out.push([c.key, c.trade]);
    else if (Object.prototype.hasOwnProperty.call(learned, c.key) && learned[c.key] === c.expect) out.push([c.key, null]);
  }
  return out;
}
