// The interface language and the translation functions every page calls. Arabic is the source text
// and the dictionary's key; a text without an entry is shown in Arabic.
import { compileArabic, compileEnglish, fill, type Compiled, type Values } from "./agreement";
import { addTables, dictionary, type Tables } from "./dictionary";

export type Language = "ar" | "en";
export type { Values } from "./agreement";

export const LANG_KEY = "brs.lang";

export interface LanguageHost {
  desktop: boolean;
  // The browser's preferred languages; may throw.
  languages(): readonly string[];
  storage: Pick<Storage, "getItem" | "setItem"> | null;
  root: HTMLElement | null;
  // Tells the native side which language the online service should answer in.
  sendLang(lang: Language): Promise<unknown>;
}

let language: Language = "ar";
let host: LanguageHost | null = null;
const listeners = new Set<() => void>();

const own = Object.prototype.hasOwnProperty;

export function lookup(text: string): string | undefined {
  return own.call(dictionary, text) ? dictionary[text] : undefined;
}

export function defaultLanguage(desktop: boolean, languages: () => readonly string[]): Language {
  if (!desktop) return "ar";
  try {
    const first = languages()[0];
    return typeof first === "string" && /^ar(?![a-z0-9])/i.test(first) ? "ar" : "en";
  } catch {
    return "en";
  }
}

function storedLanguage(storage: LanguageHost["storage"]): Language | null {
  try {
    const v = storage?.getItem(LANG_KEY);
    return v === "ar" || v === "en" ? v : null;
  } catch {
    return null;
  }
}

function apply(): void {
  if (!host) return;
  if (host.root) {
    host.root.lang = language;
    host.root.dir = language === "ar" ? "rtl" : "ltr";
  }
  if (host.desktop) host.sendLang(language).catch(() => undefined);
}

// At load: the stored choice wins over the default; the page and the native side learn it.
export function initLanguage(next: LanguageHost): Language {
  host = next;
  language = storedLanguage(next.storage) ?? defaultLanguage(next.desktop, next.languages);
  apply();
  return language;
}

export function getLanguage(): Language {
  return language;
}

export function setLanguage(next: Language): void {
  if (next !== "ar" && next !== "en") return;
  const changed = next !== language;
  language = next;
  try {
    host?.storage?.setItem(LANG_KEY, next);
  } catch {
    // storage full or refused: the choice still holds for this session
  }
  if (!changed) return;
  apply();
  for (const l of [...listeners]) l();
}

export function subscribeLanguage(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Compiled texts per language; dynamic texts could grow this without end, so it is dropped when large.
const MAX_CACHED = 8000;
const cache: Record<Language, Map<string, Compiled>> = { ar: new Map(), en: new Map() };

function compiled(lang: Language, text: string): Compiled {
  const map = cache[lang];
  let c = map.get(text);
  if (c === undefined) {
    c = lang === "en" ? compileEnglish(lookup(text) ?? text) : compileArabic(text);
    if (map.size >= MAX_CACHED) map.clear();
    map.set(text, c);
  }
  return c;
}

// More folders' English (the workspace's, when its code is in); texts compiled before are compiled again.
export function addTexts(tables: Tables): void {
  addTables(tables);
  cache.en.clear();
}

export function translateIn(lang: Language, text: string, values?: Values): string {
  if (values === undefined) return lang === "en" ? (lookup(text) ?? text) : text;
  return fill(compiled(lang, text), values);
}

export function translate(text: string, values?: Values): string {
  return translateIn(language, text, values);
}

export function translateTrimmed(text: string | null | undefined): string {
  return text == null ? "" : translate(text.trim());
}

// Runs fn with another language for a synchronous bilingual document; pages are not told.
export function withLanguage<T>(lang: Language, fn: () => T): T {
  const before = language;
  language = lang;
  try {
    return fn();
  } finally {
    language = before;
  }
}

// A translator bound to one language, for documents produced asynchronously in a language other
// than the interface's: it never touches the shown language.
export interface Translator {
  lang: Language;
  t(text: string, values?: Values): string;
}

export function translatorFor(lang: Language): Translator {
  return { lang, t: (text, values) => translateIn(lang, text, values) };
}

// Marks an Arabic text that is translated later (tables of labels); the translation check reads it.
export function textKey<T extends string>(text: T): T {
  return text;
}
