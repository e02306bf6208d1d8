// Concrete and reinforcement of a structural set computed from the measured sheet facts and the few
// dimensions the user supplies; the guard that keeps a bill from repeating them; the summary text.
import type { ResultItem } from "../model/manifest";
import { FLOOR_LABELS, type Floor } from "../model/sheets";
import { normaliseArabic } from "./finishKind";
import { round2, typedNumber } from "./numbers";

export type StructKind = "foundation" | "grade_beams" | "columns" | "slab";

export interface Footing { w: number; l: number; type?: string; review?: boolean }
export interface StructPage {
  page: number;
  kind: StructKind;
  footings?: Footing[];
  matched?: number;
  wallStrips?: { width: number; length: number }[];
  unenclosed?: number;
  beams?: { width: number; length: number }[];
  columns?: { w: number; d: number }[];
  ribFields?: number[];
}
export interface StructFacts {
  scale: number;
  pages: StructPage[];
  hints?: { footingT?: { value: number; page: number }; beamD?: { value: number; page: number }; colH?: { value: number; page: number } };
}

export const DEFAULT_BLINDING = "0.10";
export interface StructInputs {
  footingT: string;
  pcT: string;
  pcOff: string;
  beamD: string;
  colH: Record<number, string>;
  rFt: string;
  rGb: string;
  rCol: string;
  floors: Record<number, Floor | undefined>;
}
export const defaultStructInputs = (): StructInputs => ({
  footingT: "", pcT: DEFAULT_BLINDING, pcOff: DEFAULT_BLINDING, beamD: "", colH: {}, rFt: "", rGb: "", rCol: "", floors: {},
});
export const RATE_PLACEHOLDERS = { rFt: "90", rGb: "120", rCol: "160" } as const;

export const STRUCT_TRADE = "structure";
export const MEASURED = "pdf-vector";
export const MISSING = "missing";

const cm = (m: number) => Math.round(m * 100);
const n2 = (x: number) => String(round2(x));
const sum = (xs: readonly number[]) => xs.reduce((a, b) => a + b, 0);

function structItem(key: string, description: string, unit: string, qty: number | null, text: string, spec = "", rebar = false): ResultItem {
  const q = qty === null ? null : round2(qty);
  const has = q !== null && q > 0;
  const basis: ResultItem["basis"] = { kind: has ? MEASURED : MISSING, text, sources: [], confirmed: false, review: false };
  if (has) basis.confidence = rebar ? 0.6 : 0.85;
  return {
    key, evidence: "drawn", marks: [], trade: STRUCT_TRADE,
    proposed: { code: "", description, spec, unit, qty: has ? q : null },
    basis,
  };
}

function rebarItem(key: string, description: string, concrete: number | null, rateText: string, text: string): ResultItem | null {
  const rate = typedNumber(rateText);
  if (rate === null) return null;
  const qty = concrete === null ? null : round2((concrete * rate) / 1000);
  return structItem(key, description, "طن", qty, text, `بمعدل ${n2(rate)} كجم/م³`, true);
}

