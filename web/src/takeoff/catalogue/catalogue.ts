// The ribbon's trade elements per discipline: what each measures, the names and codes it gives new
// items, the layer names that belong to each discipline, the floor names and the second billed
// quantity some elements add. Item names are bill texts and stay as written.
import type { Meas } from "../document";
import { mountingHeight } from "../../plans/schedules";

export type DisciplineId = "arch" | "struct" | "steel" | "elec" | "mech" | "fire" | "plumb" | "site" | "roads";
export type Mode = "pt" | "area" | "length" | "cable";

export interface Discipline { id: DisciplineId; label: string; div: string; trades: string[]; layer: RegExp }
export interface ReadyItem { name: string; code?: string; size?: string }
export interface Element {
  id: string;
  icon?: string;
  label: string;
  mode: Mode;
  div?: string;
  base?: string;
  tip?: string;
  items: ReadyItem[];
  any?: boolean;
  disc: DisciplineId;
  /** The description its new items take (the user's own elements). */
  desc?: string;
}

const re = (s: string) => new RegExp(s, "iu");

export const DISCIPLINES: readonly Discipline[] = [
  { id: "arch", label: "معماري", div: "architectural", trades: ["architectural", "finishes"], layer: re("^(a|i|id)[-_ ]|wall|door|wind|glaz|flor|floor|furn|ceil|stair|جدار|حوائط|باب|ابواب|أبواب|شباك|نافذ|اثاث|أثاث|ارضي|أرضي|سقف|درج") },
  { id: "struct", label: "إنشائي", div: "structural", trades: ["structural", "concrete"], layer: re("^s[-_ ]|col|beam|slab|found|footing|pile|rebar|عمود|اعمدة|أعمدة|كمر|قواعد|قاعدة|خرسان") },
  { id: "steel", label: "حديد إنشائي", div: "structural", trades: ["structural"], layer: re("^s[-_ ]?(stl|steel)|steel|stl|purlin|brac|معدني|حديد إنشائي|مداد") },
  { id: "elec", label: "كهرباء", div: "electrical", trades: ["electrical"], layer: re("^e[-_ ]|elec|lite|light|lght|powr|power|lowv|panel|cable|كهرب|انار|إنار|افياش|أفياش") },
  { id: "mech", label: "تكييف", div: "mechanical", trades: ["mechanical"], layer: re("^m[-_ ]|hvac|duct|mech|ac[-_ ]|تكييف|مجار|مجرى") },
  { id: "fire", label: "حريق", div: "mechanical", trades: ["mechanical"], layer: re("^(f|fp)[-_ ]|fire|sprink|fp[-_]|حريق|رشاش|إطفاء|اطفاء") },
  { id: "plumb", label: "صحي", div: "mechanical", trades: ["plumbing"], layer: re("^p[-_ ]|plumb|sanr|sanit|drain|domw|water|pipe|صحي|صرف|تغذية|مواسير") },
  { id: "site", label: "أعمال الموقع", div: "site", trades: ["site", "landscape"], layer: re("^(l|ls)[-_ ]|landsc|site|pav|interlock|curb|kerb|plant|tree|palm|grass|irrig|fence|pool|garden|زراع|رصف|بردور|سور|شجر|نخيل|نجيل|حديق|مسبح") },
  { id: "roads", label: "طرق", div: "site", trades: ["roads"], layer: re("^(c|cv)[-_ ]|road|asph|pave|curb|kerb|mark|sign|storm|manhole|street|lane|طرق|طريق|اسفلت|أسفلت|رصيف|أرصفة|مناهل|تصريف") },
];

/** Disciplines whose elements show only when that discipline is chosen. */
export const OWN_RIBBON: ReadonlySet<DisciplineId> = new Set(["site", "roads", "steel"]);

// Quantity sets of counted structural elements (each line a derived row of the item).
export const FOOTING_SET = {
  items: [
    { name: "خرسانة", basis: "vol" },
    { name: "حفر", basis: "vol", add: 0.3, exc: true },
    { name: "شدة خشبية", basis: "perim" },
    { name: "خرسانة نظافة", basis: "area", add: 0.1 },
    { name: "ردم", basis: "fill" },
    { name: "عزل بيتوميني", basis: "perimBottom" },
  ],
} as const;
export const COLUMN_SET = { items: [{ name: "خرسانة", basis: "vol" }, { name: "شدة خشبية", basis: "perim" }] } as const;
export const PILE_SET = { items: [{ name: "خرسانة", basis: "vol" }] } as const;

