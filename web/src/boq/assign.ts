// Every row of a tender gets its trade: the user's marks first, then codes, the learned map,
// the row's own words and its headings, with the candidates that disagree kept as conflicts.
import { normalise } from '../data/text';
import type { BoqRow, BoqTender, TradeAssignment } from './model';
import { newScopeCache, scopeOfRow, type ScopeFields } from './scope';
import { classifyRow, hasBuildingWord, topOf, tradeIndex, type TradeIndex } from './tradeIndex';
import { SEP, tokenize } from './tokens';
import { validDivision, type Trade } from './trades';

export const CONF_HEADING = 'heading';
export const CONF_SURE = 'sure';
export const CONF_CONFIRMED = 'confirmed';
export const CONF_LIKELY = 'likely';
export const CONF_AMBIGUOUS = 'ambiguous';
export const CONF_NONE = 'none';
export const CONF_CODE = 'code';
export const RULE_SHEET_WORDS = 'sheet';

export type Numbering = 'csi' | 'pomi' | 'unknown' | 'other';

const digits = (s: string) => s.replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660));

function headingDivision(code: string): string | null {
  const c = digits(code).trim().replace(/[.\-:]+$/, '');
  const m = /^(\d{2})(?:[ .-]?00){0,2}$/.exec(c);
  return m && validDivision(m[1]) ? m[1] : null;
}

export function detectNumbering(tender: BoqTender, idx: TradeIndex): Numbering {
  const heads = tender.rows.filter((r) => r.isHeading && !r.sheetHeading && (r.level ?? 1) === 1 && r.code?.trim());
  if (!heads.length) return 'unknown';
  const withDiv = heads.filter((h) => headingDivision(h.code!));
  if (withDiv.length >= 0.6 * heads.length) {
    let scored = 0;
    let agree = 0;
    for (const h of withDiv) {
      const tk = tokenize(h.text);
      const { top } = topOf(idx.scores(tk, hasBuildingWord(tk)));
      if (!top.length) continue;
      scored++;
      const div = headingDivision(h.code!)!;
      if (top.some((id) => idx.trades.find((t) => t.id === id)?.csi.some((c) => c.replace(/\D/g, '').startsWith(div)))) agree++;
    }
    if (scored > 0 && agree >= scored / 2) return 'csi';
  }
  if (heads.filter((h) => /^[A-T]\.?$/.test(h.code!.trim())).length >= 0.6 * heads.length) return 'pomi';
  return 'other';
}

interface CsiTable {
  entries: [string, string][];
}
const csiCache = new WeakMap<readonly Trade[], CsiTable>();
function csiTable(trades: readonly Trade[]): CsiTable {
  let t = csiCache.get(trades);
  if (t) return t;
  const entries: [string, string][] = [];
  for (const tr of trades) for (const c of tr.csi) {
    const d = c.replace(/\D/g, '');
    if (d.length >= 2) entries.push([d, tr.id]);
  }
  entries.sort((a, b) => b[0].length - a[0].length);
  csiCache.set(trades, (t = { entries }));
  return t;
}

function lookupCsi(trades: readonly Trade[], code: string): string | null {
  const d = code.padEnd(6, '0').slice(0, 6);
  for (const [k, id] of csiTable(trades).entries) if (d.startsWith(k)) return id;
  return null;
}

