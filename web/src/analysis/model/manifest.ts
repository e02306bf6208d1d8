// The analysis result: the one page-side shape of everything the analysis
// service answers, built by a parser that is strict about items and their
// descriptions and drops every other malformed field.

import { tr } from "../../data/language";
import { replaceCatalogueWords } from "./catalogueWord";
import { normaliseUnit } from "./units";
import { splitSpec } from "./specSplit";
import { type CostCategory, DEFAULT_COVERS, DEFAULT_CURRENCY, EVIDENCE, type Evidence, isCostCategory } from "./vocab";

export const NOT_A_RESULT = "رد التحليل ليس نتيجة تحليل صالحة.";
export const NO_ITEMS = "رد التحليل لا يحتوي قائمة البنود (items).";
export const NO_DESCRIPTION = "البند رقم {n} في رد التحليل بلا وصف.";
export const SPEC_LEAD = "المواصفة كما وردت:";
export const DEFAULT_UNIT = "عدد";
export const DEFAULT_SOURCE_KIND = "analysis";
const KEY_PREFIX = "item-";

export class ResultError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ResultError";
  }
}

type Obj = Record<string, unknown>;

function obj(v: unknown): Obj | null {
  return v && typeof v === "object" && !Array.isArray(v) ? (v as Obj) : null;
}

function text(v: unknown, max = Infinity): string {
  const s = typeof v === "string" ? v.trim() : typeof v === "number" && Number.isFinite(v) ? String(v) : "";
  return s.length > max ? s.slice(0, max) : s;
}

/** A number, or a numeric string (optionally negative, optional decimals). */
function number(v: unknown): number | null {
  if (typeof v === "number") return Number.isFinite(v) ? v : null;
  if (typeof v === "string" && /^\s*-?\d+(?:\.\d+)?\s*$/.test(v)) return Number(v);
  return null;
}

function whole(v: unknown): number | null {
  const n = number(v);
  return n !== null && Number.isInteger(n) && n >= 0 ? n : null;
}

function strings(v: unknown, maxItems = Infinity, maxLen = Infinity): string[] {
  if (!Array.isArray(v)) return [];
  return v.map((x) => text(x, maxLen)).filter(Boolean).slice(0, maxItems);
}

function round2(x: number): number {
  return Math.round(x * 100 + (x >= 0 ? 1e-7 : -1e-7)) / 100;
}

// ---- sheet references ----

export interface SheetRef {
  page?: number;
  scale?: number;
  part?: string;
  label?: string;
  title?: string;
  discipline?: string;
}

export function parseSheetRef(raw: unknown): SheetRef | null {
  const o = obj(raw);
  if (!o) return null;
  const out: SheetRef = {};
  const page = number(o.page);
  if (page !== null && Number.isInteger(page) && page >= 1) out.page = page;
  const scale = number(o.scale);
  if (scale !== null) out.scale = scale;
  for (const k of ["part", "label", "title", "discipline"] as const) {
    const v = text(o[k], 80);
    if (v) out[k] = v;
  }
  return out.page !== undefined || out.label || out.title ? out : null;
}

// ---- drawing marks ----

export const MARK_KINDS = ["point", "box", "line", "polygon"] as const;
export type MarkKind = (typeof MARK_KINDS)[number];

export interface Mark {
  page: number;
  kind: MarkKind;
  points: [number, number][];
  label?: string;
}

export function parseMarks(raw: unknown): Mark[] {
  if (!Array.isArray(raw)) return [];
  const out: Mark[] = [];
  for (const r of raw.slice(0, 300)) {
    const o = obj(r);
    if (!o) continue;
    const page = number(o.page);
    const kind = o.kind;
    if (page === null || !Number.isInteger(page) || page < 1 || !(MARK_KINDS as readonly unknown[]).includes(kind)) continue;
    const points: [number, number][] = [];
    for (const p of Array.isArray(o.points) ? o.points : []) {
      if (!Array.isArray(p) || p.length < 2) continue;
      const [x, y] = [number(p[0]), number(p[1])];
      if (x === null || y === null || x < 0 || x > 1 || y < 0 || y > 1) continue;
      points.push([x, y]);
      if (points.length >= 400) break;
    }
    if (points.length < (kind === "point" ? 1 : 2)) continue;
    const mark: Mark = { page, kind: kind as MarkKind, points };
    const label = text(o.label, 40);
    if (label) mark.label = label;
    out.push(mark);
  }
  return out;
}

// ---- room measures ----

export interface RoomMeasures {
  area?: number;
  perimeter?: number;
  height?: number;
  door_widths?: number;
  openings_area?: number;
  pages?: number[];
  basis?: string;
}

const ROOM_LIMITS = [["area", 5000], ["perimeter", 1000], ["height", 20], ["door_widths", 200], ["openings_area", 2000]] as const;

export function parseRoom(raw: unknown): RoomMeasures | null {
  const o = obj(raw);
  if (!o) return null;
  const out: RoomMeasures = {};
  for (const [k, max] of ROOM_LIMITS) {
    const n = number(o[k]);
    if (n !== null && n > 0 && n < max) out[k] = round2(n);
  }
  if (Object.keys(out).length === 0) return null;
  if (Array.isArray(o.pages)) out.pages = o.pages.map(number).filter((n): n is number => n !== null).slice(0, 10);
  const basis = text(o.basis, 200);
  if (basis) out.basis = basis;
  return out;
}

