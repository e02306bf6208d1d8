// Contractors' offers compared row by row, the automatic cheapest choice, and the chosen offers
// applied to the project's priced lines. Stored offers and picks are outside input.
import { normalizeUnit } from "../../boq/cells";
import { emptyRates, type Component, type Line, type Rates } from "../../pricing/model";
import { roundMoney } from "../../pricing/money";
import type { TenderDoc } from "../../tender/store";
import { coverOf, offerKey, sameQty, splitKey, tenderRows, tradesOf, type Offer, type OfferPart, type TenderRow } from "../rfq/tenderView";
import type { Part } from "../../tender/coverage";

export interface Choice {
  party: string;
  pkg: string;
}
export type Pick = { all: Choice } | { s?: Choice; i?: Choice };
export type Picks = Record<string, Pick>;

export interface Candidate extends Choice {
  part: OfferPart;
  rate: number;
  offer: Offer;
}

export const SOURCE_PREFIX = "td:";
export const TENDER_RATE_SOURCE = "tender";
export const DEAR_EPSILON_PCT = 0.005;

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

/** A stored offer as the page works with it, or null for one that is not well formed. */
export function offerOf(v: unknown): Offer | null {
  if (!isObj(v)) return null;
  const rate = typeof v.rate === "number" && Number.isFinite(v.rate) ? v.rate : null;
  const part: OfferPart = v.part === "s" || v.part === "i" ? v.part : "all";
  const qty = typeof v.qty === "number" || typeof v.qty === "string" ? v.qty : null;
  const o: Offer = { rate, qty, at: String(v.at ?? ""), file: String(v.file ?? ""), row: String(v.row ?? ""), pkg: String(v.pkg ?? ""), part };
  if (typeof v.note === "string") o.note = v.note;
  if (typeof v.claimQty === "number" || typeof v.claimQty === "string") o.claimQty = v.claimQty;
  return o;
}

export function storedOffer(doc: TenderDoc, c: Choice, rowId: string): Offer | null {
  const byParty = own(doc.offers, c.party) ? doc.offers[c.party] : undefined;
  if (!byParty) return null;
  const k = offerKey(rowId, c.pkg);
  return own(byParty, k) ? offerOf(byParty[k]) : null;
}

/** Every offer on every row: row id → its priced candidates. */
export function candidatesByRow(doc: TenderDoc): Map<string, Candidate[]> {
  const out = new Map<string, Candidate[]>();
  for (const party of Object.keys(doc.offers)) {
    const byKey = doc.offers[party];
    for (const k of Object.keys(byKey)) {
      const o = offerOf(byKey[k]);
      if (!o || o.rate === null || !(o.rate > 0)) continue;
      const { rowId, pkg } = splitKey(k);
      const list = out.get(rowId) ?? [];
      list.push({ party, pkg: o.pkg || pkg, part: o.part, rate: o.rate, offer: o });
      out.set(rowId, list);
    }
  }
  return out;
}

export function fits(part: OfferPart, needs: readonly Part[]): boolean {
  return part === "all" || needs.includes(part);
}

export function isComplete(pick: Pick | undefined, needs: readonly Part[]): boolean {
  if (!pick) return false;
  if ("all" in pick && pick.all) return true;
  const p = pick as { s?: Choice; i?: Choice };
  return needs.every((n) => !!p[n]);
}

const cheapest = (list: readonly Candidate[]) => list.reduce<Candidate | null>((b, c) => (!b || c.rate < b.rate ? c : b), null);

/** The automatic choice: the whole offer unless the cheapest parts together cost less. */
export function autoPick(cands: readonly Candidate[], needs: readonly Part[], offPkgs: ReadonlySet<string> = new Set()): Pick | null {
  const live = cands.filter((c) => !offPkgs.has(c.pkg) && fits(c.part, needs));
  const whole = cheapest(live.filter((c) => c.part === "all"));
  const parts = needs.map((n) => cheapest(live.filter((c) => c.part === n)));
  const allParts = parts.every((p) => p !== null);
  if (whole && (!allParts || whole.rate <= parts.reduce((s, p) => s + p!.rate, 0))) return { all: { party: whole.party, pkg: whole.pkg } };
  if (!allParts) return null;
  const pick: { s?: Choice; i?: Choice } = {};
  needs.forEach((n, i) => (pick[n] = { party: parts[i]!.party, pkg: parts[i]!.pkg }));
  return pick;
}

