// English of the estimate review: profitability, the price check and the preliminary quotation.

export const PRICING_REVIEW_DICTIONARY: Record<string, string> = {
  "التقدير قديم أو بلا تاريخ: أعد التقدير.": "The estimate is old or undated: estimate again.",
  "التقدير لمدينة {c} لا لمدينة المشروع: أعد التقدير.": "The estimate is for {c}, not the project's city: estimate again.",
  "التقديرات متباعدة: قارنه بعرض مورد أو بسعر مشروع سابق قبل اعتماده.": "The estimates are far apart: compare it with a supplier's offer or a past project's price before accepting it.",
  "تقدير بالذكاء الاصطناعي بدقة منخفضة: راجعه قبل اعتماده.": "A low-accuracy AI estimate: review it before accepting it.",
  "حدّد مدينة المشروع في «بيانات المشروع والنسب» ثم أعد التقدير: الأسعار تختلف بين المدن.": "Set the project's city in “Project details and rates”, then estimate again: prices differ between cities.",
  "غيّرت وصف البند بعد تقديره، والتقدير للوصف القديم: أعد التقدير.": "You changed the item's description after it was estimated; the estimate is for the old description: estimate again.",
  "وحدة البند مقطوعية: السعر يتوقف على ما يشمله البند، فقارنه بعرض مورد أو بمشروع سابق.": "The item is a lump sum: its price depends on what it includes, so compare it with a supplier's offer or a past project.",
  "وصف البند عام: اذكر المادة والمقاس أو المواصفة ثم أعد التقدير.": "The description is general: name the material and the size or specification, then estimate again.",
};
