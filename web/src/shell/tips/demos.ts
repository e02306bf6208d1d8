// The animated demonstrations of the take-off drawing tools: title, use, steps and a small scene
// whose shape grows with the frames the cursor has reached.
import { textKey } from "../../i18n";
import type { KeyFrame, Point } from "./demoClock";

// How the scene draws what the frames reached.
export type SceneKind = "polygon" | "rect" | "circle" | "polyline" | "marks" | "box" | "cut" | "fill" | "line";

export interface Demo {
  id: string;
  title: string;
  use: string;
  steps: string[];
  note?: string;
  key?: string;
  start?: Point;
  frames: KeyFrame[];
  badges: Point[];
  scene: SceneKind;
}

const f = (x: number, y: number, step: number, more: Partial<KeyFrame> = {}): KeyFrame => ({ p: [x, y], step, ...more });

export const TOOL_KEYS: Readonly<Record<string, string>> = {
  select: "V", pan: "H", arect: "R", poly: "P", acircle: "O", line: "L", count: "C", erase: "E", area: "M", sub: "D",
  arc: "A", room: "G",
};

export const DEMOS: readonly Demo[] = [
  { id: "poly", title: textKey("مساحة حرة بالأركان"), use: textKey("لقياس مساحة شكل غير منتظم بالنقر على أركانه."),
    steps: [textKey("انقر على الركن الأول"), textKey("انقر على بقية الأركان بالترتيب"), textKey("اضغط Enter أو انقر على الركن الأول لإغلاق الشكل")],
    frames: [f(60, 50, 1), f(200, 40, 2), f(230, 130, 2), f(90, 150, 2), f(60, 50, 3, { key: "Enter" })],
    badges: [[60, 50], [200, 40], [60, 50]], scene: "polygon" },
  { id: "arect", title: textKey("مساحة بمستطيل"), use: textKey("لقياس مساحة مستطيلة بسحب قطرها."),
    steps: [textKey("اضغط عند الركن الأول"), textKey("اسحب إلى الركن المقابل وأفلت")],
    frames: [f(70, 50, 1), f(230, 140, 2, { drag: true })], badges: [[70, 50], [230, 140]], scene: "rect" },
  { id: "acircle", title: textKey("مساحة دائرة"), use: textKey("لقياس مساحة دائرة من مركزها ونصف قطرها."),
    steps: [textKey("انقر على مركز الدائرة"), textKey("انقر على محيطها")],
    frames: [f(150, 95, 1), f(215, 95, 2)], badges: [[150, 95], [215, 95]], scene: "circle" },
  { id: "area", title: textKey("مساحة بنقرة داخل الشكل"), use: textKey("يقيس البرنامج الشكل المغلق أو التهشير الذي تنقر داخله."),
    steps: [textKey("انقر داخل الشكل المغلق"), textKey("راجع المساحة المقترحة")],
    frames: [f(150, 95, 1), f(150, 96, 2)], badges: [[150, 95]], scene: "fill" },
  { id: "plines", title: textKey("طول مسار متعدد"), use: textKey("لقياس طول مسار من عدة أجزاء مثل المواسير والكابلات."),
    steps: [textKey("انقر على بداية المسار"), textKey("انقر عند كل انعطاف"), textKey("انقر مرتين لإنهاء المسار")],
    frames: [f(50, 140, 1), f(120, 60, 2), f(190, 120, 2), f(250, 50, 3)], badges: [[50, 140], [250, 50]], scene: "polyline" },
  { id: "pick", title: textKey("التقاط خط من المخطط"), use: textKey("ينسخ طول خط مرسوم في المخطط بنقرة عليه."),
    steps: [textKey("قف على الخط حتى يتلون"), textKey("انقر لإضافة طوله")],
    frames: [f(80, 90, 1), f(220, 90, 2)], badges: [[80, 90]], scene: "line" },
  { id: "line", title: textKey("طول خط مستقيم"), use: textKey("لقياس طول بين نقطتين."),
    steps: [textKey("انقر على النقطة الأولى"), textKey("انقر على النقطة الثانية")],
    frames: [f(60, 120, 1), f(240, 60, 2)], badges: [[60, 120], [240, 60]], scene: "line" },
  { id: "tap", title: textKey("قياس بنقرة على عنصر"), use: textKey("يقيس العنصر المرسوم الذي تنقر عليه: جداراً أو باباً أو خطاً."),
    steps: [textKey("قف على العنصر"), textKey("انقر لإضافة قياسه")],
    frames: [f(110, 80, 1), f(111, 81, 2)], badges: [[110, 80]], scene: "box" },
  { id: "count", title: textKey("عدّ العناصر"), use: textKey("لعدّ الأبواب والنقاط والأجهزة بنقرة على كل واحد."),
    steps: [textKey("انقر على كل عنصر مرة"), textKey("يظهر العدد بجانب البند")],
    frames: [f(70, 60, 1), f(150, 70, 1), f(230, 60, 1), f(110, 140, 2)], badges: [[70, 60]], scene: "marks" },
  { id: "select", title: textKey("تحديد"), use: textKey("لاختيار شكل أو أكثر لتعديله أو نقله أو حذفه."),
    steps: [textKey("انقر على الشكل لتحديده"), textKey("اسحب مستطيلاً لتحديد عدة أشكال")],
    frames: [f(90, 70, 1), f(40, 30, 2), f(250, 160, 2, { drag: true })], badges: [[90, 70], [40, 30]], scene: "box" },
  { id: "sub", title: textKey("طرح مساحة"), use: textKey("لطرح فتحة أو جزء من مساحة مقاسة."),
    steps: [textKey("اختر المساحة الأصلية"), textKey("ارسم الجزء المطروح داخلها")],
    frames: [f(40, 30, 1), f(260, 170, 1, { drag: true }), f(110, 70, 2), f(190, 130, 2, { drag: true })],
    badges: [[40, 30], [110, 70]], scene: "cut" },
  { id: "room", title: textKey("غرفة تلقائية"), use: textKey("يتتبع البرنامج جدران الغرفة حول النقرة ويقيس أرضيتها وجدرانها."),
    steps: [textKey("انقر داخل الغرفة"), textKey("راجع حدود الغرفة واسمها")],
    frames: [f(150, 95, 1), f(152, 97, 2)], badges: [[150, 95]], scene: "fill" },
  { id: "wall", title: textKey("جدار"), use: textKey("لقياس جدار بطوله وارتفاعه من محوره."),
    steps: [textKey("انقر على بداية الجدار"), textKey("انقر عند نهايته"), textKey("أدخل الارتفاع إن لزم")],
    frames: [f(50, 150, 1), f(50, 40, 2), f(250, 40, 2), f(250, 41, 3, { key: "Enter" })], badges: [[50, 150], [250, 40]], scene: "polyline" },
  { id: "erase", title: textKey("ممحاة"), use: textKey("لحذف شكل مقاس بنقرة عليه."),
    steps: [textKey("انقر على الشكل لحذفه"), textKey("تراجع بـ Ctrl+Z عند الخطأ")],
    frames: [f(150, 95, 1), f(150, 96, 2, { key: "Ctrl+Z" })], badges: [[150, 95]], scene: "box" },
  { id: "flight", title: textKey("قلبة درج"), use: textKey("لقياس قلبة درج بطولها وعرضها وعدد درجاتها."),
    steps: [textKey("انقر على بداية القلبة"), textKey("انقر على نهايتها"), textKey("حدد العرض")],
    frames: [f(60, 140, 1), f(240, 60, 2), f(250, 90, 3)], badges: [[60, 140], [240, 60], [250, 90]], scene: "rect" },
  { id: "calib", title: textKey("معايرة المقياس"), use: textKey("لضبط المقياس من بعد معروف في المخطط."),
    steps: [textKey("انقر على طرفي بعد معروف"), textKey("أدخل طوله الحقيقي")],
    frames: [f(60, 120, 1), f(240, 120, 1), f(241, 121, 2, { key: "5000" })], badges: [[60, 120], [240, 120]], scene: "line" },
  { id: "dist", title: textKey("قياس مسافة"), use: textKey("لمعرفة مسافة دون إضافتها إلى البنود."),
    steps: [textKey("انقر على النقطة الأولى"), textKey("انقر على الثانية واقرأ المسافة")],
    frames: [f(70, 60, 1), f(230, 140, 2)], badges: [[70, 60], [230, 140]], scene: "line" },
  { id: "dim", title: textKey("بعد مكتوب"), use: textKey("لكتابة بعد على المخطط للتوضيح."),
    steps: [textKey("انقر على طرفي البعد"), textKey("حرّك لتحديد موضع خط البعد")],
    frames: [f(60, 130, 1), f(240, 130, 1), f(240, 100, 2)], badges: [[60, 130], [240, 100]], scene: "polyline" },
  { id: "layoff", title: textKey("إخفاء طبقة"), use: textKey("لإخفاء طبقة من المخطط بنقرة على أحد خطوطها."),
    steps: [textKey("انقر على خط من الطبقة"), textKey("تختفي الطبقة وتعود من قائمة الطبقات")],
    frames: [f(150, 60, 1), f(151, 61, 2)], badges: [[150, 60]], scene: "cut" },
];

export function demoById(id: string): Demo | null {
  return DEMOS.find((d) => d.id === id) ?? null;
}
