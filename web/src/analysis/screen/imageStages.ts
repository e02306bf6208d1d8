// The chosen pages sent as page images, stage by stage from this computer: each stage's pages rendered
// whole or, when the stage has spare images, its floor plans cut into parts.
import { openPdf } from "../../plans/pdf/document";
import { renderForUpload } from "../../plans/pdf/render";
import { reduceLargeUploadImage } from "../../plans/pdf/upload";
import { api } from "../../shell/api";
import type { AnalysisResult, ResultItem } from "../model/manifest";
import { isFloorPlan, sheetLabel, type Sheet } from "../model/sheets";
import { pagesAsImagesBody, type Focus } from "../requests/bodies";
import { runStages } from "../requests/runners";
import { clipDescription, stageLead, type Stage } from "../requests/stages";
import { pageImages, type PageForParts } from "../requests/tiles";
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

export interface ImageRun { items: ResultItem[]; provider: string; failures: { stage: number; error: unknown }[]; images: number[] }

export async function runImageStages(input: {
  bytes: Uint8Array; stages: readonly Stage[]; sheets: readonly Sheet[]; sizes: ReadonlyMap<number, { w: number; h: number }>;
  names: readonly string[]; city: string; focus: Focus | null; onStage?: (done: number, of: number) => void;
}): Promise<ImageRun> {
  const doc = await openPdf(input.bytes.slice());
  const schedulesFirst = input.stages[0]?.schedule === true;
  let done = 0;
  try {
    const outcome = await runStages(input.stages.length, async (i) => {
      const stage = input.stages[i]!;
      const pages: PageForParts[] = stage.pages.map((n) => {
        const s = input.sheets.find((x) => x.page === n) ?? { page: n, type: "other" as const };
        const mm = input.sizes.get(n) ?? { w: 420, h: 297 };
        return { page: n, title: s.title ?? "", kind: sheetLabel(s), floorPlan: isFloorPlan(s), width: mm.w * MM_TO_PT, height: mm.h * MM_TO_PT };
      });
      const parts = pageImages(pages);
      const images: string[] = [];
      for (const p of parts) {
        const c = p.part?.crop;
        const canvas = await renderForUpload(doc, p.page, c ? { x0: c.x, y0: c.y, x1: c.x + c.w, y1: c.y + c.h } : undefined);
        images.push(reduceLargeUploadImage(canvas));
      }
      const vector = await vectorRooms(doc, [...new Set(parts.map((p) => p.page))]);
      const body = pagesAsImagesBody({ images, parts, texts: new Map(), names: input.names, city: input.city, vector });
      body.description = clipDescription(`${stageLead(stage, i, input.stages.length, schedulesFirst)}\n${String(body.description)}`);
      if (input.focus) body.focus = input.focus;
      const result = (await api.analyze("pdf", body)) as AnalysisResult;
      input.onStage?.(++done, input.stages.length);
      return { result, images: images.length };
    });
    // Results in the order of each stage's first page; keys stay distinct across stages.
    const order = input.stages.map((s, i) => ({ i, first: Math.min(...s.pages) })).sort((a, b) => a.first - b.first);
    const items: ResultItem[] = [];
    let provider = "";
    for (const { i } of order) {
      const r = outcome.results[i];
      if (!r) continue;
      provider ||= r.result.provider ?? "";
      for (const it of r.result.items) items.push(input.stages.length > 1 ? { ...it, key: `s${i + 1}-${it.key}` } : it);
    }
    return {
      items, provider, failures: outcome.failures.map((f) => ({ stage: f.index, error: f.error })),
      images: outcome.results.map((r) => r?.images ?? 0),
    };
  } finally {
    void doc.destroy();
  }
}
