// Review of an analysis result: rows built from its items, the counters above the table, merging and
// deleting rows, durations, the project made from an analysis, its lines, and the rating message.
import { translate } from "../../i18n";
import { runningTime } from "../../shell/status";
import { newId, type Line, type Project, type Settings } from "../../data";
import { divisionAlias } from "../model/divisions";
import { basisLabel } from "../model/vocab";
import type { AnalysisResult, ResultItem } from "../model/manifest";
import { pairDuplicates } from "../reconcile/pairs";
import { arabicCounts } from "../../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

export interface ReviewRow {
  key: string;
  include: boolean;
  division: string;
  code: string;
  description: string;
  spec: string;
  unit: string;
  qty: number | null;
  item: ResultItem;
}

export const AI_ESTIMATE = "تقدير ذكاء اصطناعي";
export const FROM_MISSING_SEARCH = "من البحث عن الناقص";
export const MISSING_SEARCH_KIND = "missing_search";

export function rowsFromResult(result: Pick<AnalysisResult, "items">, divisionOf: (item: ResultItem) => string = (it) => divisionAlias(it.trade) ?? ""): ReviewRow[] {
  return result.items.map((item) => ({
    key: item.key,
    include: true,
    division: divisionOf(item),
    code: item.proposed.code,
    description: item.proposed.description,
    spec: item.proposed.spec,
    unit: item.proposed.unit,
    qty: item.proposed.qty,
    item,
  }));
}

// The reading an item came from: its stage of a take-off job, else the models that read it.
function readingOf(item: ResultItem): string {
  if (typeof item.stage === "number") return `stage:${item.stage}`;
  return item.basis.sources.join("+");
}

// The rows of a result with the same work read twice (by two stages or two readings) paired into one.
export function reconciledRows(result: Pick<AnalysisResult, "items">): ReviewRow[] {
  const sourced = rowsFromResult(result).map((r) => ({ ...r, source: readingOf(r.item) }));
  return pairDuplicates(sourced).map(({ source: _s, ...r }) => r);
}

// The quantity basis as the table names it.
export function basisText(item: ResultItem): string {
  if (item.basis.kind === MISSING_SEARCH_KIND) return FROM_MISSING_SEARCH;
  if (item.basis.kind === "estimate" || item.evidence === "inferred") return AI_ESTIMATE;
  return basisLabel(item.basis.kind);
}

export const confidencePct = (item: ResultItem): number | null =>
  typeof item.basis.confidence === "number" ? Math.round(item.basis.confidence * 100) : null;

export function counters(rows: readonly ReviewRow[]): { noDivision: number; noQty: number } {
  return {
    noDivision: rows.filter((r) => r.include && !r.division).length,
    noQty: rows.filter((r) => !(typeof r.qty === "number" && r.qty > 0)).length,
  };
}

export const MERGE_UNITS = "لا تُدمج بنود بوحدات مختلفة.";
export const MERGE_FEW = "اختر بندين أو أكثر للدمج.";
const round3 = (x: number) => Math.round(x * 1000) / 1000;

// The first selected row stays and takes the others in; answers the new list or a refusal text.
export function mergeRows(rows: readonly ReviewRow[], keys: readonly string[]): { rows: ReviewRow[] } | { refused: string } {
  const chosen = rows.filter((r) => keys.includes(r.key));
  if (chosen.length < 2) return { refused: MERGE_FEW };
  if (new Set(chosen.map((r) => r.unit)).size > 1) return { refused: MERGE_UNITS };
  const [first, ...others] = chosen as [ReviewRow, ...ReviewRow[]];
  const withQty = chosen.filter((r) => typeof r.qty === "number");
  const qty = withQty.length ? round3(withQty.reduce((a, r) => a + (r.qty as number), 0)) : null;
  const specs = [...new Set(chosen.map((r) => r.spec.trim()).filter(Boolean))];
  const list = chosen.map((r) => `${r.description} (${r.qty ?? "—"})`).join("، ");
  const lead = translate("دُمج من {n} بنود: {v}", { n: chosen.length, v: list });
  const merged: ReviewRow = {
    ...first,
    qty,
    include: chosen.some((r) => r.include),
    spec: specs.join(" — "),
    item: { ...first.item, basis: { ...first.item.basis, text: first.item.basis.text ? `${lead}. ${first.item.basis.text}` : lead } },
  };
  const gone = new Set(others.map((r) => r.key));
  return { rows: rows.filter((r) => !gone.has(r.key)).map((r) => (r.key === first.key ? merged : r)) };
}

export function moveRow(rows: readonly ReviewRow[], key: string, step: -1 | 1): ReviewRow[] {
  const at = rows.findIndex((r) => r.key === key);
  const to = at + step;
  if (at < 0 || to < 0 || to >= rows.length) return [...rows];
  const out = [...rows];
  [out[at], out[to]] = [out[to]!, out[at]!];
  return out;
}

