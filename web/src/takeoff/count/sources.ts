// The drawing as the counting tools read it: visible line work without hidden or noise layers, texts by their
// centres, and the block index that a PDF made from a DXF carries.
import type { PdfDoc } from "../../plans/pdf";
import { pageTextRuns } from "../../plans/pdf";
import { withoutLettering } from "../../plans/strokes";
import { readBlockData, type BlockData } from "../../plans/schedules/blocks";
import type { PlacedText, SymbolPages } from "../../plans/symbols";
import { pageLayerRoles, visibleSegments, type Segment } from "../../plans/vectors";
import { pageVectors } from "../../plans/vectors/page";

export function pageSource(doc: PdfDoc, hidden: ReadonlySet<string>): SymbolPages {
  const segs = new Map<number, Promise<Segment[]>>();
  return {
    segments(page) {
      let p = segs.get(page);
      if (!p) {
        // lettering drawn as strokes is text, not symbols to count
        p = visibleSegments(doc, page).then((all) => withoutLettering(doc, page, hidden.size ? all.filter((s) => !s.oc || !hidden.has(s.oc)) : all));
        segs.set(page, p);
      }
      return p;
    },
    async texts(page) {
      return (await pageTextRuns(doc, page)).map((r): PlacedText => ({ s: r.s, x: (r.box.x0 + r.box.x1) / 2, y: (r.box.y0 + r.box.y1) / 2, h: (r.box.y1 - r.box.y0) / 1.5 }));
    },
  };
}

// The template: the sheet's lines inside the region, without noise layers unless that leaves fewer than two.
export async function templateIn(doc: PdfDoc, page: number, src: SymbolPages, box: { x0: number; y0: number; x1: number; y1: number }, layerNames: ReadonlyMap<string, string>): Promise<Segment[]> {
  const inBox = (x: number, y: number) => x >= box.x0 - 0.5 && x <= box.x1 + 0.5 && y >= box.y0 - 0.5 && y <= box.y1 + 0.5;
  const inside = ((await src.segments(page)) as Segment[]).filter((s) => inBox(s.x0, s.y0) && inBox(s.x1, s.y1));
  let roles: Map<string, string> = new Map();
  try {
    roles = await pageLayerRoles(doc, page, layerNames);
  } catch {
    // without roles every line stays
  }
  const clean = inside.filter((s) => !s.oc || !roles.has(s.oc));
  return clean.length >= 2 ? clean : inside;
}

const blockCache = new WeakMap<PdfDoc, Promise<BlockData | null>>();

export function blockDataOf(doc: PdfDoc): Promise<BlockData | null> {
  let p = blockCache.get(doc);
  if (!p) {
    p = doc.getMetadata().then((m) => readBlockData(m.info as { Subject?: unknown; Keywords?: unknown }), () => null);
    blockCache.set(doc, p);
  }
  return p;
}

// Closed polylines of a sheet: each stroked path whose pieces join end to end and come back to their start.
export function closedRings(segments: readonly Segment[], strokes: readonly { from: number; to: number }[]): { x: number; y: number }[][] {
  const out: { x: number; y: number }[][] = [];
  for (const r of strokes) {
    let pts: { x: number; y: number }[] = [];
    const flush = () => {
      if (pts.length >= 4 && Math.hypot(pts[0].x - pts[pts.length - 1].x, pts[0].y - pts[pts.length - 1].y) <= 1) out.push(pts);
      pts = [];
    };
    for (let i = r.from; i < r.to; i++) {
      const s = segments[i];
      const last = pts[pts.length - 1];
      if (last && Math.hypot(last.x - s.x0, last.y - s.y0) > 0.01) flush();
      if (!pts.length) pts.push({ x: s.x0, y: s.y0 });
      pts.push({ x: s.x1, y: s.y1 });
    }
    flush();
  }
  return out;
}

export async function pageRings(doc: PdfDoc, page: number) {
  const v = await pageVectors(doc, page);
  return closedRings(v.segments, v.strokes);
}
