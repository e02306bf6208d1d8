// Reading the title blocks of unclear drawings in the background, one file after another, with the
// results kept per file (path, size and time) for the session.
import type { FileEntry } from "../../shell/api/types";
import { decodeDrawingText } from "../../shell/text";
import type { Classification } from "./classify";
import type { DrawingEntry } from "./choose";
import { drawingNumber, dxfTexts, readCandidates, titleAround, titleClassification, type PlacedText } from "./titleBlock";

const session = new Map<string, Classification | null>();
const cacheKey = (e: FileEntry) => `${e.rel ?? e.path}|${e.size ?? ""}|${e.mtime ?? ""}`;

export interface TitleDeps {
  readBytes(f: FileEntry): Promise<Uint8Array>;
  /** The first page's texts with their positions. */
  pdfTexts(bytes: Uint8Array): Promise<PlacedText[]>;
  /** A DWG drawing converted to DXF by the outside converter; absent where none is installed. */
  dwgToDxf?(f: FileEntry): Promise<FileEntry>;
  cancelled(): boolean;
  progress?(done: number, total: number): void;
}

export function fromTexts(items: readonly PlacedText[]): Classification | null {
  const n = drawingNumber(items.map((i) => i.text));
  if (!n) return null;
  return titleClassification(titleAround(items, n), n);
}

/** Drawing key → the classification its title block gave. */
export async function readTitles(drawings: readonly (DrawingEntry & { entry: FileEntry })[], deps: TitleDeps): Promise<Map<string, Classification>> {
  const { read, twins } = readCandidates(drawings.map((d) => ({ ...d, review: d.cls.review, discipline: d.cls.discipline })));
  const out = new Map<string, Classification>();
  for (let i = 0; i < read.length && !deps.cancelled(); i++) {
    deps.progress?.(i, read.length);
    const d = read[i];
    const key = cacheKey(d.entry);
    let cls = session.get(key);
    if (cls === undefined) {
      try {
        // A DWG is read through its DXF conversion; without a converter it stays as its name says.
        const dwg = /\.dwg$/i.test(d.name);
        if (dwg && !deps.dwgToDxf) throw new Error("no converter");
        const bytes = await deps.readBytes(dwg ? await deps.dwgToDxf!(d.entry) : d.entry);
        const items = /\.pdf$/i.test(d.name) ? await deps.pdfTexts(bytes) : dxfTexts(decodeDrawingText(bytes));
        cls = fromTexts(items);
      } catch {
        cls = null;
      }
      session.set(key, cls);
    }
    if (cls) out.set(d.key, cls);
  }
  for (const [dwg, pdf] of twins) {
    const c = out.get(pdf);
    if (c) out.set(dwg, c);
  }
  return out;
}

export const forgetTitlesForTests = () => session.clear();
