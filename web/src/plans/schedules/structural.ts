// Quantities that structural and MEP item descriptions carry in their words and sizes.
import { asciiDigits } from "./codes";

const N = "(\\d+(?:\\.\\d+)?)";
const BY = "\\s*[x×*]\\s*";
const norm = (s: string) => asciiDigits(String(s ?? ""));

// Sheet metal per metre of a duct "مجرى W×H" (mm).
export function ductPerimeter(desc: string): number | null {
  const d = norm(desc);
  if (!d.includes("مجرى")) return null;
  const m = new RegExp(`${N}${BY}${N}`, "i").exec(d);
  if (!m) return null;
  return Math.round((2 * (Number(m[1]) + Number(m[2]))) / 1000 * 1000) / 1000;
}

const BEAM_WORDS = ["ميدة", "ميده", "كمرة", "كمره", "جسر", "جدار خرساني", "حائط خرساني", "جدار استنادي", "حائط استنادي"];

export interface BeamForm { w: number; h: number; form: number }

// Width and height of a beam or wall (cm) and its formwork per metre: sides and bottom for beams, two sides otherwise.
export function beamForm(desc: string): BeamForm | null {
  const d = norm(desc);
  if (!BEAM_WORDS.some((w) => d.includes(w))) return null;
  const m = new RegExp(`${N}${BY}${N}`, "i").exec(d);
  if (!m) return null;
  const w = Number(m[1]) / 100, h = Number(m[2]) / 100;
  const beam = /كمر|جسر/.test(d);
  const form = beam ? w + 2 * h : 2 * h;
  return { w, h, form: Math.round(form * 1000) / 1000 };
}

export function facadeHeight(desc: string): number | null {
  const d = norm(desc);
  if (!/واجهة|كسوة|تكسية|درابزين زجاج/.test(d)) return null;
  const m = new RegExp(`ارتفاع\\s*${N}\\s*م(?![م\\u0621-\\u064a])`).exec(d);
  return m ? Number(m[1]) : null;
}

export interface SlabThickness { t: number; form: boolean }

export function slabThickness(desc: string): SlabThickness | null {
  const d = norm(desc);
  const raft = /لبشة|لبشه/.test(d);
  if (!raft && !/بلاطة|بلاطه|سقف خرساني/.test(d)) return null;
  const m = new RegExp(`${N}\\s*سم`).exec(d);
  if (!m) return null;
  return { t: Number(m[1]) / 100, form: !raft };
}

export type ElementClass = "footing" | "neck" | "column" | "pile" | "landing" | "stair" | "groundBeam" | "beam" | "retainingWall" | "concreteWall" | "raft" | "slab";

// Tested in this order, the Part's: a footing or neck named beside a column is the footing or the neck.
const CLASS_WORDS: [ElementClass, RegExp][] = [
  ["footing", /قاعد[ةه]|footing/i],
  ["neck", /رقب[ةه]|رقاب|neck/i],
  ["column", /عمود|أعمدة|اعمدة|column/i],
  ["pile", /خازوق|خوازيق|pile/i],
  ["landing", /بسطة|بسطه|landing/i],
  ["stair", /درج|سلالم|stair/i],
  ["groundBeam", /ميد[ةه]|ميدات|ground beam|tie beam/i],
  ["beam", /كمر[ةه]|كمرات|جسر|جسور|beam/i],
  ["retainingWall", /(جدار|حائط|جدران) استناد|retaining wall/i],
  ["concreteWall", /(جدار|حائط|جدران) خرسان|concrete wall|shear wall/i],
  ["raft", /لبش[ةه]|raft/i],
  ["slab", /بلاط[ةه]|بلاطات|سقف خرساني|slab/i],
];

export function elementClass(desc: string): ElementClass | null {
  const d = norm(desc);
  for (const [c, re] of CLASS_WORDS) if (re.test(d)) return c;
  return null;
}

// kg of rebar per m³ of concrete
export function rebarRatio(cls: ElementClass | null): number {
  switch (cls) {
    case "column": case "neck": return 180;
    case "beam": return 140;
    case "groundBeam": case "raft": return 110;
    case "footing": return 90;
    default: return 100;
  }
}

const MOUNTING: Record<string, number> = {
  S: 2.7, S2: 2.7, AC: 0.8, D: 2.7, TV: 2.7, SW: 1.8, WS: 1.2, DB: 1.5, MDB: 1.5, KWH: 1.5, MCP: 1.4, BL: 0.6, SB: 0.6, IC: 1.5, FACP: 1.5,
};

// The usual mounting height of an electrical device by its code, as the run down from the ceiling to it (m); other disciplines and codes have none.
export function mountingHeight(code: string, discipline: string | null): number {
  if (discipline !== "electrical") return 0;
  const m = new Map(Object.entries(MOUNTING));
  return m.get(String(code ?? "").trim().toUpperCase()) ?? 0;
}

export type ExcavationBasis = "volume" | "area" | "form";
export interface Footing { l: number; w: number; d: number }

// Excavation of a footing widened by the working margin on every side; lean concrete leaves out the footing itself.
export function footingExcavation(f: Footing, margin: number, basis: ExcavationBasis, opts: { depth?: number; lean?: boolean } = {}): number {
  const l = f.l + 2 * margin, w = f.w + 2 * margin;
  const d = opts.depth && opts.depth > 0 ? opts.depth : f.d;
  let v: number;
  if (basis === "area") v = l * w;
  else if (basis === "form") v = 2 * (l + w) * d;
  else v = l * w * d;
  if (opts.lean && basis === "volume") v -= f.l * f.w * f.d;
  return Math.round(Math.max(0, v) * 1000) / 1000;
}

// The group name of each class as derived lines name it: "اللبشة" for a raft, "البلاطات" for slabs.
const CLASS_NAMES: Record<ElementClass, string> = {
  footing: "القواعد", neck: "رقاب الأعمدة", column: "الأعمدة", pile: "الخوازيق", landing: "البسطات", stair: "الأدراج",
  groundBeam: "الميدات", beam: "الكمرات", retainingWall: "الجدران الاستنادية", concreteWall: "الجدران الخرسانية",
  raft: "اللبشة", slab: "البلاطات",
};

export type DerivedKind = "excavation" | "concrete" | "bottomForm" | "rebar" | "form" | "lean" | "backfill" | "coat";

// "لـ" before a name with the article: "الـ" becomes "لل" (حفر للقواعد)
export const withLam = (name: string) => (name.startsWith("ال") ? "لل" + name.slice(2) : "ل" + name);

/** The standard text of a derived line of an element class (or, without a class, of the description). */
export function derivedItemText(kind: DerivedKind, cls: ElementClass | null, desc: string): string {
  const name = cls ? CLASS_NAMES[cls] : String(desc ?? "").trim();
  switch (kind) {
    case "excavation": return "حفر " + withLam(name);
    case "concrete": return "خرسانة مسلحة " + withLam(name);
    case "bottomForm": return "شدة قاع " + name;
    case "rebar": return `حديد تسليح ${withLam(name)}، توريد وقص وتركيب`;
    case "form": return "شدة خشبية " + withLam(name);
    case "lean": return "خرسانة نظافة تحت " + name;
    case "backfill": return "ردم حول " + name;
    case "coat": return "عزل " + name;
  }
}
