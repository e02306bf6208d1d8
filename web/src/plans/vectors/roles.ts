// What a layer holds, from its name or else from what is drawn on it: dimensions, grid, text or hatching.
import type { PdfDoc } from "../pdf/document";
import { docCache } from "../pdf/cache";
import { pageVectors } from "./page";
import { segLength, type LayerStats, type Segment } from "./segment";

export type LayerRole = "dimension" | "grid" | "text" | "hatch";

export function arabicNormal(s: string): string {
  return s.replace(/[أإآ]/g, "ا").replace(/ة/g, "ه").replace(/ى/g, "ي").replace(/[\u064B-\u0652\u0640]/g, "");
}

const w = (x: string) => `(?<![\\p{L}\\p{N}])(?:${x})(?![\\p{L}\\p{N}])`;
const DIM_NAME = /dim|dmn|ابعاد|مقاس/iu;
const GRID_NAME = new RegExp(`axis|grid|${w("ax")}|محاور|محور|شبكه`, "iu");
const TEXT_NAME = new RegExp(`text|txt|anno|note|${w("tags?")}|label|${w("names?")}|نص|كتاب|ملاحظ|اسماء`, "iu");
const HATCH_NAME = /hatch|htch|تهشير/iu;
const ELEMENT_NAME = new RegExp(
  ["furn", "mueble", "chair", "table", "sofa", "bed", "door", "puert", "win", "vent", "wall", "muro", "col", "stair",
    "sanit", "wc", "toilet", "light", "lamp", "elec", "fix", "equip", "kitchen", "أثاث", "اثاث", "كرسي", "طاول", "كنب",
    "سرير", "باب", "ابواب", "شباك", "نافذ", "جدار", "حائط", "عمود", "درج", "سلم", "صحي", "انار", "كهرب", "مطبخ"].join("|"),
  "iu",
);
const ANNOTATION_NAME = new RegExp(
  ["dim", "dmn", "anno", "text", "txt", "note", "tag", "label", "hatch", "hatc", "patt", "grid", "axis", "title",
    "border", "frame", "viewport", "vport", "defpoints", "ابعاد", "بعد", "مقاس", "قياس", "نص", "كتاب", "ملاحظ",
    "عنوان", "اسماء", "تهشير", "هاتش", "شبكه", "محاور", "محور", "اطار"].join("|"),
  "iu",
);

export function roleByName(name: string): LayerRole | null {
  const n = arabicNormal(name);
  if (DIM_NAME.test(n)) return "dimension";
  if (GRID_NAME.test(n)) return "grid";
  // Hatching is noise to symbols and tracing alike.
  if (HATCH_NAME.test(n)) return "hatch";
  if (TEXT_NAME.test(n)) return "text";
  return null;
}

// Layers the callers that skip annotation (counting, tracing) leave out.
export function isAnnotationLayer(name: string): boolean {
  return ANNOTATION_NAME.test(arabicNormal(name));
}

function extentOf(segments: readonly Segment[]): number {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of segments) {
    x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1);
    y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1);
  }
  return Math.max(0, x1 - x0, y1 - y0);
}

export function layerRoles(
  segments: readonly Segment[],
  stats: ReadonlyMap<string, LayerStats>,
  names: ReadonlyMap<string, string>,
): Map<string, LayerRole> {
  const extent = extentOf(segments);
  const ticks = new Map<string, number>();
  for (const s of segments) {
    if (s.oc === undefined || s.c) continue;
    const len = segLength(s);
    if (len < 0.0008 * extent || len > 0.01 * extent) continue;
    const a = ((Math.atan2(s.y1 - s.y0, s.x1 - s.x0) * 180) / Math.PI + 360) % 90;
    if (a >= 30 && a <= 60) ticks.set(s.oc, (ticks.get(s.oc) ?? 0) + 1);
  }
  const roles = new Map<string, LayerRole>();
  for (const [id, st] of stats) {
    if (!st.segs && !st.glyphs) continue;
    const name = names.get(id) ?? id;
    const byName = roleByName(name);
    if (byName) {
      roles.set(id, byName);
      continue;
    }
    if (ELEMENT_NAME.test(arabicNormal(name))) continue;
    const t = ticks.get(id) ?? 0;
    if (st.glyphs >= 6 && st.digits >= 0.6 * st.glyphs && st.segs <= 8 * st.glyphs && t >= 4 && t >= 0.1 * st.segs) {
      roles.set(id, "dimension");
    } else if (st.glyphs >= 6 && st.segs <= 0.6 * st.glyphs) {
      roles.set(id, "text");
    }
  }
  return roles;
}

const rolesCache = docCache<number, Promise<Map<string, LayerRole>>>();

export function pageLayerRoles(doc: PdfDoc, page: number, names: ReadonlyMap<string, string>): Promise<Map<string, LayerRole>> {
  return rolesCache.get(doc, page, async () => {
    const v = await pageVectors(doc, page);
    return layerRoles(v.segments, v.stats, names);
  });
}
