// Matching unpriced lines against a library through the online service: which lines go, in which
// batches, and how the answers land on the lines. The service chooses among the local matcher's
// candidates, so an answer can only name an item that was offered for that line.

import type { Item, LibMatch, Line, MarketRef } from "../model";
import { rateSum } from "../line";
import { matchItems, normalizeText, tr, type Translate } from "../external";

export const MATCH_BATCH_ITEMS = 30;
export const MATCH_BATCH_CHARS = 560_000;
export const MATCH_CANDIDATES = 8;
const DESCRIPTION_CAP = 2_000;
const WHY_CAP = 160;
export const STARTER_PREFIX = "starter:";

/** The description key a match is made for. */
export function descKey(line: Pick<Line, "description">): string {
  return normalizeText(String(line.description ?? ""));
}

function unpricedWithText(line: Line): boolean {
  return rateSum(line) === 0 && String(line.description ?? "").trim() !== "";
}

/** Lines that need a match: unpriced, described, with no match for their current description. */
export function matchCandidates(lines: readonly Line[]): Line[] {
  return lines.filter((l) => unpricedWithText(l) && (!l.libMatch || l.libMatch.key !== descKey(l)));
}

/** Lines a fresh match goes over again (after the library grew). */
export function rematchCandidates(lines: readonly Line[]): Line[] {
  return lines.filter(unpricedWithText);
}

/** Splits in order into batches of at most `maxItems` and `maxChars` of serialized text each. */
export function inBatches<T>(items: readonly T[], maxItems: number, maxChars: number, size: (x: T) => number = (x) => JSON.stringify(x).length): T[][] {
  const out: T[][] = [];
  let cur: T[] = [];
  let chars = 0;
  for (const x of items) {
    const n = size(x);
    if (cur.length && (cur.length >= maxItems || chars + n > maxChars)) {
      out.push(cur);
      cur = [];
      chars = 0;
    }
    cur.push(x);
    chars += n;
  }
  if (cur.length) out.push(cur);
  return out;
}

export interface Candidate {
  id: string;
  name: string;
  unit: string;
}

export interface MatchItem {
  key: string;
  description: string;
  unit: string;
  candidates: Candidate[];
}

/** The request items of one pool: lines with at least one candidate of it. */
export function poolItems(lines: readonly Line[], pool: readonly Item[]): MatchItem[] {
  const out: MatchItem[] = [];
  for (const line of lines) {
    const description = String(line.description ?? "").slice(0, DESCRIPTION_CAP);
    const unit = String(line.unit ?? "");
    const found = matchItems(description, unit, pool, MATCH_CANDIDATES).filter((m) => m.score > 0);
    if (!found.length) continue;
    out.push({
      key: line.id,
      description,
      unit,
      candidates: found.map((m) => ({ id: m.item.id, name: `${m.item.name} ${m.item.spec ?? ""}`.trim().slice(0, 400), unit: String(m.item.unit ?? "") })),
    });
  }
  return out;
}

export interface MatchAnswerItem {
  key: string;
  item: string | null;
  conf: string;
  why: string;
}

/** The answer items that name a line of the batch and, when not null, one of its candidates. */
export function readMatchAnswer(answer: { items: unknown[] }, batch: readonly MatchItem[]): MatchAnswerItem[] {
  const offered = new Map(batch.map((b) => [b.key, new Set(b.candidates.map((c) => c.id))]));
  const seen = new Set<string>();
  const out: MatchAnswerItem[] = [];
  for (const raw of answer.items.slice(0, batch.length * 2)) {
    if (!raw || typeof raw !== "object") continue;
    const a = raw as Record<string, unknown>;
    const key = typeof a.key === "string" ? a.key : "";
    const ids = offered.get(key);
    if (!ids || seen.has(key)) continue;
    const item = typeof a.item === "string" && ids.has(a.item) ? a.item : null;
    seen.add(key);
    out.push({ key, item, conf: a.conf === "high" ? "high" : "low", why: typeof a.why === "string" ? a.why.slice(0, WHY_CAP) : "" });
  }
  return out;
}

