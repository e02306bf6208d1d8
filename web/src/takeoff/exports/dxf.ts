// A sheet's take-off as DXF, in the drawing's own coordinates when the sheet came from a CAD
// drawing, in metres when the sheet has a scale, else in page points; and the way back in.
import { writeDxf2000, type DxfBlockDef, type DxfEnt, type DxfLayer, type Pt } from "../../plans/dxfwrite";
import { readOverlayDxf, writeOverlayDxf, type OverlayEnt } from "../../plans/schedules/overlay";
import { metresPerPoint, round2, type Meas, type Point } from "../document";
import { centroid, insidePolygon, type ExportItem } from "./items";
import { itemLayer, LAYER_PREFIX } from "./text";

export type Mode = "map" | "m" | "raw";
export type Matrix = [number, number, number, number, number, number];

export interface SheetGeometry {
  page: number;
  width: number;
  height: number;
  /** 1:scale of the sheet, when known. */
  scale: number | null;
  /** Drawing units to PDF points (y up), from the drawing's keywords, with the unit in metres. */
  map?: { m: Matrix; unitM: number; textH?: number } | null;
}

/** The CAD facts a sheet's PDF keywords carry: its transform, the unit and the text height. */
export function cadMapOf(keywords: string, page: number): SheetGeometry["map"] {
  const maps = /(?:^|[\s,;])brs-cad-map=(\S+)/.exec(keywords)?.[1];
  const um = Number(/(?:^|[\s,;])brs-cad-um=([0-9.eE+-]+)/.exec(keywords)?.[1]);
  if (!maps || !(um > 0)) return null;
  const nums = (maps.split("|")[page - 1] ?? "").split(",").map(Number);
  if (nums.length !== 6 || !nums.every(Number.isFinite) || Math.abs(nums[0]! * nums[3]! - nums[1]! * nums[2]!) < 1e-12) return null;
  const th = Number(/(?:^|[\s,;])brs-cad-th=([0-9.eE+-]+)/.exec(keywords)?.[1]);
  return { m: nums as Matrix, unitM: um, ...(th > 0 ? { textH: th } : {}) };
}

export function modeOf(g: SheetGeometry): Mode {
  return g.map ? "map" : g.scale ? "m" : "raw";
}

const UNIT_CODES: [number, number][] = [[0.001, 4], [0.01, 5], [1, 6], [0.0254, 1], [0.3048, 2], [0.1, 14], [1000, 7]];

export function unitCode(g: SheetGeometry): number {
  const mode = modeOf(g);
  if (mode === "m") return 6;
  if (mode === "raw") return 0;
  const um = g.map!.unitM;
  return UNIT_CODES.find(([v]) => Math.abs(v - um) <= v * 1e-6)?.[1] ?? 0;
}

const det = (m: Matrix) => m[0] * m[3] - m[1] * m[2];

/** Page point (y down) to the file's coordinates, and back. */
export function transformOf(g: SheetGeometry): { to: (p: Point) => Pt; from: (p: Pt) => Point; perPoint: number } {
  const mode = modeOf(g);
  if (mode === "map") {
    const [a, b, c, d, e, f] = g.map!.m;
    const k = det(g.map!.m);
    return {
      // PDF y up = height − y down; solve [a c; b d]·[x y] = [X − e, Y − f]
      to: ([x, y]) => {
        const X = x - e, Y = g.height - y - f;
        return [(d * X - c * Y) / k, (a * Y - b * X) / k];
      },
      from: ([x, y]) => [a * x + c * y + e, g.height - (b * x + d * y + f)],
      perPoint: 1 / Math.sqrt(Math.abs(k)),
    };
  }
  if (mode === "m") {
    const m = metresPerPoint(g.scale!);
    return { to: ([x, y]) => [x * m, (g.height - y) * m], from: ([x, y]) => [x / m, g.height - y / m], perPoint: m };
  }
  return { to: ([x, y]) => [x, g.height - y], from: ([x, y]) => [x, g.height - y], perPoint: 1 };
}

