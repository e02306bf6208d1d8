// English for the texts of supplier price imports, quotation requests, replies and priced write-back.
export const SUPPLIERS_DICTIONARY: Readonly<Record<string, string>> = {
  "الصيغ المقبولة: Excel أو CSV أو PDF أو صور.": "Accepted formats: Excel, CSV, PDF or pictures.",
  "البند المتكرر في الملف يُحفظ بنداً واحداً بكل أسعاره.": "A repeated item in the file is saved as one item with all its prices.",
  "من جدول كميات مسعّر: {p} ({s}، بند {c})": "From a priced BOQ: {p} ({s}, item {c})",
  "من ملف: {f}": "From the file: {f}",
  "أُضيف من عرض سعر: {f}": "Added from a quotation: {f}",
  "ملف الرد يُقرأ من Excel أو CSV فقط (xlsx أو xls أو csv).": "A reply is read from Excel or CSV only (xlsx, xls or csv).",
  "لم نجد في الملف ورقة طلب عرض سعر: لا صف عناوين فيه عمود للسعر.": "No request-for-quotation sheet was found in the file: no header row with a price column.",
  "(تابع)": "(continued)",
  "اكتب سعر الوحدة لكل بند في عمود «سعر الوحدة» دون تغيير عمود المرجع، ثم أعد الملف إلينا.": "Write the unit price of every item in the “Unit price” column without changing the Reference column, then send the file back to us.",
  "كل المشروع": "The whole project",
  "كل المشروع عدا: {v}": "The whole project except: {v}",
  "مشروع": "Project",
};
