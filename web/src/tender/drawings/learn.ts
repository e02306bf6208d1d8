// Learning drawing-code prefixes from the user's corrections: when the packages that now take a
// drawing of an unknown prefix all own one discipline, that prefix means that discipline next time.
import { learnable, type Classification, type Discipline } from "./classify";
import { needsOf, type TradeRef } from "./choose";

export const PREFIX_LIMIT = 500;
export const PREFIX_KEY = "brs-dwg-prefixes";

export function learnPrefix(learned: ReadonlyMap<string, Discipline>, cls: Classification, takers: readonly TradeRef[]): Map<string, Discipline> | null {
  if (!cls.unk || !learnable(cls.unk) || takers.length === 0) return null;
  const owned = new Set(takers.flatMap((t) => needsOf(t).own));
  if (owned.size !== 1) return null;
  const [d] = owned;
  if (learned.get(cls.unk) === d) return null;
  const out = new Map(learned);
  out.delete(cls.unk);
  out.set(cls.unk, d);
  while (out.size > PREFIX_LIMIT) out.delete(out.keys().next().value!);
  return out;
}

const DISCIPLINES = new Set<string>(["arch", "struct", "elec", "mech", "plumb", "fire", "elv", "land", "civil"]);

/** The learned prefixes kept on this computer; anything malformed is left out. */
export function readPrefixes(storage: Pick<Storage, "getItem"> | null): Map<string, Discipline> {
  try {
    const raw = JSON.parse(storage?.getItem(PREFIX_KEY) ?? "[]") as unknown;
    if (!Array.isArray(raw)) return new Map();
    return new Map(raw.filter((e): e is [string, Discipline] => Array.isArray(e) && typeof e[0] === "string" && learnable(e[0]) && DISCIPLINES.has(e[1])).slice(-PREFIX_LIMIT));
  } catch {
    return new Map();
  }
}

export function writePrefixes(storage: Pick<Storage, "setItem"> | null, map: ReadonlyMap<string, Discipline>): void {
  try {
    storage?.setItem(PREFIX_KEY, JSON.stringify([...map]));
  } catch {
    // Learning is a help; a full storage only forgets.
  }
}
