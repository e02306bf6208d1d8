// English for every Arabic text of the interface. The Arabic text is the key, exactly as the code
// writes it; placeholders stay as {name}. Each page module keeps its own texts in its folder's
// "dictionary.ts" (every exported object of it is a table), gathered here from every folder: at start the
// tables of the screens shown before the signed-in workspace (the sign-in screens and the company data they
// load), the others when the workspace's code is in (workspaceTexts.ts).
import { NATIVE_TEXTS } from "./nativeTexts";

export type Tables = Record<string, Record<string, unknown>>;

// Browser tests load page modules in Node, where the bundler's glob is absent: the Arabic texts still work there.
// The bundler replaces the call itself and leaves `import.meta.glob` undefined in the built page, so the call
// is tried rather than tested for.
function startTablesOf(): Tables {
  try {
    return import.meta.glob<Record<string, unknown>>(["../account/dictionary.ts", "../data/dictionary.ts", "../takeoff/dictionary.ts"], { eager: true });
  } catch {
    return {};
  }
}

const OWN: Readonly<Record<string, string>> = {
  "{n} بنداً": "{n} items",
  "من {n} بنداً": "of {n} items",
  "{n} غرفة": "{n} rooms",
  "أظهره في المجلد": "Show in folder",
  "إغلاق": "Close",
  "إلغاء": "Cancel",
  "احذف": "Delete",
  "ارفض": "Reject",
  "الإصدار": "Version",
  "انتبه": "Caution",
  "بريسوتان للشركات": "Brisotane for Companies",
  "بيانات تجريبية": "Sample data",
  "تأكيد": "Confirm",
  "تابع رغم ذلك": "Continue anyway",
  "تراجع": "Go back",
  "تعذّر إظهار الملف: {e}": "Could not show the file: {e}",
  "تنبيه": "Notice",
  "حذف": "Delete",
  "حسناً": "OK",
  "حفظ التغييرات في «{n}» قبل الخروج؟": "Save the changes to “{n}” before leaving?",
  "حفظ التغييرات قبل الخروج؟": "Save the changes before leaving?",
  "حُفظ الملف {name}": "Saved {name}",
  "حُفظ مجلد التصدير {name}": "Saved the export folder {name}",
  "سعر السوق": "Market price",
  "سعر بتاريخ {d}": "Price dated {d}",
  "سعر محفوظ": "Saved price",
  "قديم": "Old",
  "لم تُحفظ آخر التعديلات، فبقي البرنامج مفتوحاً: {e}": "The latest changes were not saved, so the program stays open: {e}",
  "متأكد؟": "Sure?",
  "مستند PDF": "PDF document",
  "مقاول": "Contractor",
  "ملف": "File",
  "موافق": "OK",
  "مورد": "Supplier",
  "نعم، احذف": "Yes, delete",
  "وضع المعاينة": "Preview mode",
  "أرسل ملاحظة": "Send feedback",
  "أغلق المشروع": "Close project",
  "احفظ": "Save",
  "احفظ الكل واخرج": "Save all and leave",
  "احفظ المشروع": "Save project",
  "احفظ نسخة من المشروع (.brs)…": "Save a copy of the project (.brs)…",
  "احفظ واخرج": "Save and leave",
  "اخرج دون حفظ": "Leave without saving",
  "افتح النتيجة": "Open the result",
  "افتح ملف مشروع…": "Open a project file…",
  "الخدمة غير متاحة الآن": "The service cannot be reached right now",
  "الرئيسية": "Home",
  "المساعدة": "Help",
  "بحث…": "Search…",
  "تأخرت الواجهة {s} ث عن الاستجابة": "The interface was {s} s late to respond",
  "تعديلات بعد آخر حفظ (Ctrl+S للحفظ)": "Changes since the last save (Ctrl+S to save)",
  "تعذّر الحفظ": "Could not save",
  "تعذّر عرض الواجهة": "The interface could not be shown",
  "توقف التحليل بخطأ.": "The analysis stopped with an error.",
  "حفظ التغييرات في «{n}»؟": "Save the changes to “{n}”?",
  "حُفظ": "Saved",
  "رجوع": "Back",
  "غير متصل": "Offline",
  "قائمة الملف": "File menu",
  "لا أعمال جارية": "No running jobs",
  "لا تحفظ": "Don't save",
  "لا شيء هنا للطباعة.": "Nothing here can be printed.",
  "متصل": "Online",
  "متصل بالخدمة": "Connected to the service",
  "مشروع بلا اسم": "Untitled project",
  "مشروع جديد": "New project",
  "هذه الشاشة غير متاحة في هذا الإصدار.": "This screen is not available in this version.",
  "{s} ث": "{s} s",
  "{m}:{ss} د": "{m}:{ss} min",
  "تعذّر تحميل بيانات الشركة": "Could not load the company data",
  "أدخل الارتفاع إن لزم": "Enter the height if needed",
  "أدخل طوله الحقيقي": "Enter its real length",
  "إخفاء طبقة": "Hide a layer",
  "اختر المساحة الأصلية": "Choose the original area",
  "ارسم الجزء المطروح داخلها": "Draw the part to subtract inside it",
  "اسحب إلى الركن المقابل وأفلت": "Drag to the opposite corner and release",
  "اسحب مستطيلاً لتحديد عدة أشكال": "Drag a rectangle to select several shapes",
  "اضغط Enter أو انقر على الركن الأول لإغلاق الشكل": "Press Enter or click the first corner to close the shape",
  "اضغط عند الركن الأول": "Press at the first corner",
  "الأطوال": "Lengths",
  "التقاط خط من المخطط": "Pick a line from the drawing",
  "العدّ والتحديد": "Counting and selection",
  "المساحات": "Areas",
  "انقر داخل الشكل المغلق": "Click inside the closed shape",
  "انقر داخل الغرفة": "Click inside the room",
  "انقر على الثانية واقرأ المسافة": "Click the second and read the distance",
  "انقر على الركن الأول": "Click the first corner",
  "انقر على الشكل لتحديده": "Click a shape to select it",
  "انقر على الشكل لحذفه": "Click a shape to delete it",
  "انقر على النقطة الأولى": "Click the first point",
  "انقر على النقطة الثانية": "Click the second point",
  "انقر على بداية الجدار": "Click the start of the wall",
  "انقر على بداية القلبة": "Click the start of the flight",
  "انقر على بداية المسار": "Click the start of the run",
  "انقر على بقية الأركان بالترتيب": "Click the other corners in order",
  "انقر على خط من الطبقة": "Click a line of the layer",
  "انقر على طرفي البعد": "Click both ends of the dimension",
  "انقر على طرفي بعد معروف": "Click both ends of a known dimension",
  "انقر على كل عنصر مرة": "Click each element once",
  "انقر على محيطها": "Click its edge",
  "انقر على مركز الدائرة": "Click the centre of the circle",
  "انقر على نهايتها": "Click its end",
  "انقر عند كل انعطاف": "Click at every bend",
  "انقر عند نهايته": "Click at its end",
  "انقر لإضافة طوله": "Click to add its length",
  "انقر لإضافة قياسه": "Click to add its measurement",
  "انقر مرتين لإنهاء المسار": "Double-click to finish the run",
  "بعد مكتوب": "Written dimension",
  "تحديد": "Select",
  "تختفي الطبقة وتعود من قائمة الطبقات": "The layer hides; bring it back from the layer list",
  "تراجع بـ Ctrl+Z عند الخطأ": "Undo a mistake with Ctrl+Z",
  "جدار": "Wall",
  "حدد العرض": "Set the width",
  "حركة الشرح": "Animate the demos",
  "حرّك لتحديد موضع خط البعد": "Move to place the dimension line",
  "راجع المساحة المقترحة": "Check the proposed area",
  "راجع حدود الغرفة واسمها": "Check the room's outline and name",
  "رسم متحرك يوضح خطوات الأداة": "Animation showing the tool's steps",
  "طرح مساحة": "Subtract an area",
  "طول خط مستقيم": "Straight length",
  "طول مسار متعدد": "Length along a run",
  "عدّ العناصر": "Count elements",
  "غرفة تلقائية": "Automatic room",
  "قف بالماوس على أي أداة رسم في شاشة الحصر لترى شرحها، واضغط F1 لتفتح هذا الدليل عندها.": "Rest the mouse on any drawing tool in the take-off screen to see how it works, and press F1 to open this guide at it.",
  "قف بالماوس على أي أيقونة أو اسم لترى شرحه.": "Rest the mouse on any icon or name to see what it does.",
  "قف على الخط حتى يتلون": "Rest on the line until it lights up",
  "قف على العنصر": "Rest on the element",
  "قلبة درج": "Stair flight",
  "قياس بنقرة على عنصر": "Measure by clicking an element",
  "قياس مسافة": "Measure a distance",
  "لإخفاء طبقة من المخطط بنقرة على أحد خطوطها.": "Hides a drawing layer when you click one of its lines.",
  "لاختيار شكل أو أكثر لتعديله أو نقله أو حذفه.": "Selects one or more shapes to edit, move or delete.",
  "لحذف شكل مقاس بنقرة عليه.": "Deletes a measured shape when you click it.",
  "لضبط المقياس من بعد معروف في المخطط.": "Sets the scale from a known dimension on the drawing.",
  "لطرح فتحة أو جزء من مساحة مقاسة.": "Subtracts an opening or part of a measured area.",
  "لعدّ الأبواب والنقاط والأجهزة بنقرة على كل واحد.": "Counts doors, points and fixtures with one click on each.",
  "لقياس جدار بطوله وارتفاعه من محوره.": "Measures a wall's length and height along its axis.",
  "لقياس طول بين نقطتين.": "Measures the length between two points.",
  "لقياس طول مسار من عدة أجزاء مثل المواسير والكابلات.": "Measures a run of several segments, such as pipes and cables.",
  "لقياس قلبة درج بطولها وعرضها وعدد درجاتها.": "Measures a stair flight's length, width and number of steps.",
  "لقياس مساحة دائرة من مركزها ونصف قطرها.": "Measures a circle's area from its centre and radius.",
  "لقياس مساحة شكل غير منتظم بالنقر على أركانه.": "Measures an irregular shape by clicking its corners.",
  "لقياس مساحة مستطيلة بسحب قطرها.": "Measures a rectangle by dragging its diagonal.",
  "لكتابة بعد على المخطط للتوضيح.": "Writes a dimension on the drawing for reference.",
  "لمعرفة مسافة دون إضافتها إلى البنود.": "Tells a distance without adding it to the items.",
  "مساحة بمستطيل": "Rectangle area",
  "مساحة بنقرة داخل الشكل": "Area by clicking inside a shape",
  "مساحة حرة بالأركان": "Free area by corners",
  "مساحة دائرة": "Circle area",
  "معايرة المقياس": "Calibrate the scale",
  "ممحاة": "Eraser",
  "يتتبع البرنامج جدران الغرفة حول النقرة ويقيس أرضيتها وجدرانها.": "The program traces the room's walls around the click and measures its floor and walls.",
  "يظهر العدد بجانب البند": "The count shows beside the item",
  "يقيس البرنامج الشكل المغلق أو التهشير الذي تنقر داخله.": "The program measures the closed shape or hatch you click inside.",
  "يقيس العنصر المرسوم الذي تنقر عليه: جداراً أو باباً أو خطاً.": "Measures the drawn element you click: a wall, a door or a line.",
  "ينسخ طول خط مرسوم في المخطط بنقرة عليه.": "Copies the length of a drawn line when you click it.",
};

// Folder tables in the order of their paths (a later table's entry wins), then the native texts and the
// entries above: the same English whichever tables were added when.
export function mergeTables(tables: Tables, into: Record<string, string> = {}): Record<string, string> {
  for (const path of Object.keys(tables).sort())
    for (const table of Object.values(tables[path]))
      if (table && typeof table === "object") Object.assign(into, table as Record<string, string>);
  return Object.assign(into, NATIVE_TEXTS, OWN);
}

const tables: Tables = startTablesOf();
const merged = mergeTables(tables);
export const dictionary: Readonly<Record<string, string>> = merged;

// Once the workspace's tables are in, everything is merged again in the same order, so a text the start
// tables already held keeps the English it has with every table.
export function addTables(more: Tables): void {
  Object.assign(tables, more);
  mergeTables(tables, merged);
}