/** The six-digit CSI section a code stands for, or null. */
export function csiOf(code: string, text: string, mode: Numbering, level1: boolean): string | null {
  const c = digits(code).trim();
  let m = /^(\d{2}) (\d{2}) (\d{2})(?:\.\d{1,3})?$/.exec(c);
  if (m) return keep(m[1] + m[2] + m[3]);
  m = /(?:division|div|section|القسم|قسم)\s*[.:#-]?\s*(\d{2})(?:[ .-]?(\d{2}))?(?:[ .-]?(\d{2}))?/i.exec(`${c} ${digits(text)}`);
  if (m) return keep(m[1] + (m[2] ?? '00') + (m[3] ?? '00'));
  if (mode === 'csi') {
    m = /^(\d{2})(?:[ .-]?(\d{2}))?(?:[ .-]?(\d{2}))?$/.exec(c);
    if (m && (m[2] || level1)) return keep(m[1] + (m[2] ?? '00') + (m[3] ?? '00'));
  }
  return null;
}

function csiAtStart(text: string, mode: Numbering): string | null {
  const t = digits(text).trim();
  let m = /^(\d{2}) (\d{2}) (\d{2})(?=$|\s|-|:|\.|\))/.exec(t);
  if (m) return keep(m[1] + m[2] + m[3]);
  if (mode === 'csi') {
    m = /^(\d{6})(?=$|\D)/.exec(t);
    if (m) return keep(m[1]);
  }
  return null;
}

