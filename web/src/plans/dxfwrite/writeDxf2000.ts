// AutoCAD 2000 (AC1015) ASCII DXF of a take-off overlay: real handles and owners on a fixed skeleton.
import { cadVisual, hasArabic } from "./arabic";
import { FIXED, SKELETON } from "./skeleton";

export type Pt = [number, number];
export interface DxfLayer { name: string; color: string }
export interface DxfPolyEnt { k: "poly"; layer: string; pts: Pt[]; closed?: boolean }
export interface DxfCircleEnt { k: "circle"; layer: string; c: Pt; r: number }
export interface DxfInsertEnt { k: "insert"; layer: string; block: string; at: Pt; sx?: number; sy?: number; rot?: number }
export interface DxfTextEnt { k: "text"; layer: string; at: Pt; h: number; s: string; centred?: boolean; center?: boolean }
export type DxfEnt = DxfPolyEnt | DxfCircleEnt | DxfInsertEnt | DxfTextEnt;
export interface DxfBlockDef { name: string; ents: DxfEnt[]; xref?: string }

export const TEXT_STYLE = "BRS_TEXT";
export const TEXT_FONT = "arial.ttf";

export function num(v: number): string {
  if (typeof v !== "number" || !Number.isFinite(v)) return "0";
  const s = Math.abs(v) >= 1e15 ? String(Math.round(v)) : v.toFixed(6).replace(/\.?0+$/, "");
  return s === "-0" ? "0" : s;
}

// Line breaks become spaces, non-ASCII the "\U+" escape, beyond the basic plane "?".
export function dxfString(s: string): string {
  let out = "";
  for (const ch of String(s ?? "").replace(/\r\n|\r|\n/g, " ")) {
    const c = ch.codePointAt(0)!;
    out += c < 128 ? ch : c <= 0xffff ? "\\U+" + c.toString(16).toUpperCase().padStart(4, "0") : "?";
  }
  return out;
}

const ACI: [number, number, number, number][] = [
  [1, 255, 0, 0], [2, 255, 255, 0], [3, 0, 255, 0], [4, 0, 255, 255], [5, 0, 0, 255], [6, 255, 0, 255], [8, 128, 128, 128],
  [30, 255, 127, 0], [40, 255, 191, 0], [94, 0, 127, 0], [130, 0, 127, 255], [150, 0, 63, 255], [170, 0, 0, 165],
  [200, 127, 0, 255], [220, 255, 0, 127], [240, 255, 63, 127], [14, 165, 0, 0], [34, 165, 82, 0], [54, 165, 165, 0],
  [134, 0, 82, 165], [174, 63, 0, 165], [194, 127, 0, 165],
];

