// Ranks the company's catalogue items for a text. The scores are exactly those
// of scoring every item in turn; an inverted token index only skips the items
// that cannot reach the cut or the first k places.

import type { Item } from './model';
import { dimensions, normalise, specAgreement, specs, stripCodes, tokens, type Specs } from './text';
import { unitsAgree } from './units';

/** Callers take the best item on their own only at this score and with agreeing units. */
export const MATCH_THRESHOLD = 0.75;
const KEEP = 0.25;

export interface ItemMatch<T extends Item = Item> {
  item: T;
  score: number;
}

export type MatchableItem = Pick<Item, 'name' | 'spec' | 'unit' | 'aliases'>;

/** The score after the token step: dimensions, specs and units. */
export function adjustScore(
  base: number,
  textDims: readonly string[],
  itemDims: readonly string[],
  textSpecs: Specs,
  itemSpecs: Specs,
  unitsMatch: boolean,
): number {
  let score = base;
  if (textDims.length > 0 && itemDims.length > 0) {
    score = itemDims.some((d) => textDims.includes(d)) ? Math.min(1, score + 0.1) : score * 0.6;
  }
  const agreement = specAgreement(textSpecs, itemSpecs);
  if (agreement === -1) score *= 0.6;
  else if (agreement === 1) score = Math.min(1, score + 0.1);
  if (!unitsMatch) score *= 0.5;
  return score;
}

interface Entry {
  normName: string;
  nameSpec: string;
  nameTokens: number; // distinct tokens of the name
  allTokens: number; // distinct tokens of name + " " + spec
  aliases: ReadonlySet<string>;
  unit: string;
  dims?: readonly string[];
  specs?: Specs;
}

interface Index {
  entries: Entry[];
  byToken: Map<string, number[]>; // token of name + spec -> items
  byNameToken: Map<string, number[]>; // token of the name -> items
  byName: Map<string, number[]>;
  byAlias: Map<string, number[]>;
}

const indexes = new WeakMap<readonly MatchableItem[], Index>();

function push(map: Map<string, number[]>, key: string, i: number): void {
  const list = map.get(key);
  if (list) list.push(i);
  else map.set(key, [i]);
}

function str(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

function buildIndex(items: readonly MatchableItem[]): Index {
  const index: Index = { entries: [], byToken: new Map(), byNameToken: new Map(), byName: new Map(), byAlias: new Map() };
  items.forEach((item, i) => {
    const name = str(item.name);
    const nameSpec = name + ' ' + str(item.spec);
    const all = tokens(nameSpec);
    const own = tokens(name);
    for (const t of all) push(index.byToken, t, i);
    for (const t of own) push(index.byNameToken, t, i);
    const normName = normalise(name);
    push(index.byName, normName, i);
    const aliases = new Set(Array.isArray(item.aliases) ? item.aliases.filter((a) => typeof a === 'string') : []);
    for (const a of aliases) push(index.byAlias, a, i);
    index.entries.push({ normName, nameSpec, nameTokens: own.length, allTokens: all.length, aliases, unit: str(item.unit) });
  });
  return index;
}

function indexOf(items: readonly MatchableItem[]): Index {
  let index = indexes.get(items);
  if (!index) indexes.set(items, (index = buildIndex(items)));
  return index;
}

/**
 * The best k items for a text and unit, best first; ties keep the items' order.
 * The item list is indexed once per array: pass the store's array, not a fresh copy.
 */
export function matchItems<T extends MatchableItem>(text: string, unit: string, items: readonly T[], k = 3): ItemMatch<T & Item>[] {
  const index = indexOf(items);
  const n = items.length;
  const textTokens = tokens(text);
  const textNorm = normalise(text);
  const stripped = stripCodes(text);

  // Common-token counts, from the inverted indexes.
  const common = new Uint32Array(n);
  const inName = new Uint32Array(n);
  const touched: number[] = [];
  for (const t of textTokens) {
    for (const i of index.byToken.get(t) ?? []) {
      if (common[i] === 0 && inName[i] === 0) touched.push(i);
      common[i]!++;
    }
    for (const i of index.byNameToken.get(t) ?? []) {
      if (common[i] === 0 && inName[i] === 0) touched.push(i);
      inName[i]!++;
    }
  }
  const fixed = new Map<number, number>(); // items whose score is known outright
  for (const i of index.byAlias.get(stripped) ?? []) {
    fixed.set(i, unitsAgree(unit, index.entries[i]!.unit) ? 1 : 0.5);
  }
  const exact = new Set(index.byName.get(textNorm) ?? []);
  for (const i of exact) if (!fixed.has(i) && common[i] === 0 && inName[i] === 0) touched.push(i);

  // Upper bound of each candidate: dimensions and specs add at most 0.2.
  interface Candidate { i: number; base: number; bound: number }
  const candidates: Candidate[] = [];
  for (const i of touched) {
    if (fixed.has(i)) continue;
    const e = index.entries[i]!;
    let base: number;
    if (exact.has(i)) base = 1;
    else {
      const c = common[i]!;
      const sim = textTokens.length === 0 || e.allTokens === 0 ? 0 : c / (textTokens.length + e.allTokens - c);
      const cont = e.nameTokens < 2 ? 0 : inName[i]! / e.nameTokens;
      base = Math.max(sim, 0.9 * cont);
    }
    const half = unitsAgree(unit, e.unit) ? 1 : 0.5;
    // The epsilon covers rounding of the two separate +0.1 steps.
    const bound = Math.min(1, base + 0.2 + 1e-9) * half;
    if (bound >= KEEP) candidates.push({ i, base, bound });
  }
  candidates.sort((a, b) => b.bound - a.bound || a.i - b.i);

  const scored: { i: number; score: number }[] = [];
  for (const [i, score] of fixed) scored.push({ i, score });
  const textDims = dimensions(text);
  const textSpecs = specs(text);
  let kth = -Infinity;
  for (const c of candidates) {
    if (scored.length >= k && c.bound < kth) break;
    const e = index.entries[c.i]!;
    e.dims ??= dimensions(e.nameSpec);
    e.specs ??= specs(e.nameSpec);
    const score = adjustScore(c.base, textDims, e.dims, textSpecs, e.specs, unitsAgree(unit, e.unit));
    if (score < KEEP) continue;
    scored.push({ i: c.i, score });
    if (scored.length >= k) kth = kthBest(scored, k);
  }
  scored.sort((a, b) => b.score - a.score || a.i - b.i);
  return scored.slice(0, k).map(({ i, score }) => ({ item: items[i] as T & Item, score }));
}

function kthBest(scored: readonly { score: number }[], k: number): number {
  const top = scored.map((s) => s.score).sort((a, b) => b - a);
  return top[k - 1] ?? -Infinity;
}

/** The item a caller may take without asking: best score at least 0.75 with agreeing units. */
export function acceptedMatch<T extends MatchableItem>(text: string, unit: string, items: readonly T[]): ItemMatch<T & Item> | null {
  const best = matchItems(text, unit, items, 1)[0];
  return best && best.score >= MATCH_THRESHOLD && unitsAgree(unit, best.item.unit) ? best : null;
}
