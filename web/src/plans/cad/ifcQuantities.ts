// The IFC quantity engine: every building element class measured from its stored quantity sets.
import { argsOf, enumOf, numOf, refOf, refsOf, stringOf, type StepIndex } from "./step";
import { ifcUnits, type IfcUnits } from "./ifcUnits";
import { round2 } from "./dxf";
import { pickQuantity, type Qty } from "./ifcQty";
import { measureSpaces } from "./ifcSpaces";
import { bodyMeasure, meshMeasure, placementFrame, type MeshMeasure } from "./ifcShapes";
import { materialNames, reclassify } from "./ifcReclass";

export type Cls =
  | "walls" | "curtain_walls" | "slabs" | "slab_finish" | "wall_finish" | "roofs" | "roof_edges" | "trusses" | "coverings" | "columns"
  | "beams" | "members" | "footings" | "piles" | "railings" | "stair_flights" | "stairs" | "ramps" | "ramp_flights" | "plates" | "generic";

interface Measures { length: boolean; area: "side" | "plan" | null; volume: boolean }
const CLASS_OF: Record<string, [Cls, Measures]> = {
  IFCWALL: ["walls", { length: true, area: "side", volume: true }],
  IFCWALLSTANDARDCASE: ["walls", { length: true, area: "side", volume: true }],
  IFCWALLELEMENTEDCASE: ["walls", { length: true, area: "side", volume: true }],
  IFCCURTAINWALL: ["curtain_walls", { length: true, area: "side", volume: false }],
  IFCSLAB: ["slabs", { length: false, area: "plan", volume: true }],
  IFCSLABSTANDARDCASE: ["slabs", { length: false, area: "plan", volume: true }],
  IFCROOF: ["roofs", { length: false, area: "plan", volume: true }],
  IFCCOVERING: ["coverings", { length: false, area: "plan", volume: false }],
  IFCCOLUMN: ["columns", { length: true, area: null, volume: true }],
  IFCCOLUMNSTANDARDCASE: ["columns", { length: true, area: null, volume: true }],
  IFCBEAM: ["beams", { length: true, area: null, volume: true }],
  IFCBEAMSTANDARDCASE: ["beams", { length: true, area: null, volume: true }],
  IFCMEMBER: ["members", { length: true, area: null, volume: true }],
  IFCMEMBERSTANDARDCASE: ["members", { length: true, area: null, volume: true }],
  IFCFOOTING: ["footings", { length: false, area: "plan", volume: true }],
  IFCPILE: ["piles", { length: true, area: null, volume: true }],
  IFCRAILING: ["railings", { length: true, area: null, volume: false }],
  IFCSTAIRFLIGHT: ["stair_flights", { length: false, area: "plan", volume: true }],
  IFCSTAIR: ["stairs", { length: false, area: null, volume: false }],
  IFCRAMP: ["ramps", { length: false, area: "plan", volume: false }],
  IFCRAMPFLIGHT: ["ramp_flights", { length: false, area: "plan", volume: true }],
  IFCPLATE: ["plates", { length: false, area: "plan", volume: false }],
  IFCPLATESTANDARDCASE: ["plates", { length: false, area: "plan", volume: false }],
  IFCCHIMNEY: ["generic", { length: false, area: null, volume: true }],
  IFCSHADINGDEVICE: ["generic", { length: false, area: null, volume: true }],
};

const LINEAR: Measures = { length: true, area: null, volume: true };

export const CLASS_LABEL: Record<Cls, string> = {
  walls: "جدران", curtain_walls: "جدران ستائرية", slabs: "بلاطات", slab_finish: "طبقة رقيقة مطابقة لبلاطة (تشطيب أو نظافة)",
  wall_finish: "طبقة تشطيب ملاصقة لجدار", roofs: "أسقف", roof_edges: "حواف أسقف", trusses: "جملونات", coverings: "تغطيات وتشطيبات",
  columns: "أعمدة", beams: "كمرات", members: "عناصر إنشائية", footings: "قواعد", piles: "خوازيق", railings: "درابزين",
  stair_flights: "قلبات درج", stairs: "أدراج", ramps: "منحدرات", ramp_flights: "قلبات منحدرات", plates: "ألواح", generic: "عناصر أخرى",
};