const sized = (name: string, code: string, size: string): ReadyItem => ({ name, code, size });
const n = (name: string, code?: string): ReadyItem => (code ? { name, code } : { name });

export const ELEMENTS: readonly Element[] = [
  // Architectural
  { disc: "arch", id: "door", icon: "doorPlan", label: "أبواب", mode: "pt", items: [n("باب خشب داخلي 90×210 سم", "D1"), n("باب خشب رئيسي 120×240 سم", "D2"), n("باب حديد 100×220 سم", "D3"), n("باب ألمنيوم 90×210 سم", "D4"), n("باب حمام 80×210 سم", "D5")] },
  { disc: "arch", id: "window", icon: "windowPlan", label: "نوافذ", mode: "pt", items: [n("نافذة 120×120 سم", "W1"), n("نافذة 150×150 سم", "W2"), n("نافذة 60×60 سم", "W3"), n("نافذة 200×150 سم", "W4"), n("واجهة زجاج"), n("شباك تهوية")] },
  { disc: "arch", id: "floor", label: "أرضيات", mode: "area", div: "finishes", base: "أرضيات", items: [n("بلاط بورسلان"), n("بلاط سيراميك"), n("رخام"), n("جرانيت"), n("باركيه")] },
  { disc: "arch", id: "clad", icon: "cladding", label: "كسوة جدران", mode: "area", div: "finishes", base: "كسوة جدران", items: [n("حجر طبيعي"), n("رخام"), n("GRC"), n("سيراميك جدران"), n("ألواح ألمنيوم"), n("خشب")] },
  { disc: "arch", id: "paint", icon: "roller", label: "دهانات", mode: "area", div: "finishes", items: [n("دهان بلاستيك"), n("دهان زيتي"), n("دهان خارجي"), n("دهان إيبوكسي")] },
  { disc: "arch", id: "stairs", icon: "stairs", label: "درج", mode: "pt", div: "finishes", base: "درج", items: [n("قلبة درج رخام", "ST"), n("قلبة درج جرانيت", "ST"), n("قلبة درج بورسلان", "ST")] },
  { disc: "arch", id: "railing", label: "درابزين", mode: "length", items: [n("درابزين ستانلس"), n("درابزين حديد"), n("درابزين زجاج")] },
  { disc: "arch", id: "furn", label: "أثاث", mode: "pt", base: "أثاث", items: [n("كرسي اجتماعات"), n("طاولة طعام"), n("كنبة"), n("سرير"), n("مكتب")] },
  { disc: "arch", id: "other", label: "بند حر", mode: "area", items: [], any: true },
  // Structural
  { disc: "struct", id: "footcol", label: "قواعد وأعمدة", mode: "pt", items: [sized("قاعدة F1", "F1", "footing"), sized("قاعدة F2", "F2", "footing"), sized("قاعدة F3", "F3", "footing"), sized("عمود C1", "C1", "column"), sized("عمود C2", "C2", "column"), sized("رقبة عمود", "NC", "column"), sized("خازوق", "P", "pile")] },
  { disc: "struct", id: "frame", label: "كمرات وميدات", mode: "cable", items: [n("كمرة 30×60 سم"), n("كمرة 25×50 سم"), n("ميدة 30×60 سم"), n("ميدة 40×70 سم")] },
  { disc: "struct", id: "slab", label: "بلاطات وجدران", mode: "area", items: [n("بلاطة مسطحة 30 سم"), n("بلاطة مصمتة 20 سم"), n("بلاطة هوردي 30 سم"), n("جدار خرساني 25×300 سم"), n("لبشة 80 سم")] },
  // Steel
  { disc: "steel", id: "member", label: "قطاعات حديد", mode: "length", items: [n("IPE 300"), n("IPE 200"), n("HEA 200"), n("HEB 300"), n("SHS 150×150×6"), n("RHS 200×100×6")] },
  { disc: "steel", id: "brace", label: "تقاطيع وزوايا", mode: "length", items: [n("زاوية L 80×80×8"), n("زاوية L 100×100×10")] },
  { disc: "steel", id: "bplate", label: "ألواح قواعد", mode: "pt", items: [n("لوح قاعدة BP1", "BP1"), n("لوح قاعدة BP2", "BP2"), n("مسامير تثبيت", "AB")] },
  { disc: "steel", id: "deck", label: "صاج أسقف", mode: "area", items: [n("صاج معرّج 0.9 مم"), n("صاج معرّج 1.2 مم")] },
  // Electrical
  { disc: "elec", id: "light", label: "نقاط كهرباء", mode: "pt", items: [n("نقطة إنارة", "L"), n("إنارة طوارئ", "EL"), n("مفتاح إنارة", "SW"), n("فيش كهرباء", "S"), n("فيش مكيف 20 أمبير", "AC"), n("نقطة بيانات", "D"), n("نقطة تلفزيون", "TV"), n("كاشف دخان", "SD"), n("كاميرا مراقبة", "CAM"), n("لوحة توزيع", "DB")] },
  { disc: "elec", id: "device", label: "إنذار الحريق", mode: "pt", items: [n("كاشف دخان", "SD"), n("كاشف حرارة", "HD"), n("جرس إنذار", "BL"), n("جرس بإضاءة", "SB"), n("لوحة إنذار حريق")] },
  { disc: "elec", id: "lowc", icon: "lowCurrent", label: "تيار خفيف", mode: "pt", items: [n("نقطة تلفزيون", "TV"), n("نقطة واي فاي", "AP"), n("إنتركم", "IC"), n("سماعة", "SPK")] },
  { disc: "elec", id: "earth", label: "تأريض", mode: "pt", items: [n("حفرة تأريض", "ER"), n("مانعة صواعق", "LP"), n("قضيب تأريض", "EB")] },
  { disc: "elec", id: "panel", label: "لوحات", mode: "pt", items: [n("لوحة توزيع", "DB"), n("لوحة رئيسية", "MDB")] },
  { disc: "elec", id: "cable", icon: "cable", label: "كابلات", mode: "cable", items: [n("كابل 3×4 مم²"), n("كابل 3×6 مم²"), n("كابل 4×10 مم²"), n("كابل 4×16 مم²"), n("ماسورة كهرباء 25 مم")] },
  { disc: "elec", id: "tray", label: "حوامل كابلات", mode: "length", items: [n("حامل كابلات 200 مم"), n("حامل كابلات 300 مم")] },
  // Air conditioning
  { disc: "mech", id: "acunit", label: "وحدات تكييف", mode: "pt", items: [n("وحدة سبليت جدارية", "SP"), n("وحدة مخفية", "DU"), n("وحدة كاسيت", "CS"), n("وحدة خارجية", "CU"), n("وحدة ملف مروحة", "FCU"), n("فتحة تغذية", "SD"), n("فتحة راجع", "RG"), n("شفاط", "EF"), n("ثرموستات", "TH")] },
  { disc: "mech", id: "diffuser", icon: "diffuserS", label: "مخارج هواء", mode: "pt", base: "مخارج هواء", items: [n("فتحة تغذية", "SD"), n("فتحة راجع", "RG")] },
  { disc: "mech", id: "duct", label: "مجاري هواء", mode: "length", items: [n("مجرى هواء 300×200 مم"), n("مجرى هواء 500×300 مم"), n("مواسير نحاس 1/4 + 3/8 بوصة"), n("مواسير نحاس 3/8 + 5/8 بوصة")] },
  { disc: "mech", id: "pipe", label: "مواسير تكييف", mode: "length", items: [n("ماسورة تصريف تكييف 32 مم"), n("ماسورة مياه مبردة 100 مم")] },
  // Fire fighting
  { disc: "fire", id: "fpipe", icon: "firePipeS", label: "مواسير الإطفاء", mode: "length", items: [n("ماسورة حريق 25 مم"), n("ماسورة حريق 50 مم"), n("ماسورة حريق 100 مم")] },
  { disc: "fire", id: "sprink", label: "رشاشات وطفايات", mode: "pt", items: [n("رشاش معلق", "SP"), n("رشاش قائم", "SU"), n("رشاش جداري", "SW"), n("رشاش مخفي", "SC"), n("طفاية بودرة 6 كجم", "FE"), n("طفاية ثاني أكسيد الكربون", "CO2"), n("صندوق خرطوم حريق", "FH")] },
  { disc: "fire", id: "pump", label: "مضخات وخزانات", mode: "pt", items: [n("مضخة حريق", "FP"), n("مضخة جوكي", "JP"), n("خزان حريق", "FT")] },
  // Plumbing
  { disc: "plumb", id: "fixture", label: "أدوات صحية", mode: "pt", items: [n("مرحاض", "WC"), n("مغسلة", "WB"), n("حوض مطبخ", "KS"), n("بيديه", "BS"), n("دش", "SH"), n("بانيو", "BT"), n("سخان", "WH"), n("غسالة", "WM"), n("صفاية أرضية", "FD"), n("غرفة تفتيش", "MH")] },
  { disc: "plumb", id: "supply", icon: "supply", label: "تغذية", mode: "length", items: [n("ماسورة تغذية PPR 20 مم"), n("ماسورة تغذية PPR 25 مم"), n("ماسورة تغذية PPR 50 مم")] },
  { disc: "plumb", id: "drain", label: "صرف", mode: "length", items: [n("ماسورة صرف UPVC 110 مم"), n("ماسورة صرف UPVC 50 مم"), n("ماسورة أمطار UPVC 110 مم")] },
  { disc: "plumb", id: "tank", label: "خزانات", mode: "pt", items: [n("خزان مياه علوي"), n("خزان مياه أرضي")] },
  { disc: "plumb", id: "fdrain", label: "صفايات وتفتيش", mode: "pt", items: [n("صفاية أرضية", "FD"), n("غرفة تفتيش", "MH")] },
  // Site works
  { disc: "site", id: "scurb", icon: "curb", label: "بردورات", mode: "cable", items: [n("بردور خرساني"), n("بردور حدائق")] },
  { disc: "site", id: "splant", label: "تنسيق حدائق", mode: "area", items: [n("نجيل صناعي"), n("تربة زراعية"), n("نجيل طبيعي")] },
  { disc: "site", id: "stree", label: "أشجار ونخيل", mode: "pt", items: [n("شجرة ظل"), n("شجيرات"), n("نخلة")] },
  { disc: "site", id: "sirrig", label: "ري", mode: "length", items: [n("خط ري بالتنقيط"), n("خط ري رئيسي")] },
  { disc: "site", id: "sfence", icon: "fence", label: "أسوار", mode: "length", items: [n("سور بلوك"), n("سور شبك")] },
  { disc: "site", id: "sgate", label: "بوابات", mode: "pt", items: [n("بوابة أفراد"), n("بوابة سيارات")] },
  { disc: "site", id: "slight", icon: "gardenLight", label: "إنارة خارجية", mode: "pt", items: [n("عمود إنارة حدائق"), n("كشاف أرضي")] },
  { disc: "site", id: "spool", icon: "pool", label: "مسابح ونوافير", mode: "pt", base: "مسابح ونوافير", items: [n("مسبح"), n("نافورة")] },
  { disc: "site", id: "sshade", label: "مظلات وأثاث خارجي", mode: "pt", items: [n("ألعاب أطفال"), n("مظلة سيارات"), n("جلسة خارجية")] },
  { disc: "site", id: "searth", label: "حفر وردم", mode: "area", base: "حفر وردم", items: [n("حفر"), n("ردم")] },
  { disc: "site", id: "sexc", label: "حفر الموقع", mode: "area", items: [n("حفر عام للموقع")] },
  // Roads
  { disc: "roads", id: "rwalk", icon: "sidewalk", label: "أرصفة", mode: "area", items: [n("رصيف إنترلوك"), n("رصيف خرساني")] },
  { disc: "roads", id: "rcurb", label: "بردورات الطرق", mode: "length", items: [n("بردور طرق")] },
  { disc: "roads", id: "rmark", label: "دهانات وعلامات أرضية", mode: "length", items: [n("خط حافة"), n("خط متقطع"), n("ممر مشاة")] },
  { disc: "roads", id: "rsign", label: "لوحات مرورية", mode: "pt", items: [n("لوحة قف"), n("لوحة تحذيرية")] },
  { disc: "roads", id: "rlight", label: "أعمدة إنارة", mode: "pt", items: [n("عمود إنارة طرق")] },
  { disc: "roads", id: "rstorm", label: "تصريف أمطار", mode: "length", items: [n("ماسورة تصريف أمطار"), n("قناة مكشوفة")] },
  { disc: "roads", id: "rmh", icon: "manhole", label: "غرف تفتيش ومناهل", mode: "pt", base: "غرف تفتيش ومناهل", items: [n("غرفة تفتيش"), n("منهل صرف")] },
  { disc: "roads", id: "rutil", icon: "utility", label: "شبكات مرافق", mode: "length", base: "شبكات مرافق", items: [n("شبكة مياه"), n("شبكة صرف")] },
  { disc: "roads", id: "rasph", label: "أسفلت", mode: "area", items: [n("طريق أسفلت")] },
  { disc: "roads", id: "rearth", label: "أعمال ترابية للطرق", mode: "area", items: [n("حفر وتسوية"), n("طبقة أساس")] },
];

