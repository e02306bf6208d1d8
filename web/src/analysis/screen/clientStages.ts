// The client-side stages of a drawing set: each stage its own request from this computer, as a PDF of
// its pages or as page images (floor plans cut into parts when the stage has spare images), with two
// readings when the user asked for the self-checking take-off. Results come back in page order.
import { openPdf, type PdfDoc } from "../../plans/pdf/document";
import { pageText } from "../../plans/pdf/text";
import { gated, renderForUpload } from "../../plans/pdf/render";
import { reduceLargeUploadImage } from "../../plans/pdf/upload";
import { pageSegments } from "../../plans/vectors/page";
import { api } from "../../shell/api";
import type { AnalysisResult, ResultItem } from "../model/manifest";
import { isFloorPlan, sheetLabel, type Sheet } from "../model/sheets";
import { MAX_IMAGES, pagesAsImagesBody, pdfFileBody, PROVIDERS, sendTwoReadings, type Focus } from "../requests/bodies";
import { mergeResults } from "../reconcile/merge";
import { fileKey } from "../../takeoff/keys";
import { runStages } from "../requests/runners";
import { clipDescription, stageLead, type Stage } from "../requests/stages";
import { pageImages, type PageForParts } from "../requests/tiles";
import type { StageStat } from "../requests/takeoffJob";
import { contactSheet, type Census } from "../../takeoff/aiinputs";
import { toBase64 } from "../../plans/strokes/subset";
import { stageDescription } from "../requests/stages";
import { uploadSubset } from "./subset";
import { censusFacts } from "./censusFacts";
import { roomsSummaryOf } from "../../plans/rooms";

const MM_TO_PT = 72 / 25.4;

// The rooms measured on the stage's sheets from their lines, for the service to read beside the pictures.
async function vectorRooms(doc: Parameters<typeof roomsSummaryOf>[0], pages: readonly number[]) {
  const found = await roomsSummaryOf(doc, pages, null).catch(() => null);
  if (!found) return undefined;
  const { about, scale, scale_confirmed, types, rooms } = found.summary;
  return {
    source: "pdf-vector", about, scale, scale_confirmed, types,
    rooms: rooms.map((r) => ({ ...r, page: Number(/^(\d+)-/.exec(r.id)?.[1] ?? pages[0]) })),
  };
}

export interface ClientRun { items: ResultItem[]; provider: string; failures: { stage: number; error: unknown }[]; stats: StageStat[]; rooms: AnalysisResult["room"][] }

export interface ClientStagesInput {
  bytes: Uint8Array; stages: readonly Stage[]; sheets: readonly (Sheet & { crop?: { x0: number; y0: number; x1: number; y1: number } })[];
  sizes: ReadonlyMap<number, { w: number; h: number }>;
  names: readonly string[]; name: string; city: string; focus: Focus | null;
  asImages: boolean; twoReadings: boolean;
  // Added to every stage's description and body (the facts text, the structural summary and items).
  extraText?: string; extraBody?: Record<string, unknown>;
  // The census of a stage's pages (within their chosen parts), numbered within its own PDF or, for
  // images, by the pages of the file; images go with its symbols sheet.
  deep?: (pages: readonly number[], renumber: boolean) => Promise<Census | null>;
  onStage?: (done: number, of: number) => void;
}

// The page texts of a stage, each under its bracketed header (schedules not chosen follow the stage's pages).
async function stageTexts(doc: PdfDoc, pages: readonly number[], crops: ReadonlyMap<number, Sheet & { crop?: { x0: number; y0: number; x1: number; y1: number } }>): Promise<Map<number, string>> {
  const out = new Map<number, string>();
  for (const p of pages) out.set(p, await pageText(doc, p, crops.get(p)?.crop).catch(() => ""));
  return out;
}

