// The command line: aliases typed by the user, normalised the same way for Latin and Arabic, and
// the single-key and two-letter keyboard commands of the workspace.
import { textKey, translate } from "../../i18n";
import { readNumber } from "./scale";

export type Action =
  | "room" | "arect" | "table" | "poly" | "line" | "rotate" | "wall" | "dimlin" | "dimarc" | "dist"
  | "el-door" | "el-window" | "el-column" | "el-beam" | "el-slab" | "el-duct" | "el-pipe" | "el-tray" | "el-light"
  | "pick" | "delete" | "similar" | "zoomsel" | "copysheet" | "deduct" | "count" | "erase" | "select" | "pan"
  | "zoomfit" | "zoomin" | "zoomout" | "undo" | "redo" | "copy" | "offset" | "scale" | "layers" | "label"
  | "osnap" | "ortho" | "browser" | "save" | "summary" | "backup" | "compare" | "openings" | "roomspdf"
  | "schedule" | "export" | "dxfout" | "dxfin" | "help" | "close" | "acircle" | "circle3" | "separator" | "sameStyle" | "alasso" | "dimang" | "cLasso" | "cpoly" | "hide";

export interface Command {
  action: Action;
  aliases: readonly string[];
  label: string;
}

const C = (action: Action, aliases: string[], label: string): Command => ({ action, aliases, label });

export const COMMANDS: readonly Command[] = [
  C("room", ["RM", "ROOM", "غرفة"], textKey("غرفة بنقرة داخلها")),
  C("arect", ["REC", "RECT"], textKey("مساحة بمستطيل")),
  C("table", ["جدول", "TABLE"], textKey("اقرأ جدول العناصر")),
  C("poly", ["PL", "POLY"], textKey("مساحة بمضلع")),
  C("acircle", ["CI", "CIRCLE"], textKey("مساحة بدائرة من مركزها")),
  C("circle3", ["C3"], textKey("مساحة بدائرة من 3 نقاط")),
  C("alasso", ["LASSO"], textKey("مساحة بالرسم الحر")),
  C("line", ["L", "LI", "LEN"], textKey("طول")),
  C("rotate", ["RO"], textKey("دوّر اللوحة 90° يساراً")),
  C("wall", ["WALL", "WA"], textKey("جدار (الطول بوضع الجدار)")),
  C("dimlin", ["DIMLINEAR", "بعد", "بُعد"], textKey("بُعد على الرسم")),
  C("dimarc", ["DIMARC"], textKey("بُعد طول قوس")),
  C("dimang", ["DIMANG"], textKey("بُعد زاوية")),
  C("dist", ["DI", "DIST"], textKey("مسافة")),
  C("el-door", ["DR", "DOOR"], textKey("أبواب")),
  C("el-window", ["WN", "WINDOW"], textKey("نوافذ وواجهات زجاجية")),
  C("el-column", ["CL", "COLUMN"], textKey("أعمدة")),
  C("el-beam", ["BM", "BEAM"], textKey("كمرات")),
  C("el-slab", ["SB", "SLAB"], textKey("بلاطات")),
  C("el-duct", ["DT", "DUCT"], textKey("مجاري هواء")),
  C("el-pipe", ["PI", "PIPE"], textKey("مواسير")),
  C("el-tray", ["CT", "TRAY"], textKey("حامل كابلات")),
  C("el-light", ["LF", "LIGHT"], textKey("إنارة")),
  C("pick", ["PK", "PICK"], textKey("شكل من خطوط الرسم")),
  C("separator", ["SEP", "فاصل"], textKey("خط فاصل بين الغرف")),
  C("sameStyle", ["SAME"], textKey("خطوط النمط نفسه")),
  C("delete", ["DE", "DEL"], textKey("احذف المحدد")),
  C("similar", ["المماثل"], textKey("حدّد كل أشكال البند المحدد")),
  C("zoomsel", ["ZOOMSEL"], textKey("كبّر إلى المحدد")),
  C("copysheet", ["COPYSHEET"], textKey("انسخ المحدد إلى لوحة أو مخطط آخر…")),
  C("deduct", ["خصم", "DEDUCT"], textKey("وضع الخصم: تُطرح المساحات التالية من البند المحدد")),
  C("count", ["عد", "COUNT"], textKey("عدّ")),
  C("erase", ["EX", "استبعاد"], textKey("مربع استبعاد")),
  C("cLasso", ["CLASSO"], textKey("حدّد المعدود بالرسم الحر")),
  C("cpoly", ["CPOLY"], textKey("حدّد المعدود بمضلع")),
  C("hide", ["HIDE", "اخف"], textKey("أخفِ من الرسم بنقرة")),
  C("select", ["V", "MD", "SELECT"], textKey("تحديد")),
  C("pan", ["P", "PAN"], textKey("تحريك اللوحة")),
  C("zoomfit", ["Z", "ZE", "ZF", "ZA"], textKey("ملء: تظهر اللوحة كاملة")),
  C("zoomin", ["ZI", "Z+"], textKey("تكبير")),
  C("zoomout", ["ZO", "Z-"], textKey("تصغير")),
  C("undo", ["U", "UNDO"], textKey("تراجع")),
  C("redo", ["إعادة", "REDO"], textKey("إعادة")),
  C("copy", ["CO", "CP"], textKey("انسخ الشكل المحدد")),
  C("offset", ["OF", "OFFSET"], textKey("إزاحة الحدود: اكتب OF ثم المسافة بالسنتيمتر (OF 10 للخارج، OF -2 للداخل)")),
  C("scale", ["SC", "مقياس"], textKey("قِس بُعداً معروفاً")),
  C("layers", ["LA", "VV", "VG", "طبقات"], textKey("طبقات الرسم")),
  C("label", ["LBL"], textKey("الكتابة على اللوحة…")),
  C("osnap", ["OS"], textKey("الالتقاط بخطوط الرسم")),
  C("ortho", ["OR"], textKey("الرسم المتعامد")),
  C("browser", ["BR", "PP"], textKey("متصفح اللوحات")),
  C("save", ["QS"], textKey("احفظ المشروع")),
  C("summary", ["SUM"], textKey("ملخص الحصر")),
  C("backup", ["BACKUP"], textKey("النسخ الاحتياطية لهذا الحصر")),
  C("compare", ["CMP"], textKey("قارن بالنسخة السابقة")),
  C("openings", ["OPENINGS"], textKey("صدّر جدول الأبواب والنوافذ (Excel)")),
  C("roomspdf", ["ROOMSPDF", "PRINTROOMS"], textKey("اطبع لوحات الغرف")),
  C("schedule", ["SCHEDULE", "جدول الغرف"], textKey("صدّر جدول الغرف (Excel)")),
  C("export", ["EXPORT"], textKey("صدّر لوحات الحصر PDF")),
  C("dxfout", ["DXFOUT"], textKey("صدّر حصر هذه اللوحة DXF (أوتوكاد)")),
  C("dxfin", ["DXFIN"], textKey("استورد حصراً من DXF (صدّره البرنامج)")),
  C("help", ["?", "HELP"], textKey("قائمة الأوامر والاختصارات")),
  C("close", ["C", "CLOSE", "اغلق"], textKey("أغلق المضلع")),
];

