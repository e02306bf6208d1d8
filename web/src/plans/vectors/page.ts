// Per-document vector state: the segments of each page (computed once), the hidden layers, the
// segments the user removed, and the visible segments derived from them.
import type { PdfDoc } from "../pdf/document";
import { docCache, docPromiseCache } from "../pdf/cache";
import { extractVectors } from "./extract";
import { styledOf, type LayerStats, type PageVectors, type Segment, type StyledSegment } from "./segment";

const vectorsCache = docPromiseCache<number, PageVectors>();

export function pageVectors(doc: PdfDoc, page: number): Promise<PageVectors> {
  return vectorsCache.get(doc, page, async () => {
    const p = await doc.getPage(page);
    const viewport = p.getViewport({ scale: 1 });
    const ops = await p.getOperatorList({ intent: "print" });
    return extractVectors(ops, viewport.transform, viewport.width, viewport.height);
  });
}

export async function pageSegments(doc: PdfDoc, page: number): Promise<Segment[]> {
  return (await pageVectors(doc, page)).segments;
}

const styledCache = docPromiseCache<number, StyledSegment[]>();

export function styledSegments(doc: PdfDoc, page: number): Promise<StyledSegment[]> {
  return styledCache.get(doc, page, async () => styledOf(await pageVectors(doc, page)));
}

interface DocState {
  hidden: Set<string>;
  removed: Map<number, ReadonlySet<Segment>>;
  visible: Map<number, Segment[]>;
}

const states = docCache<0, DocState>();
const stateOf = (doc: PdfDoc) => states.get(doc, 0, () => ({ hidden: new Set(), removed: new Map(), visible: new Map() }));

export function setHiddenLayers(doc: PdfDoc, ids: Iterable<string>): void {
  const s = stateOf(doc);
  s.hidden = new Set(ids);
  s.visible.clear();
}

export function hiddenLayers(doc: PdfDoc): ReadonlySet<string> {
  return stateOf(doc).hidden;
}

// The segments the user removed from a page (by clicking them); empty or null clears.
export function setRemovedSegments(doc: PdfDoc, page: number, removed: ReadonlySet<Segment> | null): void {
  const s = stateOf(doc);
  if (removed && removed.size) s.removed.set(page, removed);
  else s.removed.delete(page);
  s.visible.delete(page);
}

export function removedSegments(doc: PdfDoc, page: number): ReadonlySet<Segment> {
  return stateOf(doc).removed.get(page) ?? new Set();
}

export async function visibleSegments(doc: PdfDoc, page: number): Promise<Segment[]> {
  const all = await pageSegments(doc, page);
  const s = stateOf(doc);
  const have = s.visible.get(page);
  if (have) return have;
  const removed = s.removed.get(page);
  const vis = all.filter((g) => !(g.oc !== undefined && s.hidden.has(g.oc)) && !removed?.has(g));
  s.visible.set(page, vis);
  return vis;
}

export async function segmentsPerLayer(doc: PdfDoc, page: number): Promise<Map<string, number>> {
  const out = new Map<string, number>();
  for (const [id, st] of (await pageVectors(doc, page)).stats) if (st.segs) out.set(id, st.segs);
  return out;
}

export async function layerStats(doc: PdfDoc, page: number): Promise<Map<string, LayerStats>> {
  return (await pageVectors(doc, page)).stats;
}

export interface StyleGroup {
  key: string;
  col: string;
  lw: number;
  dashed: boolean;
  n: number;
}

/** The colour panel's group of a segment: its colour, its width to 0.05 and whether it is dashed. */
export function groupKeyOf(s: Segment): string {
  return `${s.col ?? "#000000"}|${Number((Math.round(s.lw / 0.05) * 0.05).toFixed(2))}|${s.d ? "d" : ""}`;
}

export function groupStyles(segments: readonly Segment[], hidden: ReadonlySet<string> = new Set()): StyleGroup[] {
  const groups = new Map<string, StyleGroup>();
  for (const s of segments) {
    if (s.oc !== undefined && hidden.has(s.oc)) continue;
    const key = groupKeyOf(s);
    const g = groups.get(key);
    if (g) g.n++;
    else groups.set(key, { key, col: s.col ?? "#000000", lw: Number((Math.round(s.lw / 0.05) * 0.05).toFixed(2)), dashed: !!s.d, n: 1 });
  }
  return [...groups.values()].sort((a, b) => b.n - a.n);
}

export async function styleGroups(doc: PdfDoc, page: number, hidden?: Iterable<string>): Promise<StyleGroup[]> {
  return groupStyles(await pageSegments(doc, page), new Set(hidden ?? hiddenLayers(doc)));
}
