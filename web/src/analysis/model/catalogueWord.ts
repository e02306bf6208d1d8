// The service calls the price library a "catalogue"; the program calls it its price library.

export const PROGRAM_NAME_AR = "بريسوتان";
export const LIBRARY_WORD = "مكتبة الأسعار";
const NAMED = new RegExp(`(?:ال)?كتالوج\\s+${PROGRAM_NAME_AR}`, "g");
const BARE = /(?:ال)?كتالوج/g;

export function replaceCatalogueWord(text: string): string {
  return text.replace(NAMED, `مكتبة أسعار ${PROGRAM_NAME_AR}`).replace(BARE, LIBRARY_WORD);
}

/** Every text of an answer, deeply through arrays and objects, with the word replaced. */
export function replaceCatalogueWords(value: unknown): unknown {
  if (typeof value === "string") return value.includes("كتالوج") ? replaceCatalogueWord(value) : value;
  if (Array.isArray(value)) return value.map(replaceCatalogueWords);
  if (value && typeof value === "object") {
    return Object.fromEntries(Object.entries(value as Record<string, unknown>).map(([k, v]) => [k, replaceCatalogueWords(v)]));
  }
  return value;
}
