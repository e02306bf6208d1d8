export {
  LANG_KEY, defaultLanguage, getLanguage, initLanguage, lookup, setLanguage, subscribeLanguage, textKey, translate,
  translateIn, translateTrimmed, translatorFor, withLanguage,
} from "./runtime";
export type { Language, LanguageHost, Translator, Values } from "./runtime";
export { translateParts } from "./parts";
export { useLanguage } from "./hook";
