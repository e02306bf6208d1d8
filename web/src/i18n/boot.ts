// Wires the translation runtime to the page: the desktop channel, local storage and the error texts.
import { channel, isDesktop, setErrorTranslation } from "../shell/api";
import { getLanguage, initLanguage, lookup } from "./runtime";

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
}
