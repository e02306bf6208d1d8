// Every item scored in turn, as the matching rules read. Kept as the reference
// the indexed matcher is tested and measured against.

import { adjustScore, type ItemMatch, type MatchableItem } from './match';
import type { Item } from './model';
import { containment, dimensions, normalise, similarity, specs, stripCodes } from './text';
import { unitsAgree } from './units';

export function matchItemsByScan<T extends MatchableItem>(text: string, unit: string, items: readonly T[], k = 3): ItemMatch<T & Item>[] {
  const stripped = stripCodes(text);
  const out: ItemMatch<T & Item>[] = [];
  for (const item of items) {
    const agree = unitsAgree(unit, item.unit ?? '');
    let score: number;
    if ((item.aliases ?? []).includes(stripped)) score = agree ? 1 : 0.5;
    else {
      const nameSpec = item.name + ' ' + (item.spec ?? '');
      score = normalise(item.name) === normalise(text) ? 1 : Math.max(similarity(text, nameSpec), 0.9 * containment(item.name, text));
      score = adjustScore(score, dimensions(text), dimensions(nameSpec), specs(text), specs(nameSpec), agree);
    }
    if (score >= 0.25) out.push({ item: item as T & Item, score });
  }
  out.sort((a, b) => b.score - a.score);
  return out.slice(0, k);
}
