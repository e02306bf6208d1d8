// Why a market estimate of the analysis service still needs review: the first rule that applies
// gives the reason, and whether estimating again can help.

import type { Line } from "../model";
import { accuracyOf, type MarketView } from "../market";
import { priceAgeDays, sameCity } from "../prices";
import { asciiDigits, normalizeText, tr, type Translate } from "../external";

export interface ReviewReason {
  text: string;
  reestimate: boolean;
}

const LUMP_SUM = ["مقطوع", "ل.س", "l.s", "lump", "lot", "job", "إجمالي"];

const MATERIAL_WORDS = [
  "بلوك", "طوب", "خرسان", "اسمنت", "حديد", "رخام", "جرانيت", "بورسلان", "سيراميك", "بلاط", "المنيوم", "زجاج", "نحاس", "فولاذ",
  "لياس", "ركام", "اسفلت", "دهان", "جبس", "خشب", "عزل", "كابل", "انابيب", "مواسير", "رمل", "بيتومين", "حجر", "صاج", "ستانلس", "بلاستيك",
].map((w) => normalizeText(w));

const MATERIAL_STEMS = [
  "concrete", "steel", "rebar", "block", "tile", "marble", "paint", "gypsum", "wood", "alumin", "glass", "cable", "insulat", "cement",
  "plaster", "pvc", "mdf", "granite", "brick", "pipe", "copper", "asphalt", "stone",
];

function isLumpSum(unit: string): boolean {
  const u = String(unit ?? "").trim().toLowerCase();
  return u !== "" && LUMP_SUM.some((w) => u === w || u.includes(w));
}

/** Fewer than three words of two letters or more, or no material word and no digit. */
export function isVague(description: string): boolean {
  const text = asciiDigits(String(description ?? ""));
  const words = text.split(/[\s،,.;:/()\-–]+/).filter((w) => [...w].filter((ch) => /\p{L}/u.test(ch)).length >= 2);
  if (words.length < 3) return true;
  if (/\d/.test(text)) return false;
  const norm = normalizeText(text).split(" ");
  const arabic = norm.some((w) => MATERIAL_WORDS.some((m) => w.startsWith(m) || (w.startsWith("ال") && w.slice(2).startsWith(m))));
  const lower = text.toLowerCase();
  const english = MATERIAL_STEMS.some((s) => new RegExp(`\\b${s}`).test(lower));
  return !arabic && !english;
}

/** The reason a line's market estimate needs review, or null when it needs none (or is no estimate). */
export function reviewReason(
  line: Pick<Line, "description" | "unit" | "marketRef">,
  view: MarketView,
  projectCity: string | undefined,
  staleDays: number,
  today: Date = new Date(),
  t: Translate = tr,
): ReviewReason | null {
  if (!view.estimated) return null;
  const forDesc = line.marketRef?.forDesc;
  if (typeof forDesc === "string" && normalizeText(forDesc) !== normalizeText(String(line.description ?? "")))
    return { text: t("غيّرت وصف البند بعد تقديره، والتقدير للوصف القديم: أعد التقدير."), reestimate: true };
  if (accuracyOf(view, projectCity, staleDays, today, t).level !== "low") return null;
  if (isLumpSum(String(line.unit ?? "")))
    return { text: t("وحدة البند مقطوعية: السعر يتوقف على ما يشمله البند، فقارنه بعرض مورد أو بمشروع سابق."), reestimate: false };
  if (isVague(String(line.description ?? "")))
    return { text: t("وصف البند عام: اذكر المادة والمقاس أو المواصفة ثم أعد التقدير."), reestimate: true };
  const spread = view.mid > 0 ? (view.high - view.low) / view.mid : 1;
  if ((view.models && view.models.n >= 2 && !view.models.agree) || spread > 0.6)
    return { text: t("التقديرات متباعدة: قارنه بعرض مورد أو بسعر مشروع سابق قبل اعتماده."), reestimate: false };
  const city = String(projectCity ?? "").trim();
  if (!city) return { text: t("حدّد مدينة المشروع في «بيانات المشروع والنسب» ثم أعد التقدير: الأسعار تختلف بين المدن."), reestimate: true };
  if (view.city && !sameCity(view.city, city)) return { text: t("التقدير لمدينة {c} لا لمدينة المشروع: أعد التقدير.", { c: view.city }), reestimate: true };
  const age = priceAgeDays(view.date, today);
  if (!Number.isFinite(age) || age > staleDays) return { text: t("التقدير قديم أو بلا تاريخ: أعد التقدير."), reestimate: true };
  return { text: t("تقدير بالذكاء الاصطناعي بدقة منخفضة: راجعه قبل اعتماده."), reestimate: false };
}