function csiOfSpec(spec: string): string | null {
  const s = digits(spec).trim().replace(/^(?:spec(?:ification)?s?|sections?|secs?|csi|القسم|قسم|بند)\s*\.?\s*[:#-]?\s*/i, '');
  let m = /^(\d{6})/.exec(s);
  if (m) return keep(m[1]);
  m = /^(\d{2})[ .-](\d{2})(?:[ .-](\d{2}))?/.exec(s);
  return m ? keep(m[1] + m[2] + (m[3] ?? '00')) : null;
}

function keep(d: string): string | null {
  return validDivision(d) ? d : null;
}

function pomiOf(code: string | undefined): string | null {
  const m = /^([A-T])(?:[.-]?\d+)*(?:[.-]\d+)*\.?$/.exec((code ?? '').trim());
  return m ? m[1] : null;
}

// ---- Learned map ----

const UNIT_WORDS = new Set(['mm', 'cm', 'm', 'm2', 'm3', 'mm2', 'm²', 'm³', 'sqm', 'lm', 'kg', 't', 'ton', 'l', 'w', 'kw', 'a', 'v', 'tr', 'x', '×', 'no', 'مم', 'سم', 'م', 'م2', 'م3', 'كغ', 'كجم', 'طن', 'وات', 'امبير', 'ملم'].map((w) => normalise(w) || w));
const STOP = new Set(['ditto', 'do', 'as', 'above', 'previous', 'but', 'or', 'a', 'an', 'of', 'to', 'in', 'on', 'with', 'only', 'test', 'work', 'sizes', 'miscellaneous', 'كما', 'في', 'بند', 'سابق', 'و', 'من', 'الى', 'مع', 'فقط', 'تشغيل', 'اعمال', 'عمل', 'كافه', 'نوع', 'the', 'and'].map((w) => normalise(w)));
const KEY_PREFIX = ['وال', 'بال', 'فال', 'كال', 'لل', 'ال'];

// Keys are asked for every row on every pass; a bill's texts repeat pass after pass.
const keyCache = new Map<string, string>();
const KEY_CACHE_LIMIT = 100_000;

export function learnedKey(text: string): string {
  let key = keyCache.get(text);
  if (key === undefined) {
    if (keyCache.size >= KEY_CACHE_LIMIT) keyCache.clear();
    keyCache.set(text, (key = learnedKeyRaw(text)));
  }
  return key;
}

function learnedKeyRaw(text: string): string {
  const words: string[] = [];
  for (let w of normalise(text).split(' ')) {
    if (!w || /\d/.test(w) || UNIT_WORDS.has(w)) continue;
    const p = KEY_PREFIX.find((x) => w.startsWith(x) && w.length - x.length >= 3);
    if (p) w = w.slice(p.length);
    words.push(w);
  }
  return words.join(' ').slice(0, 300);
}

export function meaningfulKey(key: string): boolean {
  return key.split(' ').filter((w) => w.length > 1 && !STOP.has(w)).length >= 2;
}

export type LearnedMap = ReadonlyMap<string, string>;
export type LearnedChange = { key: string; trade: string } | { key: string; remove: true; expect: string };
export const LEARNED_LIMIT = 5000;

const isUser = (a: TradeAssignment | undefined) => !!a && a.src !== 'rule';

/** Changes to the learned map from the user's marks between two passes. */
export function learnedUpdates(
  next: ReadonlyMap<string, TradeAssignment>,
  prev: ReadonlyMap<string, TradeAssignment>,
  rows: readonly BoqRow[],
): LearnedChange[] {
  const changes: LearnedChange[] = [];
  const removals: LearnedChange[] = [];
  const switched: LearnedChange[] = [];
  let marked = 0;
  for (const row of rows) {
    if (row.isHeading) continue;
    const a = next.get(row.id);
    const b = prev.get(row.id);
    if (isUser(a) && isUser(b) && a!.trade === b!.trade) continue;
    if (!isUser(a) && !isUser(b)) continue;
    const known = !!b && (isUser(b) || b.rule === 'learn') && b.trade != null;
    const key = learnedKey(row.text);
    const meaningful = meaningfulKey(key);
    if (isUser(a)) {
      marked++;
      if (meaningful) {
        if (a!.trade != null) changes.push({ key, trade: a!.trade });
        else if (known) {
          const r = { key, remove: true as const, expect: b!.trade! };
          changes.push(r);
          removals.push(r);
        }
      }
      if (meaningful && b && b.rule === 'learn' && b.trade != null && a!.trade !== b.trade)
        switched.push({ key, remove: true, expect: b.trade });
    } else if (known && meaningful) {
      const r = { key, remove: true as const, expect: b!.trade! };
      changes.push(r);
      removals.push(r);
    }
  }
  // A mass re-mark (a whole heading at once) teaches nothing about single descriptions.
  if (marked > 3) return [...removals, ...switched];
  return changes;
}

/** The map after the changes, newest 5000 kept; null when nothing changed. */
export function applyLearned(map: LearnedMap, changes: readonly LearnedChange[], limit = LEARNED_LIMIT): Map<string, string> | null {
  const out = new Map(map);
  let changed = false;
  for (const c of changes) {
    if ('remove' in c) {
      if (out.get(c.key) === c.expect) {
        out.delete(c.key);
        changed = true;
      }
    } else {
      const had = out.get(c.key);
      const last = [...out.keys()].at(-1);
      if (had === c.trade && last === c.key) continue;
      out.delete(c.key);
      out.set(c.key, c.trade);
      changed = true;
    }
  }
  while (out.size > limit) {
    out.delete(out.keys().next().value as string);
    changed = true;
  }
  return changed ? out : null;
}

// ---- Assignment ----

export interface AssignOptions {
  trades: readonly Trade[];
  learned?: LearnedMap;
  /** The last pass's assignments; with `only`, rows outside it keep theirs. */
  previous?: ReadonlyMap<string, TradeAssignment>;
  only?: (row: BoqRow) => boolean;
}

export interface AssignResult {
  assign: Map<string, TradeAssignment>;
  changed: number;
}

const CHAIN = /\s+[-–—>›»]+\s+/;

function chainParts(text: string): string[] | null {
  const raw = text.split(CHAIN);
  // A part ending in a number (or a number and unit) belongs with the next one.
  const parts: string[] = [];
  for (const p of raw) {
    if (parts.length && /\d\s*\p{L}{0,4}$/u.test(parts[parts.length - 1])) parts[parts.length - 1] += ` - ${p}`;
    else parts.push(p);
  }
  if (parts.length < 2 || parts.some((p) => !p.trim() || p.trim().split(/\s+/).length > 6)) return null;
  return parts;
}

function sameAssign(a: TradeAssignment | undefined, b: TradeAssignment): boolean {
  if (!a) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

function withScope(a: TradeAssignment, s: ScopeFields): TradeAssignment {
  const out: TradeAssignment = { ...a };
  if (s.nature) out.nature = s.nature;
  if (s.nRule) out.nRule = s.nRule;
  if (s.nConflict) out.nConflict = s.nConflict;
  if (s.nHint) out.nHint = s.nHint;
  return out;
}

export function assignTrades(tender: BoqTender, options: AssignOptions): AssignResult {
  const trades = options.trades;
  const idx = tradeIndex(trades);
  const ids = new Set(trades.map((t) => t.id));
  const mode: Numbering = (tender.numbering as Numbering | undefined) ?? detectNumbering(tender, idx);
  const learned = options.learned ?? new Map<string, string>();
  const headScores = new Map<string, ReturnType<typeof topOf>>();
  const headCodes = new Map<string, string | null>();
  const sheetScores = new Map<string, ReturnType<typeof topOf>>();
  const scopeCache = newScopeCache();
  const assign = new Map<string, TradeAssignment>();
  let changed = 0;

  const scoreText = (text: string) => {
    const tk = tokenize(text);
    return topOf(idx.scores(tk, hasBuildingWord(tk)));
  };

  for (const row of tender.rows) {
    if (row.isHeading) continue;
    const prev = row.assign;
    if (prev && prev.src !== 'rule') {
      assign.set(row.id, prev);
      continue;
    }
    const kept = options.only && options.previous?.get(row.id);
    if (kept && !options.only!(row)) {
      assign.set(row.id, kept);
      continue;
    }
    const parents = (row.parents ?? []).map((id) => tender.byId.get(id)).filter((h): h is BoqRow => !!h);
    const a = autoAssign(row, parents);
    const merged = withScope(a, scopeOfRow(row, tender, scopeCache));
    const last = options.previous?.get(row.id) ?? prev;
    const record = sameAssign(last, merged) ? last! : merged;
    if ((last?.trade ?? null) !== record.trade) changed++;
    assign.set(row.id, record);
  }
  return { assign, changed };

  function autoAssign(row: BoqRow, parents: BoqRow[]): TradeAssignment {
    for (const h of parents) {
      if (h.userTrade !== undefined) {
        const t = h.userTrade && ids.has(h.userTrade) ? h.userTrade : null;
        return { trade: t, src: 'rule', conf: CONF_HEADING, rule: `hw:${h.id}`, heading: h.id };
      }
    }
    const ownTk = tokenize(row.text);
    if (ids.has('ps') && topOf(idx.scores(ownTk)).top.includes('ps'))
      return { trade: 'ps', src: 'rule', conf: CONF_SURE, rule: 'ps' };

    const general: Numbering = mode === 'unknown' ? 'unknown' : mode;
    const codes: (string | null)[] = [
      row.spec ? csiOfSpec(row.spec) : null,
      csiOf(row.code ?? '', row.text, general, false),
      csiAtStart(row.text, general),
    ];
    for (const h of parents) {
      let c = headCodes.get(h.id);
      if (c === undefined) headCodes.set(h.id, (c = csiOf(h.code ?? '', h.text, general, (h.level ?? 1) === 1)));
      codes.push(c);
    }
    for (const c of codes) {
      if (!c) continue;
      const t = lookupCsi(trades, c);
      if (t) return { trade: t, src: 'rule', conf: CONF_CODE, rule: `csi:${c}` };
    }

    const key = learnedKey(row.text);
    const learnedTrade = meaningfulKey(key) ? learned.get(key) : undefined;
    const learnedCand = learnedTrade && ids.has(learnedTrade) ? learnedTrade : undefined;

    const context: string[] = [];
    for (const id of row.refs ?? []) {
      const r = tender.byId.get(id);
      if (r) context.push(...(context.length ? [SEP] : []), ...tokenize(r.text));
    }
    const own = classifyRow(idx, row.text, context);
    let pomi: string[] = [];
    if (mode === 'pomi') {
      const letter = [row.code, ...parents.map((h) => h.code)].map(pomiOf).find((x) => x);
      if (letter) pomi = trades.filter((t) => t.pomi.includes(letter)).map((t) => t.id);
    }

    // Heading words: a chain description first, then each heading, then the sheet.
    const scored: { top: string[]; others: string[]; rule: string; heading?: string; chain?: number }[] = [];
    const parts = chainParts(row.text);
    let chainCand: { top: string[]; others: string[]; rule: string; chain: number } | null = null;
    if (parts) {
      const s = scoreText(parts.slice(0, -1).join(' | '));
      if (s.top.length === 1) chainCand = { ...s, rule: 'hc', chain: parts.length };
    }
    for (const h of parents) {
      let s = headScores.get(h.id);
      if (!s) headScores.set(h.id, (s = scoreText(h.text)));
      if (s.top.length) scored.push({ ...s, rule: h.sheetHeading ? RULE_SHEET_WORDS : `hw:${h.id}`, heading: h.id });
    }
    if (row.sheet && !parents.some((h) => h.sheetHeading)) {
      let s = sheetScores.get(row.sheet);
      if (!s) sheetScores.set(row.sheet, (s = scoreText(row.sheet)));
      if (s.top.length) scored.push({ ...s, rule: RULE_SHEET_WORDS });
    }
    if (chainCand && !(scored[0] && scored[0].top.length === 1)) scored.unshift(chainCand);
    else if (chainCand) scored.splice(1, 0, chainCand);

    const ownTop = own.hold ? [] : own.top;
    const first = scored[0];
    const conflicts = (chosen: string | null, extra: string[]) =>
      [...new Set(extra.filter((t) => t && t !== chosen))].sort();
    const finish = (a: TradeAssignment, extra: string[]): TradeAssignment => {
      const c = conflicts(a.trade, extra);
      return c.length ? { ...a, conflict: c } : a;
    };
    if (first && first.top.length === 1) {
      const t = first.top[0];
      const conf = first.chain !== undefined && first.chain < 3 ? CONF_SURE : CONF_CONFIRMED;
      const a: TradeAssignment = { trade: t, src: 'rule', conf, rule: first.rule };
      if (first.heading) a.heading = first.heading;
      return finish(a, [...own.top, ...(own.alt ?? []), ...first.others, ...(chainCand?.top ?? []), learnedCand ?? '', ...pomi]);
    }
    if (learnedCand)
      return finish({ trade: learnedCand, src: 'rule', conf: CONF_SURE, rule: 'learn' }, [...own.top, ...pomi]);
    if (first) {
      if (ownTop.length === 1 && first.top.includes(ownTop[0]))
        return finish({ trade: ownTop[0], src: 'rule', conf: CONF_LIKELY, rule: 'rw' }, first.top);
      return finish({ trade: null, src: 'rule', conf: CONF_AMBIGUOUS }, first.top);
    }
    if (pomi.length === 1) return finish({ trade: pomi[0], src: 'rule', conf: CONF_SURE, rule: 'pomi' }, own.top);
    if (pomi.length > 1) {
      const inside = ownTop.filter((t) => pomi.includes(t));
      if (inside.length === 1) return finish({ trade: inside[0], src: 'rule', conf: CONF_SURE, rule: 'pomi' }, pomi);
    }
    if (ownTop.length === 1) return finish({ trade: ownTop[0], src: 'rule', conf: CONF_SURE, rule: 'rw' }, own.alt ?? []);
    if (own.top.length) return finish({ trade: null, src: 'rule', conf: CONF_AMBIGUOUS }, own.top);
    return { trade: null, src: 'rule', conf: CONF_NONE };
  }
}

/** After a learned-map change only the rows carrying a changed key can change. */
export function reassignLearned(
  tender: BoqTender,
  previous: ReadonlyMap<string, TradeAssignment>,
  options: AssignOptions,
  changes: readonly LearnedChange[],
): AssignResult {
  const keys = new Set(changes.map((c) => c.key));
  return assignTrades(tender, { ...options, previous, only: (row) => keys.has(learnedKey(row.text)) });
}