export type TextSize = "s" | "m" | "l";

/** The text height in points: the drawing's own, else from the sheet's texts, else from its size. */
export function textHeightPoints(g: SheetGeometry, textHeights: readonly number[], size: TextSize): number {
  if (textHeights.length >= 5) {
    const s = [...textHeights].sort((a, b) => a - b);
    const mid = s.length >> 1;
    return 0.72 * (s.length % 2 ? s[mid]! : (s[mid - 1]! + s[mid]!) / 2);
  }
  return Math.max(g.width, g.height) * (size === "s" ? 0.0055 : size === "l" ? 0.011 : 0.008);
}

export interface DxfOptions {
  /** The texts' heights on the sheet, in points. */
  textHeights?: readonly number[];
  textSize?: TextSize;
  /** Text size percentage chosen by the user. */
  textPct?: number;
  /** The source drawing's path, attached underneath as an external reference (drawing coordinates only). */
  underlay?: string;
}

const median = (v: number[]) => {
  if (v.length === 0) return 10;
  const s = [...v].sort((a, b) => a - b);
  return s[s.length >> 1]!;
};

/** The JSON definition written beside each layer, read back on import. */
function definition(layer: string, it: ExportItem): Record<string, unknown> {
  const d: Record<string, unknown> = { l: layer, n: it.name, d: it.desc, c: it.code, b: it.bldg, f: it.floor, v: it.division, k: it.kind, col: it.color };
  if (it.mk !== "sq") d.mk = it.mk;
  if (it.mks !== "m") d.mks = it.mks;
  return d;
}

function markerEnts(mk: string, half: number, code: string, h: number): DxfEnt[] {
  const L = "0";
  const ents: DxfEnt[] = [];
  if (mk === "ci") ents.push({ k: "circle", layer: L, c: [0, 0], r: half });
  else if (mk === "x") ents.push({ k: "poly", layer: L, pts: [[-half, -half], [half, half]] }, { k: "poly", layer: L, pts: [[-half, half], [half, -half]] });
  else if (mk === "tr") {
    const r = 1.2 * half;
    ents.push({ k: "poly", layer: L, closed: true, pts: [[0, r], [-r * 0.866, -r / 2], [r * 0.866, -r / 2]] });
  } else if (mk === "di") {
    const r = 1.25 * half;
    ents.push({ k: "poly", layer: L, closed: true, pts: [[0, r], [-r, 0], [0, -r], [r, 0]] });
  } else ents.push({ k: "poly", layer: L, closed: true, pts: [[-half, -half], [half, -half], [half, half], [-half, half]] });
  if (code) ents.push({ k: "text", layer: L, at: [0, 0], h: Math.min(h, half), s: code, centred: true, center: true });
  return ents;
}

export interface SheetDxf { text: string; items: number; mode: Mode }

