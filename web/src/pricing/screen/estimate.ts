// Market estimates of the online service for lines that have no price and nothing to propose:
// which lines go, the batches, combining the providers' answers, and the references they leave.

import { COMPONENTS, type Component, type Line, type MarketRef } from "../model";
import { rateSum } from "../line";
import { combineAnswers, type MarketAnswer } from "../market";
import { roundMoney, todayText } from "../money";
import { tr, type Translate } from "../external";

export const ESTIMATE_BATCH = 25;
export const ESTIMATE_PROVIDERS = ["openai", "gemini"] as const;
export const ESTIMATE_NOTE = "تقدير بالذكاء الاصطناعي · من التسعير";
const DESC_CAP = 300;
const SPEC_CAP = 200;

/** A line named by the take-off counts only once its description was edited by hand. */
function autoNamed(line: Line): boolean {
  const named = (typeof line.stdDesc === "string" && line.stdDesc !== "") || (typeof line.tkItem === "string" && line.tkItem !== "");
  return named && line.descEdited !== true;
}

/**
 * Lines to estimate: unpriced, outside the design division, described, with neither a market view
 * nor a suggestion (the caller says which lines have those).
 */
export function estimateCandidates(lines: readonly Line[], hasView: (l: Line) => boolean, hasSuggestion: (l: Line) => boolean): Line[] {
  return lines.filter(
    (l) =>
      rateSum(l) === 0 &&
      l.division !== "design" &&
      String(l.description ?? "").trim() !== "" &&
      !autoNamed(l) &&
      !hasView(l) &&
      !hasSuggestion(l),
  );
}

export interface EstimateItem {
  key: string;
  description: string;
  unit: string;
  spec: string;
}

export function estimateItem(line: Line): EstimateItem {
  const spec = [line.proposedSpec, line.spec]
    .filter((s): s is string => typeof s === "string" && s.trim() !== "")
    .join(" ")
    .slice(0, SPEC_CAP);
  return { key: line.id, description: String(line.description ?? "").slice(0, DESC_CAP), unit: String(line.unit ?? ""), spec };
}

export function estimateRequest(lines: readonly Line[], city: string, lang: "ar" | "en") {
  return { city, lang, items: lines.map(estimateItem), providers: [...ESTIMATE_PROVIDERS] };
}

function num(v: unknown): number {
  return typeof v === "number" && Number.isFinite(v) ? v : NaN;
}

interface RawItem {
  key: string;
  answer: MarketAnswer;
  date?: string;
  currency?: string;
}

/** One provider's item: a key, a positive value, the component it covers (else a complete price). */
function readItem(raw: unknown): RawItem | null {
  if (!raw || typeof raw !== "object") return null;
  const a = raw as Record<string, unknown>;
  if (typeof a.key !== "string") return null;
  const value = [a.mid, a.value, a.price].map(num).find((v) => v > 0);
  if (value === undefined) return null;
  const covers: Component = COMPONENTS.includes(a.covers as Component) ? (a.covers as Component) : "subcontract";
  const low = num(a.low);
  const high = num(a.high);
  const out: RawItem = { key: a.key, answer: { covers, value, low: low > 0 ? low : undefined, high: high > 0 ? high : undefined } };
  if (typeof a.date === "string" && /^\d{4}-\d{2}-\d{2}$/.test(a.date)) out.date = a.date;
  if (typeof a.currency === "string" && a.currency.length <= 8) out.currency = a.currency;
  return out;
}

/** The providers' item lists of an answer: `by_provider` when several answered, else `items`. */
export function providerLists(answer: { items: unknown[]; by_provider?: unknown }): unknown[][] {
  const by = answer.by_provider;
  if (Array.isArray(by) && by.length > 0 && by.every(Array.isArray)) return by as unknown[][];
  return [answer.items];
}

