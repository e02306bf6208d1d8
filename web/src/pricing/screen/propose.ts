// What the pricing screen proposes for a line: the suggestion or the market view, the line priced
// by it, the bulk acceptance with its question, and the newer library prices of priced lines.

import { COMPONENTS, type CompanyDb, type Component, type Item, type Line } from "../model";
import { roundMoney, toCents } from "../money";
import { effectiveRates, lineRates, lineSellTotal, directUnitCost, type EffectiveRates } from "../line";
import { libraryRates, suggestFor, type Suggestion } from "../suggest";
import { marketViewOf, type MarketView } from "../market";
import { netOfVat } from "../prices";
import { tr, type Translate } from "../external";
import type { Project } from "../model";

export const WEAK_MATCH = 0.6;

export type Proposal = { kind: "suggestion"; s: Suggestion } | { kind: "market"; view: MarketView };

type Db = Pick<CompanyDb, "items" | "prices" | "resources" | "settings">;

/** The proposal for an unpriced line outside the design division: a suggestion, else a market view. */
export function proposalFor(line: Line, db: Db, city: string | undefined, today: Date = new Date()): Proposal | null {
  if (line.division === "design") return null;
  const s = suggestFor(line, db, city, today);
  if (s) return { kind: "suggestion", s };
  if (COMPONENTS.some((c) => lineRates(line)[c] !== 0)) return null;
  const view = marketViewOf(line, db, city);
  return view && view.mid > 0 ? { kind: "market", view } : null;
}

/** The net-of-VAT middle price of a market view, in cents. */
export function marketMid(view: MarketView, vatPct: number): number {
  return roundMoney(view.entry ? netOfVat(view.entry, vatPct) : view.mid);
}

/** The line priced by its proposal. A line reference stays on the line, marked as taken, for the library to learn. */
export function proposedLine(line: Line, p: Proposal, vatPct: number): Line {
  if (p.kind === "suggestion") return { ...line, rates: { ...p.s.rates }, rateSources: { ...p.s.rateSources }, itemId: p.s.item.id };
  const c = p.view.covers;
  const rates = { materials: 0, labor: 0, equipment: 0, subcontract: 0, [c]: marketMid(p.view, vatPct) };
  const next: Line = { ...line, rates, rateSources: p.view.entry ? { [c]: p.view.entry.id } : {} };
  if (!p.view.entry && line.marketRef) next.marketRef = { ...line.marketRef, pending: true };
  return next;
}

/** Proposals the bulk action takes: strong enough matches, and market views that need no review. */
export function bulkEligible(p: Proposal, needsReview: (v: MarketView) => boolean): boolean {
  if (p.kind === "suggestion") return p.s.score >= WEAK_MATCH && !p.s.review;
  return !needsReview(p.view);
}

function fromLibrary(p: Proposal): boolean {
  return p.kind === "suggestion" && !p.s.estimate;
}

/** The question before the bulk action, by where the proposals come from. */
export function bulkQuestion(chosen: readonly Proposal[], t: Translate = tr): string {
  const n = chosen.length;
  const k = chosen.filter(fromLibrary).length;
  if (k === n) return t("سيُعتمد سعر مكتبة أسعارك لـ {n} بنداً من البنود دون سعر، ويظهر مصدره في نافذة كل بند لتراجعه.", { n });
  if (k === 0) return t("سيُعتمد سعر السوق الاسترشادي (أو تقدير الذكاء الاصطناعي) لـ {n} بنداً من البنود دون سعر، ويظهر مصدره في نافذة كل بند لتراجعه.", { n });
  return t("سيُعتمد السعر المقترح لـ {n} بنداً غير مسعّر ({k} منها من مكتبة أسعارك، والباقي سعر سوق أو تقدير ذكاء اصطناعي)، ويظهر مصدره في نافذة كل بند لتراجعه. متابعة؟", { n, k });
}

/** Lines replaced by their proposed versions; a line priced since the proposals were made keeps its prices. */
export function applyProposals(lines: readonly Line[], proposals: ReadonlyMap<string, Proposal>, vatPct: number): { lines: Line[]; count: number } {
  let count = 0;
  const out = lines.map((l) => {
    const p = proposals.get(l.id);
    if (!p || COMPONENTS.some((c) => lineRates(l)[c] !== 0)) return l;
    count++;
    return proposedLine(l, p, vatPct);
  });
  return { lines: out, count };
}

/** What the market-only action adds: the sum of the line totals it would give, exact in cents. */
export function marketAddition(lines: readonly Line[], proposals: ReadonlyMap<string, Proposal>, rates: EffectiveRates, vatPct: number): number {
  let cents = 0;
  for (const l of lines) {
    const p = proposals.get(l.id);
    if (p?.kind !== "market") continue;
    cents += toCents(lineSellTotal(proposedLine(l, p, vatPct), rates));
  }
  return cents / 100;
}

/** The source wording under an unpriced row with a suggestion. */
export function suggestionNote(s: Suggestion, t: Translate = tr): string {
  const name = s.item.name;
  const pct = Math.round(s.score * 100);
  let text: string;
  if (s.score >= 1) text = t("من مكتبتك: «{n}»", { n: name });
  else if (s.ai) text = t("مطابقة الخدمة مع مكتبتك: «{n}» · تطابق {p}٪", { n: name, p: pct });
  else if (s.estimate) text = t("تقدير محفوظ في مكتبتك: «{n}» · تطابق {p}٪", { n: name, p: pct });
  else text = t("من مكتبتك: «{n}» · تطابق {p}٪", { n: name, p: pct });
  if (s.score < WEAK_MATCH) text += " · " + t("تطابق ضعيف: راجعه قبل اعتماده");
  return text;
}

export interface NewerPrices {
  lines: Map<string, Line>;
  /** Sum of the changes of direct cost (unit cost × quantity), signed. */
  delta: number;
}

/**
 * Lines whose item has another library price than the one used: every sourced component whose
 * library source differs and whose rate differs by more than 0.005 takes the library's. Rates typed
 * by hand carry no source and never change; the calculators no longer describe the rates.
 */
export function newerLibraryPrices(project: Project, db: Db, today: Date = new Date()): NewerPrices {
  const city = project.city || db.settings.city;
  const items = new Map<string, Item>(db.items.map((i) => [i.id, i]));
  const out = new Map<string, Line>();
  let deltaCents = 0;
  for (const line of project.lines ?? []) {
    const item = line.itemId ? items.get(line.itemId) : undefined;
    const sources = line.rateSources ?? {};
    if (!item || !COMPONENTS.some((c) => sources[c])) continue;
    const lib = libraryRates(item, db, city, today);
    const rates = lineRates(line);
    const nextSources = { ...sources };
    let changed = false;
    for (const c of COMPONENTS as readonly Component[]) {
      const src = sources[c];
      const libSrc = lib.rateSources[c];
      if (!src || !libSrc || libSrc === src) continue;
      if (Math.abs(lib.rates[c] - rates[c]) <= 0.005) continue;
      rates[c] = lib.rates[c];
      nextSources[c] = libSrc;
      changed = true;
    }
    if (!changed) continue;
    const next: Line = { ...line, rates, rateSources: nextSources };
    delete next.materialCalc;
    delete next.laborCalc;
    const qty = line.qty > 0 && line.qtyPending !== true ? line.qty : 0;
    deltaCents += Math.round((directUnitCost(next) - directUnitCost(line)) * qty * 100);
    out.set(line.id, next);
  }
  return { lines: out, delta: deltaCents / 100 };
}

export { effectiveRates };
