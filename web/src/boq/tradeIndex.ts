// The phrase index over the trades' words, and the classifier that reads one bill row the way
// an estimator does: the head noun first, qualifiers and context after it.
import { normalise } from '../data/text';
import { SEP, rawTokens, stemWord, tokenize } from './tokens';
import type { Trade } from './trades';

const toks = (words: string[]) => new Set(words.map((w) => stemWord(normalise(w))).filter(Boolean));

const GENERIC = toks([
  'works', 'work', 'system', 'systems', 'اعمال', 'عمل', 'نظام', 'انظمه', 'توريد', 'تركيب', 'installation', 'install',
  'supply', 'مواد', 'material', 'materials', 'complete', 'item', 'items', 'عام', 'general', 'مواسير', 'pipe', 'unit', 'units',
]);
const SERVICE = toks([
  'supply', 'items', 'units', 'unit', 'complete', 'commissioning', 'تركيب', 'المعدات', 'معدات', 'مواد', 'pipes', 'pipe',
  'مواسير', 'installation', 'install', 'testing', 'test', 'توريد', 'equipment', 'valve', 'valves', 'محابس',
]);
const MATERIAL = toks([
  'steel', 'timber', 'wood', 'pvc', 'marble', 'epoxy', 'اسمنت', 'حديد', 'خشب', 'glass', 'زجاج', 'granite', 'جرانيت',
  'رخام', 'aluminium', 'aluminum', 'المنيوم', 'stone', 'حجر', 'copper', 'نحاس', 'upvc', 'hdpe', 'gi', 'مجلفن', 'concrete', 'خرسانه',
]);
const CARRIER = toks(['cable', 'cables', 'cabling', 'trunking', 'raceways', 'raceway', 'wiring', 'conduit', 'كابل', 'كابلات', 'مجاري', 'tray', 'حوامل']);
const BUILDING = toks(['block', 'bldg', 'building', 'فيلا', 'villa', 'مبنى', 'مبني', 'دور', 'بلوك', 'مرحله', 'phase', 'zone', 'tower', 'برج']);
const OBJECT = toks(['door', 'sign', 'panel', 'panels', 'display', 'screens', 'screen', 'bench', 'desks', 'unit', 'حلق', 'ضلفه', 'لوحه', 'خزانه', 'كابينه', 'رف', 'طاولات', 'سماعه', 'باب']);
const FURNISHING = toks(['cupboard', 'sign', 'rack', 'speaker', 'desks', 'desk', 'counter', 'kiosk', 'showcase', 'shelf', 'دولاب', 'رف', 'كاونتر']);
const BARRIER = toks(['handrail', 'railing', 'panel', 'fence', 'balustrade', 'barrier', 'درابزين', 'سور']);
const FILLER = new Set(
  ['supply', 'provide', 'install', 'furnish', 'fix', 'lay', 'a', 'an', 's', 'i', 'p', 'f', 'ت', 'و', 'كافة', 'كافه', 'تقديم',
    'توريد', 'وتركيب', 'تركيب', 'تنفيذ', 'عمل', 'the', 'all', 'جميع', 'اعمال', 'works', 'and', 'supplying', 'installing'].map((w) => normalise(w)),
);
const PREP = new Set(['of', 'for', 'with', 'to', 'in', 'at', 'on', 'by', 'from', 'من', 'في', 'على', 'الى', 'مع', 'عن', 'حسب', 'داخل', 'under', 'over', 'within', 'serving'].map((w) => normalise(w)));
const CONTEXT = new Set(['to', 'in', 'at', 'by', 'adjacent', 'serving', 'incl', 'inc', 'including', 'في', 'عند', 'مع', 'يشمل', 'تشمل', 'متضمنا', 'الى', 'شامل', 'شامله', 'بجوار'].map((w) => normalise(w)));
const PLACE = new Set(['in', 'at', 'within', 'along', 'next', 'في', 'بجوار', 'بجانب', 'داخل', 'اعلى', 'اسفل', 'تحت', 'فوق'].map((w) => normalise(w)));
const FIXED_IN = new Set(['cast', 'built', 'plug', 'fixed', 'lay', 'laid', 'situ', 'place']);
const SIZE = new Set(['mm', 'cm', 'm', 'wide', 'deep', 'high', 'thick', 'grade', 'no', 'x', 'kg', 'kw', 'lm', 'sq', 'm2', 'm3', 'finish', 'finished', 'layers', 'layer', 'dia', 'size', 'type']);
const DEMOLISH = new Set(['demolish', 'demolition', 'dismantle', 'dismantling', 'هدم', 'تكسير'].map((w) => normalise(w)));
const REMOVE = new Set(['remove', 'removal', 'removing', 'break', 'breaking', 'ازاله', 'فك', 'خلع', 'رفع'].map((w) => normalise(w)));
const REINSTATE = new Set(['reinstall', 'reinstatement', 'reinstate', 'reinstalling', 'refix', 'وتركيب', 'لاعاده', 'واعاده', 'واستبدال', 'تغيير', 'replace', 'replacement', 'relocate'].map((w) => normalise(w)));
const EXISTING = new Set(['existing', 'redundant', 'old', 'القائم', 'القائمه', 'الموجود', 'الموجوده', 'القديم', 'القديمه', 'قائم', 'موجود'].map((w) => normalise(w)));
const CONTROL = toks(['bms', 'scada', 'controls', 'control', 'تحكم']);
const ARABIC = /[\u0600-\u06FF]/;