// Size groups of columns, the most frequent first: "4 × 30×60".
function sizeGroups(cols: readonly { w: number; d: number }[]): string {
  const counts = new Map<string, number>();
  for (const c of cols) {
    const [a, b] = [cm(c.w), cm(c.d)].sort((x, y) => x - y);
    const k = `${a}×${b}`;
    counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  return [...counts].sort((x, y) => y[1] - x[1]).map(([k, n]) => `${n} × ${k}`).join("، ");
}

function floorName(page: number, inputs: StructInputs, slab: boolean): string {
  const f = inputs.floors[page];
  if (!f) return `لوحة ${page}`;
  return slab ? `سقف الدور ${FLOOR_LABELS[f]}` : `الدور ${FLOOR_LABELS[f]}`;
}

export function structuralItems(facts: StructFacts, inputs: StructInputs): ResultItem[] {
  const out: ResultItem[] = [];
  const scale = `1/${facts.scale}`;
  const footingT = typedNumber(inputs.footingT), pcT = typedNumber(inputs.pcT), pcOff = typedNumber(inputs.pcOff) ?? 0;
  const beamD = typedNumber(inputs.beamD);
  const foundations = facts.pages.filter((p) => p.kind === "foundation");
  const many = foundations.length > 1;
  for (const p of facts.pages) {
    const tail = (d: string) => (p.kind === "foundation" && many ? `${d} (${p.page})` : d);
    if (p.kind === "foundation") {
      const fts = p.footings ?? [];
      const A = sum(fts.map((f) => f.w * f.l));
      const Ap = sum(fts.map((f) => (f.w + 2 * pcOff) * (f.l + 2 * pcOff)));
      const types = [...new Set(fts.map((f) => f.type).filter(Boolean))].join("، ");
      const review = fts.filter((f) => f.review).length;
      let base = `من لوحة ${p.page} بمقياس ${scale}: ${fts.length} قاعدة${types ? ` (${types})` : ""} مساحتها ${n2(A)} م²`;
      if (typeof p.matched === "number") base += `، منها ${p.matched} تطابق أبعادها المكتوبة`;
      if (review) base += `، و${review} تحتاج مراجعة`;
      base += ".";
      if (fts.length) {
        const pcText = pcT === null ? `${base} أدخل سماكة النظافة.` : `${base} بروز النظافة ${n2(pcOff)} م من كل جهة.`;
        out.push(structItem(`st-pc-${p.page}`, tail("خرسانة عادية (نظافة) أسفل القواعد"), "م³", pcT === null ? null : Ap * pcT, pcText));
        const ftConcrete = footingT === null ? null : A * footingT;
        out.push(structItem(`st-ft-${p.page}`, tail("خرسانة مسلحة للقواعد"), "م³", ftConcrete, footingT === null ? `${base} أدخل سماكة القواعد.` : base,
          footingT === null ? "" : `سماكة ${n2(footingT)} م`));
        const r = rebarItem(`st-rft-${p.page}`, tail("حديد تسليح القواعد"), ftConcrete, inputs.rFt, base);
        if (r) out.push(r);
      }
      const byWidth = new Map<number, { width: number; length: number }>();
      for (const s of p.wallStrips ?? []) {
        const k = cm(s.width);
        const g = byWidth.get(k) ?? { width: s.width, length: 0 };
        g.length += s.length;
        byWidth.set(k, g);
      }
      for (const [k, s] of byWidth) {
        const qty = footingT === null ? null : s.length * s.width * footingT;
        const spec = footingT === null ? `عرض ${n2(s.width)} م` : `عرض ${n2(s.width)} م، سماكة ${n2(footingT)} م`;
        const text = `من خطوط لوحة ${p.page} بمقياس ${scale}: طول ${n2(s.length)} م بعرض ${n2(s.width)} م.${footingT === null ? " أدخل سماكة القواعد." : ""}`;
        out.push(structItem(`st-ftw-${p.page}-${k}`, tail("خرسانة مسلحة للقواعد الشريطية"), "م³", qty, text, spec));
      }
    } else if (p.kind === "grade_beams") {
      const byWidth = new Map<number, { width: number; length: number }>();
      for (const b of p.beams ?? []) {
        const k = cm(b.width);
        const g = byWidth.get(k) ?? { width: b.width, length: 0 };
        g.length += b.length;
        byWidth.set(k, g);
      }
      let concrete = 0;
      for (const [k, b] of byWidth) {
        const qty = beamD === null ? null : b.length * b.width * beamD;
        if (qty !== null) concrete += qty;
        const text = `من خطوط لوحة ${p.page} بمقياس ${scale}: طول ${n2(b.length)} م بعرض ${n2(b.width)} م.${beamD === null ? " أدخل عمق الميدة من قطاعها." : ""}`;
        const spec = beamD === null ? `عرض ${n2(b.width)} م` : `${n2(b.width)} × ${n2(beamD)} م`;
        out.push(structItem(`st-gb-${p.page}-${k}`, "خرسانة مسلحة للميدات", "م³", qty, text, spec));
      }
      if (byWidth.size) {
        const r = rebarItem(`st-rgb-${p.page}`, "حديد تسليح الميدات", beamD === null ? null : concrete, inputs.rGb, `من ميدات لوحة ${p.page}.`);
        if (r) out.push(r);
      }
    } else if (p.kind === "columns") {
      const cols = p.columns ?? [];
      if (!cols.length) continue;
      const C = sum(cols.map((c) => c.w * c.d));
      const h = typedNumber(inputs.colH[p.page]);
      const name = floorName(p.page, inputs, false);
      const text = `من لوحة ${p.page} بمقياس ${scale}: ${cols.length} عموداً (${sizeGroups(cols)}) مساحة مقاطعها ${n2(C)} م².${h === null ? " أدخل ارتفاع الأعمدة." : ""}`;
      const concrete = h === null ? null : C * h;
      out.push(structItem(`st-col-${p.page}`, `خرسانة مسلحة للأعمدة - ${name}`, "م³", concrete, text, h === null ? "" : `ارتفاع ${n2(h)} م`));
      const r = rebarItem(`st-rcol-${p.page}`, `حديد تسليح الأعمدة - ${name}`, concrete, inputs.rCol, text);
      if (r) out.push(r);
    } else if (p.kind === "slab") {
      const area = sum(p.ribFields ?? []);
      if (!(area > 0)) continue;
      out.push(structItem(`st-sl-${p.page}`, `بلاطة ${floorName(p.page, inputs, true)}`, "م²", area, `مجموع حقول البلاطة في لوحة ${p.page} بمقياس ${scale}.`));
    }
  }
  return out;
}

// ---- duplicate guard ----

export type GeneratedKind = "pc" | "ft" | "ftw" | "gb" | "col" | "sl" | "rft" | "rgb" | "rcol";

export function generatedKinds(items: readonly Pick<ResultItem, "key">[]): Set<GeneratedKind> {
  const out = new Set<GeneratedKind>();
  for (const it of items) {
    const m = /^st-(pc|ftw|ft|gb|col|sl|rft|rgb|rcol)-/.exec(it.key);
    if (m) out.add(m[1] as GeneratedKind);
  }
  return out;
}

const has = (t: string, words: readonly string[]) => words.some((w) => t.includes(w));
const REBAR = ["حديد", "تسليح", "rebar", "reinforc"];
const FORMWORK = ["شده", "شدات", "طوبار", "قوالب", "formwork", "shuttering"];
const OTHER_WORK = [...FORMWORK, "عزل", "حفر", "ردم", "insulat", "excavat", "backfill"];
const FOOTING = ["قواعد", "قاعده", "لبشه", "footing", "foundation"];
const BEAM = ["ميد", "رقاب", "ground beam", "grade beam", "tie beam"];
const COLUMN = ["اعمده", "عمود", "column"];
const UPPER = ["علوي", "اول", "ثاني", "ثالث", "سطح", "upper", "first", "roof"];
const GROUND = ["ارضي", "ground"];
const BLINDING = ["نظافه", "عاديه", "blinding", "plain concrete", "lean concrete"];
const SLAB = ["هوردي", "بلوك", "اعصاب", "hollow", "ribbed"];

// Columns of the upper floors or the roof are not covered unless the line also names the ground floor.
const columnsCovered = (t: string) => has(t, COLUMN) && (!has(t, UPPER) || has(t, GROUND));

export function coveredByStructure(description: string, kinds: ReadonlySet<GeneratedKind>): boolean {
  const t = normaliseArabic(description);
  if (has(t, REBAR)) {
    if (has(t, FORMWORK)) return false;
    return (kinds.has("rft") && has(t, FOOTING)) || (kinds.has("rgb") && has(t, BEAM)) || (kinds.has("rcol") && columnsCovered(t));
  }
  if (has(t, OTHER_WORK)) return false;
  return (kinds.has("pc") && has(t, BLINDING)) || (kinds.has("sl") && has(t, SLAB)) || (kinds.has("gb") && has(t, BEAM)) ||
    ((kinds.has("ft") || kinds.has("ftw")) && has(t, FOOTING)) || (kinds.has("col") && columnsCovered(t));
}

// The structural items, then the service's items less those without quantity that they already cover.
export function withStructure(structure: readonly ResultItem[], service: readonly ResultItem[]): { items: ResultItem[]; dropped: number } {
  const kinds = generatedKinds(structure);
  const kept = service.filter((it) => it.proposed.qty !== null || !coveredByStructure(it.proposed.description, kinds));
  return { items: [...structure, ...kept], dropped: service.length - kept.length };
}

export function structuralSummary(facts: StructFacts, items: readonly ResultItem[]): string {
  const parts = facts.pages.map((p) => {
    if (p.kind === "foundation") {
      const fts = p.footings ?? [];
      return `القواعد (لوحة ${p.page}): ${fts.length} قاعدة مساحتها ${n2(sum(fts.map((f) => f.w * f.l)))} م²`;
    }
    if (p.kind === "grade_beams") return `الميدات (لوحة ${p.page}): ` + (p.beams ?? []).map((b) => `${n2(b.length)} م بعرض ${cm(b.width)} سم`).join("، ");
    if (p.kind === "columns") return `الأعمدة (لوحة ${p.page}): ${(p.columns ?? []).length} عموداً (${sizeGroups(p.columns ?? [])})`;
    return `البلاطة (لوحة ${p.page}): ${n2(sum(p.ribFields ?? []))} م²`;
  });
  return `حصر إنشائي من خطوط اللوحات بمقياس 1/${facts.scale}: ${parts.join("؛ ")}. عدد البنود ${items.length}.`;
}

// ---- the structural sheet reading's answer ----

const pos = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : null);
const list = (v: unknown, cap = 2000): unknown[] => (Array.isArray(v) ? v.slice(0, cap) : []);
const rec = (v: unknown): Record<string, unknown> => (v && typeof v === "object" ? (v as Record<string, unknown>) : {});
const KINDS: readonly StructKind[] = ["foundation", "grade_beams", "columns", "slab"];