/** The DXF of one sheet's take-off: the items with shapes on it, one layer each. */
export function sheetDxf(items: readonly ExportItem[], g: SheetGeometry, opts: DxfOptions = {}): SheetDxf {
  const mode = modeOf(g);
  const tr = transformOf(g);
  const pct = (opts.textPct ?? 100) / 100;
  const h = mode === "map" && g.map!.textH ? g.map!.textH * pct : textHeightPoints(g, opts.textHeights ?? [], opts.textSize ?? "m") * pct * tr.perPoint;
  const layers: DxfLayer[] = [];
  const ents: DxfEnt[] = [];
  const blocks: DxfBlockDef[] = [];
  const defs: string[] = [];
  const on = items.filter((it) => it.hits.some((x) => x.page === g.page) || it.areas.some((a) => a.page === g.page) || it.lines.some((l) => l.page === g.page));
  on.forEach((it, i) => {
    const layer = itemLayer(i + 1, it.code);
    layers.push({ name: layer, color: it.color });
    defs.push(`${LAYER_PREFIX}-def ${JSON.stringify(definition(layer, it))}`);
    const label = `${it.name}: ${round2(it.qty)} ${it.unit}`;
    let first = true;
    for (const a of it.areas.filter((s) => s.page === g.page)) {
      ents.push({ k: "poly", layer, closed: true, pts: a.poly.map(tr.to) });
      ents.push({ k: "text", layer, at: tr.to(centroid(a.poly)), h, s: first ? label : it.name, centred: true, center: true });
      first = false;
    }
    for (const l of it.lines.filter((s) => s.page === g.page)) {
      ents.push({ k: "poly", layer, pts: l.pts.map(tr.to) });
      if (first) ents.push({ k: "text", layer, at: tr.to(l.pts[0]!), h, s: label });
      first = false;
    }
    const hits = it.hits.filter((x) => x.page === g.page);
    if (hits.length > 0) {
      const block = `${layer}_SYM`;
      const size = median(hits.map((x) => ((x.box[2] - x.box[0]) + (x.box[3] - x.box[1])) / 2)) * tr.perPoint;
      blocks.push({ name: block, ents: markerEnts(it.mk, size / 2, it.code, h) });
      const turned = hits.some((x) => x.turned);
      for (const x of hits) {
        const at = tr.to([x.cx, x.cy]);
        const ins: DxfEnt = { k: "insert", layer, block, at };
        if (turned) {
          // the symbol's direction carried through the transform (y flips between page and file)
          const r = (x.rot * Math.PI) / 180;
          const b = tr.to([x.cx + Math.cos(r), x.cy + Math.sin(r)]);
          ins.rot = round2((Math.atan2(b[1] - at[1], b[0] - at[0]) * 180) / Math.PI);
        }
        ents.push(ins);
      }
    }
  });
  // the source drawing underneath at 0,0, clipped to the sheet's outline in its own coordinates
  let clip: Pt[] | undefined;
  if (opts.underlay && mode === "map") {
    blocks.push({ name: "BRS_SOURCE", ents: [], xref: opts.underlay });
    ents.unshift({ k: "insert", layer: "0", block: "BRS_SOURCE", at: [0, 0] });
    clip = ([[0, 0], [g.width, 0], [g.width, g.height], [0, g.height]] as Point[]).map(tr.to);
  }
  const head = [`${LAYER_PREFIX} ${mode} page=${g.page} w=${g.width} h=${g.height}${g.scale ? ` s=${g.scale}` : ""}${g.map ? ` t=${g.map.m.join(",")}` : ""}`];
  // the drawing underneath needs the R2000 writer's external reference and clip; a plain overlay is R12-style
  const notes = [...head, ...defs];
  const text = clip ? writeDxf2000(layers, ents, unitCode(g), notes, blocks, clip) : writeOverlayDxf({ layers, ents, units: unitCode(g), notes, blocks });
  return { text, items: on.length, mode };
}

// ---- reading back ----

interface RawEnt { type: string; layer: string; pts: Pt[]; closed: boolean; block: string; rot: number | null; text: string }

// the overlay reader's entities in the shape the import works on; names and texts come back in logical order
function rawOf(e: OverlayEnt): RawEnt {
  const r: RawEnt = { type: "", layer: e.layer.trim(), pts: [], closed: false, block: "", rot: null, text: "" };
  switch (e.k) {
    case "poly": return { ...r, type: "LWPOLYLINE", pts: e.pts, closed: e.closed === true };
    case "circle": return { ...r, type: "CIRCLE", pts: [e.c, [e.r, Number.NaN]] };
    case "insert": return { ...r, type: "INSERT", pts: [e.at], block: e.block.trim(), rot: e.rot ?? null };
    case "text": return { ...r, type: "TEXT", pts: [e.at], text: e.s };
  }
}

export interface ReadDxf {
  mode: Mode;
  page: number | null;
  geometry: SheetGeometry | null;
  defs: Map<string, Record<string, unknown>>;
  layers: Map<string, RawEnt[]>;
  blockHalf: Map<string, number>;
}

