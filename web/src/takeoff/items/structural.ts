// Structural elements: component sets of counted elements and the kind of work of each line, the
// reinforcement ratio by element, and section facts read from an item's name.
import type { Meas } from "../document";
import { isObj, kindOf, num, str } from "./quantity";
import type { Work } from "./rows";

const norm = (s: string) => s.replace(/ة(?=$|\s)/g, "ه");

/** Section data of typed elements; the structural helpers of the plans module fill it. */
export interface Section {
  /** Slab thickness in metres. */
  slab?: number;
  slabForm?: boolean;
  /** Beam width and depth in metres, and the formwork perimeter per metre. */
  beam?: { w: number; h: number; form: number };
  /** Steel weight in kg per metre and painted perimeter in metres. */
  steel?: { kgm: number; paint: number };
  /** Duct section perimeter in metres. */
  duct?: number;
}

const REBAR_RATIOS: readonly [RegExp, number][] = [
  [/عمود|رقبة|رقبه/, 180],
  [/كمرة|كمره|جسر/, 140],
  [/ميدة|ميده|لبشة|لبشه/, 110],
  [/قاعدة|قاعده/, 90],
];

/** Kilograms of steel per m³ of concrete: typed, else by the item's name; 0 gives no row. */
export function rebarRatio(m: Meas): number {
  const typed = num(m.rebar);
  if (typed !== null && typed >= 0) return typed;
  const name = str(m.name);
  for (const [re, k] of REBAR_RATIOS) if (re.test(name)) return k;
  return 100;
}

const EXC_NAME = /حفر|excavat/i;

export interface Component { name: string; basis: string; add: number; exc: boolean; k: string }

export function componentsOf(size: Record<string, unknown>): Component[] {
  if (!Array.isArray(size.items)) return [];
  const out: Component[] = [];
  size.items.forEach((c, i) => {
    if (!isObj(c)) return;
    const name = str(c.name);
    const basis = str(c.basis) || "vol";
    out.push({ name, basis, add: num(c.add) ?? 0, exc: c.exc === true || EXC_NAME.test(name), k: str(c.k) || String(i) });
  });
  return out;
}

// The kind of work decides the standard description rows merge by: two works never share one.
export function workOfComponent(c: Component): Work {
  if (c.exc) return "exc";
  if (c.basis === "fill") return "fill";
  if (/نظافة|blind/i.test(c.name)) return "blind";
  if (/عزل|دهان|coat|bitum|insul/i.test(c.name)) return "coat";
  if (c.basis === "vol") return "conc";
  if (/شد[ةه]|form/i.test(c.name) || c.basis === "perim") return "form";
  return "comp";
}

const CM_PAIR = /(\d+(?:\.\d+)?)\s*[×xX*]\s*(\d+(?:\.\d+)?)/;

/**
 * Section facts read from the item's name where no structural helper knows the element: a slab's
 * thickness in cm, a beam's width × depth in cm, a duct's width × height in mm.
 */
export function sectionFromName(m: Meas): Section | null {
  const name = str(m.name);
  const n = norm(name);
  if (kindOf(m) === "area" && /بلاطه|سقف خرساني/.test(n)) {
    const t = /(\d+(?:\.\d+)?)\s*سم/.exec(name);
    if (t) return { slab: Number(t[1]) / 100, slabForm: true };
  }
  if (kindOf(m) === "length" && /كمره|جسر|ميده/.test(n)) {
    const s = CM_PAIR.exec(name);
    if (s) {
      const w = Number(s[1]) / 100, h = Number(s[2]) / 100;
      if (w > 0 && h > 0 && w < 5 && h < 5) return { beam: { w, h, form: w + 2 * h } };
    }
  }
  if (kindOf(m) === "length" && /مجرى|duct/i.test(name)) {
    const s = CM_PAIR.exec(name);
    if (s && /مم|mm/i.test(name)) {
      const w = Number(s[1]) / 1000, h = Number(s[2]) / 1000;
      if (w > 0 && h > 0) return { duct: 2 * (w + h) };
    }
  }
  return null;
}
