// Drawing-sheet types and floors: the classifier of a sheet by its title, the
// label shown for a sheet, the representative pages of a set and their floor numbers.

export const SHEET_TYPES = [
  "plan", "furniture", "ceiling", "flooring", "section", "elevation", "schedule", "detail",
  "site", "structural", "electrical", "plumbing", "hvac", "index", "render", "other",
] as const;
export type SheetType = (typeof SHEET_TYPES)[number];

export const SHEET_LABELS: Record<SheetType, string> = {
  plan: "مسقط معماري",
  furniture: "مخطط أثاث",
  ceiling: "مخطط أسقف",
  flooring: "مخطط أرضيات",
  section: "قطاع",
  elevation: "واجهة",
  schedule: "جداول",
  detail: "تفاصيل",
  site: "الموقع العام والسور",
  structural: "مخطط إنشائي",
  electrical: "مخطط كهرباء",
  plumbing: "مخطط صحي",
  hvac: "مخطط تكييف",
  index: "فهرس أو غلاف",
  render: "منظور ثلاثي الأبعاد أو صورة (لا مسقط)",
  other: "أخرى",
};

export const STRUCTURAL_KINDS = ["foundation", "columns", "grade_beams", "slab"] as const;
export type StructuralKind = (typeof STRUCTURAL_KINDS)[number];

export const STRUCTURAL_LABELS: Record<StructuralKind, string> = {
  foundation: "مخطط القواعد",
  columns: "مخطط الأعمدة",
  grade_beams: "مخطط الميدات",
  slab: "مخطط السقف",
};

const STRUCTURAL_LEAD = "إنشائي";

export const FLOORS = ["basement", "ground", "mezzanine", "first", "second", "third", "fourth", "typical", "roof", "annex"] as const;
export type Floor = (typeof FLOORS)[number];

export const FLOOR_LABELS: Record<Floor, string> = {
  basement: "القبو",
  ground: "الأرضي",
  mezzanine: "الميزانين",
  first: "الأول",
  second: "الثاني",
  third: "الثالث",
  fourth: "الرابع",
  typical: "متكرر",
  roof: "السطح",
  annex: "الملحق",
};

// Before a Latin word: not inside another Latin word.
const L = "(?<![a-z])";

