// Scope of supply of a bill row: supply only, installation only, or both, read from the
// row's words, the notes it refers to, its headings and its sheet name.
import { SEP, stemWord, tokenize } from './tokens';
import { normalise } from '../data/text';
import type { BoqRow, BoqTender } from './model';

export type ScopeKind = 's' | 'i' | 'si' | 'db';
export type Nature = 's' | 'i' | 'si';

export interface ScopeFields {
  nature?: Nature;
  nRule?: string;
  nConflict?: ScopeKind;
  nHint?: 's' | 'i';
}

export const RULE_USER = 'user';
export const RULE_HEADING_SET = 'hs';
export const RULE_HEADING = 'h:';
export const RULE_SHEET = 'sheet';
export const RULE_NOTES = 'notes';
export const RULE_DB = 'db:';

const PHRASES: Record<ScopeKind, string[]> = {
  s: [
    'توريد بدون تركيب', 'توريد فقط بدون تركيب', 'توريد مواد فقط', 'دون تركيب', 'بدون تركيب', 'التركيب من قبل الغير',
    'التركيب بواسطة الغير', 'التركيب بواسطة المالك', 'غير شامل التركيب', 'install by others', 'installation by others',
    'supply only', 'supply of materials only', 'excluding installation', 'delivery only',
  ],
  i: [
    'أجور تركيب فقط', 'أجور فقط', 'مصنعية فقط', 'تركيب فقط', 'توريد المالك', 'توريد من المالك', 'لا يشمل المواد',
    'install only', 'installation only', 'labor only', 'labour only', 'fix only', 'free issue', 'excluding supply',
    'excluding material', 'provided by owner', 'supplied by owner', 'owner supplied',
  ],
  si: [
    'توريد وتركيب', 'توريد وصب', 'توريد وعمل', 'توريد ودهان', 'توريد وتنفيذ', 'توريد وفرد', 'توريد وتبليط', 'توريد وبناء',
    'شامل التركيب', 'شامل المواد والتركيب', 'شامل التوريد والتركيب', 'supply and installation', 'supply install',
    'supply and fix', 'supply and lay', 'furnish and install', 'f&i', 'materials and labour', 'materials and labor',
    'supply and labor', 'supply and labour',
  ],
  db: ['design & build', 'design and build', 'تصميم وتنفيذ', 'تصميم وتوريد وتركيب'],
};
// These count only at the end of a clause or before an only-word.
const END_PHRASES: [ScopeKind, string][] = [
  ['i', 'لا يشمل التوريد'],
  ['s', 'لا يشمل التركيب'],
  ['i', 'بدون توريد'],
  ['i', 'بدون مواد'],
];

const CONNECTORS = new Set(['و', 'and', 'ثم']);
const tok = (w: string) => stemWord(normalise(w));
const set = (ws: string[]) => new Set(ws.map(tok));
const SUPPLY = set(['توريد', 'supply', 'furnish', 'تقديم', 'توفير']);
const SUPPLY_LEAD = new Set([...SUPPLY, tok('provide')]);
const SUPPLY_HINT = new Set([...SUPPLY, tok('material'), tok('مواد')]);
const WORK = set([
  'صب', 'رش', 'دق', 'fix', 'تركيب', 'install', 'lay', 'فرد', 'عمل', 'بناء', 'تنفيذ', 'دهان', 'تبليط', 'apply', 'pour',
  'erect', 'build', 'paint', 'cast', 'تمديد', 'لياسه', 'تكسيه', 'construct',
]);
const WORK_PREFIX = ['تنفيذ', 'دهان', 'تبليط', 'casting', 'painting', 'construct', 'install', 'erect', 'تركيب'].map(tok);
const TEST = set(['test', 'testing', 'فحص', 'اختبار', 'commissioning', 'تشغيل']);
const INSTALL = set(['تركيب', 'install', 'installation']);
const CONDITION = set(['وعند', 'عند', 'لو', 'if', 'where', 'when', 'اذا', 'وإذا', 'unless', 'should']);
const CONDITION2 = [['في', 'حال'], ['في', 'حاله'], ['in', 'case'], ['في', 'حالة']].map((p) => p.map(tok));
const ONLY = set(['فقط', 'only']);