async function imagesBody(doc: PdfDoc, stage: Stage, input: ClientStagesInput) {
  const bySheet = new Map(input.sheets.map((s) => [s.page, s]));
  const pages: PageForParts[] = [];
  for (const n of stage.pages) {
    const s = bySheet.get(n) ?? { page: n, type: "other" as const };
    const mm = input.sizes.get(n) ?? { w: 420, h: 297 };
    const plan = isFloorPlan(s);
    // A floor plan may be cut: the cut goes where it crosses the fewest of the page's lines.
    const segments = plan ? await pageSegments(doc, n).catch(() => []) : [];
    pages.push({ page: n, title: s.title ?? "", kind: sheetLabel(s), floorPlan: plan, width: mm.w * MM_TO_PT, height: mm.h * MM_TO_PT, crop: s.crop, segments });
  }
  const parts = pageImages(pages);
  const images: string[] = [];
  for (const p of parts) {
    const c = p.part?.crop;
    const whole = bySheet.get(p.page)?.crop;
    const canvas = await gated(() => renderForUpload(doc, p.page, c ? { x0: c.x, y0: c.y, x1: c.x + c.w, y1: c.y + c.h } : whole));
    images.push(reduceLargeUploadImage(canvas));
  }
  const texts = await stageTexts(doc, stage.pages, bySheet);
  const deep = await input.deep?.(stage.pages, false) ?? null;
  const factsText = [censusFacts(deep), input.extraText ?? ""].filter(Boolean).join("\n");
  const sheet = deep ? await contactSheet(doc, deep, (w, h) => Object.assign(document.createElement("canvas"), { width: w, height: h })) : null;
  const symbolsSheet = sheet ? `data:image/jpeg;base64,${toBase64(sheet)}` : undefined;
  const vector = await vectorRooms(doc, [...new Set(parts.map((p) => p.page))]);
  const body = pagesAsImagesBody({
    images, parts, texts, names: input.names, city: input.city, factsText, symbolsSheet, deep: deep ?? undefined, vector,
  });
  return { body, images: images.length };
}

async function pdfBody(doc: PdfDoc, stage: Stage, input: ClientStagesInput) {
  const bySheet = new Map(input.sheets.map((s) => [s.page, s]));
  const pdf = await uploadSubset(input.bytes, stage.pages, input.name);
  const texts = await stageTexts(doc, stage.pages, bySheet);
  const lines: string[] = [];
  for (const [i, p] of [...stage.pages].sort((a, b) => a - b).entries()) {
    const s = bySheet.get(p) ?? { page: p, type: "other" as const };
    lines.push(`[صفحة ${i + 1}: ${s.title ?? ""} — ${sheetLabel(s)}]`);
    const t = texts.get(p);
    if (t) lines.push(t);
  }
  const deep = await input.deep?.([...stage.pages].sort((a, b) => a - b), true) ?? null;
  for (const t of [censusFacts(deep), input.extraText ?? ""]) if (t) lines.push(t);
  const body = pdfFileBody({
    file: { name: input.name, data: pdf.data, pages: stage.pages.length }, description: lines.join("\n"), names: input.names, city: input.city, focus: input.focus, deep: deep ?? undefined,
  });
  return { body, images: stage.pages.length };
}

// The missing-item search over page images: the chosen pages in batches of four, each with the items
// already found; the answers of the batches together.
export async function searchByImages(input: ClientStagesInput, pages: readonly number[], known: unknown[]): Promise<ResultItem[]> {
  const doc = await openPdf(input.bytes.slice());
  try {
    const found: ResultItem[] = [];
    const sorted = [...pages].sort((a, b) => a - b);
    for (let i = 0; i < sorted.length; i += MAX_IMAGES) {
      const batch: Stage = { floor: null, zone: null, part: 1, parts: 1, pages: sorted.slice(i, i + MAX_IMAGES), schedule: false };
      const { body } = await imagesBody(doc, batch, input);
      body.known_items = known;
      if (input.focus) body.focus = input.focus;
      const result = (await api.analyze("pdf", body)) as AnalysisResult;
      const several = sorted.length > MAX_IMAGES;
      found.push(...result.items.map((it) => (several ? { ...it, key: `m${i / MAX_IMAGES + 1}-${it.key}` } : it)));
    }
    return found;
  } finally {
    void doc.destroy();
  }
}