export const FLOOR_NAMES: readonly string[] = ["قبو", "أرضي", "أول", "ثاني", "ثالث", "رابع", "خامس", "سادس", "سطح", "ملحق علوي"];

export const DEFAULT_OPENING = { window: { w: 120, h: 150 }, door: { w: 90, h: 210 } } as const;

export interface SecondBill { from: "count" | "length" | "area"; to: "vol" | "area" | "length"; param: "h" | "w" | "l" }

export const SECOND_BILL: ReadonlyMap<string, SecondBill> = new Map<string, SecondBill>([
  ...["sexc", "searth", "rearth", "splant"].map((id) => [id, { from: "area", to: "vol", param: "h" }] as const),
  ...["paint", "clad", "sfence", "other"].map((id) => [id, { from: "length", to: "area", param: "w" }] as const),
  ...["light", "device", "lowc"].map((id) => [id, { from: "count", to: "length", param: "l" }] as const),
]);

export const CABLE_HINT = "متوسط طول الكابل أو الماسورة من اللوحة إلى النقطة، فيخرج سطر ثانٍ بالمتر الطولي (العدد × الطول). النزلة الرأسية تُحسب وحدها في البطاقة.";
export const COUNT_HINT = "اختر طريقة العدّ وانقر كل واحد على المخطط، ثم اكتب نوعه في وصف البطاقة أو اختره من المقترحات (فيأخذ كوده). انقر عنصراً معدوداً لتحذفه.";