// ---- trust ----

export interface Trust {
  inferred_dropped: number;
  duplicates_merged: number;
  totals_dropped: number;
  codes_fixed: number;
  inferred_names: string[];
}

export function parseTrust(raw: unknown): Trust | null {
  const o = obj(raw);
  if (!o) return null;
  return {
    inferred_dropped: whole(o.inferred_dropped) ?? 0,
    duplicates_merged: (whole(o.duplicates_merged) ?? 0) + (whole(o.stage_duplicates_merged) ?? 0),
    totals_dropped: whole(o.totals_dropped) ?? 0,
    codes_fixed: whole(o.codes_fixed) ?? 0,
    inferred_names: strings(o.inferred_names, 30, 80),
  };
}

/** The trust of several results together. */
export function sumTrust(list: readonly (Trust | null | undefined)[]): Trust | null {
  const present = list.filter((t): t is Trust => !!t);
  if (present.length === 0) return null;
  const names: string[] = [];
  for (const t of present) for (const n of t.inferred_names) if (!names.includes(n)) names.push(n);
  const sum = (k: "inferred_dropped" | "duplicates_merged" | "totals_dropped" | "codes_fixed") => present.reduce((s, t) => s + t[k], 0);
  return {
    inferred_dropped: sum("inferred_dropped"),
    duplicates_merged: sum("duplicates_merged"),
    totals_dropped: sum("totals_dropped"),
    codes_fixed: sum("codes_fixed"),
    inferred_names: names.slice(0, 30),
  };
}

// ---- market notice ----

export interface MarketNotice {
  country: string;
  text: string;
  text_en?: string;
}

export function parseMarketNotice(raw: unknown): MarketNotice | null {
  const o = obj(raw);
  if (!o) return null;
  const ar = text(o.text, 400);
  const en = text(o.text_en, 400);
  if (!ar && !en) return null;
  const out: MarketNotice = { country: text(o.country).toUpperCase().slice(0, 3), text: ar || en };
  if (en) out.text_en = en;
  return out;
}

// ---- items ----

export interface MarketRange {
  low: number;
  mid: number;
  high: number;
  currency: string;
  covers: CostCategory;
  sources: number;
  date?: string;
  city?: string;
  unit?: string;
  matched?: string[];
  note?: string;
  estimated: boolean;
}

export function parseMarketRange(raw: unknown): MarketRange | null {
  const o = obj(raw);
  if (!o) return null;
  const mid = number(o.mid);
  if (mid === null) return null;
  const out: MarketRange = {
    low: number(o.low) ?? mid,
    mid,
    high: number(o.high) ?? mid,
    currency: text(o.currency) || DEFAULT_CURRENCY,
    covers: isCostCategory(o.covers) ? o.covers : DEFAULT_COVERS,
    sources: number(o.sources) ?? 0,
    estimated: o.estimated === true || o.kind === "estimated" || o.origin === "ai",
  };
  for (const k of ["date", "city", "unit", "note"] as const) {
    const v = text(o[k]);
    if (v) out[k] = v;
  }
  const matched = strings(o.matched, 3);
  if (matched.length) out.matched = matched;
  return out;
}

export interface Proposed {
  code: string;
  description: string;
  spec: string;
  unit: string;
  qty: number | null;
  market?: MarketRange;
}

export interface Basis {
  kind: string;
  text: string;
  confidence?: number;
  sources: string[];
  confirmed: boolean;
  review: boolean;
}

export interface ResultItem {
  key: string;
  source?: SheetRef;
  evidence: Evidence;
  dedupeKey?: string;
  stage?: number;
  derived?: true;
  marks: Mark[];
  marksApprox?: true;
  component?: { parentCode: string; parentName: string; qtyTotal: number | null };
  zone?: string;
  roomId?: string;
  trade?: string;
  proposed: Proposed;
  basis: Basis;
}

function parseComponent(raw: unknown): ResultItem["component"] | undefined {
  const o = obj(raw);
  if (!o) return undefined;
  const parentCode = text(o.parent_code ?? o.parentCode, 60);
  const parentName = text(o.parent_name ?? o.parentName, 200);
  if (!parentCode && !parentName) return undefined;
  return { parentCode, parentName, qtyTotal: number(o.qty_total ?? o.qtyTotal) };
}

