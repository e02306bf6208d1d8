import { useSyncExternalStore } from "react";
import { getLanguage, subscribeLanguage, type Language } from "./runtime";

// Re-renders the calling component whenever the interface language changes.
export function useLanguage(): Language {
  return useSyncExternalStore(subscribeLanguage, getLanguage, getLanguage);
}
