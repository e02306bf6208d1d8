// What's new in this page version: shown once after an update, and again from the help menus.
export const WHATSNEW_VERSION = "0.15.63";
export const WHATSNEW_KEY = "brs.whatsnew.seen";
export const WHATSNEW_EVENT = "brs-whatsnew";

export interface WhatsNewSection {
  icon: string;
  title: string;
  items: string[];
}

// Texts are Arabic source texts; the window translates them when it shows them.
export const HIGHLIGHTS: readonly string[] = [
  "قاعدة بيانات الشركة مشفّرة على جهازك مع نسخة يومية تلقائية.",
  "قراءة جداول الكميات من ملفات الإكسل وجداول PDF.",
  "تحديثات موثّقة تُنزَّل وتُفحص بصمتها قبل التثبيت.",
];

export const SECTIONS: readonly WhatsNewSection[] = [
  {
    icon: "📐",
    title: "المخططات",
    items: ["فتح مخططات PDF بطبقاتها ومقياسها.", "قراءة ملفات DXF وIFC على الجهاز."],
  },
  {
    icon: "💾",
    title: "حفظ البيانات",
    items: ["لا يُغلق البرنامج قبل حفظ آخر التعديلات.", "نسخ احتياطية للحصر وسلة محذوفات لثلاثين يوماً."],
  },
];

/** Whether the window opens at start; a first installation stores the version and shows nothing. */
export function whatsNewAtStart(storage: Pick<Storage, "getItem" | "setItem"> | null): boolean {
  if (!storage) return false;
  const seen = storage.getItem(WHATSNEW_KEY);
  if (seen === null) {
    storage.setItem(WHATSNEW_KEY, WHATSNEW_VERSION);
    return false;
  }
  return seen !== WHATSNEW_VERSION;
}

export function markWhatsNewSeen(storage: Pick<Storage, "getItem" | "setItem"> | null): void {
  storage?.setItem(WHATSNEW_KEY, WHATSNEW_VERSION);
}
