// The discipline and kind of a drawing from its file name, its code and its folder. Nothing is
// opened: a name says "A-101 ground floor plan" far more often than a title block needs reading.
import { classifySheet } from "../../analysis/model/sheets";
import { asciiDigits } from "../../data/text";

export type Discipline = "arch" | "struct" | "elec" | "mech" | "plumb" | "fire" | "elv" | "land" | "civil" | "unknown";
export type Kind = "plan" | "ceiling" | "section" | "elevation" | "detail" | "schedule" | "site" | "other";
export type Source = "code" | "bare" | "words" | "learned" | "folder" | "kind" | "folder-majority" | "title";
export type Level = "look" | "likely" | "sure";

/** The kind serving the finishing trades and the 6 series of architectural sheets. */
export const FURTHER_KIND: Kind = "other";

export interface Classification {
  discipline: Discipline;
  kind: Kind;
  confidence: number;
  src: Source;
  review: boolean;
  code?: string;
  unk?: string;
}

const PREFIXES: Record<string, Discipline> = {};
const prefixes = (d: Discipline, list: string) => list.split(" ").forEach((p) => (PREFIXES[p] = d));
prefixes("arch", "a ar arc arch ad id");
prefixes("struct", "s st str stru");
prefixes("elec", "e el ele elec ee ep elp mv lv");
prefixes("mech", "m me mec mech hv hvac ac");
prefixes("plumb", "p pl plb pd sn ws");
prefixes("fire", "fp fs ffs fps");
prefixes("elv", "elv lc it fa tc tl cctv");
prefixes("land", "la ls ld");
prefixes("civil", "c cv civ ci");
const prefixOf = (letters: string): Discipline | undefined =>
  Object.prototype.hasOwnProperty.call(PREFIXES, letters.toLowerCase()) ? PREFIXES[letters.toLowerCase()] : undefined;

/** Name tokens that are themselves a discipline word. */
const BARE = new Set(["ar", "arch", "str", "stru", "plb", "fp", "ffs", "elec", "mech", "hvac", "elv", "civ", "cctv"]);
/** Capital marks that are sheet, revision or floor numbers, never a discipline. */
const MARKS = new Set(["R", "V", "VER", "NO", "PG", "SH", "GF", "FF", "SF", "TF", "RF", "B", "L", "BF", "UG", "MF", "REV"]);
/** Prefixes never learned: drawing, sketch and detail marks. */
const NOT_LEARNED = new Set(["DR", "SK", "SKT", "D", "DWG"]);

const CODE = /(?<=^|[\s._()[\]-])([A-Za-z]{1,4})[\s._-]?(\d{1,4})(?!\d)/g;
const UNKNOWN = /(?<![A-Za-z])([A-Z]{1,4})[\s._-]?(\d{2,4})(?!\d)/g;

// ---- Words ----

type WordList = readonly string[];
// "…" ends a word that may go on ("mechanic…" takes mechanical and mechanics).
const W = (s: string): WordList => s.split("|");
const DISCIPLINE_WORDS: readonly [Discipline, WordList][] = [
  ["elv", W("low current|elv|fire alarm|life safety|cctv|telecom…|security|access control|data network|data outlets|تيار خفيف|إنذار|انذار|كاميرات|مراقبة|اتصالات")],
  ["fire", W("fire fighting|firefighting|fire protection|fire suppression|sprinkler|sprinklers|مكافحة|إطفاء|اطفاء|رشاشات|حريق")],
  ["civil", W("civil|infrastructure|road|roads|utilit…|external works|services|drainage|networks|بنية تحتية|مدني|طرق|شبكات خارجية")],
  ["land", W("landscap…|hardscape|softscape|irrigation|planting|لاندسكيب|تنسيق الموقع|تنسيق الحدائق|زراعة|حدائق")],
  ["mech", W("mechanic…|hvac|air condition…|duct|ducts|ductwork|ventilat…|chiller|ميكانيك|تكييف|تهوية|دكت")],
  ["elec", W("electric…|lighting|power|socket|sockets|lightning|earthing|كهرب|إنارة|انارة|باور|مآخذ|أفياش|افياش")],
  ["plumb", W("plumb…|drainage|sanitary|water supply|sewage|sewer|public health|lpg|gas|صحي|سباكة|صرف|تغذية|مياه|غاز")],
  ["struct", W("struct…|foundation…|footing…|column|columns|slab|slabs|beam|beams|reinforc…|raft|pile|piles|إنشائ|انشائ|قواعد|أساسات|اساسات|أعمدة|اعمدة|تسليح|خرسان|ميدات|كمرات")],
  ["arch", W("architect…|interior|معماري|تصميم داخلي|ديكور")],
];
// Phrases that name a fire-rated element of the building, not the fire-fighting services.
const NOT_FIRE = /fire[\s-]*(?:rated|door|doors|exit|exits|escape|stair|stairs|shutter|shutters)|(?:باب|أبواب|ابواب|درج|سلم|مخرج|مخارج)\s+(?:ال)?(?:حريق|طوارئ|هروب)|مقاوم\s+للحريق/gu;
const NOT_PLUMB = /toilet[\s-]*details?|دورات\s+المياه/gu;