export interface StarterItem {
  code: string;
  ar: string;
  en: string;
  unit: string;
  scope: "SI" | "S";
  ref?: { low: number; mid: number; high: number; date?: string; city?: string; sources?: number; note?: string };
}

/** Starter items that take part: those with a market range. */
export function starterPool(items: readonly StarterItem[], lang: "ar" | "en"): Item[] {
  return items
    .filter((s) => s.ref && s.ref.low > 0 && s.ref.high > 0)
    .map((s) => ({ id: STARTER_PREFIX + s.code, code: s.code, division: "", category: "", name: lang === "en" ? s.en : s.ar, spec: "", unit: s.unit }));
}

export function starterRef(s: StarterItem): MarketRef | null {
  const r = s.ref;
  if (!r || !(r.low > 0) || !(r.high > 0)) return null;
  const ref: MarketRef = { covers: s.scope === "S" ? "materials" : "subcontract", low: r.low, mid: r.mid > 0 ? r.mid : (r.low + r.high) / 2, high: r.high, ref: true, refCode: s.code } as MarketRef;
  if (r.date) ref.date = r.date;
  if (r.city) ref.city = r.city;
  if (typeof r.sources === "number") ref.sources = r.sources;
  if (r.note) ref.note = r.note;
  return ref;
}

export interface MatchTally {
  high: number;
  other: number;
  unmatched: number;
  starter: number;
}

/** Company-library answers onto the lines: each answered line keeps its match for its current text. */
export function applyLibraryAnswers(lines: readonly Line[], answers: readonly MatchAnswerItem[]): Line[] {
  const byKey = new Map(answers.map((a) => [a.key, a]));
  return lines.map((line) => {
    const a = byKey.get(line.id);
    if (!a) return line;
    const libMatch: LibMatch = { key: descKey(line), item: a.item, conf: a.conf, why: a.why };
    return { ...line, libMatch };
  });
}

/** Starter-library answers become market references of the lines. */
export function applyStarterAnswers(lines: readonly Line[], answers: readonly MatchAnswerItem[], starter: readonly StarterItem[]): { lines: Line[]; count: number } {
  const byCode = new Map(starter.map((s) => [STARTER_PREFIX + s.code, s]));
  const byKey = new Map(answers.map((a) => [a.key, a]));
  let count = 0;
  const out = lines.map((line) => {
    const a = byKey.get(line.id);
    const s = a?.item ? byCode.get(a.item) : undefined;
    const ref = s ? starterRef(s) : null;
    if (!ref) return line;
    count++;
    return { ...line, marketRef: ref };
  });
  return { lines: out, count };
}

export function tallyOf(answers: readonly MatchAnswerItem[], starterCount: number, asked: number): MatchTally {
  const high = answers.filter((a) => a.item && a.conf === "high").length;
  const other = answers.filter((a) => a.item && a.conf !== "high").length;
  return { high, other, unmatched: Math.max(0, asked - high - other - starterCount), starter: starterCount };
}

export function tallyText(t: MatchTally, tt: Translate = tr): string {
  const parts = [tt("طابق {h} بنداً بثقة عالية و{o} بثقة أقل، وبقي {u} دون مطابقة.", { h: t.high, o: t.other, u: t.unmatched })];
  if (t.starter > 0)
    parts.push(tt("ووجد {n} بنداً سعرَ سوق مرجعياً من «مكتبة البداية» (عروض موردين حقيقية): يظهر تحت البند، واعتمده بعد مراجعته.", { n: t.starter }));
  return parts.join(" ");
}

/** The message of a run cut short: offline names the pool, any other error gives its text. */
export function matchFailureText(code: string, message: string, remaining: number, starterPoolRunning: boolean, tt: Translate = tr): string {
  if (code === "offline")
    return starterPoolRunning
      ? tt("انقطع الاتصال قبل أن تكتمل مطابقة «مكتبة البداية». البنود الباقية ({n}) تُطابَق حين يعود الاتصال.", { n: remaining })
      : tt("انقطع الاتصال قبل أن تكتمل المطابقة مع مكتبتك. البنود الباقية ({n}) تُطابَق حين يعود الاتصال.", { n: remaining });
  return tt("لم تكتمل مطابقة {n} بنداً: {v}. طابقها بزر «طابق مع مكتبتك»، أو سعّرها بتقدير AI أو يدوياً.", { n: remaining, v: message });
}

