// English of the room and structural quantity texts shown on the analyze screen.
export const ANALYSIS_QUANTITIES_DICTIONARY: Record<string, string> = {
  "أدخل الارتفاع لحساب مساحة الحوائط.": "Enter the height to compute the wall area.",
  "اختلفت القراءتان في الأبعاد، فراجعها مع اللوحة: {v}": "The two readings differ in the dimensions; check them against the sheet: {v}",
  "المساحة المدخلة تبعد أكثر من 10٪ عن قراءة الموقع ({v} م²).": "The entered area is more than 10% off the site reading ({v} m²).",
  "الارتفاع المدخل يبعد أكثر من 0.3 م عن المنسوب المقروء ({v} م).": "The entered height is more than 0.3 m off the level read ({v} m).",
  "{n} نافذة بلا مقاس لم تُطرح من الحوائط، فأضفها يدوياً.": "{n} windows without a size were not taken off the walls; add them by hand.",
  "أرضية وسقف {a} م²": "Floor and ceiling {a} m²",
  "وزرة {a} م.ط": "Skirting {a} lm",
  "تُطرح من الوزرة: الوزرة تنقطع عند الأبواب فقط، والنوافذ مرتفعة عن الأرض.": "Taken off the skirting: skirting breaks at doors only; windows sit above the floor.",
};
