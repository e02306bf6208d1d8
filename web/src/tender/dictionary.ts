// English for the texts of the tender: its store, the bill import and the packages.
export const TENDER_DICTIONARY: Readonly<Record<string, string>> = {
  "بيانات المناقصة محفوظة بإصدار أحدث من البرنامج. حدّث البرنامج لتفتحها.": "The tender data was saved by a newer version of the program. Update the program to open it.",
  "تعذّرت قراءة بيانات المناقصة المحفوظة: الملف تالف أو ليس بيانات مناقصة.": "The saved tender data couldn’t be read: it is damaged or not tender data.",
  "بيانات المناقصة {n} ميغابايت، وأقصى ما يُحفظ {m} ميغابايت. قسّم الجدول إلى مناقصتين.": "The tender data is {n} MB, and at most {m} MB can be saved. Split the BOQ into two tenders.",
};
