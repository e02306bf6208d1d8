// The IFC reader: spaces with their stored areas, element counts, storeys and the extras.
import { argsOf, indexStep, numOf, refOf, refsOf, stringOf, type StepIndex } from "./step";
import { ifcUnits } from "./ifcUnits";
import { description } from "./sentence";
import type { IfcFacts, Level, Room } from "./facts";
import { round2 } from "./dxf";

let cache: { text: string; ix: StepIndex } | null = null;
export function stepIndex(text: string): StepIndex {
  if (cache && cache.text === text) return cache.ix;
  const ix = indexStep(text);
  cache = { text, ix };
  return ix;
}

// Rank of a quantity name as a space's floor area (lower wins); -1 when it is no floor area.
export function spaceAreaRank(name: string): number {
  const n = name.toLowerCase();
  if (n === "netfloorarea") return 0;
  if (n === "grossfloorarea") return 1;
  if (/floor\s*area/.test(n)) return 2;
  if (n === "area" || n === "netarea" || n === "grossarea") return 3;
  if (/area|fläche/.test(n) && !/surface|side|wall|ceiling|opening|outer|perimeter|section|footprint/.test(n)) return 4;
  return -1;
}

export const COUNTED_TYPES = [
  "IFCWALL", "IFCWALLSTANDARDCASE", "IFCDOOR", "IFCWINDOW", "IFCSLAB", "IFCCOLUMN", "IFCBEAM", "IFCSTAIR", "IFCSTAIRFLIGHT", "IFCRAILING",
  "IFCROOF", "IFCCOVERING", "IFCCURTAINWALL", "IFCPLATE", "IFCMEMBER", "IFCFOOTING", "IFCPILE", "IFCRAMP", "IFCSPACE", "IFCBUILDINGSTOREY",
  "IFCBUILDINGELEMENTPROXY", "IFCFURNISHINGELEMENT", "IFCFLOWTERMINAL", "IFCSANITARYTERMINAL", "IFCLIGHTFIXTURE", "IFCELECTRICAPPLIANCE",
  "IFCOUTLET", "IFCSWITCHINGDEVICE", "IFCPIPESEGMENT", "IFCDUCTSEGMENT", "IFCAIRTERMINAL", "IFCFIRESUPPRESSIONTERMINAL",
];

export interface IfcExtras {
  units?: "mm" | "cm" | "m";
  levels?: Level[];
  types?: { name: string; count: number }[];
  storeys?: number;
  stairs?: number;
  texts?: string[];
  ifc?: unknown;
  [more: string]: unknown;
}

const countOf = (ix: StepIndex, t: string) => ix.byType.get(t)?.length ?? 0;

export function ifcExtras(text: string): IfcExtras {
  const ix = stepIndex(text);
  const out: IfcExtras = {};
  const u = ifcUnits(ix);
  if (u.lengthName) out.units = u.lengthName;
  const types = COUNTED_TYPES.map((name) => ({ name, count: countOf(ix, name) })).filter((t) => t.count > 0).sort((a, b) => b.count - a.count);
  if (types.length) out.types = types.slice(0, 30);
  const storeys = ix.byType.get("IFCBUILDINGSTOREY") ?? [];
  if (storeys.length) {
    out.storeys = storeys.length;
    const levels = new Map<number, Level>();
    for (const k of storeys) {
      const a = argsOf(ix, k);
      const elev = numOf(a[a.length - 1]);
      if (!Number.isFinite(elev)) continue;
      const e = round2(elev * u.length);
      if (!levels.has(e)) levels.set(e, { name: (stringOf(a[2]) ?? "").slice(0, 40), elevation_m: e });
    }
    const list = [...levels.values()].sort((a, b) => a.elevation_m - b.elevation_m).slice(0, 30);
    if (list.length) out.levels = list;
  }
  const stairs = countOf(ix, "IFCSTAIR") + countOf(ix, "IFCSTAIRFLIGHT");
  if (stairs) out.stairs = stairs;
  const texts = new Map<string, number>();
  for (const k of ix.byType.get("IFCSPACE") ?? []) {
    const a = argsOf(ix, k);
    for (let i = 1; i < a.length; i++) {
      const s = stringOf(a[i]);
      if (!s || /^[0-9A-Za-z_$]{22}$/.test(s)) continue;
      const t = s.trim();
      if (t.length >= 2 && t.length <= 40 && /\p{L}.*\p{L}/u.test(t)) texts.set(t, (texts.get(t) ?? 0) + 1);
    }
  }
  if (texts.size) out.texts = [...texts].sort((a, b) => b[1] - a[1]).slice(0, 30).map(([t]) => t);
  return out;
}