const KIND_WORDS: readonly [Kind, WordList][] = [
  ["schedule", W("schedule…|legend…|جدول|جداول")],
  ["ceiling", W("ceiling…|rcp|أسقف|اسقف|السقف المستعار|السقف المعلق|سقف جبس")],
  ["elevation", W("elevation…|façade…|facade…|واجهة|واجهات")],
  ["section", W("section…|قطاع|مقطع")],
  ["detail", W("detail|details|تفاصيل|تفصيل")],
  ["site", W("site plan|site layout|master plan|general layout|key plan|الموقع العام|مخطط الموقع")],
  ["plan", W("plan|plans|layout…|floor…|مسقط|مساقط|الدور")],
];
const COVER = W("cover|title sheet|index|list of drawings|drawing list|register|render…|perspective…|3d view…|abbreviation…|symbols|legends|general notes|area calculation…|area schedule…|غلاف|فهرس|قائمة اللوحات|منظور|رموز|اختصارات|ملاحظات عامة|حساب المساحات|جدول المساحات");

function words(text: string): string {
  return ` ${asciiDigits(text.normalize("NFC").toLowerCase()).replace(/[\u064B-\u065F\u0670\u0640]/g, "").replace(/[_.\-()[\]{}+,;]+/g, " ").replace(/\s+/g, " ").trim()} `;
}

function has(text: string, list: WordList): boolean {
  for (const w of list) {
    const open = w.endsWith("…");
    const word = open ? w.slice(0, -1) : w;
    if (/[\u0600-\u06FF]/.test(word)) {
      if (text.includes(word)) return true;
      continue;
    }
    const at = text.indexOf(` ${word}`);
    if (at < 0) continue;
    if (open) return true;
    for (let i = at; i >= 0; i = text.indexOf(` ${word}`, i + 1)) if (text[i + word.length + 1] === " ") return true;
  }
  return false;
}

function disciplineOfWords(raw: string): Discipline | null {
  const text = words(raw);
  for (const [d, list] of DISCIPLINE_WORDS) {
    let t = text;
    if (d === "fire") t = text.replace(NOT_FIRE, " ");
    if (d === "plumb") t = text.replace(NOT_PLUMB, " ");
    if (has(t, list)) return d;
  }
  return null;
}

export const isCover = (name: string) => has(words(name), COVER);

const SHARED_KIND: Record<string, Kind> = {
  plan: "plan", furniture: FURTHER_KIND, flooring: FURTHER_KIND, ceiling: "ceiling", section: "section", elevation: "elevation",
  schedule: "schedule", detail: "detail", site: "site", structural: "plan", electrical: "plan", plumbing: "plan", hvac: "plan",
};

function kindOfName(name: string, shared = true): Kind | null {
  const text = words(name);
  for (const [k, list] of KIND_WORDS) if (has(text, list)) return k;
  if (!shared) return null;
  const type = classifySheet(name).type;
  return Object.prototype.hasOwnProperty.call(SHARED_KIND, type) ? SHARED_KIND[type] : null;
}

// ---- Codes ----

interface Code {
  letters: string;
  number: string;
  discipline: Discipline;
}

function lastCode(stem: string): Code | null {
  let found: Code | null = null;
  for (const m of stem.matchAll(CODE)) {
    const d = prefixOf(m[1]);
    if (d && (m[1].length >= 2 || m[2].length >= 2)) found = { letters: m[1], number: m[2], discipline: d };
  }
  return found;
}

function unknownPrefix(stem: string): string | undefined {
  let last: string | undefined;
  for (const m of stem.matchAll(UNKNOWN)) if (!prefixOf(m[1]) && !MARKS.has(m[1])) last = m[1];
  return last;
}

export const learnable = (prefix: string) => /^[A-Z]{1,4}$/.test(prefix) && !NOT_LEARNED.has(prefix) && !MARKS.has(prefix);

const ARCH_SERIES: Record<string, Kind> = { "1": "plan", "2": "elevation", "3": "section", "4": "plan", "5": "detail", "6": FURTHER_KIND };
const round2 = (n: number) => Math.round(n * 100) / 100;

