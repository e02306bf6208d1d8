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
