// The company data module as other modules use it: the store, its named
// actions, the model, and the seam through which pricing supplies its rules.

export {
  backendInUse,
  change,
  current,
  flush,
  isDirty,
  isLoaded,
  load,
  NOT_LOADED,
  SAVE_DELAY_MS,
  storageInfo,
  subscribe,
  unload,
  useCompany,
  useStorageInfo,
  wasStored,
} from "./store";
export type { ChangeOptions, StorageInfo } from "./store";
export * from "./actions";
export * from "./model";
export { browserBackend, browserKey, chooseBackend, desktopBackend, setBrowserProfile } from "./backends";
export type { Backend } from "./backends";
export { setPricingRules } from "./pricingRules";
export type { ItemRates, PricingRules } from "./pricingRules";
export { setLanguageSource, setTranslator } from "./language";
export { DATA_DICTIONARY } from "./dictionary";
