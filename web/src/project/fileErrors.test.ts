import { describe, expect, it } from "vitest";
import { fileGuidance, guidanceText } from "./fileErrors";

describe("file-error guidance", () => {
  it.each([
    ["a protected PDF by its message", { code: "pdf", message: "File is password protected" }, "drawing", "a.pdf", "ملف PDF محمي بكلمة مرور، فلا يقرؤه البرنامج."],
    ["a damaged PDF", { code: "pdf_damaged", message: "Invalid PDF structure" }, "drawing", "a.pdf", "تعذّرت قراءة ملف PDF: ربما هو تالف أو غير مكتمل."],
    ["an unsupported format", { code: "bad_files", message: "نوع ملف غير مدعوم." }, "boq", "bill.numbers", "صيغة «numbers» لا تُقرأ هنا."],
    ["a failed DWG conversion", { code: "dwg_convert_failed", message: "x" }, "drawing", "a.dwg", "تعذّر تحويل ملف DWG: ربما هو تالف، أو محمي، أو من إصدار أحدث من أداة التحويل."],
    ["a bad project file", { code: "brs_bad", message: "تعذّرت قراءة الملف." }, "project", "p.brs", "ملف المشروع تالف أو ناقص، فلا يُقرأ."],
    ["a network failure by its message", "TypeError: Failed to fetch", "image", "a.png", "تعذّر الاتصال بالخادم."],
    ["a file in use", { code: "file", message: "تعذّر قراءة الملف: being used by another process (os error 32)" }, "boq", "a.xlsx", "تعذّر الوصول إلى الملف: ربما نُقل أو حُذف، أو مفتوح في برنامج آخر يمنع قراءته."],
  ])("%s", (_, failure, kind, name, cause) => {
    const g = fileGuidance(failure, kind as never, name);
    expect(g.cause).toBe(cause);
    expect(g.steps.length).toBeGreaterThan(0);
    expect(g.title).toMatch(/^تعذّر فتح/);
  });

  it("names the accepted formats of the kind and keeps the raw message as detail", () => {
    const g = fileGuidance({ code: "bad_files", message: "نوع ملف غير مدعوم." }, "boq", "noext");
    expect(g.cause).toBe("صيغة «?» لا تُقرأ هنا.");
    expect(g.steps).toEqual(["الصيغ المقبولة: Excel (xlsx أو xls)، أو CSV، أو PDF."]);
    expect(g.detail).toBe("نوع ملف غير مدعوم.");
  });

  it("falls back to the raw message, without repeating it as detail, and joins steps for a dialog", () => {
    const g = fileGuidance({ code: "too_large", message: "الملف أكبر من ١٠٠ ميغابايت." }, "drawing", "a.pdf");
    expect(g.cause).toBe("الملف أكبر من ١٠٠ ميغابايت.");
    expect(g.detail).toBeUndefined();
    expect(guidanceText(g)).toBe("الملف أكبر من ١٠٠ ميغابايت.\n• جرّب مرة أخرى. وإن تكرر، أرسل الملف للدعم من «المساعدة» ← «آراء وشكاوى».");
    expect(fileGuidance(null, "image", "a.png").cause).toBe("تعذّر فتح الملف.");
  });
});
