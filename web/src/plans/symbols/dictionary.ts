// English for the texts of symbol search.
export const SYMBOLS_DICTIONARY: Readonly<Record<string, string>> = {
  "أُلغي البحث.": "Search cancelled.",
};
