import { afterEach, describe, expect, it } from "vitest";
import { errorCode, errorMessage, errorRef, setErrorTranslation, type Language } from "./errors";

// A small stand-in for the dictionary of the translation runtime.
const dictionary = new Map<string, string>([
  ["تعذّر حفظ الملف", "Could not save the file"],
  ["مسار غير مسموح", "Path not allowed"],
  ["تعذّر حفظ الملف: القرص ممتلئ", "Could not save the file: the disk is full"],
  ["تعذّر حفظ PDF", "Could not save the PDF"],
  ["انتهت مهلة تحميل الصفحة", "Loading the page timed out"],
]);

function useLanguage(language: Language) {
  setErrorTranslation({ language: () => language, lookup: (t) => dictionary.get(t) });
}

afterEach(() => setErrorTranslation(null));

describe("errorMessage", () => {
  const record = (code: string, message: string, status = 0) => ({ code, message, status });

  it.each([
    // step 1 and 2: Arabic interface shows every text unchanged
    ["ar", record("bad_path", "مسار غير مسموح"), "مسار غير مسموح"],
    ["ar", "تعذّرت الكتابة: Permission denied", "تعذّرت الكتابة: Permission denied"],
    // step 2: English interface, no Arabic letter: unchanged (the transport's own texts)
    ["en", "unknown command: db_loadx", "unknown command: db_loadx"],
    ["en", record("internal", "json: unexpected end"), "json: unexpected end"],
    // step 3: whole text in the dictionary
    ["en", record("bad_path", "مسار غير مسموح"), "Path not allowed"],
    ["en", "مسار غير مسموح", "Path not allowed"],
    // step 3 comes before step 4
    ["en", "تعذّر حفظ الملف: القرص ممتلئ", "Could not save the file: the disk is full"],
    // step 4: the sentence before ": " is translated, the system text after it is kept as is
    ["en", record("file", "تعذّر حفظ الملف: No space left on device (٢٨)"), "Could not save the file: No space left on device (٢٨)"],
    // step 4: a reason of the program's own after the head is translated too
    ["en", record("pdf", "تعذّر حفظ PDF: انتهت مهلة تحميل الصفحة"), "Could not save the PDF: Loading the page timed out"],
    // step 4 uses the first ": " only
    ["en", record("file", "تعذّر حفظ الملف: a: b"), "Could not save the file: a: b"],
    // step 5: the code's English fallback
    ["en", record("busy", "الخادم مشغول بطلب آخر لشركتك", 409), "The server is analysing another request for your company. Try again in a moment."],
    ["en", record("session_expired", "انتهت الجلسة: سجّل الدخول", 401), "Your session expired. Please sign in again."],
    // step 5: no fallback for the code, or no code at all: the general sentence
    ["en", record("no_such_code", "رسالة غير مترجمة"), "Something went wrong. Please try again."],
    ["en", "جملة بيانات غير مترجمة", "Something went wrong. Please try again."],
    // a code named like an Object member is not a fallback
    ["en", record("constructor", "رسالة"), "Something went wrong. Please try again."],
  ] as const)("%s %j -> %s", (language, failure, expected) => {
    useLanguage(language);
    expect(errorMessage(failure)).toBe(expected);
  });

  it("reads the message of the layer's own {code, message} failures and of thrown errors", () => {
    useLanguage("ar");
    expect(errorMessage({ code: "file", message: "تعذّر قراءة الملف." })).toBe("تعذّر قراءة الملف.");
    expect(errorMessage(new Error("boom"))).toBe("boom");
  });

  it("never gives an empty text for a failure without one", () => {
    useLanguage("ar");
    expect(errorMessage(undefined)).toBe("حدث خطأ غير متوقع. حاول مرة أخرى.");
    expect(errorMessage({ code: "x", message: "" })).toBe("حدث خطأ غير متوقع. حاول مرة أخرى.");
    useLanguage("en");
    expect(errorMessage({ code: "offline", message: null })).toMatch(/internet/);
  });

  it("is Arabic and untranslated until the translation runtime plugs in", () => {
    expect(errorMessage({ code: "busy", message: "الخادم مشغول" })).toBe("الخادم مشغول");
  });
});

describe("errorCode", () => {
  it.each([
    [{ code: "bad_path", message: "مسار غير مسموح", status: 0 }, "bad_path"],
    [{ code: "too_large", message: "الرسالة أطول من المسموح.", status: 413, details: { limit: 1 } }, "too_large"],
    ["تعذّر قراءة قاعدة البيانات: الملف تالف", ""],
    ["command db_save: missing argument json", ""],
    [{ message: "no code" }, ""],
    [null, ""],
    [undefined, ""],
    [42, ""],
  ])("%j -> %j", (failure, code) => {
    expect(errorCode(failure)).toBe(code);
  });
});

describe("errorRef", () => {
  it.each([
    [{ code: "bad_path", message: "م", status: 0 }, "bad_path"],
    [{ code: "server_error", message: "م", status: 503 }, "server_error · HTTP 503"],
    [{ message: "م", status: 500 }, "HTTP 500"],
    ["جملة", ""],
  ])("%j -> %j", (failure, ref) => {
    expect(errorRef(failure)).toBe(ref);
  });
});