export const DISC_KEY = "brs-tk-disc";
export const LIST_DISC_KEY = "brs-tk-listdisc";

export function readDiscipline(stored: string | null): DisciplineId {
  return DISCIPLINES.some((d) => d.id === stored) ? (stored as DisciplineId) : "arch";
}

/** The list shows only the current discipline unless the user turned that off. */
export const readListByDiscipline = (stored: string | null): boolean => stored !== "0";

export function disciplineOfLayer(layer: string): DisciplineId | null {
  // Steel before structural: its layers also match the structural pattern.
  const order: DisciplineId[] = ["steel", "struct", "arch", "elec", "mech", "fire", "plumb", "roads", "site"];
  for (const id of order) if (DISCIPLINES.find((d) => d.id === id)!.layer.test(layer)) return id;
  return null;
}

export const elementById = (id: unknown): Element | undefined => ELEMENTS.find((e) => e.id === id);
export const elementsOf = (disc: DisciplineId): Element[] => ELEMENTS.filter((e) => e.disc === disc);

export type Tool = "polygon" | "rect" | "circle" | "picklines" | "pick" | "room" | "sized" | "count" | "similar" | "line";

export function toolsFor(mode: Mode): Tool[] {
  if (mode === "area") return ["polygon", "rect", "circle", "picklines", "pick", "room"];
  if (mode === "cable") return ["sized", "pick"];
  if (mode === "pt") return ["count", "similar", "pick"];
  return ["line", "pick"];
}

