// What pricing takes from the other page modules (text matching, divisions, translation),
// gathered here so the engine has one seam to them.

/** Text normaliser of the shared text tools: case, diacritics, alef/ya/ta marbuta, digits, punctuation. */
export function normalizeText(s: string): string {
  return String(s ?? "")
    .toLowerCase()
    .replace(/[\u064B-\u0652\u0640]/g, "")
    .replace(/[إأآا]/g, "ا")
    .replace(/ى/g, "ي")
    .replace(/ة/g, "ه")
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[^\p{L}\p{N}\s]/gu, " ")
    .replace(/\s+/g, " ")
    .trim();
}

/** Work divisions in their fixed order; the first is the default for an unknown id. */
export const DIVISION_IDS = ["structural", "architectural", "finishes", "electrical", "mechanical", "site", "design"];

export function divisionId(id: string | undefined): string {
  return id && DIVISION_IDS.includes(id) ? id : DIVISION_IDS[0];
}

export type Translate = (arabic: string, vars?: Record<string, string | number>) => string;

/** Arabic is the source text; without a dictionary the text is shown as written, with {name} filled. */
export const arabic: Translate = (s, vars) =>
  vars ? s.replace(/\{(\w+)\}/g, (m, k: string) => (k in vars ? String(vars[k]) : m)) : s;
