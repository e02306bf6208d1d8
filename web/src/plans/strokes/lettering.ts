// The strokes a drawing program drew as lettering are text, not geometry: counting and room tracing leave
// them out. Found once per page over all its segments, so hiding layers does not search again.
import type { PdfDoc } from "../pdf/document";
import { pageSegments } from "../vectors/page";
import type { Segment } from "../vectors/segment";
import { strokeText } from "./client";

/** The page's segments that are lettering drawn as strokes; none when the search fails. */
export async function letteringStrokes(doc: PdfDoc, page: number): Promise<ReadonlySet<Segment>> {
  try {
    return (await strokeText(await pageSegments(doc, page))).set;
  } catch {
    return new Set();
  }
}

/** The segments without the page's lettering strokes. */
export async function withoutLettering(doc: PdfDoc, page: number, segs: readonly Segment[]): Promise<Segment[]> {
  const text = await letteringStrokes(doc, page);
  return text.size ? segs.filter((s) => !text.has(s)) : [...segs];
}
