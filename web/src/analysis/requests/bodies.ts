// Request bodies of the analyze screen, by kind, and the refusals made before anything is sent.
import type { Sheet } from "../model/sheets";
import { FLOOR_LABELS, sheetLabel } from "../model/sheets";
import type { ReviewRow } from "../review/rows";
import { clipDescription, stageDescription as stageLabel, type Stage } from "./stages";
import { arabicCounts } from "../../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

export const MAX_IMAGES = 4;
export const DEFAULT_PAGE_LIMIT = 40;
export const DEFAULT_BYTE_LIMIT = 25 * 1024 * 1024;
export const OVERLAP_PCT = 6;
export const OVERLAP_LINE = "عُدّ ما في شريط التداخل مرة واحدة.";

export interface Focus { categories: string[]; note: string }
export interface PdfFile { name: string; data: string; pages: number }

export const joinNames = (names: readonly string[]) => names.join("، ");

export function imageBody(images: readonly string[], names: readonly string[], city: string) {
  if (images.length > MAX_IMAGES) throw { code: "too_many_images", message: `الحد ${MAX_IMAGES} صور في التحليل الواحد.` };
  return { images: [...images], description: "", source_name: joinNames(names), city };
}

export function boqBody(rows: readonly unknown[], sourceName: string, city: string) {
  return { rows: [...rows], source_name: sourceName, city };
}

export interface Limits { pages: number; bytes: number }

// A drawing set sent as one PDF stays within the account's limits.
export function checkPdfLimits(pages: number, bytes: number, limits: Partial<Limits> = {}): void {
  const maxPages = limits.pages ?? DEFAULT_PAGE_LIMIT, maxBytes = limits.bytes ?? DEFAULT_BYTE_LIMIT;
  if (pages > maxPages) throw { code: "too_many_pages", message: `اخترت ${counted(pages, "صفحة")}، والحد ${counted(maxPages, "صفحة")} في الطلب الواحد.` };
  if (bytes > maxBytes) throw { code: "too_large", message: `حجم الملف أكبر من ${Math.round(maxBytes / 1048576)} ميغابايت.` };
}

// ---- pages as images ----

export interface PageImage {
  page: number;
  title: string;
  kind: string;
  // Split pages: part number and count, the crop within the page as fractions, and its position.
  part?: { index: number; of: number; position: string; crop: { x: number; y: number; w: number; h: number } };
}

export function pagesAsImagesBody(input: {
  images: readonly string[]; parts: readonly PageImage[]; texts: ReadonlyMap<number, string>;
  schedules?: readonly { page: number; title: string; text: string }[]; names: readonly string[]; city: string;
  vector?: unknown; factsText?: string; symbolsSheet?: string; deep?: unknown;
}) {
  const image_sheets = input.parts.map((p, i) => {
    const e: Record<string, unknown> = { image: i, page: p.page, title: p.title, kind: p.kind };
    if (p.part) {
      e.part = `${p.part.index}/${p.part.of}`;
      e.crop = p.part.crop;
    }
    return e;
  });
  const split = input.parts.some((p) => p.part);
  const lines: string[] = [];
  const seen = new Set<number>();
  for (const p of input.parts) {
    if (seen.has(p.page)) continue;
    seen.add(p.page);
    lines.push(`[صفحة ${p.page}: ${p.title} — ${p.kind}]`);
    const t = input.texts.get(p.page);
    if (t) lines.push(t);
  }
  for (const s of input.schedules ?? []) lines.push(`[جدول غير مختار، صفحة ${s.page}: ${s.title}]`, s.text);
  if (input.factsText) lines.push(input.factsText);
  if (split) lines.push(OVERLAP_LINE);
  const body: Record<string, unknown> = {
    images: [...input.images], image_sheets, description: clipDescription(lines.join("\n")), source_name: joinNames(input.names), city: input.city,
  };
  if (split) {
    body.tiles = input.parts.map((p, i) => ({
      image: i, page: p.page, index: p.part?.index ?? 1, of: p.part?.of ?? 1, overlap_pct: p.part ? OVERLAP_PCT : 0, position: p.part?.position ?? "",
    }));
  }
  if (input.vector) body.vector = input.vector;
  if (input.symbolsSheet) body.symbols_sheet = input.symbolsSheet;
  if (input.deep) body.deep = input.deep;
  return body;
}

// ---- one PDF: a file request, a take-off job and the whole set at once ----

export function pdfFileBody(input: { file: PdfFile; description: string; names: readonly string[]; city: string; focus?: Focus | null; deep?: unknown; knownItems?: unknown[] }) {
  const body: Record<string, unknown> = {
    pdf_file: { ...input.file }, description: clipDescription(input.description), source_name: joinNames(input.names), city: input.city,
  };
  if (input.focus) body.focus = input.focus;
  if (input.deep) body.deep = input.deep;
  body.known_items = input.knownItems ?? [];
  return body;
}