function offPackages(doc: TenderDoc): Set<string> {
  return new Set((doc.pk?.list ?? []).filter((p) => p.off === true && typeof p.id === "string").map((p) => String(p.id)));
}

/** "Pick the cheapest in every trade": the automatic choice on every row that has one. */
export function pickCheapest(doc: TenderDoc, picks: Picks = {}): Picks {
  const out: Picks = { ...picks };
  const cands = candidatesByRow(doc);
  const needs = coverOf(doc).needs;
  const off = offPackages(doc);
  for (const [rowId, list] of cands) {
    const n = needs.get(rowId);
    if (!n) continue;
    const p = autoPick(list, n, off);
    if (p) out[rowId] = p;
  }
  return out;
}

/** One contractor for a whole trade: his whole offer, else his part offers, where that completes the row. */
export function pickContractor(doc: TenderDoc, trade: string, party: string, picks: Picks = {}): Picks {
  const out: Picks = { ...picks };
  const cands = candidatesByRow(doc);
  const needs = coverOf(doc).needs;
  const off = offPackages(doc);
  for (const r of tenderRows(doc)) {
    if (r.kind !== "item" || r.trade !== trade) continue;
    const n = needs.get(r.id);
    if (!n) continue;
    const mine = (cands.get(r.id) ?? []).filter((c) => c.party === party && !off.has(c.pkg) && fits(c.part, n));
    const whole = cheapest(mine.filter((c) => c.part === "all"));
    let pick: Pick | null = null;
    if (whole) pick = { all: { party, pkg: whole.pkg } };
    else {
      const p: { s?: Choice; i?: Choice } = {};
      for (const part of n) {
        const c = cheapest(mine.filter((x) => x.part === part));
        if (c) p[part] = { party, pkg: c.pkg };
      }
      pick = p;
    }
    if (isComplete(pick, n)) out[r.id] = pick;
  }
  return out;
}

/** How much dearer than the cheapest offer of the same part, in per cent to one decimal; null when not dearer. */
export function dearerPct(rate: number, cheapestRate: number): number | null {
  if (!(cheapestRate > 0)) return null;
  const pct = ((rate - cheapestRate) / cheapestRate) * 100;
  return pct > DEAR_EPSILON_PCT ? Math.round(pct * 10) / 10 : null;
}

export interface PartyTotal {
  total: number;
  partial: number;
  unpriced: number;
}

/** A contractor's footer: his own cheapest complete choice per row times the quantity. */
export function partyTotals(doc: TenderDoc, rows: readonly TenderRow[], party: string): PartyTotal {
  const cands = candidatesByRow(doc);
  const needs = coverOf(doc).needs;
  const res: PartyTotal = { total: 0, partial: 0, unpriced: 0 };
  for (const r of rows) {
    const n = needs.get(r.id) ?? ["s", "i"];
    const mine = (cands.get(r.id) ?? []).filter((c) => c.party === party);
    const q = typeof r.qty === "number" ? r.qty : 0;
    const p = autoPick(mine, n);
    if (p && isComplete(p, n)) {
      res.total += q * pickRate(doc, r.id, p);
      continue;
    }
    const parts = mine.filter((c) => c.part !== "all" && n.includes(c.part as Part));
    if (parts.length) {
      res.partial++;
      for (const part of n) {
        const c = cheapest(parts.filter((x) => x.part === part));
        if (c) res.total += q * c.rate;
      }
    } else res.unpriced++;
  }
  return res;
}

function choicesOf(pick: Pick): [OfferPart, Choice][] {
  if ("all" in pick && pick.all) return [["all", pick.all]];
  const p = pick as { s?: Choice; i?: Choice };
  return (["s", "i"] as const).filter((k) => p[k]).map((k) => [k, p[k]!]);
}

function pickRate(doc: TenderDoc, rowId: string, pick: Pick): number {
  return choicesOf(pick).reduce((s, [, c]) => s + (storedOffer(doc, c, rowId)?.rate ?? 0), 0);
}