export function isWorkWord(t: string): boolean {
  if (WORK.has(t) || WORK_PREFIX.some((p) => t.startsWith(p))) return true;
  if (t.length > 2 && t.startsWith('و') && WORK.has(t.slice(1))) return true;
  for (const suf of ['ها', 'هم', 'ه']) {
    if (t.endsWith(suf) && t.length - suf.length >= 2 && WORK.has(t.slice(0, -suf.length))) return true;
  }
  return false;
}

interface Phrase {
  kind: ScopeKind;
  text: string;
  toks: string[];
  end: boolean;
}
interface Match {
  kind: ScopeKind;
  text: string;
  i: number;
  n: number;
}

const withoutConnectors = (toks: readonly string[]) => toks.filter((t) => !CONNECTORS.has(t));

const INDEX: Map<string, Phrase[]> = (() => {
  const m = new Map<string, Phrase[]>();
  const add = (kind: ScopeKind, text: string, end: boolean) => {
    const toks = withoutConnectors(tokenize(text)).filter((t) => t !== SEP);
    if (!toks.length) return;
    const list = m.get(toks[0]) ?? [];
    list.push({ kind, text, toks, end });
    m.set(toks[0], list);
  };
  for (const kind of Object.keys(PHRASES) as ScopeKind[]) for (const p of PHRASES[kind]) add(kind, p, false);
  for (const [kind, p] of END_PHRASES) add(kind, p, true);
  return m;
})();

function phraseMatches(toks: readonly string[]): Match[] {
  const out: Match[] = [];
  for (let i = 0; i < toks.length; i++) {
    let best: Phrase | null = null;
    for (const p of INDEX.get(toks[i]) ?? []) {
      if (best && p.toks.length <= best.toks.length) continue;
      if (p.toks.some((t, k) => toks[i + k] !== t)) continue;
      if (p.end) {
        const next = toks[i + p.toks.length];
        if (next !== undefined && next !== SEP && !ONLY.has(next)) continue;
      }
      best = p;
    }
    if (best) out.push({ kind: best.kind, text: best.text, i, n: best.toks.length });
  }
  return out;
}

function leadingRun(toks: readonly string[]): Match | null {
  let supply = false;
  let work = false;
  let n = 0;
  for (const t of toks) {
    if (t === SEP) {
      n++;
      continue;
    }
    if (SUPPLY_LEAD.has(t)) supply = true;
    else if (isWorkWord(t)) work = true;
    else if (!TEST.has(t)) break;
    n++;
  }
  return supply && work && n >= 2 ? { kind: 'si', text: toks.slice(0, n).filter((t) => t !== SEP).join(' '), i: 0, n } : null;
}

function words(toks: readonly string[]): string[] {
  return toks.filter((t) => t !== SEP);
}

/** The row's own words: a phrase, the leading supply-and-work run, or supply-only by form. */
export function ownScope(text: string): Match | null {
  const toks = withoutConnectors(tokenize(text));
  let choice = leadingRun(toks);
  const synthetic = choice;
  for (const m of phraseMatches(toks)) {
    if (!choice || m.n > choice.n || (m.n === choice.n && choice === synthetic && (m.kind === 'si' || m.kind === 'db'))) choice = m;
  }
  if (choice) return choice;
  const w = words(toks);
  if (w.length && SUPPLY.has(w[0]) && !w.some(isWorkWord)) {
    const firstClauseEnd = toks.indexOf(SEP);
    const lastOfFirst = firstClauseEnd < 0 ? w[w.length - 1] : toks[firstClauseEnd - 1];
    if (ONLY.has(lastOfFirst) || ONLY.has(w[w.length - 1])) return { kind: 's', text: 'form', i: 0, n: 0 };
  }
  return null;
}

export interface ContextScope {
  kind: ScopeKind;
  text: string;
  hint?: 's' | 'i';
}