export interface Entry {
  trade: string;
  toks: string[];
  neg: boolean;
  w: number;
  gen: boolean;
  serve: boolean;
  mat: boolean;
  carrier: boolean;
}
export interface Hit {
  trade: string;
  i: number;
  n: number;
  w: number;
  gen: boolean;
  serve: boolean;
  mat: boolean;
  carrier: boolean;
}

export interface TradeIndex {
  trades: readonly Trade[];
  has(id: string): boolean;
  sameGroup(a: string, b: string): boolean;
  match(tokens: readonly string[], dropBuilding?: boolean): { hits: Hit[]; vetoed: Set<string> };
  scores(tokens: readonly string[], dropBuilding?: boolean): Map<string, number>;
}

function entry(trade: string, text: string, neg: boolean): Entry | null {
  const t = tokenize(text).filter((x) => x !== SEP);
  if (!t.length) return null;
  return {
    trade, toks: t, neg,
    w: t.reduce((s, x) => s + (GENERIC.has(x) ? 0.5 : 1), 0),
    gen: t.every((x) => GENERIC.has(x)),
    serve: t.every((x) => SERVICE.has(x)),
    mat: t.every((x) => MATERIAL.has(x)),
    carrier: t.some((x) => CARRIER.has(x)) && t.every((x) => CARRIER.has(x) || SERVICE.has(x)),
  };
}

const indexCache = new WeakMap<readonly Trade[], TradeIndex>();

export function tradeIndex(trades: readonly Trade[]): TradeIndex {
  const cached = indexCache.get(trades);
  if (cached) return cached;
  const byFirst = new Map<string, Entry[]>();
  const vocab = new Set<string>();
  const group = new Map<string, string | undefined>();
  for (const t of trades) {
    group.set(t.id, t.div);
    const add = (text: string, neg: boolean) => {
      const e = entry(t.id, text, neg);
      if (!e) return;
      for (const x of e.toks) vocab.add(x);
      const list = byFirst.get(e.toks[0]);
      if (list) list.push(e);
      else byFirst.set(e.toks[0], [e]);
    };
    for (const w of [...t.ar_words, ...t.en_words]) add(w, false);
    for (const w of t.not ?? []) add(w, true);
  }
  const match = (input: readonly string[], dropBuilding = false) => {
    const tk = input.map((x) => (x.length > 3 && x.startsWith('ل') && !vocab.has(x) && vocab.has(x.slice(1)) ? x.slice(1) : x));
    const all: Hit[] = [];
    const vetoed = new Set<string>();
    for (let i = 0; i < tk.length; i++) {
      for (const e of byFirst.get(tk[i]) ?? []) {
        if (e.toks.some((x, k) => tk[i + k] !== x)) continue;
        if (e.neg) {
          vetoed.add(e.trade);
          continue;
        }
        if (dropBuilding && e.toks.length === 1 && BUILDING.has(e.toks[0])) continue;
        all.push({ trade: e.trade, i, n: e.toks.length, w: e.w, gen: e.gen, serve: e.serve, mat: e.mat, carrier: e.carrier });
      }
    }
    const hits = all.filter(
      (h) => !vetoed.has(h.trade) && !all.some((o) => o.n > h.n && o.i <= h.i && o.i + o.n >= h.i + h.n),
    );
    return { hits, vetoed };
  };
  const idx: TradeIndex = {
    trades,
    has: (id) => group.has(id),
    sameGroup: (a, b) => group.get(a) !== undefined && group.get(a) === group.get(b),
    match,
    scores(input, dropBuilding = false) {
      const m = new Map<string, number>();
      for (const h of match(input, dropBuilding).hits) m.set(h.trade, Math.max(m.get(h.trade) ?? 0, h.w));
      return m;
    },
  };
  indexCache.set(trades, idx);
  return idx;
}

