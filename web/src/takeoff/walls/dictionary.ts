// English for the texts of rooms, walls and separator lines.
export const WALLS_DICTIONARY: Readonly<Record<string, string>> = {
  "سُمّيت الغرفة «{n}» من المخطط، وصار نوعها «{t}» حسب اسمها. غيّره من «نوع الغرفة» إن لزم.": "The room was named “{n}” from the drawing and its type set to “{t}” from that name. Change it from “Room type” if needed.",
  "تعذّر قياس الغرفة من خطوط المخطط هنا. انقر في وسطها بعيداً عن الأثاث والكتابة، أو ارسمها بالمضلع (P).": "Couldn’t measure the room from the drawing lines here. Click in its middle away from furniture and text, or draw it with Polygon (P).",
  "هذه اللوحة ممسوحة ضوئياً (بلا خطوط رسم)، فلا تُقاس الغرفة فيها بنقرة. ارسمها بالمضلع (P).": "This sheet is scanned (it has no drawing lines), so a room can’t be measured by a click. Draw it with Polygon (P).",
  "يضم القياس أكثر من غرفة ({a} م²): {names}. ارسم خطاً فاصلاً بين الغرف ثم انقر من جديد.": "The measurement holds several rooms ({a} m²): {names}. Draw a separator line between the rooms, then click again.",
  "يبدو أن القياس ضمّ أكثر من غرفة. المكتوب داخله: {v} م². ارسم خطاً فاصلاً بين الغرف ثم انقر من جديد.": "The measurement seems to include more than one room. Areas written inside it: {v} m². Draw a separator line between the rooms, then click again.",
  "أُزيل القياس الذي ضمّ الغرف. ارسم خطاً فاصلاً عند كل فتحة بين الغرف (انقر طرفيه)، ثم انقر داخل الغرفة من جديد. للتراجع اضغط Ctrl+Z.": "The measurement that included the rooms was removed. Draw a separator line at each opening between the rooms (click its two ends), then click inside the room again. Press Ctrl+Z to undo.",
  "المساحة المكتوبة داخل الغرفة {w} م² والمقيسة {m} م². أيهما تعتمد؟": "The area written inside the room is {w} m² and the measured one {m} m². Which one should be used?",
  "مساحة الغرفة": "Room area",
  "المكتوبة {v} م²": "Written {v} m²",
  "المقيسة {v} م²": "Measured {v} m²",
  "يقرأ الذكاء الاصطناعي الغرفة…": "AI is reading the room…",
  "لم يُعثر على غرفة مغلقة حول النقرة، فلم يُضف شيء.": "No closed room was found around the click, so nothing was added.",
  "اقترح الذكاء الاصطناعي {n} غرفة، وقيست حدود {k} منها بدقة من خطوط الجدران.": "AI suggested {n} rooms; {k} of them were measured accurately from the wall lines.",
  "راجعها قبل اعتمادها.": "Review it before accepting it.",
  "اقترح الذكاء الاصطناعي {n} غرفة، وطابق {a} من {b} ضلعاً خطوط الرسم. راجعها قبل اعتمادها.": "AI suggested {n} rooms; {a} of {b} edges matched the drawing lines. Review them before accepting.",
  "الصورة أكبر من أن تُرسل.": "The picture is too large to send.",
};