/** Trimmed, upper-cased, "ى" as "ي" and the hamza forms of alif as a bare alif. */
export function normalise(text: string): string {
  return text.trim().toUpperCase().replace(/ى/g, "ي").replace(/[أإآ]/g, "ا");
}

const BY_ALIAS = new Map<string, Command>();
for (const c of COMMANDS) for (const a of c.aliases) BY_ALIAS.set(normalise(a), c);

export const SUGGESTION_LIMIT = 7;

export type Resolved =
  | { kind: "run"; action: Action; arg?: number }
  | { kind: "repeat" }
  | { kind: "unavailable"; action: Action; text: string }
  | { kind: "unknown"; text: string };

/** Up to 7 commands: aliases that begin with the text, then labels that contain it. */
export function suggestions(text: string, available: (a: Action) => boolean = () => true): Command[] {
  const t = normalise(text);
  if (!t) return [];
  const out: Command[] = [];
  const add = (c: Command) => {
    if (out.length < SUGGESTION_LIMIT && available(c.action) && !out.includes(c)) out.push(c);
  };
  for (const c of COMMANDS) if (c.aliases.some((a) => normalise(a).startsWith(t))) add(c);
  for (const c of COMMANDS) {
    if (normalise(c.label).includes(t) || normalise(translate(c.label)).includes(t)) add(c);
  }
  return out;
}

/** What Enter on the command line does with the text. */
export function resolve(text: string, available: (a: Action) => boolean = () => true): Resolved {
  const t = normalise(text);
  if (!t) return { kind: "repeat" };
  const of = /^(OF|OFFSET)\s+(.+)$/.exec(t);
  if (of) {
    const n = readNumber(of[2]!);
    if (n !== null && available("offset")) return { kind: "run", action: "offset", arg: n };
  }
  const exact = BY_ALIAS.get(t);
  if (exact) return available(exact.action) ? { kind: "run", action: exact.action } : { kind: "unavailable", action: exact.action, text: text.trim() };
  const first = suggestions(text, available)[0];
  return first ? { kind: "run", action: first.action } : { kind: "unknown", text: text.trim() };
}

const TWO_LETTER = COMMANDS.flatMap((c) => c.aliases.filter((a) => /^[A-Z]{2}$/.test(a)).map((a) => [a, c.action] as const));

export const TWO_LETTER_WAIT_MS = 450;

/** Whether a key begins one of the two-letter aliases (and so waits for a second letter). */
export function startsTwoLetter(key: string): boolean {
  const k = key.toUpperCase();
  return k.length === 1 && TWO_LETTER.some(([a]) => a[0] === k);
}

export function twoLetterAction(first: string, second: string): Action | null {
  const pair = (first + second).toUpperCase();
  return TWO_LETTER.find(([a]) => a === pair)?.[1] ?? null;
}

export function commandOf(action: Action): Command | undefined {
  return COMMANDS.find((c) => c.action === action);
}
