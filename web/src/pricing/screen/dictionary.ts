// English of the pricing screen: the table, the line editor, the summary and the price tools.

export const PRICING_SCREEN_DICTIONARY: Record<string, string> = {
  "طابق {h} بنداً بثقة عالية و{o} بثقة أقل، وبقي {u} دون مطابقة.": "Matched {h} items with high confidence and {o} with less; {u} remain unmatched.",
  "ووجد {n} بنداً سعرَ سوق مرجعياً من «مكتبة البداية» (عروض موردين حقيقية): يظهر تحت البند، واعتمده بعد مراجعته.":
    "Found a reference market price for {n} items in the “Starter library” (real supplier offers): it shows under the item; accept it after reviewing.",
  "انقطع الاتصال قبل أن تكتمل مطابقة «مكتبة البداية». البنود الباقية ({n}) تُطابَق حين يعود الاتصال.":
    "The connection dropped before the “Starter library” matching finished. The remaining items ({n}) are matched when the connection is back.",
  "انقطع الاتصال قبل أن تكتمل المطابقة مع مكتبتك. البنود الباقية ({n}) تُطابَق حين يعود الاتصال.":
    "The connection dropped before matching with your library finished. The remaining items ({n}) are matched when the connection is back.",
  "لم تكتمل مطابقة {n} بنداً: {v}. طابقها بزر «طابق مع مكتبتك»، أو سعّرها بتقدير AI أو يدوياً.":
    "{n} items were not matched: {v}. Match them with “Match with your library”, or price them with an AI estimate or by hand.",
  "قُدّر سعر {k} من {m} بنداً.": "Estimated {k} of {m} items.",
  "بقي {n} دون تقدير، ويمكن تقديرها لاحقاً.": "{n} remain without an estimate; they can be estimated later.",
  "{r} منها معلَّمة «راجعه» (تقدير غير متّسق): راجعها واعتمدها بنداً بنداً.": "{r} of them are marked “review” (inconsistent estimate): review and accept them one by one.",
  "سيُعتمد سعر مكتبة أسعارك لـ {n} بنداً من البنود دون سعر، ويظهر مصدره في نافذة كل بند لتراجعه.":
    "Your price library's price will be applied to {n} unpriced items; its source shows in each item's window for you to review.",
  "سيُعتمد سعر السوق الاسترشادي (أو تقدير الذكاء الاصطناعي) لـ {n} بنداً من البنود دون سعر، ويظهر مصدره في نافذة كل بند لتراجعه.":
    "The indicative market price (or the AI estimate) will be applied to {n} unpriced items; its source shows in each item's window for you to review.",
  "سيُعتمد السعر المقترح لـ {n} بنداً غير مسعّر ({k} منها من مكتبة أسعارك، والباقي سعر سوق أو تقدير ذكاء اصطناعي)، ويظهر مصدره في نافذة كل بند لتراجعه. متابعة؟":
    "The suggested price will be applied to {n} unpriced items ({k} of them from your price library, the rest market prices or AI estimates); its source shows in each item's window for you to review. Continue?",
  "من مكتبتك: «{n}»": "From your library: “{n}”",
  "مطابقة الخدمة مع مكتبتك: «{n}» · تطابق {p}٪": "Service match with your library: “{n}” · {p}% match",
  "تقدير محفوظ في مكتبتك: «{n}» · تطابق {p}٪": "Estimate saved in your library: “{n}” · {p}% match",
  "من مكتبتك: «{n}» · تطابق {p}٪": "From your library: “{n}” · {p}% match",
  "تطابق ضعيف: راجعه قبل اعتماده": "Weak match: review it before accepting",
};