// One model's reading of a stage request, kept for this session: a self-checking take-off of the same
// request later asks only the other model and merges its reading with this one. The key leaves out what
// is built anew each time (the rendered images, the subset's bytes) and names the file by its digest.
const readings = new Map<string, AnalysisResult>();
const READINGS_KEPT = 40;

function readingKey(file: string, body: Record<string, unknown>): string {
  const { images: _i, symbols_sheet: _s, pdf_file: pdf, precise: _p, providers: _v, ...rest } = body;
  const pages = pdf && typeof pdf === "object" ? (pdf as { pages?: unknown }).pages : undefined;
  return `${file}|${String(pages ?? "")}|${JSON.stringify(rest)}`;
}

// The model a cached reading came from, when it is one of the two the self-checking take-off asks.
const modelOf = (r: AnalysisResult) => PROVIDERS.find((p) => (r.provider ?? "").toLowerCase().includes(p)) ?? null;

function keepReading(key: string, result: AnalysisResult) {
  if (!modelOf(result) || result.vote) return;
  readings.delete(key);
  readings.set(key, result);
  if (readings.size > READINGS_KEPT) readings.delete(readings.keys().next().value!);
}

export async function runClientStages(input: ClientStagesInput): Promise<ClientRun> {
  const doc = await openPdf(input.bytes.slice());
  const file = await fileKey(input.bytes);
  const schedulesFirst = input.stages[0]?.schedule === true;
  const count = input.stages.length;
  let done = 0;
  try {
    const outcome = await runStages(count, async (i) => {
      const stage = input.stages[i]!;
      const started = Date.now();
      const built = input.asImages ? await imagesBody(doc, stage, input) : await pdfBody(doc, stage, input);
      const body = built.body;
      body.description = clipDescription(`${stageLead(stage, i, count, schedulesFirst)}\n${String(body.description)}`);
      if (input.focus) body.focus = input.focus;
      Object.assign(body, input.extraBody ?? {});
      const send = (b: Record<string, unknown>) => api.analyze("pdf", b) as Promise<AnalysisResult>;
      const key = readingKey(file, body);
      const cached = readings.get(key);
      const result = input.twoReadings
        ? await sendTwoReadings(send, body, cached ? modelOf(cached) : null, (fresh) => mergeResults([cached!, fresh]))
        : await send(body);
      if (!input.twoReadings) keepReading(key, result);
      input.onStage?.(++done, count);
      return { result, images: built.images, ms: Date.now() - started };
    }, { twoReadings: input.twoReadings });
    // Results in the order of each stage's first page; keys stay distinct across stages.
    const order = input.stages.map((s, i) => ({ i, first: Math.min(...s.pages) })).sort((a, b) => a.first - b.first);
    const items: ResultItem[] = [];
    const rooms: AnalysisResult["room"][] = [];
    let provider = "";
    for (const { i } of order) {
      const r = outcome.results[i];
      if (!r) continue;
      provider ||= r.result.provider ?? "";
      if (r.result.room) rooms.push(r.result.room);
      const zone = input.stages[i]!.zone;
      for (const it of r.result.items) {
        const keyed = count > 1 ? { ...it, key: `s${i + 1}-${it.key}` } : it;
        items.push(zone && !keyed.zone ? { ...keyed, zone } : keyed);
      }
    }
    const stats: StageStat[] = input.stages.map((s, i) => {
      const r = outcome.results[i];
      const mine = r?.result.items ?? [];
      const stat: StageStat = {
        label: stageDescription(s), ms: r?.ms ?? 0, items: mine.length,
        matched: mine.filter((it) => it.basis.confirmed).length,
        differed: mine.filter((it) => !it.basis.confirmed && (it.basis.confidence ?? 1) < 0.5).length,
        reused: r?.result.reused === true, sheet: !!r, images: r?.images ?? 0,
      };
      const v = r?.result.vote as StageStat["vote"] | undefined;
      if (v) stat.vote = { agreed: v.agreed, close: v.close, differed: v.differed, single: v.single };
      if (r?.result.trust) stat.trust = r.result.trust;
      return stat;
    });
    return { items, provider, failures: outcome.failures.map((f) => ({ stage: f.index, error: f.error })), stats, rooms };
  } finally {
    void doc.destroy();
  }
}
