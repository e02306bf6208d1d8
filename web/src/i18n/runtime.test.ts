import { afterEach, describe, expect, it, vi } from "vitest";
import {
  defaultLanguage, getLanguage, initLanguage, setLanguage, subscribeLanguage, translate, translateIn,
  translatorFor, withLanguage, type LanguageHost,
} from "./runtime";

function memoryStorage(init: Record<string, string> = {}) {
  const m = new Map(Object.entries(init));
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
}

function fakeHost(over: Partial<LanguageHost> = {}) {
  const sendLang = vi.fn(async () => null);
  const root = { lang: "", dir: "" } as unknown as HTMLElement;
  const host: LanguageHost = { desktop: true, languages: () => ["ar-SA"], storage: memoryStorage(), root, sendLang, ...over };
  return { host, sendLang, root };
}

afterEach(() => initLanguage(fakeHost({ desktop: false }).host));

describe("Arabic agreement", () => {
  const cases: Array<[string, Record<string, unknown>, string]> = [
    ["{n} بنداً", { n: 1 }, "بند واحد"],
    ["{n} بنداً", { n: 2 }, "بندان"],
    ["{n} بنداً", { n: 3 }, "3 بنود"],
    ["{n} بنداً", { n: 11 }, "11 بنداً"],
    ["{n} بنداً", { n: 100 }, "100 بند"],
    ["{n} بنداً", { n: 101 }, "101 بند"],
    ["{n} بنداً", { n: 0 }, "0 بند"],
    ["{n} بنداً", { n: 110 }, "110 بنود"],
    ["{n} بنداً", { n: "1,250" }, "1,250 بنداً"],
    ["{n} بنداً", { n: "2.5" }, "2.5 بنداً"],
    ["اخترت {n} بنداً من القائمة", { n: 1 }, "اخترت بند واحد من القائمة"],
    ["من {n} بنداً", { n: 2 }, "من 2 بند"],
    ["من {n} بنداً", { n: 1 }, "من 1 بند"],
    ["من {n} بنداً", { n: 5 }, "من 5 بنود"],
    ["وُجد {n} غرفة", { n: 1 }, "وُجد غرفة واحدة"],
    ["وُجد {n} غرفة", { n: 2 }, "وُجد غرفتان"],
    ["وُجد {n} غرفة", { n: 7 }, "وُجد 7 غرف"],
    ["وُجد {n} غرفة", { n: 25 }, "وُجد 25 غرفة"],
    ["وُجد {n} غرفة", { n: 300 }, "وُجد 300 غرفة"],
    ["{n} مشاريع", { n: 13 }, "13 مشروعاً"],
    ["{n} حائط ستائري", { n: 2 }, "حائطان ستائريان"],
    ["{n} حائط ستائري", { n: 4 }, "4 حوائط ستائرية"],
    ["{n} عمود", { n: 1 }, "عمود واحد"],
    ["من {n} أسعار", { n: 2 }, "من 2 سعر"],
    ["من {n} أسعار", { n: 12 }, "من 12 سعراً"],
    // "قطع" followed by a letter is another word.
    ["{n} قطعي", { n: 1 }, "1 قطعي"],
    ["{a} و{b} غرف", { a: 1, b: 3 }, "1 و3 غرف"],
    ["{n} بنداً من {m}", { n: 4 }, "4 بنود من {m}"],
    ["حُفظ {n} سعراً جديداً.", { n: 2 }, "حُفظ سعران جديدان."],
    ["حُفظ {n} سعراً جديداً.", { n: 5 }, "حُفظ 5 أسعار جديدة."],
    ["حُفظ {n} سعراً جديداً.", { n: 14 }, "حُفظ 14 سعراً جديداً."],
    ["{n} فتحة", { n: 10 }, "10 فتحات"],
    ["{n} بلاطة", { n: 2 }, "بلاطتان"],
    ["{n} عنصراً إنشائياً", { n: 3 }, "3 عناصر إنشائية"],
    ["{n} نوعًا", { n: 4 }, "4 أنواع"],
    ["{n} شكلًا متكررًا", { n: 2 }, "شكلان متكرران"],
    ["{n} قلبة درج", { n: 6 }, "6 قلبات درج"],
    ["{n} باب", { n: 3 }, "3 أبواب"],
    ["{n} فراغاً", { n: 12 }, "12 فراغاً"],
    // A noun with its adjective agrees as a whole, also after the item form.
    ["قُرئ الجدول: {a} بنداً جديداً.", { a: 1 }, "قُرئ الجدول: بند جديد واحد."],
    ["قُرئ الجدول: {a} بنداً جديداً.", { a: 2 }, "قُرئ الجدول: بندان جديدان."],
    ["قُرئ الجدول: {a} بنداً جديداً.", { a: 6 }, "قُرئ الجدول: 6 بنود جديدة."],
    ["قُرئ الجدول: {a} بنداً جديداً.", { a: 36 }, "قُرئ الجدول: 36 بنداً جديداً."],
    ["قُرئ الجدول: {a} بنداً جديداً.", { a: 100 }, "قُرئ الجدول: 100 بند جديد."],
    ["({k} بنود جديدة)", { k: 4 }, "(4 بنود جديدة)"],
    ["{p} بنداً مسعّراً من {r} صفاً في ملف العميل.", { p: 2, r: 3 }, "بندان مسعّران من 3 صفوف في ملف العميل."],
    ["نُسخ {n} موضعاً معدوداً", { n: 7 }, "نُسخ 7 مواضع معدودة"],
    // After a preposition two takes the genitive; one and the plurals are written as elsewhere.
    ["استُورد إلى {p} لوحة.", { p: 1 }, "استُورد إلى لوحة واحدة."],
    ["استُورد إلى {p} لوحة.", { p: 2 }, "استُورد إلى لوحتين."],
    ["استُورد إلى {p} لوحة.", { p: 5 }, "استُورد إلى 5 لوحات."],
    ["استُورد إلى {p} لوحة.", { p: 15 }, "استُورد إلى 15 لوحة."],
    ["سعر مكتبتك لـ {n} بنداً", { n: 2 }, "سعر مكتبتك لـ بندين"],
    ["في {n} سعراً جديداً", { n: 2 }, "في سعرين جديدين"],
    ["على {n} حائط ستائري", { n: 2 }, "على حائطين ستائريين"],
    // Only a whole word is a preposition.
    ["ضمن {n} بنداً", { n: 2 }, "ضمن بندان"],
    ["يكفي {n} ملفاً", { n: 2 }, "يكفي ملفان"],
    ["{n} يوماً", { n: 3 }, "3 أيام"],
    ["{n} صفاً", { n: 1 }, "صف واحد"],
    ["{n} ملفاً", { n: 20 }, "20 ملفاً"],
    ["{n} خطاً", { n: 4 }, "4 خطوط"],
    ["{n} رمزاً", { n: 2 }, "رمزان"],
    ["{n} صور", { n: 9 }, "9 صور"],
    // "بند" on its own is never another noun's first word.
    ["{n} بند", { n: 2 }, "2 بند"],
  ];
  it.each(cases)("%s with %j", (text, values, expected) => {
    expect(translateIn("ar", text, values)).toBe(expected);
  });
});

