// English for the texts of the take-off workspace's document, saving, undo and keys.
export const TAKEOFF_DICTIONARY: Readonly<Record<string, string>> = {
  "أُنشئ من حصر سابق للمخطط «{f}».": "Created from an earlier takeoff of the drawing “{f}”.",
  "استُعيد حصرك السابق لهذا الملف ({n} بند). يُحفظ كل تعديل تلقائياً.": "Your previous takeoff for this file was restored ({n} items). Every change is saved automatically.",
  "تعذّرت قراءة هذه النسخة الاحتياطية: ليست قائمة بنود.": "This backup couldn’t be read: it isn’t a list of items.",
  "تم التراجع عن آخر بُعد أو خط فاصل.": "Undid the last dimension or separator line.",
  "تمت إعادة الخطوة.": "Step redone.",
  "أُعيد البند «{n}».": "Brought back the item “{n}”.",
  "أُزيل البند «{n}».": "Removed the item “{n}”.",
  "أُرجع البند «{n}» كما كان.": "The item “{n}” is back as it was.",
  "أُرجع الإظهار والإخفاء كما كانا.": "Shown and hidden items are back as they were.",
  "تم التراجع عن آخر خطوة.": "Undid the last step.",
};
