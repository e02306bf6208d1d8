// English of the analyze screen's texts.
export const ANALYSIS_SCREEN_DICTIONARY: Record<string, string> = {
  "قراءة الملف…": "Reading the file…",
  "يقرأ {v0}": "Reading {v0}",
  "تحويل DWG إلى DXF…": "Converting DWG to DXF…",
  "تقرأ هذه الشاشة في هذا الإصدار ملفات DXF وIFC وDWG والصور وملف PDF واحداً؛ جداول الكميات وعدة ملفات PDF لا تُحلَّل منها بعد.":
    "In this version this screen reads DXF, IFC and DWG files, images and one PDF file; bills of quantities and several PDF files are not analysed here yet.",
  "حلّل الصور": "Analyse the images",
  "الكميات من الصور تقديرية دائماً. استعمل PDF إن توفر.": "Quantities from images are always estimates. Use a PDF when you have one.",
  "يجهّز اللوحات…": "Preparing the sheets…",
  "يعيد المراحل المتوقفة…": "Re-running the stopped stages…",
  "يقرأ صفحات الملف…": "Reading the file's pages…",
  "صفحة {n}": "Page {n}",
  "{n} مراحل": "{n} stages",
  "ابدأ حصر AI": "Start the AI take-off",
  "أعد المراحل المتوقفة ({n})": "Re-run the stopped stages ({n})",
  "في الانتظار": "Waiting",
  "جارٍ": "Running",
  "انتهت": "Done",
  "توقفت": "Stopped",
  "أُلغيت": "Cancelled",
  "التحليل بالذكاء الاصطناعي": "AI analysis",
  "اختر ملف الرسم": "Choose the drawing file",
  "تجنّب خطوط AutoCAD العربية القديمة التي تُظهر النص حروفاً لاتينية غير مفهومة.":
    "Avoid old Arabic AutoCAD fonts that show the text as meaningless Latin letters.",
  "صدّر الغرف (Rooms) بأسمائها لتظهر IfcSpace.": "Export the rooms with their names so that they appear as IfcSpace.",
  "حقائق المخطط: {v0}": "Plan facts: {v0}",
  "الغرفة": "Room",
  "العدد": "Count",
  "الطول (م)": "Length (m)",
  "المساحة (م²)": "Area (m²)",
  "الحجم (م³)": "Volume (m³)",
  "العنصر": "Element",
  "ملاحظات المراجعة": "Review notes",
  "جارٍ التحليل": "Analysing",
  "انتهى تحليل {v0}.": "The analysis of {v0} finished.",
  "حلّل المخطط": "Analyse the drawing",
  // fact rows
  "الغرف": "Rooms",
  "مجموع مساحة الغرف": "Total room area",
  "الأبواب": "Doors",
  "النوافذ": "Windows",
  "الأدراج": "Stairs",
  "الجدران": "Walls",
  "البلاطات": "Slabs",
  "الأعمدة": "Columns",
  "الكمرات": "Beams",
  "طول الجدران": "Wall length",
  "م²": "m²",
  "م.ط": "lm",
  // warnings
  "الملف فيه {n} لوحات، فتتكرر الرموز بين المساقط والجداول والتفاصيل وتتضاعف الأعداد. صدّر اللوحة المطلوبة وحدها، أو راجع الأعداد.":
    "The file holds {n} sheets, so symbols repeat between plans, schedules and details and the counts multiply. Export the needed sheet alone, or check the counts.",
  "في الملف {n} من الرموز الديناميكية لم يُعرف اسمها الأصلي فلم تُعدّ. افتحه في AutoCAD واحفظه بنسخة أحدث، أو راجع الأعداد.":
    "The file has {n} dynamic blocks whose original name is unknown, so they were not counted. Open it in AutoCAD and save it in a newer version, or check the counts.",
  "لم يجد القارئ أبواباً ولا نوافذ. إذا كانت مرسومة خطوطاً وأقواساً وليست كتلاً (Blocks)، فلن تُحسب.":
    "The reader found no doors or windows. If they are drawn as lines and arcs rather than blocks, they are not counted.",
  "عدد الأبواب {a} وعدد علامات الأبواب المكتوبة {b}: راجع أيهما الصحيح قبل الإرسال.":
    "{a} doors but {b} written door tags: check which is right before sending.",
  "{n} من أسماء الغرف تبدو مشوهة: راجع ترميز الخط في الرسم.": "{n} room names look garbled: check the font encoding of the drawing.",
  "{n} من الأسماء بحروف خطوط AutoCAD العربية القديمة، فقد لا تُقرأ صحيحة.":
    "{n} names use characters of old Arabic AutoCAD fonts and may not read correctly.",
  "مجموع مساحة الغرف {a} م²، وهو كبير لمسقط واحد: تأكد من وحدة الرسم.":
    "The rooms total {a} m², large for one plan: check the drawing unit.",
  "لم يجد القارئ في الملف أبواباً ولا نوافذ ولا غرفاً ولا مناسيب ولا كمرات.":
    "The reader found no doors, windows, rooms, levels or beams in the file.",
  // routing
  "ملف Revit يُحوَّل أولاً إلى IFC": "A Revit file is first exported to IFC",
  "هذا النوع من ملفات الرسم غير مدعوم. احفظه بصيغة DXF أو IFC.": "This kind of drawing file is not supported. Save it as DXF or IFC.",
  "نوع الملف «{v0}» غير مدعوم في التحليل.": "The file type of «{v0}» is not supported for analysis.",
  "الحد {v0} صور في التحليل الواحد.": "At most {v0} images per analysis.",
  "لا تُحلَّل أنواع مختلفة من الملفات معاً، إلا صور مع ملفات PDF.": "Different kinds of files are not analysed together, except images with PDF files.",
  "اختر ملفاً واحداً من هذا النوع في التحليل الواحد.": "Choose one file of this kind per analysis.",
  // model element classes
  "جدران": "Walls", "جدران ستائرية": "Curtain walls", "بلاطات": "Slabs", "طبقة رقيقة مطابقة لبلاطة (تشطيب أو نظافة)": "Thin layer matching a slab (finish or blinding)",
  "طبقة تشطيب ملاصقة لجدار": "Finish layer against a wall", "أسقف": "Roofs", "حواف أسقف": "Roof edges", "جملونات": "Trusses",
  "تغطيات وتشطيبات": "Coverings and finishes", "أعمدة": "Columns", "كمرات": "Beams", "عناصر إنشائية": "Structural members",
  "قواعد": "Footings", "خوازيق": "Piles", "درابزين": "Railings", "قلبات درج": "Stair flights", "أدراج": "Stairs",
  "منحدرات": "Ramps", "قلبات منحدرات": "Ramp flights", "ألواح": "Plates", "عناصر أخرى": "Other elements",
};