// Whole seconds below a minute, "{m}:{ss} د" from a minute on (the status bar's running time).
export function durationText(ms: number): string {
  const t = runningTime(ms);
  return translate(t.text, t.values);
}

export interface NewProjectInput { name?: string; city?: string; files: readonly string[]; now?: Date }

export function newProjectFrom(input: NewProjectInput, settings: Pick<Settings, "city" | "overheadPct" | "contingencyPct">): Project {
  const now = input.now ?? new Date();
  const date = now.toISOString().slice(0, 10);
  const first = input.files[0]?.replace(/\.[^.]+$/, "");
  const base = input.name?.trim() || (first ? translate("مشروع من {v0}", { v0: first }) : translate("تحليل"));
  return {
    id: newId(),
    name: input.name?.trim() ? base : `${base} — ${date}`,
    city: input.city?.trim() || settings.city,
    status: "draft",
    builtUpArea: 0,
    overheadPct: settings.overheadPct,
    contingencyPct: settings.contingencyPct,
    profitPct: null,
    notes: translate("أُنشئ من تحليل: {v0}", { v0: input.files.join("، ") }),
    createdAt: now.toISOString(),
    lines: [],
  };
}

export const NO_DIVISION = "architectural";

export interface LineOptions { source: string; prefix: string; auto?: boolean; pictures?: ReadonlyMap<string, string> }

// Unpriced project lines from the included rows; pricing follows in the project (deferred pricing).
export function linesFromRows(rows: readonly ReviewRow[], opts: LineOptions): Line[] {
  return rows.filter((r) => r.include).map((r) => {
    const line: Line = {
      id: newId(),
      // A row the answer names no trade for waits in the architectural works, marked for the user to place.
      division: r.division || NO_DIVISION,
      code: r.code,
      description: r.description,
      unit: r.unit,
      qty: typeof r.qty === "number" ? r.qty : 0,
      rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 },
      srcKey: `${opts.prefix}:${r.key}`,
      suggested: true,
      source: opts.source,
    };
    if (r.spec) line.spec = r.spec;
    if (!r.division) line.noDiv = true;
    const img = opts.pictures?.get(r.key);
    if (img) line.img = img;
    // The answer's market price prices the line on what it covers and goes to the library on saving.
    const market = r.item.proposed.market;
    if (market && market.mid > 0) {
      line.rates = { ...line.rates, [market.covers]: market.mid };
      line.marketRef = {
        covers: market.covers, low: market.low, mid: market.mid, high: market.high, sources: market.sources, estimated: market.estimated, currency: market.currency,
        ...(market.date ? { date: market.date } : {}), ...(market.city ? { city: market.city } : {}), ...(market.note ? { note: market.note } : {}),
      };
    }
    return line;
  });
}

// Lines of a bill that the project already holds (same description, unit and quantity) are left out.
export function newLinesOnly(project: Pick<Project, "lines">, lines: readonly Line[]): Line[] {
  const sig = (l: Pick<Line, "description" | "unit" | "qty">) => `${l.description.trim()}|${l.unit}|${l.qty}`;
  const held = new Set(project.lines.map(sig));
  return lines.filter((l) => !held.has(sig(l)));
}

// ---- rating ----

export const REASONS = ["بنود ناقصة", "عدد أو كمية خطأ", "بند ليس في المخطط", "وحدة أو وصف خطأ"] as const;
export const COMMENT_LIMIT = 1000;
export const MESSAGE_LIMIT = 4000;

export function canSendRating(value: "up" | "down", reasons: readonly string[], comment: string): boolean {
  return value === "up" || reasons.length > 0 || comment.trim().length >= 3;
}

export function ratingMessage(input: { value: "up" | "down"; reasons: readonly string[]; kind: string; items: number; comment: string; report: string }): string {
  const verdict = input.value === "up" ? "الكميات دقيقة" : `الكميات غير دقيقة: ${input.reasons.join("، ")}`;
  const lines = [verdict, `${input.kind} · ${counted(input.items, "بنداً")}`, input.comment.trim().slice(0, COMMENT_LIMIT), input.report].filter(Boolean);
  return lines.join("\n").slice(0, MESSAGE_LIMIT);
}

// Sent as a rating; when the service refuses it for a reason other than the connection, sent again as
// plain feedback so the words are not lost.
export async function sendRating(
  send: (body: Record<string, unknown>) => Promise<unknown>,
  input: { value: "up" | "down"; reasons: readonly string[]; kind: string; items: number; comment: string; report: string; screen: string; version: string; lang: string },
): Promise<void> {
  const message = ratingMessage(input);
  const base = { message, screen: input.screen, version: input.version, lang: input.lang };
  try {
    await send({ ...base, rating: { value: input.value, reasons: [...input.reasons], kind: input.kind, items: input.items } });
  } catch (e) {
    const code = e && typeof e === "object" ? (e as { code?: unknown }).code : undefined;
    if (code === "offline" || code === "network") throw e;
    await send(base);
  }
}
