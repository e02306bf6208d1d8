// The division a line's own words name, for lines that were given none: a line typed by hand or a
// measurement without a catalogue element would otherwise all fall into the first division.

import { classifyRow, tradeIndex, type TradeIndex } from "../boq/tradeIndex";
import { BUILTIN_TRADES } from "../boq/trades";
import { normalise } from "../data/text";
import { DIVISION_IDS } from "./external";
import type { Line } from "./model";

let index: TradeIndex | null = null;
// A door whose material is not said yet names no trade, but it is still an architectural line.
const DOOR_WORDS = new Set(["باب", "الباب", "ابواب", "الابواب", "بابين", "door", "doors"]);
const divisionOfTrade = new Map(BUILTIN_TRADES.filter((t) => t.div && DIVISION_IDS.includes(t.div)).map((t) => [t.id, t.div!]));

/** The division the description's trade belongs to, or null when its words name none or several. */
export function divisionOfDescription(description: string): string | null {
  const text = String(description ?? "").trim();
  if (!text) return null;
  index ??= tradeIndex(BUILTIN_TRADES);
  const top = classifyRow(index, text).top;
  if (!top.length && normalise(text).split(/[^\p{L}]+/u).some((w) => DOOR_WORDS.has(w))) return "architectural";
  const divisions = new Set(top.map((t) => divisionOfTrade.get(t)).filter((d): d is string => !!d));
  return divisions.size === 1 ? [...divisions][0]! : null;
}

/** A hand-made line takes the division its first description names; a line moved or given one keeps it. */
export function placeByDescription(before: Line | undefined, after: Line): Line {
  if (!before || String(before.description ?? "").trim() || !String(after.description ?? "").trim()) return after;
  if (after.division !== before.division || after.division === "design" || after.srcKey || after.origin) return after;
  const d = divisionOfDescription(after.description);
  return d && d !== after.division ? { ...after, division: d } : after;
}
