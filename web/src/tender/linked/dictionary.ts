// English for the texts of the tender built from the project's linked folder.
export const TENDER_LINKED_DICTIONARY: Readonly<Record<string, string>> = {
  "تعذّرت قراءة «{v}» الآن، فلا يُحدَّث التوزيع من المجلد حتى يُقرأ. «اقرأ من جديد» بعد أن يتاح الملف.": "“{v}” couldn’t be read now, so the distribution is not updated from the folder until it is. Use “Read again” once the file is available.",
  "(بتاريخ التعديل)": "(by modification date)",
  "أُخذ أحدث نسخة من الجدول: «{v}».": "The newest version of the BOQ was taken: “{v}”.",
  "الملفات تتشارك بعض البنود: هل هي نسخ من جدول واحد أم أجزاء؟ اختر ما نأخذ.": "The files share some items: are they versions of one BOQ or parts? Choose what to take.",
  "جُمع جزءان من المناقصة.": "Two parts of the tender were combined.",
  "جُمعت {n} أجزاء من المناقصة.": "{n} parts of the tender were combined.",
  "جُمعت {n} أجزاء، وأُخذ الأحدث من كل جدول له نسخ.": "{n} parts were combined, taking the newest of each BOQ with versions.",
  "لم نجد بنوداً في جداول الكميات بالمجلد.": "No items were found in the folder’s BOQs.",
  "لم نعرف أي نسخة هي الأحدث. اختر ما نأخذ.": "We couldn’t tell which version is the newest. Choose what to take.",
  "ملف يبدو أحدث لم يُقرأ، فلم نأخذ غيره وحده. ماذا نأخذ؟": "A file that looks newer couldn’t be read, so we didn’t take the others alone. What should we take?",
  "يجهّز التوزيع…": "Preparing the distribution…",
  "التوزيع جارٍ: {n} بنداً، آخر تعديل {d}": "Distribution in progress: {n} items, last changed {d}",
  "تابع التوزيع": "Continue the distribution",
  "حدّث من المجلد": "Update from the folder",
  "اقرأ من جديد": "Read again",
};