export function aciOf(color: string): number {
  const m = /^#?([0-9a-f]{6})$/i.exec(String(color ?? "").trim());
  if (!m) return 7;
  const v = parseInt(m[1], 16);
  const r = v >> 16, g = (v >> 8) & 255, b = v & 255;
  let best = 7, bestD = Infinity;
  for (const [i, cr, cg, cb] of ACI) {
    const d = (r - cr) ** 2 + (g - cg) ** 2 + (b - cb) ** 2;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

const textOf = (s: string) => dxfString(hasArabic(s) ? cadVisual(s) : s);

export function writeDxf2000(
  layers: DxfLayer[],
  entities: DxfEnt[],
  units: number,
  comments?: string | string[],
  blocks?: DxfBlockDef[],
  clip?: Pt[],
): string {
  let next = 0x32;
  const handle = () => (next++).toString(16).toUpperCase();
  const out = { layers: [] as string[], styles: [] as string[], records: [] as string[], blocks: [] as string[], entities: [] as string[], objects: [] as string[] };
  const xrefs = new Set((blocks ?? []).filter((b) => b.xref).map((b) => b.name));
  const clipPts = Array.isArray(clip) && clip.length >= 3 ? clip : null;

  // a name given twice (or the skeleton's own "0") would make a table with two equal records
  const seen = new Set(["0"]);
  let layerCount = 0;
  for (const l of layers ?? []) {
    const key = String(l?.name ?? "").toUpperCase();
    if (!key || seen.has(key)) continue;
    seen.add(key);
    layerCount++;
    out.layers.push("0", "LAYER", "5", handle(), "330", FIXED.layerTable, "100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord",
      "2", dxfString(l.name), "70", "0", "62", String(aciOf(l.color)), "6", "Continuous", "370", "-3", "390", FIXED.plotStyle);
  }
  out.styles.push("0", "STYLE", "5", handle(), "330", FIXED.styleTable, "100", "AcDbSymbolTableRecord", "100", "AcDbTextStyleTableRecord",
    "2", TEXT_STYLE, "70", "0", "40", "0", "41", "1", "50", "0", "71", "0", "42", "2.5", "3", TEXT_FONT, "4", "");

  // Entities of the list into `to`, owned by `owner`; inside a block every entity is on layer "0".
  const writeEnts = (ents: DxfEnt[], owner: string, to: string[], inBlock: boolean) => {
    for (const e of ents ?? []) {
      const layer = inBlock ? "0" : dxfString(e.layer ?? "0");
      if (e.k === "poly") {
        const pts = Array.isArray(e.pts) ? e.pts : [];
        if (pts.length < 2) continue;
        to.push("0", "LWPOLYLINE", "5", handle(), "330", owner, "100", "AcDbEntity", "8", layer, "100", "AcDbPolyline",
          "90", String(pts.length), "70", e.closed ? "1" : "0");
        for (const p of pts) to.push("10", num(p[0]), "20", num(p[1]));
      } else if (e.k === "circle") {
        to.push("0", "CIRCLE", "5", handle(), "330", owner, "100", "AcDbEntity", "8", layer, "100", "AcDbCircle",
          "10", num(e.c[0]), "20", num(e.c[1]), "30", "0", "40", num(e.r));
      } else if (e.k === "insert") {
        const h = handle();
        const clipped = !inBlock && clipPts && xrefs.has(e.block);
        const xdict = clipped ? handle() : "";
        to.push("0", "INSERT", "5", h);
        if (clipped) to.push("102", "{ACAD_XDICTIONARY", "360", xdict, "102", "}");
        to.push("330", owner, "100", "AcDbEntity", "8", layer, "100", "AcDbBlockReference", "2", dxfString(e.block),
          "10", num(e.at[0]), "20", num(e.at[1]), "30", "0");
        if (e.sx !== undefined && e.sx !== 1) to.push("41", num(e.sx));
        if (e.sy !== undefined && e.sy !== 1) to.push("42", num(e.sy));
        if (e.rot !== undefined) to.push("50", num(e.rot));
        if (clipped) {
          const filters = handle(), spatial = handle();
          out.objects.push("0", "DICTIONARY", "5", xdict, "330", h, "100", "AcDbDictionary", "280", "1", "281", "1", "3", "ACAD_FILTER", "360", filters);
          out.objects.push("0", "DICTIONARY", "5", filters, "330", xdict, "100", "AcDbDictionary", "280", "1", "281", "1", "3", "SPATIAL", "360", spatial);
          out.objects.push("0", "SPATIAL_FILTER", "5", spatial, "102", "{ACAD_REACTORS", "330", filters, "102", "}", "330", filters,
            "100", "AcDbFilter", "100", "AcDbSpatialFilter", "70", String(clipPts!.length));
          for (const p of clipPts!) out.objects.push("10", num(p[0]), "20", num(p[1]));
          out.objects.push("210", "0", "220", "0", "230", "1", "11", "0", "21", "0", "31", "0", "71", "1", "72", "0", "73", "0");
          for (let m = 0; m < 2; m++) for (const v of [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0]) out.objects.push("40", String(v));
        }
      } else if (e.k === "text") {
        const centred = !!(e.centred || e.center);
        to.push("0", "TEXT", "5", handle(), "330", owner, "100", "AcDbEntity", "8", layer, "100", "AcDbText",
          "10", num(e.at[0]), "20", num(e.at[1]), "30", "0", "40", num(e.h), "1", textOf(e.s), "7", TEXT_STYLE);
        if (centred) to.push("72", "1", "11", num(e.at[0]), "21", num(e.at[1]), "31", "0");
        to.push("100", "AcDbText");
        if (e.center) to.push("73", "2");
      }
    }
  };

  for (const b of blocks ?? []) {
    const rec = handle();
    const name = dxfString(b.name);
    out.records.push("0", "BLOCK_RECORD", "5", rec, "330", FIXED.recordTable, "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord", "2", name, "340", "0");
    out.blocks.push("0", "BLOCK", "5", handle(), "330", rec, "100", "AcDbEntity", "8", "0", "100", "AcDbBlockBegin", "2", name,
      "70", b.xref ? "4" : "0", "10", "0", "20", "0", "30", "0", "3", name, "1", b.xref ? dxfString(b.xref) : "");
    writeEnts(b.xref ? [] : b.ents, rec, out.blocks, true);
    out.blocks.push("0", "ENDBLK", "5", handle(), "330", rec, "100", "AcDbEntity", "8", "0", "100", "AcDbBlockEnd");
  }
  writeEnts(entities, FIXED.modelRecord, out.entities, false);

  const raise = (count: string, by: number) => String(Number(count) + by);
  const fill: Record<string, string[]> = {
    "@LAYERS@": out.layers, "@STYLES@": out.styles, "@RECORDS@": out.records, "@BLOCKS@": out.blocks, "@ENTITIES@": out.entities, "@OBJECTS@": out.objects,
  };
  const body: string[] = [];
  for (const line of SKELETON) {
    if (fill[line]) body.push(...fill[line]);
    else if (line === "@HANDSEED@") body.push(next.toString(16).toUpperCase());
    else if (line === "@INSUNITS@") body.push(String(Number.isInteger(units) ? units : 4));
    else if (line === "#LAYERS#") body.push(raise("1", layerCount));
    else if (line === "#STYLES#") body.push(raise("0", 1));
    else if (line === "#RECORDS#") body.push(raise("2", (blocks ?? []).length));
    else body.push(line);
  }
  const head: string[] = [];
  for (const c of typeof comments === "string" ? [comments] : comments ?? []) if (c) head.push("999", dxfString(c));
  head.push("999", "units " + (Number.isInteger(units) ? units : 4));
  return [...head, ...body].join("\r\n") + "\r\n";
}