/** A heading's, sheet's or notes' scope; conditional clauses ("في حال ...") are left out. */
export function contextScope(text: string): ContextScope | null {
  const all = withoutConnectors(tokenize(text));
  const toks: string[] = [];
  let skipping = false;
  for (let i = 0; i < all.length; i++) {
    const t = all[i];
    const atClause = i === 0 || all[i - 1] === SEP;
    if (t === SEP) {
      skipping = false;
      toks.push(t);
      continue;
    }
    if (atClause && (CONDITION.has(t) || CONDITION2.some(([a, b]) => a === t && all[i + 1] === b))) skipping = true;
    // A skipped clause leaves a separator so positions never join across it.
    toks.push(skipping ? SEP : t);
  }
  const found = phraseMatches(toks);
  const run = leadingRun(toks);
  if (run) found.unshift(run);
  const kept = found.filter((m) => !found.some((o) => o !== m && o.n > m.n && o.i <= m.i && o.i + o.n >= m.i + m.n));
  const both = kept.find((m) => m.kind === 'si' || m.kind === 'db');
  const si = kept.filter((m) => m.kind === 's' || m.kind === 'i');
  if (both) {
    const kinds = new Set(si.map((m) => m.kind));
    const hint = kinds.size === 1 ? ([...kinds][0] as 's' | 'i') : undefined;
    return hint ? { kind: both.kind, text: both.text, hint } : { kind: both.kind, text: both.text };
  }
  if (si.some((m) => m.kind === 's') && si.some((m) => m.kind === 'i')) return null;
  if (!kept.length) return null;
  let best = kept[0];
  for (const m of kept) if (m.n > best.n || (m.n === best.n && m.i < best.i)) best = m;
  return { kind: best.kind, text: best.text };
}

export interface ScopeCache {
  headings: Map<string, ContextScope | null>;
  sheets: Map<string, ContextScope | null>;
}

export function newScopeCache(): ScopeCache {
  return { headings: new Map(), sheets: new Map() };
}

const nat = (k: ScopeKind): Nature => (k === 'db' ? 'si' : k);

/** The four scope fields of a row (absent ones left out). */
export function scopeOfRow(row: BoqRow, tender: BoqTender, cache: ScopeCache = newScopeCache()): ScopeFields {
  if (row.userScope) return { nature: nat(row.userScope), nRule: RULE_USER };
  const parents = (row.parents ?? []).map((id) => tender.byId.get(id)).filter((h): h is BoqRow => !!h);
  for (const h of parents) if (h.userScope) return { nature: nat(h.userScope), nRule: RULE_HEADING_SET };

  const own = ownScope(row.text);

  let ctx: (ContextScope & { rule: string }) | null = null;
  if (row.notes?.length) {
    const c = contextScope(row.notes.join(' | '));
    if (c) ctx = { ...c, rule: RULE_NOTES };
  }
  if (!ctx) {
    for (const h of parents) {
      let c = cache.headings.get(h.id);
      if (c === undefined) cache.headings.set(h.id, (c = contextScope(h.text)));
      if (c) {
        ctx = { ...c, rule: h.sheetHeading ? RULE_SHEET : RULE_HEADING + h.id };
        break;
      }
    }
    if (!ctx && row.sheet && !parents.some((h) => h.sheetHeading)) {
      let c = cache.sheets.get(row.sheet);
      if (c === undefined) cache.sheets.set(row.sheet, (c = contextScope(row.sheet)));
      if (c) ctx = { ...c, rule: RULE_SHEET };
    }
  }

  if (own) {
    const out: ScopeFields = { nature: nat(own.kind), nRule: own.kind === 'db' ? `w:${RULE_DB}${own.text}` : `w:${own.text}` };
    if (ctx && (own.kind === 's' || own.kind === 'i') && (ctx.kind === 's' || ctx.kind === 'i') && ctx.kind !== own.kind)
      out.nConflict = ctx.kind;
    return out;
  }
  if (ctx) {
    const out: ScopeFields = { nature: nat(ctx.kind), nRule: ctx.kind === 'db' ? RULE_DB + ctx.rule : ctx.rule };
    if (ctx.hint) out.nHint = ctx.hint;
    return out;
  }
  const w = words(withoutConnectors(tokenize(row.text)));
  if (w.length && SUPPLY.has(w[0]) && !w.slice(1).some(isWorkWord)) return { nHint: 's' };
  if (w.length && INSTALL.has(w[0]) && !w.some((t) => SUPPLY_HINT.has(t))) return { nHint: 'i' };
  return {};
}

/** The scope that counts for a row: the user's, its nearest heading's, the assigned one, else both. */
export function effectiveScope(tender: BoqTender, row: BoqRow): Nature {
  if (row.userScope) return nat(row.userScope);
  for (const id of row.parents ?? []) {
    const h = tender.byId.get(id);
    if (h?.userScope) return nat(h.userScope);
  }
  return row.assign?.nature ?? 'si';
}

export function scopeParts(n: Nature): ('s' | 'i')[] {
  return n === 'si' ? ['s', 'i'] : [n];
}
