// Files added on the project's files page: which are bills, models and drawings, how they join the
// project's lists, and what opens next.
import { classify } from "./folderFiles";

export interface HubFile {
  path?: string;
  name: string;
}

export type HubKind = "bill" | "model" | "drawing" | "other";
export type PdfKind = "bill" | "drawing" | "scan";

export interface Sorted {
  bills: HubFile[];
  models: HubFile[];
  drawings: HubFile[];
  /** Drawings that are scanned PDFs (never opened straight in the take-off). */
  scanned: Set<HubFile>;
}

const ext = (name: string) => /\.([^.]+)$/.exec(name.toLowerCase())?.[1] ?? "";
const DRAWING_EXT = new Set(["pdf", "dwg", "dxf", "png", "jpg", "jpeg", "webp", "tif", "tiff", "bmp"]);

/** Bills by name, then every other PDF by the kind of its first page; IFC files are models. */
export async function sortAdded(files: readonly HubFile[], pdfKind: (f: HubFile) => Promise<PdfKind>): Promise<Sorted> {
  const out: Sorted = { bills: [], models: [], drawings: [], scanned: new Set() };
  for (const f of files) {
    const e = ext(f.name);
    if (classify(f.name) === "bill") out.bills.push(f);
    else if (e === "ifc") out.models.push(f);
    else if (e === "pdf") {
      const kind = await pdfKind(f).catch((): PdfKind => "drawing");
      if (kind === "bill") out.bills.push(f);
      else {
        out.drawings.push(f);
        if (kind === "scan") out.scanned.add(f);
      }
    } else if (DRAWING_EXT.has(e)) out.drawings.push(f);
  }
  return out;
}

const pathKey = (p: string) => p.replace(/\\/g, "/").toLowerCase();

/** A project list with the new files that have a path, none twice by path (any case, "\" as "/"). */
export function addToList(list: readonly { path: string; name: string }[], files: readonly HubFile[]): { path: string; name: string }[] {
  const out = [...list];
  const seen = new Set(list.map((f) => pathKey(f.path)));
  for (const f of files) {
    if (!f.path || seen.has(pathKey(f.path))) continue;
    seen.add(pathKey(f.path));
    out.push({ path: f.path, name: f.name });
  }
  return out;
}

export const ADD_DWG_KEY = "brs-add-dwg";

export type NextStep =
  | { open: "analysis"; file: HubFile; billHint: boolean }
  | { open: "takeoff"; file: HubFile }
  | { open: "ask"; file: HubFile }
  | { open: "none" };

/** What opens after adding: a bill, else a model, else a single drawing (straight or asked). */
export function nextStep(s: Sorted, rememberedTakeoff: boolean): NextStep {
  if (s.bills.length) return { open: "analysis", file: s.bills[0], billHint: true };
  if (s.models.length) return { open: "analysis", file: s.models[0], billHint: false };
  if (s.drawings.length === 1) {
    const f = s.drawings[0];
    const e = ext(f.name);
    if (rememberedTakeoff && ["pdf", "dwg", "dxf"].includes(e) && !s.scanned.has(f)) return { open: "takeoff", file: f };
    return { open: "ask", file: f };
  }
  return { open: "none" };
}

/** "Read it as a bill": the file moves from the drawings to the bills. */
export function readAsBill(lists: { boqFiles: { path: string; name: string }[]; looseFiles: { path: string; name: string }[] }, f: HubFile) {
  const key = f.path ? pathKey(f.path) : null;
  return {
    boqFiles: addToList(lists.boqFiles, [f]),
    looseFiles: key === null ? lists.looseFiles : lists.looseFiles.filter((x) => pathKey(x.path) !== key),
  };
}
