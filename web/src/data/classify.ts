// Assigns a bill line to an element class, first by its code, then by the
// longest keyword its description contains.

import { normaliseUnit } from '../analysis/model/units';
import { allClasses, catalogueRevision, type ElementClass } from './catalogue';
import { normalise } from './text';
import { unitsAgree } from './units';

export interface ClassifyLine {
  code?: string;
  description?: string;
  spec?: string;
  unit?: string;
}

export type ClassifySource = 'code' | 'text-code' | 'words';

export interface Classification {
  id: string;
  src: ClassifySource;
}

// Codes that are also English words or units ("in", "ft", "so", "St."). Inside
// free text they count only where they are clearly written as a code.
const WORD_CODES = new Set(['IN', 'FT', 'SO', 'ST', 'LS', 'HR', 'WT', 'CC', 'GR', 'MR', 'PO', 'CO', 'PL', 'MI', 'SP', 'PT', 'CP', 'SH']);

const WALL_WORDS = ['حائط', 'حوائط', 'جدار', 'جدران', 'تكسي', 'تجليد', 'wall', 'clad'].map(normalise);

interface Prepared {
  cls: ElementClass;
  unit: string;
  codes: string[];
  keywords: { text: string; words: string[] }[];
}

let prepared: { revision: number; list: Prepared[] } | undefined;

function strings(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

function prepare(): Prepared[] {
  const revision = catalogueRevision();
  if (prepared?.revision === revision) return prepared.list;
  const list = allClasses().map((cls) => {
    const keywords = new Map<string, string[]>();
    for (const k of [...strings(cls.keywords_ar), ...strings(cls.keywords_en)]) {
      const text = normalise(k);
      if (text.length >= 3) keywords.set(text, text.split(' '));
    }
    return {
      cls,
      unit: typeof cls.unit === 'string' ? cls.unit : '',
      codes: strings(cls.codes).map((c) => c.trim().toUpperCase()).filter((c) => c.length >= 2),
      keywords: [...keywords].map(([text, words]) => ({ text, words })),
    };
  });
  prepared = { revision, list };
  return list;
}

function classUnitAgrees(classUnit: string, lineUnit: string): boolean {
  if (!classUnit || !lineUnit.trim()) return true;
  return unitsAgree(classUnit, lineUnit) || normaliseUnit(classUnit) === normaliseUnit(lineUnit);
}

function escape(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

const codePatterns = new Map<string, RegExp>();

/**
 * Whether `code` stands in the text as a code of its own: not inside a longer
 * word or a longer code such as "FL-M"; a suffix of digits ("WC-01") is allowed.
 */
export function codeInText(code: string, text: string): boolean {
  let re = codePatterns.get(code);
  if (!re) {
    re = new RegExp(`(?<![\\p{L}\\p{N}]|[\\p{L}\\p{N}][-/])${escape(code)}(?![\\p{L}\\p{N}]|-\\p{L})`, 'giu');
    codePatterns.set(code, re);
  }
  re.lastIndex = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    if (!WORD_CODES.has(code) || standsAsCode(text, m.index, code.length)) return true;
  }
  return false;
}

// A word-like code counts when written in capitals and not as part of a sentence:
// not right after a number (then it is a unit, as in "3 FT"), and not between
// Latin words, unless a mark number follows it ("FT-1", "FT2").
function standsAsCode(text: string, at: number, length: number): boolean {
  const found = text.slice(at, at + length);
  if (found !== found.toUpperCase()) return false;
  const before = text.slice(0, at);
  const after = text.slice(at + length);
  if (/^-?\d/.test(after)) return true;
  if (/\d\s*$/.test(before)) return false;
  const wordBefore = /[A-Za-z]\s*$/.test(before);
  const wordAfter = /^\s*[A-Za-z]/.test(after);
  return !wordBefore && !wordAfter;
}

function byCode(line: ClassifyLine, list: readonly Prepared[]): Classification | null {
  const code = (line.code ?? '').trim().toUpperCase();
  const text = [line.code ?? '', line.description ?? '', line.spec ?? ''].join(' ');
  const unit = line.unit ?? '';
  for (const p of list) {
    if (!classUnitAgrees(p.unit, unit)) continue;
    for (const c of p.codes) {
      if (c === code) return { id: p.cls.id, src: 'code' };
      if (codeInText(c, text)) return { id: p.cls.id, src: 'text-code' };
    }
  }
  return null;
}

function byWords(text: string, unit: string, list: readonly Prepared[]): Classification | null {
  if (!text) return null;
  const words = text.split(' ');
  const has = (w: string) =>
    /^[a-z0-9]/.test(w) ? words.some((t) => t.startsWith(w)) : words.some((t) => t.includes(w));
  let best: Prepared | null = null;
  let bestScore = 0;
  let tie = false;
  for (const p of list) {
    if (!classUnitAgrees(p.unit, unit)) continue;
    let score = 0;
    for (const k of p.keywords) if (k.text.length > score && k.words.every(has)) score = k.text.length;
    if (score === 0) continue;
    if (score > bestScore) {
      best = p;
      bestScore = score;
      tie = false;
    } else if (score === bestScore && best && best.cls.id !== p.cls.id) tie = true;
  }
  if (!best || tie || bestScore < 4) return null;
  if (best.cls.room_cat === 'floor' && WALL_WORDS.some((w) => text.includes(w))) return null;
  return { id: best.cls.id, src: 'words' };
}

/** The element class of a line, or null when neither a code nor the words decide it. */
export function classify(line: ClassifyLine): Classification | null {
  const list = prepare();
  const found = byCode(line, list);
  if (found) return found;
  const unit = line.unit ?? '';
  const description = normalise(line.description ?? '');
  const first = byWords(description, unit, list);
  if (first || !(line.spec ?? '').trim()) return first;
  return byWords(normalise((line.description ?? '') + ' ' + (line.spec ?? '')), unit, list);
}