export interface TypeLine { name: string; count: number; length_m: number; area_m2: number; volume_m3: number; width_m?: number; slope_m2?: number }
export interface ClassRecord {
  cls: Cls;
  count: number;
  length_m: number;
  area_m2: number;
  volume_m3: number;
  byType: TypeLine[];
  types?: number;
  split?: Record<string, { count: number; length_m: number; area_m2: number; volume_m3: number }>;
  estimated?: boolean;
  weight_t?: number;
  [counter: string]: unknown;
}
export interface IfcSpace { name: string; area: number; fromShape: boolean; gross?: number; storey?: string; external: boolean }
export interface Opening { cls: "door" | "window"; size: string; count: number; ext: string }
export interface QuantityResult {
  elements: ClassRecord[];
  openings?: Opening[];
  openingsAll?: { groups: number; door: number; window: number };
  spaces?: IfcSpace[];
  spacesAll?: { count: number; area: number; rooms: number; roomsArea: number; gross: number };
  outdoor?: { count: number; area: number };
  voidSpaces?: { count: number; area: number; names: string[] };
  spacesNoArea?: { count: number; names: string[] };
  defaultRooms?: { count: number; names: string[] };
  zones?: { count: number; area: number; names: string[] };
  zoneDoubt?: { count: number; names: string[] };
  voids?: { count: number; groups: { host: string; size: string; count: number }[]; kinds: Record<string, number>; noisy: boolean };
  parts?: { count: number; countOnly: number; noVol: number; lines: { parent: string; name: string; count: number; volume_m3: number }[]; kinds: Record<string, number> };
  unclassified?: { count: number; types: string[]; kinds: Record<string, number> };
  unmeasured?: { cls: Cls; count: number }[];
  noBaseQty?: boolean;
  partBaseQty?: { cls: Cls; n: number; of: number }[];
  author?: string;
  extUniform?: boolean;
  massAssumed?: boolean;
}

// placement keys of the splits and door and window groups; the sentence gives them their Arabic labels
const EXT = "external", INT = "internal", UNKNOWN = "unknown";
const HOLLOW = /hollow|hohl|kanaal|ontelo|hulldekk|مفرغ|هوردي|hourdi/i;

interface Element { k: number; id: number; type: string; cls: Cls; typeName: string; name: string; predefined: string; ext: boolean | null; q: Map<string, Qty>; bodyVol: number; props: Map<string, string>; hasBase: boolean }

const LENGTH = [/^length$/i, /^(net|gross)length$/i, /length|länge|longueur/i];
const SIDE = [/^netsidearea$/i, /^grosssidearea$/i, /side\s*area/i];
const PLAN = [/^netarea$/i, /^grossarea$/i, /^(netfloorarea|netarea)$/i, /^(grossfloorarea|grossarea)$/i, /^(?!.*(surface|outer|side)).*(area|fläche)/i];
const VOLUME = [/^netvolume$/i, /^grossvolume$/i, /volume/i];

function authorOf(ix: StepIndex): string | undefined {
  const apps = (ix.byType.get("IFCAPPLICATION") ?? []).map((k) => argsOf(ix, k).map((a) => stringOf(a) ?? "").join(" "));
  const text = ix.header + " " + apps.join(" ");
  const known: [RegExp, string][] = [
    [/revit/i, "Revit"], [/archicad/i, "ArchiCAD"], [/tekla/i, "Tekla"], [/allplan/i, "Allplan"], [/vectorworks/i, "Vectorworks"],
    [/bricscad/i, "BricsCAD"], [/openbuildings|microstation|bentley/i, "OpenBuildings/MicroStation/Bentley"], [/bonsai|blenderbim/i, "Bonsai"],
  ];
  return known.find(([re]) => re.test(text))?.[1];
}

