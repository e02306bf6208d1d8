// Bill descriptions as token lists: clauses split at punctuation, each clause normalised
// with the shared normaliser, words stemmed of Arabic articles and English plurals.
import { normalise } from '../data/text';

export const SEP = '|';

// Runs of , ، ; ؛ : | / \ – — > › », line breaks, tabs; a hyphen run with a space beside it; ". ".
const CUT = /[,\u060C;\u061B:|/\\\u2013\u2014>\u203A\u00BB\r\n\t]+|\s+-+|-+\s+|\.\s+/;
const CUT_ALL = new RegExp(CUT.source, 'g');

const PREFIXES = ['وال', 'بال', 'فال', 'كال', 'لل', 'ال', 'و'];
const ARABIC = /[\u0600-\u06FF]/;

export function stemWord(w: string): string {
  if (ARABIC.test(w)) {
    for (let n = 0; n < 2; n++) {
      const p = PREFIXES.find((x) => w.startsWith(x) && w.length - x.length >= 3);
      if (!p) break;
      w = w.slice(p.length);
    }
    return w;
  }
  if (w.length > 3 && w.endsWith('s') && !w.endsWith('ss') && /^[a-z]+$/.test(w)) return w.slice(0, -1);
  return w;
}

function split(text: string, stem: boolean): string[] {
  const out: string[] = [];
  for (const part of String(text ?? '').split(CUT_ALL)) {
    const words = normalise(part).split(' ').filter((w) => w !== '');
    if (words.length === 0) continue;
    if (out.length) out.push(SEP);
    for (const w of words) out.push(stem ? stemWord(w) : w);
  }
  return out;
}

const cache = new Map<string, readonly string[]>();
const rawCache = new Map<string, readonly string[]>();
const LIMIT = 50_000;

function memo(map: Map<string, readonly string[]>, text: string, stem: boolean): readonly string[] {
  let t = map.get(text);
  if (t) return t;
  t = split(text, stem);
  if (map.size >= LIMIT) map.clear();
  map.set(text, t);
  return t;
}

/** Stemmed tokens with "|" between clauses. */
export function tokenize(text: string): readonly string[] {
  return memo(cache, text, true);
}

/** The same cut without stemming, for reading the words as written. */
export function rawTokens(text: string): readonly string[] {
  return memo(rawCache, text, false);
}