const TYPE_PATTERNS: readonly [SheetType, RegExp][] = [
  ["index", new RegExp(`${L}drawings? index|${L}index of drawings|${L}list of drawings|${L}drawings? list|${L}cover sheet|فهرس|قائمة (?:ال)?(?:لوحات|مخططات)|غلاف`, "i")],
  ["flooring", new RegExp(`${L}flooring|${L}floor finish|${L}tiling|${L}paving|[أا]رضيات|تبليط`, "i")],
  ["ceiling", new RegExp(`${L}reflected ceiling|${L}r\\.?\\s?c\\.?\\s?p(?![a-z])|${L}suspended ceiling|${L}false ceiling|${L}gypsum ceiling|[أا]سقف مستعار|سقف مستعار|[أا]سقف معلق|سقف معلق|جبس`, "i")],
  ["electrical", new RegExp(`${L}electric|${L}lighting|${L}power|${L}sockets?(?![a-z])|${L}low current|${L}fire alarm|${L}cctv|كهرباء|كهربائ|[إا]نارة|[أا]فياش|تيار خفيف|[إا]نذار حريق|كاميرات`, "i")],
  ["plumbing", new RegExp(`${L}plumbing|${L}drainage|${L}water supply|${L}sanitary|${L}sewage|${L}fire (?:protection|fighting)|${L}firefighting|${L}sprinkler|${L}lpg|${L}gas piping|${L}(?:fp|dr|ws|pl)-|صحي|صرف|تغذية|مكافحة (?:ال)?حريق|رشاشات|غاز`, "i")],
  ["hvac", new RegExp(`${L}hvac|${L}air[- ]condition|${L}mechanical|${L}ducts?(?![a-z])|${L}ductwork|${L}ventilation|تكييف|ميكانيك|دكت|تهوية`, "i")],
  ["structural", new RegExp(`${L}foundations?(?![a-z])|${L}footings?(?![a-z])|${L}columns?(?![a-z])|${L}slabs?(?![a-z])|${L}beams?(?![a-z])|${L}reinforcement|${L}raft|${L}piles?(?![a-z])|${L}structural|[إا]نشائي|قواعد|[أا]ساسات|[أا]عمدة|بلاطة|بلاطات|ميدات|كمرات|جسور|تسليح|لبشة|خوازيق|سقف خرساني`, "i")],
  ["schedule", new RegExp(`${L}schedules?(?![a-z])|${L}area calculation|${L}areas? schedule|${L}doors? (?:and windows? )?details|${L}windows? details|جدول|جداول|حساب(?:ات)? (?:ال)?مساحات|تفاصيل (?:ال)?[أا]بواب|تفاصيل (?:ال)?نوافذ|تفاصيل (?:ال)?شبابيك`, "i")],
  ["furniture", new RegExp(`${L}furniture|${L}layout|[أا]ثاث|فرش`, "i")],
  ["section", new RegExp(`${L}sections?(?![a-z])|قطاع|مقطع`, "i")],
  ["elevation", new RegExp(`${L}elevations?(?![a-z])|${L}fa[çc]ade|واجه[ةه]`, "i")],
  ["site", new RegExp(`${L}site(?![a-z])|${L}fence|${L}boundary|${L}landscape|موقع عام|الموقع العام|سور|لاندسكيب`, "i")],
  ["detail", new RegExp(`${L}details?(?![a-z])|تفاصيل|تفصيل`, "i")],
  ["plan", new RegExp(`${L}floor plan|${L}plan(?![a-z])|مسقط|مخطط معماري|الدور|${L}ground floor|${L}first floor|${L}roof`, "i")],
];

const FLOOR_PATTERNS: readonly [Floor, RegExp][] = [
  ["basement", new RegExp(`${L}basement|${L}cellar|قبو|بدروم|سرداب`, "i")],
  ["mezzanine", new RegExp(`${L}mezzanine|ميزانين`, "i")],
  ["ground", new RegExp(`${L}ground|[أا]رضي(?!ات|ه|ة)`, "i")],
  ["first", new RegExp(`${L}first|${L}1st|الأول|الاول`, "i")],
  ["second", new RegExp(`${L}second|${L}2nd|الثاني`, "i")],
  ["third", new RegExp(`${L}third|${L}3rd|الثالث`, "i")],
  ["fourth", new RegExp(`${L}fourth|${L}4th|الرابع`, "i")],
  ["typical", new RegExp(`${L}typical|متكرر`, "i")],
  ["annex", new RegExp(`${L}annex|ملحق`, "i")],
  ["roof", new RegExp(`${L}roof|سطح`, "i")],
];

const NO_FLOOR: ReadonlySet<SheetType> = new Set(["index", "section", "elevation", "render", "site", "detail"]);
const FLOOR_PLAN_TYPES: ReadonlySet<SheetType> = new Set(["plan", "furniture", "ceiling", "flooring"]);

export interface SheetClass {
  type: SheetType;
  floor: Floor | null;
  label: "";
  auto: true;
}

/** The type and floor of a sheet from its title, or else from the start of its page text. */
export function classifySheet(title: string | null | undefined, fallback?: string | null): SheetClass {
  const t = (title ?? "").trim();
  const text = t || (fallback ?? "").slice(0, 400);
  const type = TYPE_PATTERNS.find(([, re]) => re.test(text))?.[0] ?? "other";
  const floor = NO_FLOOR.has(type) ? null : FLOOR_PATTERNS.find(([, re]) => re.test(text))?.[0] ?? null;
  return { type, floor, label: "", auto: true };
}

export interface Sheet {
  page: number;
  type: SheetType;
  floor?: Floor | null;
  label?: string;
  title?: string;
  zone?: string;
  sub?: StructuralKind | null;
  // The part of the page that holds the drawing, as page fractions.
  crop?: { x0: number; y0: number; x1: number; y1: number };
}