export const kindOfMode = (mode: Mode): "count" | "length" | "area" => (mode === "pt" ? "count" : mode === "area" ? "area" : "length");

/** The element of an item: its `el`, else the element one of whose ready names it carries. */
export function elementOfItem(m: Meas): Element | undefined {
  const own = elementById(m.el);
  if (own) return own;
  const name = typeof m.name === "string" ? m.name.trim() : "";
  return name ? ELEMENTS.find((e) => e.items.some((i) => i.name === name)) : undefined;
}

/** Whether an item belongs to the discipline (free items belong to every one). */
export function inDiscipline(m: Meas, disc: DisciplineId): boolean {
  const el = elementOfItem(m);
  return !el || el.any === true || el.disc === disc;
}

const DOOR_WINDOW = new Set(["door", "window"]);

/** Quantity type recognised from a base or name. */
export function quantityTypeOf(el: Element, name: string): string | undefined {
  if (DOOR_WINDOW.has(el.id)) return "dw";
  if (el.id === "stairs" || /درج/.test(name)) return "stair";
  return undefined;
}

export interface NewItemInput {
  element: Element;
  /** The name typed or chosen for the element. */
  name?: string;
  chosen?: ReadyItem;
  id: string;
  color: string;
  cur?: { b?: unknown; f?: unknown } | null;
}

