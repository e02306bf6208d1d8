// Whether two analysis items describe the same piece of work: a score from 0 to 1.
import { classify } from "../../data/classify";
import { unitsAgree } from "../../data/units";
import type { ResultItem } from "../model/manifest";
import { ceilingSide, finishKind, floorSide, normaliseArabic } from "../quantities/finishKind";

const STOP = new Set(["من", "في", "مع", "او", "و", "علي", "الي", "عن", "ب", "ل", "ثم", "of", "with", "for", "and", "or", "the", "a", "an", "in", "on", "to", "at", "by"]);

// Plural and variant forms read as one word.
const VARIANTS: readonly [string, readonly string[]][] = [
  ["مغسله", ["مغاسل", "مغسله", "basin", "basins", "washbasin", "washbasins"]],
  ["hand", ["hand", "hands", "ايدي", "يدين"]],
  ["مجفف", ["مجفف", "مجففات", "dryer", "dryers"]],
  ["موزع", ["موزع", "موزعات", "dispenser", "dispensers"]],
  ["علاقه", ["علاقه", "علاقات", "شماعه", "شماعات", "hook", "hooks", "hanger", "hangers"]],
  ["صفايه", ["صفايه", "صفايات", "بالوعه", "بالوعات", "drain", "drains"]],
  ["ثريا", ["ثريا", "ثريات", "نجفه", "نجفات", "chandelier", "chandeliers"]],
  ["كرنيش", ["كرنيش", "كرانيش", "كورنيش", "cornice", "cornices"]],
  ["نافذه", ["نافذه", "نوافذ", "شباك", "شبابيك", "window", "windows"]],
  ["باب", ["باب", "ابواب", "door", "doors"]],
  ["حائط", ["حائط", "حوائط", "جدار", "جدران", "wall", "walls"]],
  ["سقف", ["سقف", "اسقف", "ceiling", "ceilings"]],
  ["ارضيه", ["ارضيه", "ارضيات", "floor", "floors", "flooring"]],
  ["مرايه", ["مرايه", "مرايا", "مراه", "mirror", "mirrors"]],
  ["سبوت", ["سبوت", "سبوتات", "سبوت لايت", "داونلايت", "spot", "spots", "spotlight", "spotlights", "downlight", "downlights"]],
];
const CANONICAL = new Map<string, string>();
for (const [one, forms] of VARIANTS) for (const f of forms) CANONICAL.set(f, one);

function stripPrefix(w: string): string {
  for (const p of ["وال", "بال", "لل", "ال"]) if (w.startsWith(p) && w.length - p.length >= 2) return w.slice(p.length);
  return w;
}

export function wordsOf(text: string): Set<string> {
  const out = new Set<string>();
  for (const raw of normaliseArabic(text).split(/[^\p{L}\p{N}.×x]+/u)) {
    const w = stripPrefix(raw.replace(/^\.+|\.+$/g, ""));
    if (w.length < 2 || STOP.has(w)) continue;
    out.add(CANONICAL.get(w) ?? w);
  }
  return out;
}

export const itemWords = (it: ResultItem) => wordsOf(`${it.proposed.description} ${it.proposed.spec}`);

const ZONE_GENERIC = new Set(["area", "zone", "room", "منطقه", "غرفه", "مساحه", "فراغ"]);
function zoneWords(zone: string): Set<string> {
  const out = new Set<string>();
  for (const raw of normaliseArabic(zone).split(/[^\p{L}\p{N}]+/u)) {
    const w = raw.length > 4 && raw.startsWith("ال") ? raw.slice(2) : raw;
    if (w.length < 2 || /^\d+$/.test(w) || ZONE_GENERIC.has(w)) continue;
    out.add(w);
  }
  return out;
}

export function zonesSimilar(a: string, b: string): boolean {
  if (a === b) return true;
  const x = zoneWords(a), y = zoneWords(b);
  const [small, big] = x.size <= y.size ? [x, y] : [y, x];
  if (small.size === 0) return false;
  let shared = 0;
  for (const w of small) if (big.has(w)) shared++;
  return shared >= small.size / 2;
}

// Placed items in different rooms are different work.
export function placesRuleOut(a: Pick<ResultItem, "zone" | "roomId">, b: Pick<ResultItem, "zone" | "roomId">): boolean {
  const placed = (i: typeof a) => !!(i.zone || i.roomId);
  if (!placed(a) || !placed(b)) return false;
  if (a.roomId && b.roomId && a.roomId === b.roomId) return false;
  if (a.zone && b.zone && zonesSimilar(a.zone, b.zone)) return false;
  return true;
}

export function sidesClash(a: string, b: string): boolean {
  return (floorSide(a) && ceilingSide(b)) || (floorSide(b) && ceilingSide(a));
}

const OPENING_TAG = /(?<![A-Z0-9])(DR|WD|DW|GD|SD|D|W|V)[\s-]*(\d{1,2})(?![0-9])/i;
const FIXTURE_CODE = /(?<![A-Z0-9])(WB|WC|HD|SD|FD|RH|PH|SH|TR|GB|MR)(?:[\s-]*(\d{1,3}))?(?![A-Z0-9])/i;
function tagOf(re: RegExp, it: ResultItem): string | null {
  const m = re.exec(`${it.proposed.code} ${it.proposed.description}`);
  return m ? `${m[1]!.toUpperCase()}${m[2] ? Number(m[2]) : ""}` : null;
}
export const openingTag = (it: ResultItem) => tagOf(OPENING_TAG, it);
export const fixtureCode = (it: ResultItem) => tagOf(FIXTURE_CODE, it);

const classOf = (it: ResultItem) =>
  classify({ code: it.proposed.code, description: it.proposed.description, spec: it.proposed.spec, unit: it.proposed.unit })?.id ?? null;

export function sameWork(a: ResultItem, b: ResultItem): number {
  if (a.dedupeKey && a.dedupeKey === b.dedupeKey) return 1;
  if (!unitsAgree(a.proposed.unit, b.proposed.unit)) return 0;
  if (sidesClash(a.proposed.description, b.proposed.description)) return 0;
  if (placesRuleOut(a, b)) return 0;
  const ta = openingTag(a), tb = openingTag(b);
  if (ta && tb) return ta === tb ? 1 : 0;
  const fa = fixtureCode(a), fb = fixtureCode(b);
  if (fa && fb) return fa === fb ? 1 : 0;

  const wa = itemWords(a), wb = itemWords(b);
  let common = 0;
  for (const w of wa) if (wb.has(w)) common++;
  const all = wa.size + wb.size - common;
  let score = all ? common / all : 0;
  const kindA = finishKind(a.proposed), kindB = finishKind(b.proposed);
  const clsA = classOf(a), clsB = classOf(b);
  if ((kindA && kindA === kindB) || (clsA && clsA === clsB)) score = Math.max(score, 0.8);
  const qa = a.proposed.qty, qb = b.proposed.qty;
  if (common > 0 && clsA && clsA === clsB && (qa === null || qb === null || Math.min(qa, qb) / Math.max(qa, qb) >= 0.6)) score = Math.max(score, 0.6);
  if (common > 0 && qa !== null && qb !== null && qa > 0 && qb > 0 && Math.abs(qa - qb) / Math.max(qa, qb) <= 0.02) score = Math.max(score, 0.6);
  if (a.proposed.unit === "مقطوعية" && b.proposed.unit === "مقطوعية" && common >= Math.min(wa.size, wb.size) / 2 && common > 0) score = Math.max(score, 0.5);
  return score;
}