/** The current picks of rows as a total, with the count of incomplete ones. */
export function picksTotal(doc: TenderDoc, rows: readonly TenderRow[], picks: Picks): { total: number; incomplete: number; complete: number; otherQty: number } {
  const needs = coverOf(doc).needs;
  let total = 0, incomplete = 0, complete = 0, otherQty = 0;
  for (const r of rows) {
    const p = own(picks, r.id) ? picks[r.id] : undefined;
    if (!p) continue;
    const n = needs.get(r.id) ?? ["s", "i"];
    if (!isComplete(p, n)) {
      incomplete++;
      continue;
    }
    complete++;
    total += (typeof r.qty === "number" ? r.qty : 0) * pickRate(doc, r.id, p);
    if (choicesOf(p).some(([, c]) => {
      const o = storedOffer(doc, c, r.id);
      return o !== null && !sameQty(o.claimQty ?? o.qty, r.qty);
    })) otherQty++;
  }
  return { total, incomplete, complete, otherQty };
}

// ---- applying ----

export type SkipReason = "no_row" | "incomplete" | "no_offer" | "part_mismatch" | "no_rate" | "stale_qty";
export interface ApplyResult {
  lines: Line[];
  added: number;
  updated: number;
  qtyUpdated: number;
  qtyDiff: { rowId: string; lineId: string; mine: number; bill: number }[];
  skipped: { rowId: string; partyId: string; reason: SkipReason }[];
  applied: { at: string; picks: Picks; qty: Record<string, number | string | null> };
}

export interface ApplyOptions {
  allowStale?: boolean;
  /** Rows that may be priced for some of their parts only. */
  partial?: ReadonlySet<string>;
  at: string;
  partyName: (id: string) => string;
  newId: () => string;
}

const PART_COMPONENT: Record<OfferPart, Component> = { all: "subcontract", s: "materials", i: "labor" };
const CALC_OF: Partial<Record<Component, string>> = { materials: "materialCalc", labor: "laborCalc" };

export const sourceKey = (rowId: string) => SOURCE_PREFIX + rowId;

