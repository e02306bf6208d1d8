// English of issuing a quotation: the questions of the issue flow, the quotation panel and the revisions.

export const QUOTE_ISSUE_DICTIONARY: Record<string, string> = {
  "{n} بنداً دون سعر": "{n} items without a price",
  "{n} بنداً كميته تُحدد لاحقاً": "{n} items whose quantity is to be set later",
  "في العرض {parts}، ولا تدخل في الإجمالي. أتصدره الآن؟": "The quotation has {parts}, not counted in the total. Issue it now?",
  "أكمل الكميات أولاً": "Complete the quantities first",
  "أكمل الأسعار أولاً": "Complete the prices first",
  "أصدره كما هو": "Issue it as it is",
  "تغيّر العرض {n} منذ آخر إصدار: كان إجماليه {a} وصار {b} {c}. أتصدره إصداراً جديداً برقم {m}؟ (إن لم تفعل يُطبع بالرقم الحالي.)":
    "Quotation {n} changed since it was last issued: its total was {a} and is now {b} {c}. Issue it as a new revision numbered {m}? (If not, it prints under the current number.)",
  "أصدر {m}": "Issue {m}",
  "اطبع بالرقم الحالي": "Print under the current number",
  "في العرض {n} سعراً جديداً لا تعرفه مكتبة الأسعار. احفظها في المكتبة لتُقترح في مشاريعك القادمة؟":
    "The quotation has {n} new prices your price library does not know. Save them to the library so they are suggested in your next projects?",
  "احفظها في المكتبة": "Save them to the library",
  "لا": "No",
  "تعذّر حفظ عرض السعر": "The quotation could not be saved",
};
