// Why a user file did not open, and what to do about it: a cause and steps, from the failure's
// code and message. The first rule that matches wins.
import { textKey, translate } from "../i18n";
import { errorCode, errorMessage } from "../shell/errors";

export type FileKind = "drawing" | "boq" | "project" | "prices" | "image";

export interface FileGuidance {
  title: string;
  cause: string;
  steps: string[];
  detail?: string;
}

const TITLES: Record<FileKind, string> = {
  drawing: textKey("تعذّر فتح المخطط"),
  boq: textKey("تعذّر فتح جدول الكميات"),
  project: textKey("تعذّر فتح ملف المشروع"),
  prices: textKey("تعذّر فتح قائمة الأسعار"),
  image: textKey("تعذّر فتح الصورة"),
};

const FORMATS: Record<FileKind, string> = {
  drawing: textKey("PDF، أو DWG، أو DXF، أو IFC"),
  boq: textKey("Excel (xlsx أو xls)، أو CSV، أو PDF"),
  project: textKey("ملف مشروع .brs حُفظ من البرنامج"),
  prices: textKey("Excel (xlsx أو xls)، أو CSV، أو PDF"),
  image: textKey("PNG، أو JPG، أو WEBP"),
};

export const PDF_PASSWORD_CODE = "pdf_password";
export const PDF_DAMAGED_CODE = "pdf_damaged";
export const UNSUPPORTED_CODE = "unsupported";
export const EMPTY_MODEL_CODE = "empty_model";
export const BRS_BAD_CODE = "brs_bad";
export const BRS_NEWER_CODE = "brs_newer";

const NETWORK_CODES = new Set(["offline", "timeout", "network", "unreachable"]);
const FILE_CODES = new Set(["file", "bad_path", "not_found"]);

function rawText(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) return String((failure as { message: unknown }).message ?? "");
  return failure == null ? "" : String(failure);
}

function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 && dot < name.length - 1 ? name.slice(dot + 1).toLowerCase() : "?";
}

interface Rule {
  when(code: string, text: string, name: string): boolean;
  cause(kind: FileKind, name: string): string;
  steps(kind: FileKind): string[];
}

const RULES: Rule[] = [
  {
    when: (code, text) => code === PDF_PASSWORD_CODE || /محمي|password/i.test(text),
    cause: () => translate("ملف PDF محمي بكلمة مرور، فلا يقرؤه البرنامج."),
    steps: () => [
      translate("افتحه في قارئ PDF بكلمة المرور، واطبع منه نسخة غير محمية إلى PDF."),
      translate("ثم افتح النسخة الجديدة هنا."),
    ],
  },
  {
    when: (code, text, name) => code === PDF_DAMAGED_CODE || (/\.pdf$/i.test(name) && /invalid pdf|corrupt|damaged|تالف/i.test(text)),
    cause: () => translate("تعذّرت قراءة ملف PDF: ربما هو تالف أو غير مكتمل."),
    steps: () => [
      translate("افتحه في قارئ PDF واحفظه من جديد بالطباعة إلى PDF (\"Microsoft Print to PDF\")، ثم افتح النسخة الجديدة."),
      translate("وإن لم يفتح في أي برنامج، اطلب الملف من مصدره مرة أخرى."),
    ],
  },
  {
    when: (code) => code === UNSUPPORTED_CODE || code === "bad_files",
    cause: (_, name) => translate("صيغة «{x}» لا تُقرأ هنا.", { x: extensionOf(name) }),
    steps: (kind) => [translate("الصيغ المقبولة: {f}.", { f: translate(FORMATS[kind]) })],
  },
  {
    when: (code) => code === "dwg_convert_failed",
    cause: () => translate("تعذّر تحويل ملف DWG: ربما هو تالف، أو محمي، أو من إصدار أحدث من أداة التحويل."),
    steps: () => [
      translate("افتحه في AutoCAD أو برنامج مشابه واحفظه بإصدار DWG أقدم أو بصيغة DXF، ثم افتحه هنا."),
      translate("أو صدّره إلى PDF وافتح ملف PDF."),
    ],
  },
  {
    when: (code, text) => code === EMPTY_MODEL_CODE || /model space|فضاء النموذج/i.test(text),
    cause: () => translate("لا رسم في فضاء النموذج (Model): الرسم في لوحات Layout فقط، أو الملف فارغ."),
    steps: () => [translate("افتح الرسم وانقل محتوى اللوحة إلى فضاء النموذج، أو صدّر اللوحة إلى PDF وافتحها.")],
  },
  {
    when: (code) => code === BRS_BAD_CODE,
    cause: () => translate("ملف المشروع تالف أو ناقص، فلا يُقرأ."),
    steps: () => [
      translate("تأكد أنه ملف .brs حُفظ من البرنامج ولم يُعدَّل يدوياً."),
      translate("اطلب من مرسله أن يحفظه من جديد ويرسله مرة أخرى."),
    ],
  },
  {
    when: (code) => code === "empty_sheet",
    cause: () => translate("الورقة المقروءة من الملف فارغة، فلا جدول فيها."),
    steps: () => [
      translate("افتحه في Excel وتأكد أن الجدول في ورقة ظاهرة، واحفظه."),
      translate("أو انسخ الجدول إلى ملف جديد واحفظه بصيغة xlsx، ثم افتحه هنا."),
    ],
  },
  {
    when: (code, text) => NETWORK_CODES.has(code) || /network|fetch|timed out|timeout|اتصال/i.test(text),
    cause: () => translate("تعذّر الاتصال بالخادم."),
    steps: () => [translate("تحقق من اتصالك بالإنترنت، ثم جرّب مرة أخرى.")],
  },
  {
    when: (code, text) => FILE_CODES.has(code) || /os error|access is denied|being used by another process|No such file/i.test(text),
    cause: () => translate("تعذّر الوصول إلى الملف: ربما نُقل أو حُذف، أو مفتوح في برنامج آخر يمنع قراءته."),
    steps: () => [
      translate("أغلقه في البرنامج الآخر (Excel أو AutoCAD مثلاً)، ثم جرّب مرة أخرى."),
      translate("وإن نُقل أو أُعيدت تسميته، افتحه من مكانه الجديد."),
    ],
  },
];

const GENERAL_STEP = textKey("جرّب مرة أخرى. وإن تكرر، أرسل الملف للدعم من «المساعدة» ← «آراء وشكاوى».");
const GENERAL_CAUSE = textKey("تعذّر فتح الملف.");

/** The explanation of a failure to open a user file of the given kind. */
export function fileGuidance(failure: unknown, kind: FileKind, name: string): FileGuidance {
  const code = errorCode(failure);
  const text = rawText(failure);
  const shown = text.trim() === "" ? "" : errorMessage(failure);
  const rule = RULES.find((r) => r.when(code, text, name));
  const cause = rule ? rule.cause(kind, name) : shown || translate(GENERAL_CAUSE);
  const steps = rule ? rule.steps(kind) : [translate(GENERAL_STEP)];
  const out: FileGuidance = { title: translate(TITLES[kind]), cause, steps };
  if (shown !== "" && shown !== cause) out.detail = shown;
  return out;
}

/** The guidance as one message-dialog text: the cause, then each step on its own line. */
export function guidanceText(g: FileGuidance): string {
  return [g.cause, ...g.steps.map((s) => `• ${s}`)].join("\n");
}