/** The fields of a new item made while an element is active. */
export function newItemFor(input: NewItemInput): Meas {
  const { element: el, chosen } = input;
  const disc = DISCIPLINES.find((d) => d.id === el.disc)!;
  const name = (input.name?.trim() || el.base || el.items[0]?.name || el.label).slice(0, 120);
  const m: Meas = { id: input.id, name, kind: kindOfMode(el.mode), el: el.id, division: el.div ?? disc.div, color: input.color };
  const ready = chosen ?? (el.base && el.mode === "pt" ? el.items.find((i) => i.name === input.name?.trim()) : undefined);
  if (ready) {
    m.desc = ready.name;
    if (ready.code) m.code = ready.code;
  } else if (el.desc) m.desc = el.desc;
  // An electrical point runs down from the ceiling to its device: the usual drop of its code.
  if (disc.id === "elec" && m.kind === "count" && typeof m.code === "string") {
    const drop = mountingHeight(m.code, "electrical");
    if (drop > 0) m.drop = drop;
  }
  const qt = quantityTypeOf(el, name);
  if (qt) m.qt = qt;
  if (el.id === "door" || el.id === "window") m.tv = { ...DEFAULT_OPENING[el.id] };
  if (ready?.size === "footing") m.size = { l: 0, w: 0, d: 0, items: FOOTING_SET.items.map((x) => ({ ...x })) };
  if (ready?.size === "column") m.size = { l: 0, w: 0, d: 0, items: COLUMN_SET.items.map((x) => ({ ...x })) };
  if (ready?.size === "pile") m.size = { l: 0, w: 0, d: 0, items: PILE_SET.items.map((x) => ({ ...x })) };
  const b = typeof input.cur?.b === "string" ? input.cur.b : "", f = typeof input.cur?.f === "string" ? input.cur.f : "";
  if (b) m.bldg = b;
  if (f) m.floor = f;
  return m;
}

/**
 * The item that measuring with the element adds to: the selected item when it qualifies, else the
 * most recent qualifying item on the current building and floor; null starts a new item.
 */
export function itemToAddTo(meas: readonly Meas[], el: Element, name: string, opts: { selected?: string; chosen?: ReadyItem; cur?: { b?: unknown; f?: unknown } | null; forceNew?: boolean }): Meas | null {
  if (opts.forceNew) return null;
  const kind = kindOfMode(el.mode);
  const want = name.trim();
  const qualifies = (m: Meas) => {
    if (m.kind !== kind || (typeof m.name === "string" ? m.name.trim() : "") !== want) return false;
    if (m.wall !== undefined || m.pending === true || m.derive !== undefined) return false;
    if (el.base && el.mode === "pt" && opts.chosen) {
      if (opts.chosen.code) return m.code === opts.chosen.code;
      return m.desc === opts.chosen.name;
    }
    return true;
  };
  const sel = meas.find((m) => m.id === opts.selected);
  if (sel && qualifies(sel)) return sel;
  const b = typeof opts.cur?.b === "string" ? opts.cur.b : "", f = typeof opts.cur?.f === "string" ? opts.cur.f : "";
  for (let i = meas.length - 1; i >= 0; i--) {
    const m = meas[i]!;
    if (qualifies(m) && (typeof m.bldg === "string" ? m.bldg : "") === b && (typeof m.floor === "string" ? m.floor : "") === f) return m;
  }
  return null;
}

/** Gives a new item the element's second billed quantity once its parameter has been typed. */
export function withSecondBill(m: Meas, typed: number | null): Meas {
  const conv = SECOND_BILL.get(typeof m.el === "string" ? m.el : "");
  if (!conv || typed === null || !(typed > 0) || !Number.isFinite(typed)) return m;
  if (m.kind !== conv.from || m.derive !== undefined || m.pending === true || m.bill !== undefined || m.bill2 !== undefined || m.pc !== undefined) return m;
  return { ...m, bill2: conv.to, pc: { [conv.param]: typed } };
}