/** One drawing's classification; `learned` maps code prefixes the user taught to their disciplines. */
export function classify(fileName: string, rel: string | undefined, learned: ReadonlyMap<string, Discipline> = new Map()): Classification {
  const name = fileName.normalize("NFC").replace(/\.[A-Za-z0-9]{1,5}$/, "");
  const folder = (rel ?? "").normalize("NFC").replace(/\\/g, "/").split("/").slice(0, -1).join("/");
  const cover = isCover(name);
  const code = lastCode(name);
  const unk = code ? undefined : unknownPrefix(name);
  const nameWords = cover ? null : disciplineOfWords(name);

  let discipline: Discipline = "unknown";
  let confidence = 0;
  let src: Source = "kind";
  let codeText: string | undefined;
  if (code) {
    discipline = code.discipline;
    confidence = 0.9;
    src = "code";
    codeText = `${code.letters.toUpperCase()}-${code.number}`;
  } else {
    const bare = name.split(/[^\p{L}\p{Nd}]+/u).map((t) => t.toLowerCase()).find((t) => BARE.has(t) && prefixOf(t));
    if (bare) {
      discipline = prefixOf(bare)!;
      confidence = 0.8;
      src = "bare";
    }
  }
  if (src === "code" || src === "bare") {
    // The words may name a more specific service within the code's discipline.
    if (nameWords === "elv" && discipline === "elec") discipline = "elv";
    else if (nameWords === "fire" && (discipline === "plumb" || discipline === "mech")) discipline = "fire";
    else if (nameWords && nameWords !== discipline) confidence -= 0.15;
  } else if (nameWords) {
    discipline = nameWords;
    confidence = 0.8;
    src = "words";
  } else if (unk && learned.has(unk)) {
    discipline = learned.get(unk)!;
    confidence = 0.8;
    src = "learned";
  } else if (!cover) {
    const f = folder ? disciplineOfWords(folder) : null;
    if (f) {
      discipline = f;
      confidence = 0.7;
      src = "folder";
    }
  }

  let kind = kindOfName(name);
  if (!kind && code && discipline === "arch" && code.number.length === 3) kind = ARCH_SERIES[code.number[0]] ?? null;
  if (!kind && folder) kind = kindOfName(folder.split("/").pop() ?? "", false);
  if (!kind) kind = discipline === "civil" || discipline === "land" ? "site" : discipline === "arch" || discipline === "unknown" ? "other" : "plan";

  if (discipline === "unknown" && !cover && (kind === "plan" || kind === "elevation" || kind === "section") && kindOfName(name)) {
    discipline = "arch";
    confidence = 0.6;
    src = "kind";
  }
  confidence = round2(Math.max(0, confidence));
  const out: Classification = { discipline, kind, confidence, src, review: discipline === "unknown" || confidence < 0.6 };
  if (codeText) out.code = codeText;
  if (unk) out.unk = unk;
  return out;
}

export function levelOf(c: Classification, confirmed: boolean): Level {
  if (confirmed) return "sure";
  if (c.review || c.src === "kind") return "look";
  if (c.src === "code") return "sure";
  return "likely";
}

export interface Classified {
  key: string;
  rel?: string;
  cls: Classification;
}

/**
 * Drawings still decided only by an unknown prefix or by words take the discipline most drawings
 * coded in their folder share: the deepest folder with 3 coded drawings decides, when one discipline
 * has at least 3 of them and 70 %.
 */
export function folderMajority<T extends Classified>(list: readonly T[]): T[] {
  const coded = new Map<string, Discipline[]>();
  const dirOf = (x: Classified) => (x.rel ?? x.key).replace(/\\/g, "/").split("/").slice(0, -1);
  for (const x of list) {
    if (x.cls.src !== "code") continue;
    const dir = dirOf(x);
    for (let i = dir.length; i >= 0; i--) {
      const k = dir.slice(0, i).join("/");
      coded.set(k, [...(coded.get(k) ?? []), x.cls.discipline]);
    }
  }
  return list.map((x) => {
    const weak = x.cls.src === "words" || (x.cls.unk !== undefined && (x.cls.src === "folder" || x.cls.src === "kind" || x.cls.discipline === "unknown"));
    if (!weak) return x;
    const dir = dirOf(x);
    for (let i = dir.length; i >= 0; i--) {
      const found = coded.get(dir.slice(0, i).join("/"));
      if (!found || found.length < 3) continue;
      const counts = new Map<Discipline, number>();
      for (const d of found) counts.set(d, (counts.get(d) ?? 0) + 1);
      const [top, n] = [...counts].sort((a, b) => b[1] - a[1])[0];
      if (n >= 3 && n / found.length >= 0.7) return { ...x, cls: { ...x.cls, discipline: top, confidence: 0.75, src: "folder-majority", review: false } };
      return x;
    }
    return x;
  });
}