/** Trades with the best score (sorted) and the rest. */
export function topOf(scores: Map<string, number>): { top: string[]; others: string[] } {
  let best = 0;
  for (const v of scores.values()) best = Math.max(best, v);
  if (best <= 0) return { top: [], others: [...scores.keys()].sort() };
  const top = [...scores].filter(([, v]) => v === best).map(([k]) => k).sort();
  return { top, others: [...scores.keys()].filter((k) => !top.includes(k)).sort() };
}

export function hasBuildingWord(tokens: readonly string[]): boolean {
  return tokens.some((t) => BUILDING.has(t));
}

export interface RowClass {
  top: string[];
  others: string[];
  alt?: string[];
  hold?: boolean;
}

interface Split {
  lead: number;
  headEnd: number;
  ctx: number;
}

function splitRow(raw: readonly string[]): Split {
  let lead = -1;
  for (let i = 0; i < raw.length; i++) {
    const t = raw[i];
    if (t === SEP || FILLER.has(t) || PREP.has(t) || /^\d/.test(t)) continue;
    lead = i;
    break;
  }
  if (lead < 0) return { lead: -1, headEnd: 0, ctx: raw.length };
  let headEnd = raw.length;
  for (let i = lead + 1; i < raw.length; i++) {
    const t = raw[i];
    if (t === 'in' && (FIXED_IN.has(raw[i - 1]) || FIXED_IN.has(raw[i + 1] ?? ''))) continue;
    if (t === SEP || PREP.has(t) || t === 'ل' || (t.startsWith('لل') && t.length >= 5)) {
      headEnd = i;
      break;
    }
  }
  let ctx = raw.length;
  for (let i = headEnd; i < raw.length; i++) {
    const t = raw[i];
    if (CONTEXT.has(t) || t === 'ل' || t.startsWith('لل')) {
      ctx = i;
      break;
    }
  }
  return { lead, headEnd, ctx };
}

// The head cut at "&" and "and": each piece names its own thing.
function headPieces(text: string, raw: readonly string[], sp: Split): [number, number][] {
  if (sp.lead < 0) return [];
  const cuts = new Set<number>();
  for (let i = sp.lead; i < sp.headEnd; i++) if (raw[i] === 'and') cuts.add(i);
  for (const m of text.matchAll(/&/g)) cuts.add(rawTokens(text.slice(0, m.index)).length);
  const points = [...cuts].filter((c) => c > sp.lead && c < sp.headEnd).sort((a, b) => a - b);
  const out: [number, number][] = [];
  let start = sp.lead;
  for (const c of points) {
    out.push([start, c]);
    start = raw[c] === 'and' ? c + 1 : c;
  }
  out.push([start, sp.headEnd]);
  return out;
}

function uniq(list: string[]): string[] {
  return [...new Set(list)].sort();
}

// A trade introduced by a place word ("in the kitchen") names where, not what.
function placed(raw: readonly string[], h: Hit, headEnd: number): boolean {
  for (let i = h.i - 1; i >= headEnd; i--) {
    const t = raw[i];
    if (t === SEP || CONTEXT.has(t)) return PLACE.has(t);
    if (PLACE.has(t)) return true;
  }
  return false;
}