function parseItem(raw: unknown, index: number): ResultItem {
  const it = obj(raw) ?? {};
  const prop = obj(it.proposed) ?? obj(it.proposal) ?? {};
  const b = obj(it.basis) ?? {};
  const description = text(prop.description);
  if (!description) throw new ResultError(tr(NO_DESCRIPTION, { n: index + 1 }));
  const evidenceRaw = it.evidence ?? prop.evidence;
  const evidence: Evidence = (EVIDENCE as readonly unknown[]).includes(evidenceRaw) ? (evidenceRaw as Evidence) : "drawn";
  const inferred = evidence === "inferred";

  const { spec, note: specNote } = splitSpec(prop.spec);
  const qty = number(prop.qty);
  const proposed: Proposed = {
    code: text(prop.code, 60),
    description,
    spec,
    unit: normaliseUnit(prop.unit) || DEFAULT_UNIT,
    qty: qty !== null && qty > 0 ? qty : null,
  };
  const market = parseMarketRange(prop.market ?? it.market);
  if (market) proposed.market = market;

  const parts = [text(b.text), specNote ? `${SPEC_LEAD} ${specNote}` : "", text(prop.note, 300)].filter(Boolean);
  let confidence = number(b.confidence) ?? number(prop.confidence) ?? undefined;
  if (inferred) confidence = Math.min(confidence ?? 0.5, 0.5);
  const sources = Array.isArray(b.sources) ? strings(b.sources) : strings(prop.providers);
  const basis: Basis = {
    kind: text(b.kind) || "estimate",
    text: parts.join(" "),
    sources,
    confirmed: b.confirmed === true || prop.vote === "confirmed",
    review: b.review === true || inferred || prop.vote === "review",
  };
  if (confidence !== undefined) basis.confidence = confidence;

  const item: ResultItem = {
    key: text(it.key) || `${KEY_PREFIX}${index + 1}`,
    evidence,
    marks: parseMarks(prop.marks ?? it.marks),
    proposed,
    basis,
  };
  const source = parseSheetRef(prop.source_sheet) ?? parseSheetRef(it.source_sheet) ?? parseSheetRef(b.source_sheet);
  if (source) item.source = source;
  const dedupe = text(prop.dedupe_key ?? it.dedupe_key, 200);
  if (dedupe) item.dedupeKey = dedupe;
  const stage = it.stage ?? prop.stage;
  if (typeof stage === "number" && Number.isFinite(stage)) item.stage = stage;
  if (prop.derived === true || it.derived === true) item.derived = true;
  if (prop.marks_approx === true && item.marks.length) item.marksApprox = true;
  const component = parseComponent(prop.component ?? prop.component_of);
  if (component) item.component = component;
  const zone = text(prop.zone ?? it.zone, 60);
  if (zone) item.zone = zone;
  const roomId = text(prop.room_id ?? it.room_id, 20);
  if (roomId) item.roomId = roomId;
  const trade = text(it.trade ?? prop.trade);
  if (trade) item.trade = trade;
  return item;
}

// ---- the result ----

export type AiStatus = "ok" | "unavailable" | "partial";

export interface AnalysisResult {
  id: string;
  mock: boolean;
  source: { kind: string; files: string[] };
  trades: { id: string; label: string }[];
  items: ResultItem[];
  ai?: { status: AiStatus; added: number };
  provider: string;
  zone_name: string;
  room?: RoomMeasures;
  trust?: Trust;
  sheets: SheetRef[];
  market_notice?: MarketNotice;
  vote?: Obj;
  partial?: { missing: string[] };
  reused?: true;
}

/** Builds the analysis result from a raw answer, wrapped as {manifest} or bare. */
export function parseManifest(answer: unknown): AnalysisResult {
  const replaced = replaceCatalogueWords(answer);
  const outer = obj(replaced);
  const m = outer && obj(outer.manifest) ? obj(outer.manifest)! : outer;
  if (!m) throw new ResultError(tr(NOT_A_RESULT));
  if (!Array.isArray(m.items)) throw new ResultError(tr(NO_ITEMS));
  const items = m.items.map(parseItem);

  const src = obj(m.source) ?? {};
  const aiRaw = obj(m.ai);
  const result: AnalysisResult = {
    id: text(m.id),
    mock: m.mock === true,
    source: { kind: text(src.kind) || DEFAULT_SOURCE_KIND, files: strings(src.files) },
    trades: (Array.isArray(m.trades) ? m.trades : [])
      .map(obj)
      .filter((t): t is Obj => !!t && !!text(t.id))
      .map((t) => ({ id: text(t.id), label: text(t.label) || text(t.id) })),
    items,
    provider: text(m.provider) || text(aiRaw?.provider),
    zone_name: text(m.zone_name, 40),
    sheets: (Array.isArray(m.sheets) ? m.sheets : []).slice(0, 60).map(parseSheetRef).filter((s): s is SheetRef => !!s),
  };
  if (aiRaw) {
    const status: AiStatus = aiRaw.status === "ok" || aiRaw.status === "unavailable" ? aiRaw.status : "partial";
    result.ai = { status, added: whole(aiRaw.added) ?? 0 };
  }
  const room = parseRoom(m.room);
  if (room) result.room = room;
  const trust = parseTrust(m.trust);
  if (trust) result.trust = trust;
  const notice = parseMarketNotice(m.market_notice);
  if (notice) result.market_notice = notice;
  const vote = obj(m.vote);
  if (vote) result.vote = vote;
  const partial = obj(m.partial);
  if (partial) result.partial = { missing: strings(partial.missing) };
  if (m.reused === true || outer?.reused === true) result.reused = true;
  return result;
}
