// `translate` over a fixed mix of texts (with and without counts and placeholders), against a bare
// dictionary lookup plus one placeholder replacement over the same texts. Goal: at most 2x.
// Run: npx vitest bench --run src/i18n
import { bench, describe } from "vitest";
import { dictionary } from "./dictionary";
// Every table, as the page has once the workspace is in.
import "./workspaceTexts";
import { translateIn } from "./runtime";

const MIX: Array<[string, Record<string, unknown> | undefined]> = [
  ["احفظ المشروع", undefined],
  ["{n} بنداً", { n: 1 }],
  ["{n} بنداً", { n: 14 }],
  ["حفظ التغييرات في «{n}» قبل الخروج؟", { n: "فيلا الرياض" }],
  ["تأخرت الواجهة {s} ث عن الاستجابة", { s: "1.4" }],
  ["{s} ث", { s: 12 }],
  ["تعذّر إظهار الملف: {e}", { e: "Permission denied" }],
  ["من {n} بنداً", { n: "1,250" }],
];
const CALLS = 100_000;
const own = Object.prototype.hasOwnProperty;

function baseline(lang: "ar" | "en", text: string, values?: Record<string, unknown>): string {
  const t = lang === "en" && own.call(dictionary, text) ? dictionary[text] : text;
  if (!values) return t;
  const [name] = Object.keys(values);
  return t.replace(`{${name}}`, String(values[name]));
}

for (const lang of ["ar", "en"] as const) {
  describe(`100,000 calls in ${lang}`, () => {
    bench("translate", () => {
      for (let i = 0; i < CALLS; i++) {
        const [text, values] = MIX[i % MIX.length];
        translateIn(lang, text, values);
      }
    });
    bench("lookup and one replacement (baseline)", () => {
      for (let i = 0; i < CALLS; i++) {
        const [text, values] = MIX[i % MIX.length];
        baseline(lang, text, values);
      }
    });
  });
}