/** Trades a row's own words point to, head noun first. */
export function classifyRow(idx: TradeIndex, description: string, context: readonly string[] = []): RowClass {
  const own = tokenize(description);
  const ownRaw = rawTokens(description);
  const tk = context.length ? [...own, SEP, ...context] : [...own];
  const raw = context.length ? [...ownRaw, SEP, ...context] : [...ownRaw];
  const { hits, vetoed } = idx.match(tk);
  const allTrades = uniq(hits.map((h) => h.trade));
  const sp = splitRow(ownRaw);
  const result = (top: string[], alt: string[] = [], hold = false): RowClass => {
    const t = uniq(top);
    const out: RowClass = { top: t, others: allTrades.filter((x) => !t.includes(x)) };
    if (t.length === 1) out.alt = uniq(alt.filter((x) => !t.includes(x)));
    if (hold) out.hold = true;
    return out;
  };
  if (!hits.length) return result([]);

  let head = hits.filter((h) => h.i < sp.headEnd);
  const tail = hits.filter((h) => h.i >= sp.headEnd);
  let matAlt: string[] = [];
  if (head.some((h) => !h.gen && !h.mat)) {
    const strong = new Set(head.filter((h) => !h.gen && !h.mat).map((h) => h.trade));
    matAlt = head.filter((h) => h.mat && !strong.has(h.trade)).map((h) => h.trade);
    head = head.filter((h) => !(h.mat && !strong.has(h.trade)));
  }
  const nonCarrier = head.filter((h) => !h.gen && !h.carrier);
  head = head.filter((h) => !h.carrier || !nonCarrier.some((o) => o.trade !== h.trade && idx.sameGroup(o.trade, h.trade)));
  let tailHits = tail;
  if (!head.length && sp.lead >= 0 && ownRaw.slice(sp.lead, sp.headEnd).some((t) => OBJECT.has(stemWord(t))))
    tailHits = tail.filter((h) => !(h.gen && h.i >= sp.ctx));

  const english = !ARABIC.test(description);
  const decisive = head.some((h) => !h.gen) ? head.filter((h) => !h.gen) : head;

  // Demolition by the lead verb, unless the thing is put back.
  const demoOk = idx.has('demo') && !vetoed.has('demo');
  if (demoOk && sp.lead >= 0 && !ownRaw.slice(sp.lead + 1).some((t) => REINSTATE.has(t))) {
    const lead = ownRaw[sp.lead];
    if (DEMOLISH.has(lead)) return result(['demo']);
    if (REMOVE.has(lead)) {
      for (let i = sp.lead + 1; i < Math.min(ownRaw.length, sp.lead + 7); i++) {
        const t = ownRaw[i];
        if (t === SEP || t === 'ل' || (PREP.has(t) && t !== 'of' && t !== 'من')) break;
        if (EXISTING.has(t)) return result(['demo']);
      }
    }
  }
  // Head noun: Arabic reads the lead; English the last meaningful head word.
  let nounPos = sp.lead;
  if (english) {
    for (let i = sp.headEnd - 1; i >= Math.max(0, sp.lead); i--) {
      const t = ownRaw[i];
      if (t === SEP || /\d/.test(t) || SIZE.has(t) || FILLER.has(t)) continue;
      nounPos = i;
      break;
    }
  }
  const covers = (h: Hit, p: number) => p >= h.i && p < h.i + h.n;
  const nounMatched = nounPos >= 0 && head.some((h) => covers(h, nounPos));

  if (decisive.length) {
    // Carriers of the low-current group for a control system named in another group's words
    // (cables for the chillers' BMS) are low current.
    const carriers = decisive.filter((h) => h.carrier);
    if (carriers.length && idx.has('elv') && !carriers.some((h) => h.trade === 'elv') && carriers.every((h) => idx.sameGroup(h.trade, 'elv'))) {
      const first = carriers[0].trade;
      const control = decisive.filter((h) => !h.carrier && !idx.sameGroup(h.trade, first) && tk.slice(h.i, h.i + h.n).some((x) => CONTROL.has(x)));
      if (control.length && decisive.every((h) => h.carrier || h.serve || control.includes(h))) return result(['elv']);
    }
    // Carriers (cable, trunking) defer to the trade named after them.
    const dTrades = uniq(decisive.map((h) => h.trade));
    if (dTrades.length === 1 && decisive.every((h) => h.carrier || h.serve)) {
      const d = dTrades[0];
      const cands = uniq(tailHits.filter((h) => h.trade !== d && !h.gen && idx.sameGroup(h.trade, d)).map((h) => h.trade));
      const ownTail = tailHits.some((h) => h.trade === d && !h.carrier);
      if (cands.length === 1 && !ownTail) return result(cands);
      if (cands.length > 1) return result([d, ...cands]);
      if (d !== 'elv' && idx.has('elv') && idx.sameGroup(d, 'elv') && !ownTail &&
        tailHits.some((h) => !idx.sameGroup(h.trade, d) && tk.slice(h.i, h.i + h.n).some((x) => CONTROL.has(x))))
        return result(['elv']);
    }
    const furnishingNoun = nounPos >= 0 && !nounMatched && FURNISHING.has(stemWord(ownRaw[nounPos] ?? ''));
    if (furnishingNoun && decisive.every((h) => h.gen || h.mat)) return result(dTrades, [], true);

    let headTrades: string[];
    if (english) {
      const lastEnd = Math.max(...decisive.map((h) => h.i + h.n));
      headTrades = uniq(decisive.filter((h) => h.i + h.n === lastEnd).map((h) => h.trade));
      const nonGenTrades = uniq(decisive.filter((h) => !h.gen).map((h) => h.trade));
      const barrier = decisive.filter((h) => h.i + h.n === lastEnd && BARRIER.has(tk[h.i + h.n - 1]));
      if (nounPos === lastEnd && !nounMatched && nonGenTrades.length > 1) headTrades = nonGenTrades;
      else if (barrier.length) headTrades = uniq([...barrier.map((h) => h.trade), ...decisive.filter((h) => !h.gen && h.i + h.n < lastEnd).map((h) => h.trade)]);
      const pieces = headPieces(description, ownRaw, sp);
      if (pieces.length > 1 && decisive.some((h) => !h.gen)) {
        const collected: string[] = [];
        let first: { multiEnd: boolean; early: boolean } | null = null;
        for (const [a, b] of pieces) {
          const inPiece = decisive.filter((h) => !h.gen && h.i >= a && h.i + h.n <= b);
          if (!inPiece.length) continue;
          const end = Math.max(...inPiece.map((h) => h.i + h.n));
          const last = inPiece.filter((h) => h.i + h.n === end);
          if (!first) first = { multiEnd: last.some((h) => h.n > 1), early: inPiece.some((h) => h.i + h.n < end) };
          else if (inPiece.length === 1 && inPiece[0].n === 1 && (first.multiEnd || first.early)) continue;
          collected.push(...last.map((h) => h.trade));
        }
        if (collected.length) headTrades = uniq(collected);
      }
    } else {
      const first = Math.min(...decisive.map((h) => h.i));
      headTrades = uniq(decisive.filter((h) => h.i === first).map((h) => h.trade));
    }
    const alts = [...uniq(head.filter((h) => !h.gen).map((h) => h.trade)), ...matAlt];
    const tailOthers = (t: string) =>
      uniq(tailHits.filter((h) => h.trade !== t && !h.gen && !placed(raw, h, sp.headEnd)).map((h) => h.trade));
    if (decisive.every((h) => h.gen)) {
      if (headTrades.length > 1) return result(headTrades);
      const t = headTrades[0];
      const cands = tailOthers(t);
      const ownTail = tailHits.some((h) => h.trade === t);
      if (cands.length === 1 && decisive.every((h) => h.serve) && !ownTail) return result(cands);
      if (decisive.length > 1 && !decisive.every((h) => h.serve)) return result([t], alts);
      return result([t, ...cands]);
    }
    if (headTrades.length === 1) {
      const t = headTrades[0];
      const others = tailOthers(t);
      const objectOnly = decisive.filter((h) => h.trade === t).every((h) => h.n === 1 && OBJECT.has(tk[h.i]));
      if (others.length && objectOnly) return result([t, ...others]);
      return result([t], alts);
    }
    let best = 0;
    const scored = new Map<string, number>();
    for (const t of headTrades) {
      let s = 0;
      for (const h of tailHits) if (h.trade === t) s = Math.max(s, h.i >= sp.ctx ? h.w / 2 : h.w);
      scored.set(t, s);
      best = Math.max(best, s);
    }
    const winners = headTrades.filter((t) => scored.get(t) === best);
    return result(best > 0 && winners.length === 1 ? winners : headTrades, alts);
  }

  // Nothing in the head: the tail decides by weight.
  const scores = new Map<string, number>();
  for (const h of tailHits) scores.set(h.trade, Math.max(scores.get(h.trade) ?? 0, h.i >= sp.ctx ? h.w / 2 : h.w));
  let best = 0;
  for (const v of scores.values()) best = Math.max(best, v);
  const winners = [...scores].filter(([, v]) => v === best && v > 0).map(([k]) => k);
  if (winners.length !== 1) return result(winners);
  return result([...scores].filter(([, v]) => v >= best - 0.5 && v > 0).map(([k]) => k));
}