export function quantities(ix: StepIndex): QuantityResult | null {
  const u: IfcUnits = ifcUnits(ix);
  const L = u.length, A = u.area, V = u.volume;
  // Relations: property definitions per object, types per object, containment in storeys.
  const defsOf = new Map<number, number[]>();
  const setUse = new Map<number, number>();
  for (const k of ix.byType.get("IFCRELDEFINESBYPROPERTIES") ?? []) {
    const a = argsOf(ix, k);
    const def = refOf(a[a.length - 1]);
    const objs = refsOf(a[4]);
    setUse.set(def, (setUse.get(def) ?? 0) + 1);
    for (const o of objs) {
      const l = defsOf.get(o);
      if (l) l.push(def);
      else defsOf.set(o, [def]);
    }
  }
  const typeOf = new Map<number, number>();
  for (const k of ix.byType.get("IFCRELDEFINESBYTYPE") ?? []) {
    const a = argsOf(ix, k);
    const t = refOf(a[5]);
    for (const o of refsOf(a[4])) typeOf.set(o, t);
  }
  const storeyOf = new Map<number, string>();
  const storeyName = (id: number) => {
    const k = ix.at(id);
    return k >= 0 && ix.types[k] === "IFCBUILDINGSTOREY" ? (stringOf(argsOf(ix, k)[2]) ?? "") : null;
  };
  for (const k of ix.byType.get("IFCRELCONTAINEDINSPATIALSTRUCTURE") ?? []) {
    const a = argsOf(ix, k);
    const s = storeyName(refOf(a[5]));
    if (s !== null) for (const o of refsOf(a[4])) storeyOf.set(o, s);
  }
  const parentOf = new Map<number, number>();
  for (const k of [...(ix.byType.get("IFCRELAGGREGATES") ?? []), ...(ix.byType.get("IFCRELNESTS") ?? [])]) {
    const a = argsOf(ix, k);
    const whole = refOf(a[4]);
    const s = storeyName(whole);
    for (const o of refsOf(a[5])) {
      parentOf.set(o, whole);
      if (s !== null && !storeyOf.has(o)) storeyOf.set(o, s);
    }
  }

  const isBase = (name: string) => /^base\s*quantities/i.test(name) || /^qto_/i.test(name);
  const readSets = (defs: number[], into: Element) => {
    const qsets: { name: string; k: number }[] = [];
    for (const d of defs) {
      const k = ix.at(d);
      if (k < 0) continue;
      if (ix.types[k] === "IFCELEMENTQUANTITY") qsets.push({ name: stringOf(argsOf(ix, k)[2]) ?? "", k });
      else if (ix.types[k] === "IFCPROPERTYSET") {
        const a = argsOf(ix, k);
        const setName = stringOf(a[2]) ?? "";
        for (const p of refsOf(a[4])) {
          const pk = ix.at(p);
          if (pk < 0 || ix.types[pk] !== "IFCPROPERTYSINGLEVALUE") continue;
          const pa = argsOf(ix, pk);
          const pn = stringOf(pa[0]) ?? "";
          if (pn === "IsExternal" && /common/i.test(setName)) {
            const v = /\.T\./i.test(pa[2] ?? "") ? true : /\.F\./i.test(pa[2] ?? "") ? false : null;
            if (v !== null && into.ext === null) into.ext = v;
          } else if (!into.props.has(pn)) into.props.set(pn, pa[2] ?? "");
        }
      }
    }
    const order = (s: { name: string }) => (/^qto_bodygeometryvalidation$/i.test(s.name) ? 2 : isBase(s.name) ? 0 : 1);
    qsets.sort((a, b) => order(a) - order(b));
    for (const s of qsets) {
      const validation = order(s) === 2;
      if (order(s) === 0) into.hasBase = true;
      for (const q of refsOf(argsOf(ix, s.k)[5])) {
        const qk = ix.at(q);
        if (qk < 0) continue;
        const t = ix.types[qk];
        const kind = t === "IFCQUANTITYLENGTH" ? "L" : t === "IFCQUANTITYAREA" ? "A" : t === "IFCQUANTITYVOLUME" ? "V" : t === "IFCQUANTITYWEIGHT" ? "W" : t === "IFCQUANTITYCOUNT" ? "C" : null;
        if (!kind || (validation && kind !== "V")) continue;
        const qa = argsOf(ix, qk);
        const name = stringOf(qa[0]) ?? "";
        const raw = numOf(qa[3]);
        if (!Number.isFinite(raw)) continue;
        const value = kind === "L" ? raw * L : kind === "A" ? raw * A : kind === "V" ? raw * V : kind === "W" ? raw * u.mass : raw;
        if (validation) {
          if (into.bodyVol === 0) into.bodyVol = value;
          continue;
        }
        if (!into.q.has(name)) into.q.set(name, { kind, value });
      }
    }
  };
  const typeInfo = new Map<number, { name: string; defs: number[] }>();
  const typeOfElement = (id: number) => {
    const t = typeOf.get(id);
    if (t === undefined) return null;
    let info = typeInfo.get(t);
    if (!info) {
      const k = ix.at(t);
      const a = k >= 0 ? argsOf(ix, k) : [];
      info = { name: stringOf(a[2]) ?? "", defs: refsOf(a[5]) };
      typeInfo.set(t, info);
    }
    return info;
  };

  // Elements of the class table.
  const elements: Element[] = [];
  for (const [type, [cls]] of Object.entries(CLASS_OF))
    for (const k of ix.byType.get(type) ?? []) {
      const id = ix.ids[k];
      const a = argsOf(ix, k);
      const e: Element = {
        k, id, type, cls, typeName: "", name: stringOf(a[2]) ?? "", predefined: enumOf(a[a.length - 1]), ext: null, q: new Map(), bodyVol: 0, props: new Map(), hasBase: false,
      };
      const own = (defsOf.get(id) ?? []).filter((d) => (setUse.get(d) ?? 0) <= 1);
      readSets(own, e);
      const ti = typeOfElement(id);
      e.typeName = ti?.name || stringOf(a[4]) || e.name.replace(/:\d+$/, "") || type;
      if (ti && e.ext === null) {
        const probe: Element = { ...e, q: new Map(), props: new Map(), ext: null };
        readSets(ti.defs, probe);
        e.ext = probe.ext;
      }
      // quantities shared by several elements count only where the element has none of its own
      if (!e.q.size) {
        const shared = (defsOf.get(id) ?? []).filter((d) => (setUse.get(d) ?? 0) > 1);
        if (shared.length) {
          readSets(shared, e);
          (e as Element & { shared?: boolean }).shared = true;
        }
      }
      elements.push(e);
    }

  const THICKNESS = [/^width$/i, /thickness|depth|width/i];
  const materials = materialNames(ix);
  const byMaterial = new Set<number>();
  const moved = reclassify(ix, L, elements.map((e) => ({ ...e, thickness: e.cls === "slabs" ? pickQuantity(e.q, "L", THICKNESS) ?? 0 : 0, materials: materials.get(e.id) })), byMaterial);
  const alone = new Map<number, "thinAlone" | "finAlone">();
  for (const e of elements) {
    const c = moved.get(e.id);
    if (c === "thinAlone" || c === "finAlone") alone.set(e.id, c);
    else if (c) e.cls = c;
  }

  // The same element written more than once: one type and name, the same stored quantities, the same place.
  const copies = new Set<number>();
  const seenCopy = new Set<string>();
  for (const e of elements) {
    if (!e.q.size) continue;
    const a = argsOf(ix, e.k);
    if (!a[5] || a[5] === "$") continue; // without a place no copy can be told from a twin
    const f = placementFrame(ix, refOf(a[5]));
    const at = [f.ox, f.oy, f.oz].map((v) => Math.round(v * 1000)).join(",");
    const qs = [...e.q].map(([n, q]) => `${n}=${q.kind}${q.value}`).sort().join(";");
    const key = `${e.type}|${e.name}|${e.typeName}|${at}|${qs}`;
    if (seenCopy.has(key)) copies.add(e.id);
    else seenCopy.add(key);
  }

  // A slab that makes up a roof measured by its own area is that roof, not a further slab.
  const byId = new Map(elements.map((e) => [e.id, e]));
  const inRoof = new Set<number>();
  for (const e of elements) {
    if (e.cls !== "slabs") continue;
    const parent = byId.get(parentOf.get(e.id) ?? -1);
    if (parent?.cls === "roofs" && (pickQuantity(parent.q, "A", PLAN) ?? 0) > 0) inRoof.add(e.id);
  }

  const walls = elements.filter((e) => e.cls === "walls" || e.cls === "curtain_walls");
  const flagged = walls.filter((e) => e.ext !== null);
  const extUniform = flagged.length >= 20 && flagged.filter((e) => e.ext).length >= flagged.length * 0.95;
  // walls with openings cut into them (filled by doors and windows or not)
  const pierced = new Set<number>();
  for (const k of ix.byType.get("IFCRELVOIDSELEMENT") ?? []) pierced.add(refOf(argsOf(ix, k)[4]));

  const records = new Map<Cls, ClassRecord>();
  const typeLines = new Map<Cls, Map<string, TypeLine>>();
  const unmeasuredBy = new Map<Cls, number>();
  const baseMissing = new Map<Cls, { n: number; of: number }>();
  for (const e of elements) {
    const m = e.cls === "roof_edges" || e.cls === "trusses" ? LINEAR : CLASS_OF[e.type][1];
    let rec = records.get(e.cls);
    if (!rec) records.set(e.cls, (rec = { cls: e.cls, count: 0, length_m: 0, area_m2: 0, volume_m3: 0, byType: [] }));
    const bump = (k: string, n = 1) => (rec![k] = ((rec![k] as number) ?? 0) + n);
    if (copies.has(e.id)) {
      bump("dup");
      continue;
    }
    if (inRoof.has(e.id)) {
      bump("inRoof");
      continue;
    }
    rec.count++;
    if ((e as Element & { shared?: boolean }).shared) bump("shared");
    if (byMaterial.has(e.id)) bump("finByMat");
    // flags dropped as uninformative: the wall's placement is in doubt
    if (extUniform && e.ext !== null && (e.cls === "walls" || e.cls === "curtain_walls")) bump("extDoubt");
    let length = m.length ? pickQuantity(e.q, "L", LENGTH) ?? 0 : 0;
    let area = m.area === "side" ? pickQuantity(e.q, "A", SIDE) ?? 0 : m.area === "plan" ? pickQuantity(e.q, "A", PLAN) ?? 0 : 0;
    let volume = m.volume ? pickQuantity(e.q, "V", VOLUME) ?? (e.bodyVol || 0) : 0;
    let width = pickQuantity(e.q, "L", [/^width$/i, /thickness|depth|width/i]) ?? 0;
    let height = pickQuantity(e.q, "L", [/^height$/i, /height/i]) ?? 0;
    let bodyRead = false;
    let body: ReturnType<typeof bodyMeasure> = null;
    const bodyOf = () => {
      if (!bodyRead) {
        bodyRead = true;
        try {
          body = bodyMeasure(ix, e.k);
        } catch {
          body = null;
        }
      }
      return body;
    };
    // Stored quantities in a smaller unit than declared: 100 or 1,000 times the body's length, 10^4 or 10^6 its
    // area, 10^6 or 10^9 its volume (within 2 %).
    if ((length || area || volume) && ix.argEnd[e.k] > ix.argStart[e.k]) {
      const b = bodyOf();
      if (b && b.vertical) {
        const pa = b.profileArea * L * L, depth = b.depth * L;
        const geo = { length: e.cls === "columns" || e.cls === "piles" ? depth : b.long * L, area: e.cls === "walls" ? b.long * L * depth : pa, volume: pa * depth };
        const fix = (v: number, g: number, factors: number[]) => {
          for (const f of factors) if (g > 0 && Math.abs(v / f - g) <= g * 0.02) return f;
          return 1;
        };
        const fl = length ? fix(length, geo.length, [100, 1000]) : 1;
        const fa = area ? fix(area, geo.area, [10_000, 1_000_000]) : 1;
        const fv = volume ? fix(volume, geo.volume, [1_000_000, 1_000_000_000]) : 1;
        if (fl !== 1 || fa !== 1 || fv !== 1) {
          length /= fl;
          area /= fa;
          volume /= fv;
          bump("unitFix");
        }
        // a wall or column thicker than 3 m by its stored volume takes its body's volume
        if ((e.cls === "walls" || e.cls === "columns") && area > 0 && volume > 3 * area && geo.volume > 0) {
          volume = geo.volume;
          bump("volFixed");
          rec.estimated = true;
        }
      }
    }
    // No stored quantity: measure the extruded body.
    if (!length && !area && !volume) {
      const body = bodyOf();
      if (body) {
        const pa = body.profileArea * L * L, depth = body.depth * L, long = body.long * L, short = body.short * L;
        if (m.volume) volume = pa * depth;
        if (e.cls === "walls" || e.cls === "curtain_walls") {
          if (body.vertical) { length = long; width = short; height = depth; area = long * depth; }
          else { length = depth; area = depth * long; }
        } else if (m.area === "plan") area = body.vertical ? pa : 0; // a sloped extrusion's plan needs its angle: left to the notes
        else if (m.length) length = body.vertical && (e.cls === "columns" || e.cls === "piles") ? depth : body.vertical ? long : depth;
        if (!m.length) length = 0;
        if (!m.area) area = 0;
        if (length || area || volume) {
          rec.estimated = true;
          bump("fromShape");
        }
      } else {
        // a body of faces: the volume it encloses, the plan from its upward faces, a wall's side from the rest
        let mesh: MeshMeasure | null = null;
        try {
          mesh = meshMeasure(ix, e.k);
        } catch {
          mesh = null;
        }
        if (mesh) {
          const height = (mesh.zMax - mesh.zMin) * L;
          if (m.volume) volume = mesh.volume * L * L * L;
          if (e.cls === "walls" || e.cls === "curtain_walls") {
            area = mesh.side * L * L;
            if (height > 0) length = area / height;
          }
          else if (m.area === "plan") area = mesh.up * L * L;
          else if (m.area) area = (mesh.surface / 2) * L * L; // one face of a plate-like body
          if (m.length && (e.cls === "columns" || e.cls === "piles")) length = height;
          if (!m.area) area = 0;
          if (length || area || volume) {
            rec.estimated = true;
            bump("fromShape");
          }
        }
      }
    }
    if (e.cls === "walls") {
      if (!area) {
        if (volume && width >= 0.01 && width <= 1.5) {
          const h = volume / width / (length || 1);
          if (length && h >= 0.05 && h <= 30 && (!height || h <= height * 1.05)) { area = volume / width; bump("areaCalc"); }
        }
        if (!area && length && height) { area = length * height; bump("areaCalc"); }
      } else if (length && height && Math.abs(area - 2 * length * height) <= 0.05 * area && width && volume) {
        const r = volume / area / width;
        if (r >= 0.4 && r <= 0.6) { area /= 2; bump("twoFace"); }
      }
      const net = pickQuantity(e.q, "A", [/^netsidearea$/i]);
      const gross = pickQuantity(e.q, "A", [/^grosssidearea$/i]);
      if (net && gross && net > gross * 1.05 && net <= gross * 2.5) { area = width >= 0.01 ? volume / width || gross : gross; bump("netGross"); }
      // openings cut into the wall and a net face equal to the gross: the openings may not be deducted
      if (pierced.has(e.id) && net && gross && Math.abs(net - gross) <= gross * 0.005) bump("openDoubt");
      // no stored length: the face area over the height
      if (!length && area && height >= 0.05) {
        length = area / height;
        bump("lenFixed");
        rec.estimated = true;
      }
    }
    if (e.cls === "slabs" && !area) {
      const hollow = HOLLOW.test(`${e.name} ${e.typeName}`);
      if (hollow) bump("hollow");
      else if (volume && width >= 0.03 && width <= 1.5) { area = volume / width; bump("areaCalc"); rec.estimated = true; }
    }
    if (e.cls === "roofs") {
      const net = pickQuantity(e.q, "A", [/^netarea$/i]);
      const gross = pickQuantity(e.q, "A", [/^grossarea$/i]);
      const projected = pickQuantity(e.q, "A", [/projected/i]);
      const surface = net && gross ? (net <= gross * 1.05 ? net : gross) : net ?? gross ?? area;
      area = projected ?? surface;
      if (surface) rec.slope_m2 = ((rec.slope_m2 as number) ?? 0) + surface;
      if (!projected && surface) bump("roofSurfPlan");
    }
    if (e.cls === "coverings" && !area) {
      bump("noAreaCount");
      const t = ((rec.noAreaTypes as Record<string, number>) ??= Object.create(null));
      t[e.typeName] = (t[e.typeName] ?? 0) + 1;
    }
    if (!length && !area && !volume) {
      bump("noQty");
      unmeasuredBy.set(e.cls, (unmeasuredBy.get(e.cls) ?? 0) + 1);
    }
    if (m.area && !area && e.cls !== "coverings") bump("noArea");
    if (e.cls === "walls" || e.cls === "slabs") {
      const b = baseMissing.get(e.cls) ?? { n: 0, of: 0 };
      b.of++;
      if (!e.hasBase) b.n++;
      baseMissing.set(e.cls, b);
    }
    const weightQ = pickQuantity(e.q, "W", [/^netweight$/i, /^grossweight$/i, /weight/i]);
    if (weightQ) {
      if (!volume) bump("weightNoVol");
      else if (weightQ / volume < 100 || weightQ / volume > 9000) bump("weightBad");
      if (!volume || (weightQ / volume >= 100 && weightQ / volume <= 9000)) rec.weight_t = ((rec.weight_t as number) ?? 0) + weightQ / 1000;
    }
    const lone = alone.get(e.id);
    if (lone) {
      const t = ((rec[lone] as { count: number; area: number } | undefined) ??= { count: 0, area: 0 });
      t.count++;
      t.area = round2(t.area + area);
    }
    rec.length_m += length;
    rec.area_m2 += area;
    rec.volume_m3 += volume;
    const place = e.cls === "slabs" ? (["FLOOR", "ROOF", "BASESLAB", "LANDING"].includes(e.predefined) ? e.predefined : UNKNOWN)
      : extUniform || e.ext === null ? UNKNOWN : e.ext ? EXT : INT;
    if (["walls", "curtain_walls", "slabs"].includes(e.cls)) {
      const split = (rec.split ??= {});
      const s = (split[place] ??= { count: 0, length_m: 0, area_m2: 0, volume_m3: 0 });
      s.count++;
      s.length_m += length;
      s.area_m2 += area;
      s.volume_m3 += volume;
    }
    let lines = typeLines.get(e.cls);
    if (!lines) typeLines.set(e.cls, (lines = new Map()));
    let line = lines.get(e.typeName);
    if (!line) lines.set(e.typeName, (line = { name: e.typeName, count: 0, length_m: 0, area_m2: 0, volume_m3: 0 }));
    line.count++;
    line.length_m += length;
    line.area_m2 += area;
    line.volume_m3 += volume;
    if (width && !line.width_m) line.width_m = round2(width);
  }
  for (const rec of records.values()) {
    rec.length_m = round2(rec.length_m);
    rec.area_m2 = round2(rec.area_m2);
    rec.volume_m3 = round2(rec.volume_m3);
    if (rec.weight_t !== undefined) rec.weight_t = round2(rec.weight_t as number);
    if (rec.slope_m2 !== undefined) rec.slope_m2 = round2(rec.slope_m2 as number);
    for (const s of Object.values(rec.split ?? {})) {
      s.length_m = round2(s.length_m);
      s.area_m2 = round2(s.area_m2);
      s.volume_m3 = round2(s.volume_m3);
    }
    if (rec.split && Object.keys(rec.split).length === 1 && rec.split[UNKNOWN]) delete rec.split;
    const lines = [...(typeLines.get(rec.cls)?.values() ?? [])].sort((a, b) => b.count - a.count);
    rec.byType = lines.slice(0, 15).map((l) => ({ ...l, length_m: round2(l.length_m), area_m2: round2(l.area_m2), volume_m3: round2(l.volume_m3) }));
    if (lines.length > 15) rec.types = lines.length;
  }
  const result: QuantityResult = { elements: [...records.values()] };

  // Doors and windows by size and placement.
  const groups = new Map<string, Opening>();
  for (const [type, cls] of [["IFCDOOR", "door"], ["IFCWINDOW", "window"]] as const)
    for (const k of ix.byType.get(type) ?? []) {
      const a = argsOf(ix, k);
      const h = numOf(a[8]) * L, w = numOf(a[9]) * L;
      const size = w > 0 && h > 0 ? `${Math.round(w * 100)}x${Math.round(h * 100)}` : "?";
      const id = ix.ids[k];
      const probe: Element = { k, id, type, cls: "generic", typeName: "", name: "", predefined: "", ext: null, q: new Map(), bodyVol: 0, props: new Map(), hasBase: false };
      readSets(defsOf.get(id) ?? [], probe);
      const parent = parentOf.get(id);
      if (size === "?" && parent !== undefined && ix.types[ix.at(parent)] === "IFCCURTAINWALL") continue;
      const ext = extUniform || probe.ext === null ? UNKNOWN : probe.ext ? EXT : INT;
      const key = `${cls}|${size}|${ext}`;
      const g = groups.get(key);
      if (g) g.count++;
      else groups.set(key, { cls, size, count: 1, ext });
    }
  const openings = [...groups.values()].sort((a, b) => b.count - a.count);
  if (openings.length) result.openings = openings.slice(0, 40);
  if (openings.length > 40)
    result.openingsAll = { groups: openings.length, door: openings.filter((o) => o.cls === "door").reduce((s, o) => s + o.count, 0), window: openings.filter((o) => o.cls === "window").reduce((s, o) => s + o.count, 0) };

  // Spaces.
  measureSpaces(ix, L, storeyOf, (k, id) => {
    const probe: Element = { k, id, type: "IFCSPACE", cls: "generic", typeName: "", name: "", predefined: "", ext: null, q: new Map(), bodyVol: 0, props: new Map(), hasBase: false };
    readSets(defsOf.get(id) ?? [], probe);
    return probe;
  }, result);

  // Openings cut into elements and not filled by a door or window.
  const filled = new Set<number>();
  for (const k of ix.byType.get("IFCRELFILLSELEMENT") ?? []) filled.add(refOf(argsOf(ix, k)[4]));
  const voidGroups = new Map<string, { host: string; size: string; count: number }>();
  const kinds: Record<string, number> = Object.create(null);
  let voidCount = 0;
  for (const k of ix.byType.get("IFCRELVOIDSELEMENT") ?? []) {
    const a = argsOf(ix, k);
    const opening = refOf(a[5]);
    if (filled.has(opening)) continue;
    voidCount++;
    const hk = ix.at(refOf(a[4]));
    const host = hk >= 0 ? (CLASS_OF[ix.types[hk]]?.[0] ?? "generic") : "generic";
    const ok = ix.at(opening);
    const oa = ok >= 0 ? argsOf(ix, ok) : [];
    const kind = stringOf(oa[4]) || stringOf(oa[2]) || "Opening";
    kinds[kind] = (kinds[kind] ?? 0) + 1;
    const probe: Element = { k: ok, id: opening, type: "", cls: "generic", typeName: "", name: "", predefined: "", ext: null, q: new Map(), bodyVol: 0, props: new Map(), hasBase: false };
    readSets(defsOf.get(opening) ?? [], probe);
    const w = pickQuantity(probe.q, "L", [/^width$/i]), h = pickQuantity(probe.q, "L", [/^height$/i, /depth/i]);
    const size = w && h ? `${Math.round(w * 100)}x${Math.round(h * 100)}` : "?";
    const key = `${host}|${size}`;
    const g = voidGroups.get(key);
    if (g) g.count++;
    else voidGroups.set(key, { host, size, count: 1 });
  }
  if (voidCount) {
    const doorsWindows = (ix.byType.get("IFCDOOR")?.length ?? 0) + (ix.byType.get("IFCWINDOW")?.length ?? 0);
    result.voids = { count: voidCount, groups: [...voidGroups.values()].sort((a, b) => b.count - a.count).slice(0, 30), kinds, noisy: voidCount >= 300 && voidCount > 3 * doorsWindows };
  }

  // Parts of building elements.
  const partKs = ix.byType.get("IFCBUILDINGELEMENTPART") ?? [];
  if (partKs.length) {
    const lines = new Map<string, { parent: string; name: string; count: number; volume_m3: number }>();
    const pkinds: Record<string, number> = Object.create(null);
    let countOnly = 0, noVol = 0;
    const volumeOf = new Map(elements.map((e) => [e.id, pickQuantity(e.q, "V", VOLUME) ?? 0]));
    for (const k of partKs) {
      const a = argsOf(ix, k);
      const id = ix.ids[k];
      const probe: Element = { k, id, type: "", cls: "generic", typeName: "", name: "", predefined: "", ext: null, q: new Map(), bodyVol: 0, props: new Map(), hasBase: false };
      readSets(defsOf.get(id) ?? [], probe);
      const vol = pickQuantity(probe.q, "V", VOLUME) ?? 0;
      const parent = parentOf.get(id);
      const pk = parent !== undefined ? ix.at(parent) : -1;
      const parentCls = pk >= 0 ? (CLASS_OF[ix.types[pk]]?.[0] ?? "generic") : "generic";
      if (parent !== undefined && (volumeOf.get(parent) ?? 0) > 0) countOnly++;
      if (!vol) noVol++;
      const name = stringOf(a[4]) || (stringOf(a[2]) ?? "").replace(/:\d+$/, "") || "Part";
      pkinds[name] = (pkinds[name] ?? 0) + 1;
      const key = `${parentCls}|${name}`;
      const l = lines.get(key) ?? { parent: parentCls, name, count: 0, volume_m3: 0 };
      l.count++;
      l.volume_m3 += vol;
      lines.set(key, l);
    }
    result.parts = {
      count: partKs.length, countOnly, noVol, kinds: pkinds,
      lines: [...lines.values()].sort((a, b) => b.count - a.count).slice(0, 20).map((l) => ({ ...l, volume_m3: round2(l.volume_m3) })),
    };
  }
  const proxies = [...(ix.byType.get("IFCBUILDINGELEMENTPROXY") ?? []), ...(ix.byType.get("IFCELEMENTASSEMBLY") ?? [])];
  if (proxies.length) {
    const ukinds: Record<string, number> = Object.create(null);
    for (const k of proxies) {
      const a = argsOf(ix, k);
      const name = stringOf(a[4]) || (stringOf(a[2]) ?? "").replace(/:\d+$/, "") || ix.types[k];
      ukinds[name] = (ukinds[name] ?? 0) + 1;
    }
    result.unclassified = { count: proxies.length, types: Object.entries(ukinds).sort((a, b) => b[1] - a[1]).slice(0, 5).map(([n]) => n), kinds: ukinds };
  }
  const unmeasured = [...unmeasuredBy].map(([cls, count]) => ({ cls, count }));
  if (unmeasured.length) result.unmeasured = unmeasured;
  const partial = [...baseMissing].filter(([, b]) => b.n >= b.of * 0.1).map(([cls, b]) => ({ cls, n: b.n, of: b.of }));
  if (partial.length && partial.every((p) => p.n > p.of / 2)) result.noBaseQty = true;
  else if (partial.length) result.partBaseQty = partial;
  const author = authorOf(ix);
  if (author) result.author = author;
  if (extUniform) result.extUniform = true;
  if (u.massAssumed && elements.some((e) => [...e.q.values()].some((q) => q.kind === "W"))) result.massAssumed = true;
  return result.elements.length || result.spaces || result.openings ? result : null;
}