/** What one of our DXF files holds: its mode line, the layer definitions and the prefixed layers' entities. */
export function readDxf(text: string): ReadDxf {
  const read = readOverlayDxf(text);
  let mode: Mode = "raw", page: number | null = null, geometry: SheetGeometry | null = null;
  const defs = new Map<string, Record<string, unknown>>();
  const head = read.note ? /^BRS (map|m|raw)\b(.*)$/.exec(read.note.trim()) : null;
  if (head) {
    mode = head[1] as Mode;
    const f = new Map([...head[2]!.matchAll(/(\w+)=(\S+)/g)].map((m) => [m[1]!, m[2]!]));
    const n = (k: string) => Number(f.get(k));
    page = Number.isInteger(n("page")) && n("page") > 0 ? n("page") : null;
    const t = (f.get("t") ?? "").split(",").map(Number);
    if (n("w") > 0 && n("h") > 0) {
      geometry = {
        page: page ?? 1, width: n("w"), height: n("h"), scale: n("s") > 0 ? n("s") : null,
        map: mode === "map" && t.length === 6 && t.every(Number.isFinite) && det(t as Matrix) !== 0 ? { m: t as Matrix, unitM: 1 } : null,
      };
    }
  }
  for (const note of read.notes) {
    const def = /^BRS-def (\{.*\})$/.exec(note.trim());
    if (def) {
      try {
        const d: unknown = JSON.parse(def[1]!);
        if (d && typeof d === "object" && !Array.isArray(d) && typeof (d as { l?: unknown }).l === "string") defs.set((d as { l: string }).l, d as Record<string, unknown>);
      } catch {
        // a damaged definition: the layer's geometry still tells its kind
      }
    }
  }
  const ents = read.ents.map(rawOf);
  const blocks = new Map([...read.blocks].map(([name, list]) => [name.trim(), list.map(rawOf)]));
  const layers = new Map<string, RawEnt[]>();
  for (const e of ents) {
    if (!e.layer.toUpperCase().startsWith(LAYER_PREFIX)) continue;
    if (!layers.has(e.layer)) layers.set(e.layer, []);
    layers.get(e.layer)!.push(e);
  }
  const blockHalf = new Map<string, number>();
  for (const [name, list] of blocks) {
    let half = 0;
    for (const e of list) {
      if (e.type === "CIRCLE" && e.pts[1]) half = Math.max(half, e.pts[1][0]);
      if (e.type === "LWPOLYLINE") for (const p of e.pts) half = Math.max(half, Math.abs(p[0]), Math.abs(p[1]));
    }
    blockHalf.set(name, half);
  }
  return { mode, page, geometry, defs, layers, blockHalf };
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
// a symbol's tag or number as other programs write counted positions: D1, W-02, 12
const COUNT_TEXT = /^(?:[A-Z]{1,3}[-.]?\d{1,3}[A-Z]?|\d{1,3})$/i;

const MARKERS = new Set(["sq", "ci", "tr", "di", "x"]);

/**
 * The items of a DXF we wrote, on the given sheet, in page points. `sheetOf` gives the geometry of a
 * sheet of the open drawing (the file's page when it exists there, else the current one).
 */
export function importDxf(text: string, sheetOf: (page: number | null) => SheetGeometry, idBase: string): Meas[] {
  const r = readDxf(text);
  if (r.layers.size === 0) return [];
  const here = sheetOf(r.page);
  // the file's own geometry decides how its coordinates go back; the sheet only gives the page
  const g: SheetGeometry = r.geometry && r.mode === modeOf(r.geometry) ? { ...r.geometry, page: here.page } : { ...here, map: r.mode === "map" ? here.map : null, scale: r.mode === "raw" ? null : here.scale };
  const tr = transformOf(g);
  const out: Meas[] = [];
  let serial = 0;
  for (const [layer, list] of r.layers) {
    const d = r.defs.get(layer);
    const inserts = list.filter((e) => e.type === "INSERT" && e.pts.length > 0);
    const polys = list.filter((e) => e.type === "LWPOLYLINE" && e.pts.length >= 2);
    const texts = list.filter((e) => e.type === "TEXT" && e.pts.length > 0);
    const counted = texts.filter((e) => COUNT_TEXT.test(e.text.trim()));
    const closed = polys.filter((p) => p.closed);
    // closed shapes that each hold a label are counted symbols, not areas
    const labelled = closed.length > 0 && closed.every((p) => texts.some((t) => insidePolygon(t.pts[0]!, p.pts)));
    const kind = d && ["count", "length", "area"].includes(str(d.k)) ? (str(d.k) as "count" | "length" | "area")
      : inserts.length > 0 || (counted.length > 0 && polys.length === 0) || labelled ? "count" : closed.length > 0 ? "area" : "length";
    const m: Meas = {
      id: `${idBase}x${serial++}`,
      name: d ? str(d.n) : layer.replace(/^BRS\d*_?/i, "").replace(/_?\d+$/, "") || layer,
      kind,
    };
    if (d) {
      for (const [k, f] of [["d", "desc"], ["c", "code"], ["b", "bldg"], ["f", "floor"], ["v", "division"], ["col", "color"]] as const) if (str(d[k])) m[f] = str(d[k]);
      if (MARKERS.has(str(d.mk))) m.mk = str(d.mk);
      if (["s", "l"].includes(str(d.mks))) m.mks = str(d.mks);
    }
    const page = g.page;
    if (kind === "count" && inserts.length === 0) {
      // counted from texts or from labelled shapes: each one is a position
      const boxes: [number, number, number, number][] = labelled
        ? closed.map((p) => {
          const q = p.pts.map((x) => tr.from(x));
          return [Math.min(...q.map((x) => x[0])), Math.min(...q.map((x) => x[1])), Math.max(...q.map((x) => x[0])), Math.max(...q.map((x) => x[1]))];
        })
        : counted.map((e) => {
          const [x, y] = tr.from(e.pts[0]!);
          return [x - 5, y - 5, x + 5, y + 5];
        });
      m.hits = boxes.map((b) => ({ page, cx: round2((b[0] + b[2]) / 2), cy: round2((b[1] + b[3]) / 2), box: b.map(round2) }));
    } else if (kind === "count") {
      m.hits = inserts.map((e) => {
        const [cx, cy] = tr.from(e.pts[0]!);
        const half = (r.blockHalf.get(e.block) || 5 * tr.perPoint) / tr.perPoint;
        const hit: Record<string, unknown> = { page, cx: round2(cx), cy: round2(cy), box: [cx - half, cy - half, cx + half, cy + half].map(round2) };
        if (e.rot !== null && Math.abs(e.rot) > 1e-9) {
          // back through the transform: a unit step along the insert's direction
          const a = (e.rot * Math.PI) / 180;
          const p0 = tr.from(e.pts[0]!), p1 = tr.from([e.pts[0]![0] + Math.cos(a) * tr.perPoint, e.pts[0]![1] + Math.sin(a) * tr.perPoint]);
          const t = Math.atan2(p1[1] - p0[1], p1[0] - p0[0]);
          const corner = (u: number, v: number): Point => [round2(cx + u * Math.cos(t) - v * Math.sin(t)), round2(cy + u * Math.sin(t) + v * Math.cos(t))];
          hit.quad = [corner(-half, -half), corner(half, -half), corner(half, half), corner(-half, half)];
        }
        return hit;
      });
    } else if (kind === "area") {
      m.areas = polys.filter((p) => p.closed || p.pts.length >= 3).map((p) => ({ page, poly: p.pts.map((q) => tr.from(q).map(round2) as Point) }));
    } else {
      m.lines = polys.map((p) => ({ page, pts: p.pts.map((q) => tr.from(q).map(round2) as Point) }));
    }
    out.push(m);
  }
  return out;
}