// Second quoted string of an instance's arguments (the first is the identifier).
function secondString(args: string[]): string {
  let seen = 0;
  for (const a of args) {
    if (a[0] !== "'") continue;
    if (++seen === 2) return stringOf(a) ?? "";
  }
  return "";
}

export function ifc(text: string): IfcFacts {
  const ix = stepIndex(text);
  const u = ifcUnits(ix);
  const factor = u.areaMilli || (!u.hasAreaUnit && u.length === 0.001) ? 1e-6 : 1;
  const spaces = new Map<number, { name: string; area: number; rank: number }>();
  for (const k of ix.byType.get("IFCSPACE") ?? []) spaces.set(ix.ids[k], { name: secondString(argsOf(ix, k)), area: NaN, rank: 99 });
  // Each quantity set's best floor area; the value of a simple quantity is its fourth attribute in IFC2x3 and IFC4.
  const setArea = new Map<number, { area: number; rank: number }>();
  if (spaces.size)
    for (const k of ix.byType.get("IFCELEMENTQUANTITY") ?? []) {
      const a = argsOf(ix, k);
      let best: { area: number; rank: number } | null = null;
      for (const q of refsOf(a[5])) {
        const qk = ix.at(q);
        if (qk < 0 || ix.types[qk] !== "IFCQUANTITYAREA") continue;
        const qa = argsOf(ix, qk);
        const rank = spaceAreaRank(stringOf(qa[0]) ?? "");
        const v = numOf(qa[3]);
        if (rank < 0 || !Number.isFinite(v)) continue;
        if (!best || rank < best.rank) best = { area: v, rank };
      }
      if (best) setArea.set(ix.ids[k], best);
    }
  if (setArea.size)
    for (const k of ix.byType.get("IFCRELDEFINESBYPROPERTIES") ?? []) {
      const a = argsOf(ix, k);
      const set = setArea.get(refOf(a[a.length - 1]));
      if (!set) continue;
      for (const id of refsOf(a[4])) {
        const s = spaces.get(id);
        if (s && set.rank < s.rank) {
          s.area = round2(set.area * factor);
          s.rank = set.rank;
        }
      }
    }
  const rooms: Room[] = [...spaces.values()].filter((s) => Number.isFinite(s.area)).map((s) => ({ name: s.name, area: s.area }));
  rooms.sort((a, b) => b.area - a.area);
  const notes: string[] = [];
  if (spaces.size && !rooms.length) notes.push("الملف يحتوي غرفا بلا مساحات مخزنة.");
  const facts: IfcFacts = {
    kind: "ifc",
    doors: countOf(ix, "IFCDOOR"),
    windows: countOf(ix, "IFCWINDOW"),
    walls: countOf(ix, "IFCWALL") + countOf(ix, "IFCWALLSTANDARDCASE"),
    slabs: countOf(ix, "IFCSLAB"),
    columns: countOf(ix, "IFCCOLUMN"),
    beams: countOf(ix, "IFCBEAM"),
    spaces: spaces.size,
    rooms: rooms.slice(0, 40),
    roomsCount: rooms.length,
    roomsTotal: round2(rooms.reduce((a, r) => a + r.area, 0)),
    notes,
  };
  try {
    const x = ifcExtras(text);
    for (const k of ["units", "levels", "storeys", "stairs", "texts"] as const) if (x[k] !== undefined) (facts as Record<string, unknown>)[k] = x[k];
  } catch {
    // the counts and rooms stand without the extras
  }
  facts.description = description(facts);
  return facts;
}
