// One info record per sheet: title, proposal for take-off, paper size.
import type { PdfDoc } from "./document";
import { pageTextData } from "./text";
import { applyCadTitles, sheetTitle } from "./titles";
import { yieldNow } from "../vectors/yieldNow";

export interface PageInfo {
  index: number;
  title: string;
  suggested: boolean;
  widthMm: number;
  heightMm: number;
}

export interface PageInfoOptions {
  // The drawing's file name when the PDF was produced from a DXF or DWG drawing.
  cadName?: string;
}

const mm = (pt: number) => Math.round((pt * 25.4) / 72);

export async function pageInfos(doc: PdfDoc, options: PageInfoOptions = {}): Promise<PageInfo[]> {
  const infos: PageInfo[] = [];
  for (let index = 1; index <= doc.numPages; index++) {
    await yieldNow();
    const { items, viewport } = await pageTextData(doc, index);
    const t = sheetTitle(items, viewport.width, viewport.height);
    infos.push({ index, title: t.title, suggested: t.suggested, widthMm: mm(viewport.width), heightMm: mm(viewport.height) });
  }
  return options.cadName ? applyCadTitles(infos, options.cadName) : infos;
}