/** The market references of one answer, keyed by line id (only ids that were asked). */
export function referencesOf(answer: { items: unknown[]; by_provider?: unknown }, asked: ReadonlySet<string>, city: string, today: Date = new Date()): Map<string, MarketRef> {
  const lists = providerLists(answer);
  const byKey = new Map<string, RawItem[]>();
  for (const list of lists) {
    const seen = new Set<string>();
    for (const raw of list.slice(0, asked.size * 2)) {
      const it = readItem(raw);
      if (!it || !asked.has(it.key) || seen.has(it.key)) continue;
      seen.add(it.key);
      const got = byKey.get(it.key);
      if (got) got.push(it);
      else byKey.set(it.key, [it]);
    }
  }
  const out = new Map<string, MarketRef>();
  for (const [key, items] of byKey) {
    // Answers on different components cannot be averaged; the component most providers priced wins.
    const combined = combineAnswers(items.map((i) => i.answer)).sort((a, b) => b.n - a.n)[0];
    if (!combined) continue;
    const first = items.find((i) => i.answer.covers === combined.covers)!;
    const ref: MarketRef = {
      covers: combined.covers,
      low: roundMoney(Math.min(combined.low, combined.mid)),
      mid: combined.mid,
      high: roundMoney(Math.max(combined.high, combined.mid)),
      date: first.date ?? todayText(today),
      estimated: true,
      note: ESTIMATE_NOTE,
      sources: 0,
    };
    if (city) ref.city = city;
    if (first.currency) ref.currency = first.currency;
    if (lists.length >= 2 && combined.n >= 2) ref.models = { n: combined.n, agree: combined.agree };
    out.set(key, ref);
  }
  return out;
}

export interface EstimateService {
  estimateMarket(body: unknown): Promise<{ items: unknown[]; by_provider?: unknown }>;
}

export interface EstimateRun {
  refs: Map<string, MarketRef>;
  asked: number;
  error?: string;
}

/** Asks in batches; a failed batch stops the run and what was estimated before it is kept. */
export async function runEstimates(
  service: EstimateService,
  targets: readonly Line[],
  opts: { city: string; lang: "ar" | "en"; onProgress?: (done: number, total: number) => void; errorText: (e: unknown) => string; today?: Date },
): Promise<EstimateRun> {
  const refs = new Map<string, MarketRef>();
  const batches: Line[][] = [];
  for (let i = 0; i < targets.length; i += ESTIMATE_BATCH) batches.push(targets.slice(i, i + ESTIMATE_BATCH));
  opts.onProgress?.(0, batches.length);
  for (let i = 0; i < batches.length; i++) {
    const batch = batches[i];
    try {
      const answer = await service.estimateMarket(estimateRequest(batch, opts.city, opts.lang));
      const got = referencesOf(answer, new Set(batch.map((l) => l.id)), opts.city, opts.today);
      for (const [k, v] of got) refs.set(k, v);
    } catch (e) {
      return { refs, asked: targets.length, error: opts.errorText(e) };
    }
    opts.onProgress?.(i + 1, batches.length);
  }
  return { refs, asked: targets.length };
}

/** The run's references onto the lines that are still unpriced with the text they were asked with. */
export function applyEstimates(now: readonly Line[], asked: readonly Line[], refs: ReadonlyMap<string, MarketRef>): Line[] {
  const text = new Map(asked.map((l) => [l.id, String(l.description ?? "")]));
  return now.map((l) => {
    const ref = refs.get(l.id);
    if (!ref || rateSum(l) !== 0 || text.get(l.id) !== String(l.description ?? "")) return l;
    return { ...l, marketRef: { ...ref, forDesc: String(l.description ?? "") } };
  });
}

export function estimateMessage(run: EstimateRun, t: Translate = tr): string {
  const done = run.refs.size;
  const disagree = [...run.refs.values()].filter((r) => r.models && !r.models.agree).length;
  const parts = [t("قُدّر سعر {k} من {m} بنداً.", { k: done, m: run.asked })];
  if (run.asked - done > 0) parts.push(t("بقي {n} دون تقدير، ويمكن تقديرها لاحقاً.", { n: run.asked - done }));
  if (disagree > 0) parts.push(t("{r} منها معلَّمة «راجعه» (تقدير غير متّسق): راجعها واعتمدها بنداً بنداً.", { r: disagree }));
  if (run.error) parts.push(run.error);
  return parts.join(" ");
}