// The job body: pages are numbered by their position in the subset sent.
export function takeoffBody(input: {
  file: PdfFile; sheets: readonly (Sheet & { crop?: unknown })[]; stages: readonly Stage[]; names: readonly string[]; city: string;
  focus?: Focus | null; knownItems?: unknown[]; hints?: unknown; deep?: unknown;
}) {
  const position = new Map(input.sheets.map((s, i) => [s.page, i + 1]));
  const at = (p: number) => position.get(p) ?? p;
  const body: Record<string, unknown> = {
    pdf_file: { ...input.file },
    image_sheets: input.sheets.map((s) => ({
      page: at(s.page), title: s.title ?? "", kind: sheetLabel(s), type: s.type, crop: s.crop ?? null, floor: s.floor ?? null, zone: s.zone ?? null, label: s.label ?? "",
    })),
    stages: input.stages.map((st) => ({ pages: st.pages.map(at), floor: st.floor, zone: st.zone, label: stageLabel(st), schedule: st.schedule })),
    known_items: input.knownItems ?? [],
    city: input.city,
    source_name: joinNames(input.names),
  };
  if (input.focus) body.focus = input.focus;
  if (input.hints) body.company_hints = input.hints;
  if (input.deep) body.deep = input.deep;
  return body;
}

// What the company has taught the program that a take-off can follow: its own wording of standard
// item descriptions (learnt when a line's description is edited). None when it has taught nothing.
export const HINT_WORDINGS = 60;
export function companyHints(settings: { descMap?: unknown }): { wordings: { standard: string; own: string }[] } | null {
  const map = settings.descMap && typeof settings.descMap === "object" ? (settings.descMap as Record<string, unknown>) : {};
  const wordings = Object.entries(map)
    .filter((e): e is [string, string] => typeof e[1] === "string" && e[0].trim() !== "" && e[1].trim() !== "" && e[0] !== e[1])
    .slice(-HINT_WORDINGS)
    .map(([standard, own]) => ({ standard: standard.slice(0, 200), own: own.slice(0, 200) }));
  return wordings.length ? { wordings } : null;
}

export const WHOLE_SET = "لوحة من مشروع واحد. حلّلها معاً كمشروع واحد: اربط المساقط بالقطاعات والواجهات والتفاصيل والجداول، وخذ الارتفاعات والمناسيب من القطاعات والواجهات، والمواصفات من الجداول ووسيلة الإيضاح. لا تكرر البند الواحد إن ظهر في أكثر من لوحة.";

export function wholeSetDescription(sheets: readonly Sheet[]): string {
  // The floor by its name, as the rest of the description is written.
  const lines = sheets.map((s, i) => [`صفحة ${i + 1}`, s.title ?? "", s.floor ? FLOOR_LABELS[s.floor] : "", s.zone ?? ""].filter(Boolean).join(" — "));
  return clipDescription(`${sheets.length} ${WHOLE_SET}\nاللوحات:\n${lines.join("\n")}`);
}

// ---- missing-item search ----

export const KNOWN_LIMIT = 150;

export function knownItems(rows: readonly Pick<ReviewRow, "key" | "description" | "unit" | "qty">[]) {
  return rows.slice(0, KNOWN_LIMIT).map((r) => ({
    key: r.key, description: r.description.replace(/\s+/g, " ").trim().slice(0, 100), unit: r.unit, qty: r.qty,
  }));
}

// The answer's items that are new: neither a known key nor an existing description.
export function newFromSearch<R extends Pick<ReviewRow, "key" | "description">, I extends { key: string; proposed: { description: string } }>(rows: readonly R[], found: readonly I[]): I[] {
  const keys = new Set(rows.map((r) => r.key));
  const norm = (s: string) => s.replace(/\s+/g, " ").trim();
  const descs = new Set(rows.map((r) => norm(r.description)));
  return found.filter((it) => !keys.has(it.key) && !descs.has(norm(it.proposed.description)));
}

// ---- two readings ----

export const PROVIDERS = ["openai", "anthropic"] as const;
// Refusals a second attempt cannot turn around.
export const HARD_REFUSALS = new Set(["busy", "nothing_found", "not_logged_in", "session_expired", "terms_required", "quota_exceeded", "too_large", "bad_files", "cancelled"]);

// The self-checking take-off asks two models; one when a reading of the other is already cached.
export function withTwoReadings(body: Record<string, unknown>, cached?: string | null): Record<string, unknown> {
  const providers = cached ? PROVIDERS.filter((p) => p !== cached) : [...PROVIDERS];
  return { ...body, precise: true, providers };
}

// With a cached reading, the one model asked answers alone and `merge` joins its reading to the cached one;
// the retry after a failure asks both models in one request, which answers both readings already.
export async function sendTwoReadings<T>(
  send: (body: Record<string, unknown>) => Promise<T>, body: Record<string, unknown>, cached?: string | null, merge?: (fresh: T) => T,
): Promise<T> {
  try {
    const fresh = await send(withTwoReadings(body, cached));
    return cached && merge ? merge(fresh) : fresh;
  } catch (e) {
    const code = e && typeof e === "object" ? (e as { code?: unknown }).code : undefined;
    if (typeof code === "string" && HARD_REFUSALS.has(code)) throw e;
    return send(withTwoReadings(body, null));
  }
}
