// The interface language as the data modules need it (sample names in Arabic or
// English). The translation runtime plugs its getter in at start.

export type Language = "ar" | "en";

let source: () => Language = () => "ar";

export function setLanguageSource(getter: (() => Language) | null): void {
  source = getter ?? (() => "ar");
}

export function language(): Language {
  return source();
}

/** The Arabic or the English twin of a text, by the interface language. */
export function pick(ar: string, en: string): string {
  return language() === "en" ? en : ar;
}

export type Translator = (text: string, values?: Readonly<Record<string, string | number>>) => string;

/** Arabic as written, with {name} placeholders filled. */
export const fillArabic: Translator = (text, values) =>
  values ? text.replace(/\{(\w+)\}/g, (m, k: string) => (Object.prototype.hasOwnProperty.call(values, k) ? String(values[k]) : m)) : text;

let translator: Translator = fillArabic;

/** The translation runtime plugs its `translate` in at start. */
export function setTranslator(next: Translator | null): void {
  translator = next ?? fillArabic;
}

export function tr(text: string, values?: Readonly<Record<string, string | number>>): string {
  return translator(text, values);
}
