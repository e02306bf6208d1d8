// Wires the translation runtime to the page: the desktop channel, local storage and the error texts.
import { channel, isDesktop, setErrorTranslation } from "../shell/api";
import { setLanguageSource, setTranslator } from "../data/language";
import { getLanguage, initLanguage, lookup, translate } from "./runtime";

export function startLanguage(): void {
  let storage: Storage | null = null;
  try {
    storage = window.localStorage;
  } catch {
    storage = null;
  }
  initLanguage({
    desktop: isDesktop,
    languages: () => navigator.languages ?? [navigator.language],
    storage,
    root: document.documentElement,
    sendLang: (lang) => channel.invoke("set_lang", { lang }),
  });
  setErrorTranslation({ language: getLanguage, lookup });
  setLanguageSource(getLanguage);
  setTranslator(translate);
}