// The answer's facts as the items need them: elements with sizes that are not positive numbers are left out.
export function parseStructFacts(answer: unknown): StructFacts | null {
  const f = rec(rec(answer).facts ?? answer);
  const pages: StructPage[] = [];
  for (const raw of list(f.pages, 60)) {
    const p = rec(raw);
    const page = pos(p.page);
    const kind = KINDS.find((k) => k === p.kind);
    if (page === null || !Number.isInteger(page) || !kind) continue;
    const out: StructPage = { page, kind };
    if (kind === "foundation") {
      out.footings = list(p.footings).flatMap((x) => {
        const o = rec(x), w = pos(o.w), l = pos(o.l);
        return w === null || l === null ? [] : [{ w, l, ...(typeof o.type === "string" ? { type: o.type.slice(0, 20) } : {}), review: o.review === true }];
      });
      if (typeof p.matched === "number" && Number.isInteger(p.matched) && p.matched >= 0) out.matched = p.matched;
      out.wallStrips = list(p.wallStrips).flatMap((x) => {
        const o = rec(x), width = pos(o.width), length = pos(o.length);
        return width === null || length === null ? [] : [{ width, length }];
      });
    } else if (kind === "grade_beams") {
      out.beams = list(p.beams).flatMap((x) => {
        const o = rec(x), width = pos(o.width), length = pos(o.length);
        return width === null || length === null ? [] : [{ width, length }];
      });
    } else if (kind === "columns") {
      out.columns = list(p.columns).flatMap((x) => {
        const o = rec(x), w = pos(o.w), d = pos(o.d);
        return w === null || d === null ? [] : [{ w, d }];
      });
    } else {
      out.ribFields = list(p.ribFields).flatMap((x) => (pos(x) === null ? [] : [x as number]));
    }
    pages.push(out);
  }
  if (pages.length === 0) return null;
  const hints: NonNullable<StructFacts["hints"]> = {};
  const h = rec(f.hints);
  for (const k of ["footingT", "beamD", "colH"] as const) {
    const o = rec(h[k]), value = pos(o.value), page = pos(o.page);
    if (value !== null && page !== null) hints[k] = { value, page };
  }
  return { scale: pos(f.scale) ?? 100, pages, hints };
}

// The inputs with the drawings' own values where the user has typed none.
export function inputsWithHints(inputs: StructInputs, facts: StructFacts): StructInputs {
  const h = facts.hints ?? {};
  const out = { ...inputs, colH: { ...inputs.colH } };
  if (!out.footingT && h.footingT) out.footingT = h.footingT.value.toFixed(2);
  if (!out.beamD && h.beamD) out.beamD = h.beamD.value.toFixed(2);
  if (h.colH) for (const p of facts.pages) if (p.kind === "columns" && !out.colH[p.page]) out.colH[p.page] = h.colH.value.toFixed(2);
  return out;
}

// The structural kind a sheet's title suggests.
export function structKindOf(title: string): StructKind | null {
  const t = normaliseArabic(title);
  if (/ميد|رقاب|grade beam|tie beam|ground beam/.test(t)) return "grade_beams";
  if (/قواعد|اساسات|لبشه|footing|foundation/.test(t)) return "foundation";
  if (/اعمده|عمود|column/.test(t)) return "columns";
  if (/بلاط|سقف|هوردي|slab|roof/.test(t)) return "slab";
  return null;
}
