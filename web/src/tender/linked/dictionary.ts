// English for the texts of the tender built from the project's linked folder.
export const TENDER_LINKED_DICTIONARY: Readonly<Record<string, string>> = {
  "تعذّرت قراءة «{v}» الآن، فلا يُحدَّث التوزيع من المجلد حتى يُقرأ. «اقرأ من جديد» بعد أن يتاح الملف.": "“{v}” couldn’t be read now, so the distribution is not updated from the folder until it is. Use “Read again” once the file is available.",
};
