// Reading a drawing for the workspace: the file key of its bytes, CAD drawings rendered to a PDF,
// the PDF opened with its sheets, titles, layers and the CAD unit marker.
import { textKey, translate } from "../i18n";
import { dxfToPdf } from "../plans/dxfpdf";
import { listLayers, openPdf, pageInfos, renderPage, type Layer, type PdfDoc } from "../plans/pdf";
import { decode } from "../plans/cad/decode";
import type { Api, FileEntry } from "../shell/api/types";
import { kindOf } from "./drawingRules";
import { fileKey } from "./keys";

export interface Sheet {
  index: number;
  title: string;
  width: number;
  height: number;
}

export interface OpenedDrawing {
  name: string;
  path: string;
  key: string;
  size: number;
  /** The original file's bytes (kept as the program's copy). */
  source: Uint8Array;
  doc: PdfDoc;
  sheets: Sheet[];
  layers: Layer[];
  keywords: string;
}

export type OpenDeps = Pick<Api, "readBytes" | "readText" | "dwgToDxf" | "systemFont">;

export interface OpenFile {
  name: string;
  path?: string;
  bytes?: Uint8Array;
}

export const DWG_DROP_REFUSED = textKey("افتح ملف DWG من «افتح مخططاً…»: تحويله يحتاج ملفاً مختاراً من نافذة البرنامج.");
export const UNKNOWN_KIND = textKey("هذا الملف ليس مخطط PDF أو DWG أو DXF.");

/** The file's bytes and its key, read once. */
export async function readDrawing(deps: OpenDeps, file: OpenFile): Promise<{ bytes: Uint8Array; key: string }> {
  const bytes = file.bytes ?? (await deps.readBytes({ path: file.path ?? "", name: file.name } as FileEntry));
  return { bytes, key: await fileKey(bytes) };
}

/** The PDF of a drawing: itself, or its CAD drawing rendered (a DWG through its DXF). */
export async function drawingPdf(deps: OpenDeps, file: OpenFile, bytes: Uint8Array, progress?: (f: number) => void): Promise<Uint8Array> {
  const kind = kindOf(file.name);
  if (kind === "pdf") return bytes;
  if (kind === null) throw new Error(translate(UNKNOWN_KIND));
  let text: string;
  if (kind === "dwg") {
    if (!file.path) throw new Error(translate(DWG_DROP_REFUSED));
    text = await deps.readText(await deps.dwgToDxf({ path: file.path, name: file.name } as FileEntry));
  } else {
    text = file.path ? await deps.readText({ path: file.path, name: file.name } as FileEntry) : decode(bytes);
  }
  const font = await deps.systemFont();
  return (await dxfToPdf(text, font, progress)).bytes;
}

export async function openDrawing(deps: OpenDeps, file: OpenFile, read: { bytes: Uint8Array; key: string }, progress?: (f: number) => void): Promise<OpenedDrawing> {
  const pdf = await drawingPdf(deps, file, read.bytes, progress);
  const doc = await openPdf(pdf);
  const cad = kindOf(file.name) !== "pdf";
  const infos = await pageInfos(doc, cad ? { cadName: file.name } : {});
  const sheets: Sheet[] = [];
  for (const info of infos) {
    const vp = (await doc.getPage(info.index)).getViewport({ scale: 1 });
    const title = info.title.trim() || translate("اللوحة {n}", { n: info.index });
    sheets.push({ index: info.index, title, width: vp.width, height: vp.height });
  }
  let keywords = "";
  try {
    const meta = await doc.getMetadata();
    const k = (meta.info as Record<string, unknown> | undefined)?.Keywords;
    keywords = typeof k === "string" ? k : "";
  } catch {
    keywords = "";
  }
  return {
    name: file.name, path: file.path ?? "", key: read.key, size: read.bytes.length, source: read.bytes,
    doc, sheets, layers: await listLayers(doc), keywords,
  };
}

/** Page 1 at 220 pixels as a JPEG data URL (quality 0.7), or undefined when it can't be drawn. */
export async function thumbnail(doc: PdfDoc): Promise<string | undefined> {
  try {
    return (await renderPage(doc, 1, 220)).toDataURL("image/jpeg", 0.7);
  } catch {
    return undefined;
  }
}
