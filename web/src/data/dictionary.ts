// English of the texts this module shows (Arabic is the source text and the key),
// for the translation runtime's dictionary.

import { BROWSER_LABEL, BROWSER_SAVE_FAILED, DESKTOP_LABEL, UNREADABLE_MESSAGE } from "./backends";
import { DAMAGED_MESSAGE } from "./repair";
import { NOT_LOADED } from "./store";

export const DATA_DICTIONARY: Readonly<Record<string, string>> = {
  [DESKTOP_LABEL]:
    "Encrypted file on this device (AES-256; its key is encrypted with a key kept in a file that only your account on this device can read)",
  [BROWSER_LABEL]: "This browser's storage on this device (not encrypted, for preview only)",
  // The translation looks up the text before ": " and keeps the browser's own text after it.
  [BROWSER_SAVE_FAILED.slice(0, -2)]: "Could not save in the browser's storage",
  [UNREADABLE_MESSAGE]: "The stored company data could not be read, and nothing was written over it.",
  [DAMAGED_MESSAGE]: "The stored company data is damaged and cannot be read, and nothing was written over it.",
  [NOT_LOADED]: "The store has not been loaded yet",
};