export function applyPicks(lines: readonly Line[], doc: TenderDoc, picks: Picks, opts: ApplyOptions): ApplyResult {
  const rows = new Map(tenderRows(doc).map((r) => [r.id, r]));
  const needs = coverOf(doc).needs;
  const trades = new Map(tradesOf(doc).map((t) => [t.id, t]));
  const lastQty = isObj(doc.applied?.qty) ? (doc.applied!.qty as Record<string, unknown>) : {};
  const out = lines.map((l) => l);
  const at = new Map<string, number>();
  out.forEach((l, i) => {
    if (typeof l.srcKey === "string" && l.srcKey.startsWith(SOURCE_PREFIX)) at.set(l.srcKey, i);
  });
  const before = (doc.applied?.picks ?? {}) as Picks;
  const res: ApplyResult = {
    lines: out, added: 0, updated: 0, qtyUpdated: 0, qtyDiff: [], skipped: [],
    applied: { at: opts.at, picks: { ...before }, qty: { ...(lastQty as Record<string, number | string | null>) } },
  };
  for (const rowId of Object.keys(picks)) {
    const pick = picks[rowId];
    const row = rows.get(rowId);
    const firstParty = choicesOf(pick)[0]?.[1].party ?? "";
    if (!row || row.kind !== "item") {
      res.skipped.push({ rowId, partyId: firstParty, reason: "no_row" });
      continue;
    }
    const n = needs.get(rowId) ?? ["s", "i"];
    let chosen = choicesOf(pick);
    if (!(chosen.length === 1 && chosen[0][0] === "all")) {
      chosen = chosen.filter(([part]) => n.includes(part as Part));
      const missing = n.some((part) => !chosen.some(([p]) => p === part));
      if (chosen.length === 0 || (missing && !opts.partial?.has(rowId))) {
        res.skipped.push({ rowId, partyId: firstParty, reason: "incomplete" });
        continue;
      }
    }
    let bad: SkipReason | null = null;
    let badParty = firstParty;
    const got: { part: OfferPart; c: Choice; o: Offer }[] = [];
    for (const [part, c] of chosen) {
      const o = storedOffer(doc, c, rowId);
      badParty = c.party;
      if (!o) bad = "no_offer";
      else if (o.part !== part) bad = "part_mismatch";
      else if (o.rate === null || !(o.rate > 0)) bad = "no_rate";
      else if (!opts.allowStale && !sameQty(o.claimQty ?? o.qty, row.qty)) bad = "stale_qty";
      if (bad) break;
      got.push({ part, c, o: o! });
    }
    if (bad) {
      res.skipped.push({ rowId, partyId: badParty, reason: bad });
      continue;
    }
    const rates: Rates = emptyRates();
    for (const g of got) rates[PART_COMPONENT[g.part]] += g.o.rate!;
    const top = got.reduce((b, g) => (g.o.rate! > b.o.rate! ? g : b));
    const fileRate = { file: top.o.file, party: opts.partyName(top.c.party), row: top.o.row, rate: roundMoney(got.reduce((sum, g) => sum + g.o.rate!, 0)) };
    const full = got.some((g) => g.part === "all") || n.every((part) => got.some((g) => g.part === part));
    const billQty = typeof row.qty === "number" ? row.qty : null;
    const key = sourceKey(rowId);
    const i = at.get(key);
    const parts = got.length > 1 || got[0].part !== "all" ? Object.fromEntries(got.map((g) => [g.part, { rate: g.o.rate, file: g.o.file, party: opts.partyName(g.c.party), row: g.o.row }])) : undefined;
    if (i !== undefined) {
      const line = { ...out[i] } as Line;
      const prevRates = { ...line.rates };
      const sources = { ...(line.rateSources ?? {}) } as Partial<Record<Component, string>>;
      for (const c of Object.keys(sources) as Component[]) {
        if (sources[c] !== TENDER_RATE_SOURCE) continue;
        prevRates[c] = 0;
        delete sources[c];
        const calc = CALC_OF[c];
        if (calc) delete (line as Record<string, unknown>)[calc];
      }
      for (const g of got) {
        const comp = PART_COMPONENT[g.part];
        prevRates[comp] = rates[comp];
        sources[comp] = TENDER_RATE_SOURCE;
        const calc = CALC_OF[comp];
        if (calc) delete (line as Record<string, unknown>)[calc];
      }
      line.rates = prevRates;
      line.rateSources = sources;
      line.fileRate = fileRate;
      if (parts) line.tenderParts = parts;
      else delete line.tenderParts;
      if (full) line.fullPrice = true;
      if (billQty !== null && !sameQty(line.qty, billQty)) {
        const applied = own(lastQty, rowId) ? lastQty[rowId] : undefined;
        const userChanged = typeof applied === "number" ? !sameQty(line.qty, applied) : false;
        if (userChanged) res.qtyDiff.push({ rowId, lineId: line.id, mine: line.qty, bill: billQty });
        else {
          line.qty = billQty;
          line.qtyPending = false;
          res.qtyUpdated++;
        }
      }
      out[i] = line;
      res.updated++;
    } else {
      const trade = row.trade ? trades.get(row.trade) : undefined;
      const sources: Partial<Record<Component, string>> = {};
      for (const g of got) sources[PART_COMPONENT[g.part]] = TENDER_RATE_SOURCE;
      const line: Line = {
        id: opts.newId(),
        division: trade?.div ?? "architectural",
        code: row.code,
        description: row.text,
        unit: normalizeUnit(row.unit),
        qty: billQty ?? 0,
        rates,
        rateSources: sources,
        srcKey: key,
        fileRate,
      };
      if (!trade?.div) line.noDiv = true;
      if (billQty === null) line.qtyPending = true;
      if (full) line.fullPrice = true;
      if (parts) line.tenderParts = parts;
      const src = doc.rows.find((r) => r.id === rowId);
      const loc = (src?.loc ?? "") as string;
      if (typeof loc === "string" && loc.trim()) line.zone = loc.trim();
      // Where the row was read from, so its price can be written back into the client's workbook.
      if (src && typeof src.file === "string" && src.file) line.origin = { file: src.file, sheet: typeof src.sheet === "string" ? src.sheet : "", row: typeof src.row === "number" ? src.row : 0 };
      at.set(key, out.length);
      out.push(line);
      res.added++;
    }
    res.applied.picks[rowId] = pick;
    res.applied.qty[rowId] = row.qty;
  }
  return res;
}

export const MSG_APPLIED = "طُبّق: أُضيف {a} بنداً وحُدِّث {u}. تجدها في التسعير ومصدر سعرها ملف الرد.";
export const MSG_KEPT_QTY = "{n} بنداً عدّلت كميته في المشروع بيدك وكميته في الجدول الآن غيرها: تبقى كميتك ({v}).";
export const SKIP_TEXT: Readonly<Record<SkipReason, string>> = {
  no_row: "البند لم يعد في الجدول",
  incomplete: "اختيار ناقص",
  no_offer: "العرض لم يعد محفوظاً",
  part_mismatch: "العرض لجزء آخر من البند",
  no_rate: "العرض بلا سعر",
  stale_qty: "العرض لكمية غير كمية الجدول الآن",
};