export function isFloorPlan(s: Pick<Sheet, "type" | "floor">): boolean {
  return FLOOR_PLAN_TYPES.has(s.type) && s.floor !== "roof";
}

function own<T>(table: Readonly<Record<string, T>>, key: unknown): T | undefined {
  return typeof key === "string" && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** The name a sheet is shown by (its fields may come from stored data of any shape). */
export function sheetLabel(s: Sheet): string {
  let name = typeof s.label === "string" ? s.label.trim() : "";
  const sub = s.type === "structural" ? own(STRUCTURAL_LABELS, s.sub) : undefined;
  if (!name) name = sub ? `${STRUCTURAL_LEAD}: ${sub}` : own(SHEET_LABELS, s.type) ?? SHEET_LABELS.other;
  const floor = own(FLOOR_LABELS, s.floor);
  if (floor) name += ` - ${floor}`;
  return s.zone ? `${s.zone}: ${name}` : name;
}

const NUMBERED_ELEVATION = /^\s*(?:elevation|واجه[ةه])\s*[-–:]?\s*\d+/i;
const DETAIL_LIKE = /detail|تفاصيل|تفصيل/i;
const LIGHTING = /lighting|[إا]نارة/i;

function elevationRank(s: Sheet): number {
  const title = s.title ?? "";
  if (NUMBERED_ELEVATION.test(title)) return 0;
  return DETAIL_LIKE.test(title) ? 2 : 1;
}

/** The pages that best show a drawing set, at most `max`, in page order. */
export function representativePages(sheets: readonly Sheet[], max = 4): number[] {
  const byPage = [...sheets].sort((a, b) => a.page - b.page);
  const of = (type: SheetType) => byPage.filter((s) => s.type === type);
  const plans = of("plan");
  const furniture = of("furniture");
  const ceilings = of("ceiling");
  const floorPlans = byPage.filter(isFloorPlan);
  const groupFloor = floorPlans[0]?.floor ?? null;
  const group = floorPlans.filter((s) => (s.floor ?? null) === groupFloor);
  const elevations = of("elevation")
    .map((s, i) => ({ s, i }))
    .sort((a, b) => elevationRank(a.s) - elevationRank(b.s) || a.i - b.i)
    .map((x) => x.s);
  const numbered = elevations.filter((s) => elevationRank(s) === 0);
  const sections = of("section");
  const electrical = of("electrical")
    .map((s, i) => ({ s, i }))
    .sort((a, b) => Number(!LIGHTING.test(a.s.title ?? "")) - Number(!LIGHTING.test(b.s.title ?? "")) || a.i - b.i)
    .map((x) => x.s);

  const order: (Sheet | undefined)[] = [
    furniture[0] ?? plans[0],
    group[0],
    ceilings[0],
    numbered[0] ?? elevations[0] ?? sections[0],
    ...electrical.slice(0, 2),
    ...group,
    ...ceilings,
    ...numbered.slice(0, 2),
    sections[0],
    elevations[0],
    ...plans,
    ...furniture,
    ...of("detail"),
  ];
  const chosen: number[] = [];
  for (const s of order) {
    if (!s || chosen.includes(s.page)) continue;
    chosen.push(s.page);
    if (chosen.length >= max) break;
  }
  return chosen.sort((a, b) => a - b);
}

/**
 * Floor numbers of chosen pages (page -> number) when none of them has a floor
 * and at least two are floor plans; otherwise empty.
 */
export function floorNumbering(chosen: readonly Sheet[]): Map<number, number> {
  const out = new Map<number, number>();
  if (chosen.some((s) => s.floor)) return out;
  const sorted = [...chosen].sort((a, b) => a.page - b.page);
  const total = sorted.filter(isFloorPlan).length;
  if (total < 2) return out;
  let seen = 0;
  for (const s of sorted) {
    if (isFloorPlan(s)) seen++;
    out.set(s.page, Math.min(Math.max(seen, 1), total));
  }
  return out;
}