describe("English", () => {
  const cases: Array<[string, Record<string, unknown>, string]> = [
    ["{n} بنداً", { n: 1 }, "1 item"],
    ["{n} بنداً", { n: "1.0" }, "1.0 items"],
    ["{n} بنداً", { n: 3 }, "3 items"],
    ["{n} غرفة", { n: 1 }, "1 room"],
    ["نص بلا ترجمة {x}", { x: 5 }, "نص بلا ترجمة 5"],
  ];
  it.each(cases)("%s with %j", (text, values, expected) => {
    expect(translateIn("en", text, values)).toBe(expected);
  });

  it("keeps a placeholder without a value and returns the text as it is without values", () => {
    expect(translateIn("ar", "{n} بنداً من {m}", { n: 3 })).toBe("3 بنود من {m}");
    expect(translateIn("en", "{n} بنداً", {})).toBe("{n} items");
    expect(translateIn("ar", "{n} بنداً")).toBe("{n} بنداً");
    expect(translateIn("en", "{n} بنداً")).toBe("{n} items");
  });
});

describe("language", () => {
  it.each([
    [true, ["ar-SA", "en"], "ar"],
    [true, ["AR"], "ar"],
    [true, ["arn-CL"], "en"],
    [true, ["en-US", "ar"], "en"],
    [true, [], "en"],
    [false, ["en-US"], "ar"],
  ] as const)("desktop %s with %j starts in %s", (desktop, langs, expected) => {
    expect(defaultLanguage(desktop, () => langs)).toBe(expected);
  });

  it("starts in English when the preferences cannot be read", () => {
    expect(defaultLanguage(true, () => { throw new Error("no"); })).toBe("en");
  });

  it("prefers a stored choice, ignores other stored values, and applies the language", () => {
    const a = fakeHost({ storage: memoryStorage({ "brs.lang": "en" }) });
    expect(initLanguage(a.host)).toBe("en");
    expect(a.root.lang).toBe("en");
    expect(a.root.dir).toBe("ltr");
    expect(a.sendLang).toHaveBeenCalledWith("en");
    const b = fakeHost({ storage: memoryStorage({ "brs.lang": "fr" }) });
    expect(initLanguage(b.host)).toBe("ar");
    expect(b.root.dir).toBe("rtl");
  });

  it("a switch stores, sends set_lang once and re-renders subscribers; a failed set_lang is ignored", async () => {
    const storage = memoryStorage();
    const sendLang = vi.fn(async () => { throw { code: "x", message: "y" }; });
    const { host, root } = fakeHost({ storage, sendLang });
    initLanguage(host);
    sendLang.mockClear();
    const seen = vi.fn();
    const stop = subscribeLanguage(seen);
    setLanguage("en");
    setLanguage("en");
    stop();
    await Promise.resolve();
    expect(sendLang).toHaveBeenCalledTimes(1);
    expect(seen).toHaveBeenCalledTimes(1);
    expect(storage.m.get("brs.lang")).toBe("en");
    expect(root.lang).toBe("en");
    expect(translate("{n} بنداً", { n: 1 })).toBe("1 item");
  });

  it("a plain browser never sends set_lang", () => {
    const { host, sendLang } = fakeHost({ desktop: false });
    initLanguage(host);
    setLanguage("en");
    expect(sendLang).not.toHaveBeenCalled();
  });

  it("withLanguage restores the language after a throw and tells nobody", () => {
    const seen = vi.fn();
    const stop = subscribeLanguage(seen);
    expect(getLanguage()).toBe("ar");
    expect(withLanguage("en", () => translate("{n} بنداً", { n: 2 }))).toBe("2 items");
    expect(() => withLanguage("en", () => { throw new Error("export failed"); })).toThrow("export failed");
    expect(getLanguage()).toBe("ar");
    stop();
    expect(seen).not.toHaveBeenCalled();
  });

  it("a bound translator keeps its language while the interface changes", async () => {
    const english = translatorFor("en");
    const pending = Promise.resolve().then(() => english.t("{n} بنداً", { n: 1 }));
    setLanguage("ar");
    expect(await pending).toBe("1 item");
    expect(getLanguage()).toBe("ar");
  });
});

describe("failure texts in English", () => {
  it("a native failure reads in English, the system's text after ': ' unchanged", async () => {
    const { errorMessage, setErrorTranslation } = await import("../shell/errors");
    const { lookup } = await import("./runtime");
    setErrorTranslation({ language: () => "en", lookup });
    try {
      expect(errorMessage({ code: "write", message: "تعذّرت الكتابة: No space left on device", status: 0 }))
        .toBe("Could not write: No space left on device");
      expect(errorMessage("ملف البيانات ليس بصيغة البرنامج")).toBe("The data file is not in the program's format");
    } finally {
      setErrorTranslation(null);
    }
  });
});
