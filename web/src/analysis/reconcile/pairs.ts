// Duplicates inside one list of review rows read from different sources (drawing and table, or two
// stages): paired by closeness of quantity and combined into one row that says how far they agreed.
import { unitsAgree } from "../../data/units";
import type { ResultItem } from "../model/manifest";
import { agree, MATCH_MIN, ONE_MODEL, providerRank } from "./merge";
import { placesRuleOut, sameWork, sidesClash } from "./score";

export interface SourcedRow {
  key: string;
  source: string;
  qty: number | null;
  unit: string;
  spec: string;
  description: string;
  item: ResultItem;
}

export const CHECK_QTY = "راجع: الكمية";
export const MODELS_AGREED = "اتفقت النماذج (";

const q2 = (x: number | null) => (x === null ? "—" : String(Math.round(x * 100) / 100));

function combine<R extends SourcedRow>(a: R, b: R): R {
  const qty = a.qty ?? b.qty;
  const spec = a.spec || b.spec;
  const kept = a.item.basis.text.startsWith(ONE_MODEL) ? a.item.basis.text.slice(ONE_MODEL.length).trim() : a.item.basis.text;
  let text: string, confidence: number, confirmed = false, review = false;
  const other = `«${b.description}»`;
  if (a.unit === b.unit) {
    if (a.qty !== null && b.qty !== null && !agree(a.qty, b.qty)) {
      text = `${CHECK_QTY} ${q2(a.qty)} و${q2(b.qty)} في ${other}.`;
      confidence = 0.4;
      review = true;
    } else {
      text = `${MODELS_AGREED}${q2(a.qty)}، ${q2(b.qty)}) مع ${other}.`;
      confidence = 0.9;
      confirmed = true;
    }
  } else {
    text = `${CHECK_QTY} ${q2(a.qty)} ${a.unit} و${q2(b.qty)} ${b.unit} في ${other}.`;
    confidence = 0.4;
    review = true;
  }
  const sources = [...new Set([...a.item.basis.sources, a.source, ...b.item.basis.sources, b.source])];
  const basis = { ...a.item.basis, text: kept ? `${text} ${kept}` : text, confidence, confirmed, review, sources };
  return { ...a, qty, spec, item: { ...a.item, basis, proposed: { ...a.item.proposed, qty, spec } } };
}

// Pairs are only formed between rows that read as the same work; without that check every two rows of
// one trade would be folded together, whatever they describe.
export function pairDuplicates<R extends SourcedRow>(rows: readonly R[]): R[] {
  const cand: { i: number; j: number; d: number }[] = [];
  for (let i = 0; i < rows.length; i++) {
    for (let j = i + 1; j < rows.length; j++) {
      const a = rows[i]!, b = rows[j]!;
      if (a.source === b.source || (a.item.trade ?? "") !== (b.item.trade ?? "")) continue;
      if (placesRuleOut(a.item, b.item) || sidesClash(a.description, b.description)) continue;
      if (sameWork(a.item, b.item) < MATCH_MIN) continue;
      let d = 1;
      if (unitsAgree(a.unit, b.unit) && a.qty !== null && b.qty !== null && a.qty > 0 && b.qty > 0) {
        const ratio = Math.min(a.qty, b.qty) / Math.max(a.qty, b.qty);
        if (ratio < 0.5) continue;
        d = 1 - ratio;
      }
      cand.push({ i, j, d });
    }
  }
  cand.sort((x, y) => x.d - y.d);
  const used = new Set<number>();
  const replaced = new Map<number, R>();
  const gone = new Set<number>();
  for (const c of cand) {
    if (used.has(c.i) || used.has(c.j)) continue;
    used.add(c.i);
    used.add(c.j);
    const a = rows[c.i]!, b = rows[c.j]!;
    const aFirst = providerRank(a.source) <= providerRank(b.source);
    const [first, second, at, drop] = aFirst ? [a, b, c.i, c.j] : [b, a, c.j, c.i];
    replaced.set(Math.min(at, drop), combine(first, second));
    gone.add(Math.max(at, drop));
  }
  return rows.flatMap((r, i) => (gone.has(i) ? [] : [replaced.get(i) ?? r]));
}
