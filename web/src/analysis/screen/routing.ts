// Which way a set of dropped or chosen files goes on the analyze screen.
import { fileKind, type FileKind } from "../model/vocab";

export const MAX_IMAGES = 4;
export const REVIT_GUIDANCE = "ملف Revit يُحوَّل أولاً إلى IFC";
export const CAD_GUIDANCE = "هذا النوع من ملفات الرسم غير مدعوم. احفظه بصيغة DXF أو IFC.";
export const UNKNOWN_KIND = "نوع الملف «{v0}» غير مدعوم في التحليل.";
export const TOO_MANY_IMAGES = "الحد {v0} صور في التحليل الواحد.";
export const MIXED_KINDS = "لا تُحلَّل أنواع مختلفة من الملفات معاً، إلا صور مع ملفات PDF.";
export const ONE_FILE_ONLY = "اختر ملفاً واحداً من هذا النوع في التحليل الواحد.";

export type Route<F> =
  | { way: "convert"; file: F }
  | { way: "plan"; kind: "dxf" | "ifc"; file: F }
  | { way: "table"; file: F }
  | { way: "pages"; files: F[] }
  | { way: "images"; files: F[] }
  | { way: "boq"; file: F }
  | { way: "refused"; text: string; values?: Record<string, string | number> };

const DRAWING = /\.(pdf|png|jpe?g)$/i;
export const NO_SHEETS = "لم يجد البرنامج في المجلد لوحات PDF ولا صوراً.";

// The files of a start-screen choice that are routed: a project's folder is read for its drawing
// sheets (its PDFs and images), any other choice as it is.
export function chosenFiles<F extends { name: string }>(kind: string, files: readonly F[]): F[] {
  return kind === "folder" ? files.filter((f) => DRAWING.test(f.name)) : [...files];
}

const REVIT = /\.(rvt|rfa|rte)$/i;
const OTHER_CAD = /\.(dgn|skp|3dm|pln|nwd|nwc|dwf|dwfx)$/i;

export function routeFiles<F extends { name: string }>(files: readonly F[], boqMode = false): Route<F> {
  if (files.length === 0) return { way: "refused", text: ONE_FILE_ONLY };
  if (files.length === 1 && /\.dwg$/i.test(files[0]!.name)) return { way: "convert", file: files[0]! };
  if (files.some((f) => REVIT.test(f.name))) return { way: "refused", text: REVIT_GUIDANCE };
  if (files.some((f) => OTHER_CAD.test(f.name) || /\.dwg$/i.test(f.name))) return { way: "refused", text: CAD_GUIDANCE };
  const kinds = files.map((f) => fileKind(f.name));
  const unknown = files.find((_, i) => kinds[i] === "none");
  if (unknown) return { way: "refused", text: UNKNOWN_KIND, values: { v0: unknown.name } };
  const set = new Set<FileKind>(kinds);
  if (boqMode && files.length === 1 && kinds[0] === "pdf") return { way: "table", file: files[0]! };
  if (set.has("pdf") && [...set].every((k) => k === "pdf" || k === "image")) return { way: "pages", files: [...files] };
  if (set.size > 1) return { way: "refused", text: MIXED_KINDS };
  const kind = kinds[0]!;
  if (kind === "image") {
    if (files.length > MAX_IMAGES) return { way: "refused", text: TOO_MANY_IMAGES, values: { v0: MAX_IMAGES } };
    return { way: "images", files: [...files] };
  }
  if (files.length > 1) return { way: "refused", text: ONE_FILE_ONLY };
  if (kind === "dxf" || kind === "ifc") return { way: "plan", kind, file: files[0]! };
  return { way: "boq", file: files[0]! };
}