export interface MatchService {
  libraryMatch(body: unknown): Promise<{ items: unknown[] }>;
}

export interface MatchRun {
  lines: Line[];
  tally: MatchTally;
  error?: string;
}

export interface MatchRunOptions {
  lang: "ar" | "en";
  library: readonly Item[];
  starter: readonly StarterItem[];
  onProgress?: (done: number, total: number) => void;
  errorOf: (e: unknown) => { code: string; message: string };
  t?: Translate;
}

/**
 * Matches `targets` (lines of `lines`) first into the company library, then what is left into
 * the starter library. What was answered before a failure is kept; the rest stays unmatched.
 */
export async function runLibraryMatch(service: MatchService, lines: readonly Line[], targets: readonly Line[], opts: MatchRunOptions): Promise<MatchRun> {
  const t = opts.t ?? tr;
  let current = [...lines];
  const own = poolItems(targets, opts.library);
  const pool2 = starterPool(opts.starter, opts.lang);
  const answers: MatchAnswerItem[] = [];
  const batches = inBatches(own, MATCH_BATCH_ITEMS, MATCH_BATCH_CHARS);
  let starterCount = 0;
  let done = 0;
  const total = batches.length;
  const tally = () => tallyOf(answers, starterCount, targets.length);
  const fail = (e: unknown, left: number, second: boolean): MatchRun => {
    const { code, message } = opts.errorOf(e);
    return { lines: current, tally: tally(), error: matchFailureText(code, message, left, second, t) };
  };
  opts.onProgress?.(0, total);
  for (let i = 0; i < batches.length; i++) {
    const batch = batches[i];
    try {
      const got = readMatchAnswer(await service.libraryMatch({ lang: opts.lang, items: batch }), batch);
      answers.push(...got);
      current = applyLibraryAnswers(current, got);
    } catch (e) {
      return fail(e, batches.slice(i).reduce((s, b) => s + b.length, 0), false);
    }
    opts.onProgress?.(++done, total);
  }
  const matched = new Set(answers.filter((a) => a.item).map((a) => a.key));
  if (pool2.length) {
    const rest = targets.filter((l) => !matched.has(l.id));
    const second = inBatches(poolItems(rest, pool2), MATCH_BATCH_ITEMS, MATCH_BATCH_CHARS);
    for (let i = 0; i < second.length; i++) {
      const batch = second[i];
      try {
        const got = readMatchAnswer(await service.libraryMatch({ lang: opts.lang, items: batch }), batch);
        const applied = applyStarterAnswers(current, got, opts.starter);
        current = applied.lines;
        starterCount += applied.count;
      } catch (e) {
        return fail(e, second.slice(i).reduce((s, b) => s + b.length, 0), true);
      }
    }
  }
  return { lines: current, tally: tally() };
}

/**
 * Writes a run's matches and references onto the lines as they are now: a line edited or removed
 * while the service answered keeps what it has, since the answer was for another text.
 */
export function mergeRun(now: readonly Line[], before: readonly Line[], after: readonly Line[]): Line[] {
  const was = new Map(before.map((l) => [l.id, l]));
  const got = new Map(after.map((l) => [l.id, l]));
  return now.map((line) => {
    const a = got.get(line.id);
    const b = was.get(line.id);
    if (!a || !b || descKey(line) !== descKey(b) || rateSum(line) !== 0) return line;
    const next = { ...line };
    if (a.libMatch !== b.libMatch) next.libMatch = a.libMatch;
    if (a.marketRef !== b.marketRef) next.marketRef = a.marketRef;
    return next.libMatch === line.libMatch && next.marketRef === line.marketRef ? line : next;
  });
}
