// Which building a sheet name, heading or row location names, so that a package can be limited to
// some buildings. Bills write "فيلا رقم 3", "Block B", "النموذج الأول" and many more.
import { normalise } from "../data/text";

export type Identified = { id: string } | { multi: true } | null;

const set = (list: string[]) => new Set(list.map((w) => normalise(w)));
const MULTI = set(["towers", "zones", "buildings", "blocks", "villas", "مباني", "مناطق", "فلل", "ابراج", "عمارات", "مجمعات"]);
const VILLA_BLOCK = set(["villa", "block", "فيلا", "بلوك", "blk"]);
const BUILDING = set([...VILLA_BLOCK, "building", "bldg", "tower", "house", "نموذج", "جناح", "مبنى", "مبني", "عماره", "برج", "مجمع", "منزل"]);
const SECONDARY = set(["wing", "plot", "model", "type", "unit", "zone", "قطعه", "وحده", "منطقه"]);
const NUMBER_WORDS = set(["no", "number", "num", "nr", "رقم", "#"]);
const UNITS = set(["سم", "مم", "م", "cm", "mm", "m"]);
const STOP = set(["of", "to", "in", "at", "on", "by", "an", "or", "as", "is", "it", "no", "and", "the", "و", "في", "من", "الى", "على"]);
const ALL = set(["both", "entire", "all", "whole", "جميع", "كل", "كامل", "عامه", "عام"]);
const FLOOR = set(["floor", "basement", "ground", "roof", "level", "mezzanine", "طابق", "دور", "بدروم", "سطح", "ارضي", "ميزانين", "قبو"]);
const ARABIC_LETTER: Record<string, string> = { ا: "a", ب: "b", ج: "c", د: "d", ه: "e", ز: "g", ح: "h" };
const ORDINALS = ["اول", "ثاني", "ثالث", "رابع", "خامس", "سادس", "سابع", "ثامن", "تاسع", "عاشر"].map((w) => normalise(w));

function words(text: string): string[] {
  return normalise(text)
    .split(" ")
    .filter((w) => w !== "")
    .map((w) => (/^ال[\u0600-\u06FF]{2,}/.test(w) && w.length > 3 ? w.slice(2) : w));
}

/** An identifier read from one word, or null. `strict` for villa and block numbers (at most 2 digits). */
function identifier(word: string | undefined, next: string | undefined, strict: boolean): string | null {
  if (word === undefined || STOP.has(word)) return null;
  if (/^\d{1,3}$/.test(word)) {
    if ((strict && word.length > 2) || (next !== undefined && UNITS.has(next))) return null;
    return String(Number(word));
  }
  if (/^[a-z]{1,2}\d{0,2}$/.test(word) || /^\d{1,2}[a-z]$/.test(word)) return word;
  if (ARABIC_LETTER[word]) return ARABIC_LETTER[word];
  const o = ORDINALS.indexOf(word);
  return o >= 0 ? String(o + 1) : null;
}

export function identify(text: string): Identified {
  const w = words(text);
  if (w.length === 0) return null;
  if (w.some((x) => MULTI.has(x))) return { multi: true };
  const joined = /[+&]/.test(text);
  if (w.length === 2 && /^[a-z]{1,3}\d{0,2}$/.test(w[0]) && BUILDING.has(w[1])) return { id: w[0] };
  for (let i = 0; i < w.length; i++) {
    const word = w[i];
    const lead = BUILDING.has(word) || (SECONDARY.has(word) && (i === 0 || BUILDING.has(w[i - 1]) || SECONDARY.has(w[i - 1])));
    if (!lead) continue;
    let j = i + 1;
    while (j < w.length && NUMBER_WORDS.has(w[j])) j++;
    const id = identifier(w[j], w[j + 1], VILLA_BLOCK.has(word));
    if (id === null) continue;
    if (joined) return { multi: true };
    let k = j + 1;
    let after = w[k];
    if (after === "و" || after === "to" || after === "and") after = w[++k];
    else if (after !== undefined && /^و\S/.test(after)) after = after.slice(1);
    if (identifier(after, w[k + 1], VILLA_BLOCK.has(word)) !== null) return { multi: true };
    return { id };
  }
  if ((joined && w.length >= 2) || w.some((x) => ALL.has(x))) return { multi: true };
  return null;
}

/** A text that, without number words, is one word reading as an identifier. */
export function singleIdentifier(text: string): string | null {
  const w = words(text).filter((x) => !NUMBER_WORDS.has(x));
  return w.length === 1 ? identifier(w[0], undefined, false) : null;
}

/** The identity of a zone text: the building it names, else a single identifier, else its normalised text. */
export function identity(text: string): string {
  const id = identify(text);
  if (id && "id" in id) return id.id;
  return singleIdentifier(text) ?? "~" + normalise(text);
}

export function namesBuilding(location: string): boolean {
  const id = identify(location);
  if (id) return "id" in id;
  if (singleIdentifier(location) !== null) return true;
  const w = words(location);
  const floor = w.some((x) => FLOOR.has(x)) && !w.some((x) => BUILDING.has(x));
  return w.length > 0 && !floor;
}
