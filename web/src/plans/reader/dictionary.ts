// English of the plan reader's interface texts.
export const readerTexts: Record<string, string> = {
  "ورقة الرموز المرسلة مع الطلب: رموز أسماؤها لا تدل على نوعها": "Symbols sheet sent with the request: symbols whose names do not say what they are",
  "ورقة الرموز المرقّمة": "Numbered symbols sheet",
  "صيغة IFC": "IFC format",
  "موصى به": "recommended",
  "حفظ ملف الإعدادات": "Save settings file",
  "حُفظ «{f}». تابع من الخطوة 2.": "Saved «{f}». Continue from step 2.",
  "احفظ ملف الإعدادات ثم استورده في نافذة تصدير IFC في Revit (Modify setup ثم Import).":
    "Save the settings file, then import it in Revit's IFC export window (Modify setup, then Import).",
  "في Revit افتح النموذج، ثم اضغط File، ثم Export، ثم IFC.": "In Revit open the model, then click File, then Export, then IFC.",
  "IFC2x3 Coordination View 2.0 لمن يطلبها برنامجه أو جهة الاعتماد. ووحدة الطول تتبع وحدات مشروع Revit (مليمتر أو متر)، والبرنامج يقرأ الاثنين.":
    "IFC2x3 Coordination View 2.0 is for those whose software or approving body asks for it. The length unit follows the Revit project units (millimetres or metres); the program reads both.",
  "المرحلة {n} من {m}: {label}": "Stage {n} of {m}: {label}",
  "المرحلة: {t}": "Stage: {t}",
  "الكل: {t}": "Total: {t}",
  "القراءة المعمّقة تأخذ وقتاً أطول.": "A deep reading takes longer.",
  "يمكنك التنقل في البرنامج أثناء العمل، وتبقى النتيجة في حصر AI.": "You can use other pages meanwhile; the result stays in AI Takeoff.",
};
