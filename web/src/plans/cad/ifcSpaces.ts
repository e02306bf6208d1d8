// IFC spaces: their stored or shaped areas, storeys, void and outdoor spaces, and summary zones removed.
import { argsOf, enumOf, stringOf, type StepIndex } from "./step";
import { coveredShare, polygonAreaOf, productOutline, type Pt } from "./ifcShapes";
import { pickQuantity, type Qty } from "./ifcQty";
import { round2 } from "./dxf";
import type { IfcSpace, QuantityResult } from "./ifcQuantities";

const VOID_NAME = /open to (below|above)|\bvoid\b|double height|shaft|light ?well|luftraum|schacht|فراغ مفتوح|مفتوح على|منور|شفت|بئر|挑空|中庭|竖井/i;
const DEFAULT_NAME = /^(room|space|raum|zimmer|غرفة|فراغ)?\s*\d*$/i;
const ROOF_SITE = /roof|site|^سطح|^الموقع/i;
const SPACE_AREA = [/^netfloorarea$/i, /^grossfloorarea$/i, /floor\s*area/i, /^(area|netarea|grossarea)$/i, /area|fläche/i];

export function measureSpaces(
  ix: StepIndex, L: number, storeyOf: Map<number, string>, storedOf: (k: number, id: number) => { q: Map<string, Qty>; ext: boolean | null },
  result: QuantityResult,
) {
  const spaces: IfcSpace[] = [];
  const noArea: string[] = [];
  const voidSp: IfcSpace[] = [];
  const defaults: string[] = [];
  const shapes = new Map<IfcSpace, { pts: Pt[]; z: number; long: string }>();
  for (const k of ix.byType.get("IFCSPACE") ?? []) {
    const a = argsOf(ix, k);
    const id = ix.ids[k];
    const probe = storedOf(k, id);
    const name1 = (stringOf(a[2]) ?? "").trim(), long = (stringOf(a[7]) ?? "").trim();
    const name = ((name1 && long && name1 !== long ? `${name1} ${long}` : name1 || long) || `#${id}`).slice(0, 60);
    let area = pickQuantity(probe.q, "A", SPACE_AREA);
    const gross = pickQuantity(probe.q, "A", [/^grossfloorarea$/i]);
    const external = probe.ext === true || /EXTERNAL/.test(enumOf(a[9]) || "");
    let outline: { pts: Pt[]; z: number } | null = null;
    try {
      outline = productOutline(ix, k);
    } catch {
      outline = null;
    }
    const pts = outline?.pts.map(([x, y]) => [x * L, y * L] as Pt);
    let fromShape = false;
    if (!area && pts && pts.length >= 3) {
      area = polygonAreaOf(pts);
      fromShape = area > 0;
    }
    if (!area) {
      noArea.push(name);
      continue;
    }
    const s: IfcSpace = { name, area: round2(area), fromShape, external };
    if (gross && Math.abs(gross - area) > 0.01) s.gross = round2(gross);
    const storey = storeyOf.get(id);
    if (storey) s.storey = storey;
    if (VOID_NAME.test(name)) { voidSp.push(s); continue; }
    if (DEFAULT_NAME.test(long || name1)) defaults.push(name);
    if (pts && pts.length >= 3) shapes.set(s, { pts, z: outline!.z * L, long: long || name1 });
    spaces.push(s);
  }
  // Summary zones: a space that holds two or more smaller spaces of its storey inside its outline.
  const zonesRemoved: IfcSpace[] = [];
  const zonesKept: IfcSpace[] = [];
  const byStorey = new Map<string, IfcSpace[]>();
  for (const sp of spaces) if (shapes.has(sp)) {
    const l = byStorey.get(sp.storey ?? "") ?? [];
    l.push(sp);
    byStorey.set(sp.storey ?? "", l);
  }
  const box = (p: Pt[]) => {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const [x, y] of p) { x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y); }
    return { x0, y0, x1, y1 };
  };
  const zoneParts = new Map<IfcSpace, IfcSpace[]>();
  for (const list of byStorey.values()) {
    if (list.length > 2000) continue; // pairwise test too costly; such models keep their spaces as they are
    const boxes = new Map(list.map((sp) => [sp, box(shapes.get(sp)!.pts)]));
    for (const outer of list) {
      const o = shapes.get(outer)!, ob = boxes.get(outer)!;
      const parts: IfcSpace[] = [];
      for (const inner of list) {
        if (inner === outer || inner.area >= outer.area) continue;
        const ib = boxes.get(inner)!, i = shapes.get(inner)!;
        if (ib.x0 < ob.x0 - 0.05 || ib.y0 < ob.y0 - 0.05 || ib.x1 > ob.x1 + 0.05 || ib.y1 > ob.y1 + 0.05 || Math.abs(i.z - o.z) > 1.5) continue;
        if (coveredShare(o.pts, i.pts, 0.05) >= 0.9) parts.push(inner);
      }
      if (parts.length >= 2) zoneParts.set(outer, parts);
    }
  }
  const longCount = new Map<string, number>();
  for (const z of zoneParts.keys()) longCount.set(shapes.get(z)!.long, (longCount.get(shapes.get(z)!.long) ?? 0) + 1);
  for (const [z, parts] of zoneParts) {
    const long = shapes.get(z)!.long;
    if (parts.some((p) => shapes.get(p)!.long === long) || (longCount.get(long) ?? 0) >= 2) zonesRemoved.push(z);
    else zonesKept.push(z);
  }
  if (zonesRemoved.length) {
    result.zones = { count: zonesRemoved.length, area: round2(zonesRemoved.reduce((x, z) => x + z.area, 0)), names: zonesRemoved.slice(0, 6).map((z) => z.name) };
    for (const z of zonesRemoved) spaces.splice(spaces.indexOf(z), 1);
  }
  if (zonesKept.length) result.zoneDoubt = { count: zonesKept.length, names: zonesKept.slice(0, 6).map((z) => z.name) };
  spaces.sort((a, b) => b.area - a.area);
  if (spaces.length) result.spaces = spaces.slice(0, 300);
  const rooms = spaces.filter((s) => !s.external && !ROOF_SITE.test(s.name));
  if (spaces.length > 300)
    result.spacesAll = {
      count: spaces.length, area: round2(spaces.reduce((x, s) => x + s.area, 0)), rooms: rooms.length,
      roomsArea: round2(rooms.reduce((x, s) => x + s.area, 0)), gross: round2(spaces.reduce((x, s) => x + (s.gross ?? s.area), 0)),
    };
  const outdoor = spaces.filter((s) => s.external);
  if (outdoor.length) result.outdoor = { count: outdoor.length, area: round2(outdoor.reduce((x, s) => x + s.area, 0)) };
  if (voidSp.length) result.voidSpaces = { count: voidSp.length, area: round2(voidSp.reduce((x, s) => x + s.area, 0)), names: voidSp.slice(0, 6).map((s) => s.name) };
  if (noArea.length) result.spacesNoArea = { count: noArea.length, names: noArea.slice(0, 6) };
  if (defaults.length) result.defaultRooms = { count: defaults.length, names: defaults.slice(0, 6) };

}
