// The frequent questions of the guide tab; the entry for the screen the panel was opened from comes
// first, opened.
import { translate } from "../i18n";

export interface Question {
  q: string;
  a: string;
}

export function questions(): Question[] {
  return [
    { q: translate("كيف أدخل الكميات يدوياً؟"),
      a: translate("في شاشة الكميات أضف بنداً جديداً واكتب وصفه ووحدته وكميته، أو الصق جدولاً من Excel مباشرة.") },
    { q: translate("كيف أستورد مكتبة أسعاري؟"),
      a: translate("من شاشة المكتبة اختر «استيراد» وحدد ملف Excel، ثم طابق الأعمدة مع الوصف والوحدة والسعر.") },
    { q: translate("ما الفرق بين التكلفة المباشرة وسعر البيع؟"),
      a: translate("التكلفة المباشرة مجموع المواد والعمالة والمعدات ومقاولي الباطن. سعر البيع هو التكلفة بعد إضافة المصاريف العامة والاحتياطي والربح.") },
    { q: translate("كيف أحلل مخططاً بالذكاء الاصطناعي؟"),
      a: translate("افتح المشروع، ثم اختر «حلّل المخطط» وأضف ملفات المخطط. يقرأ التحليل المخطط ويقترح بنود الكميات لتراجعها قبل إضافتها.") },
    { q: translate("كيف أقيس على المخطط بنفسي؟"),
      a: translate("افتح شاشة الحصر من المشروع، واختر أداة القياس المناسبة من الشريط، ثم عاير المقياس قبل القياس.") },
    { q: translate("أين تُحفظ بياناتي؟"),
      a: translate("تُحفظ بيانات شركتك مشفّرة على هذا الجهاز، ولكل حساب مجلده الخاص.") },
    { q: translate("كيف أصدّر عرض السعر؟"),
      a: translate("من شاشة عرض السعر في المشروع اختر «طباعة / PDF» لحفظه ملف PDF، أو صدّره جدول Excel.") },
    { q: translate("كيف أغيّر إعدادات الشركة والعملة؟"),
      a: translate("من الإعدادات غيّر اسم الشركة وشعارها والعملة ونسب المصاريف الافتراضية.") },
  ];
}

const FIRST: Readonly<Record<string, number>> = {
  "project:qty": 0,
  catalog: 1,
  import: 1,
  "project:price": 2,
  "project:hub": 3,
  takeoff: 3,
  analyze: 3,
  "project:quote": 6,
  settings: 7,
};

// The list for a screen, and whether its first entry is the screen's own (shown opened).
export function questionsFor(screen: string, list: Question[] = questions()): { list: Question[]; opened: boolean } {
  const at = Object.prototype.hasOwnProperty.call(FIRST, screen) ? FIRST[screen] : -1;
  if (at < 0 || at >= list.length) return { list, opened: false };
  return { list: [list[at], ...list.filter((_, i) => i !== at)], opened: true };
}
