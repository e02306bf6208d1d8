// What pricing takes from the other page modules (text matching, divisions, translation),
// gathered here so the engine has one seam to them.

import { normalise } from "../data/text";
import { translate } from "../i18n";

export { asciiDigits, normalise as normalizeText, similarity, tokens } from "../data/text";
export { matchItems, MATCH_THRESHOLD } from "../data/match";
export { unitsAgree } from "../data/units";

export function sameNormalised(a: string | undefined, b: string | undefined): boolean {
  return normalise(a ?? "") === normalise(b ?? "");
}

/** Work divisions in their fixed order; the first is the default for an unknown id. */
export const DIVISION_IDS = ["structural", "architectural", "finishes", "electrical", "mechanical", "site", "design"];

const DIVISION_LABELS: Record<string, string> = {
  structural: "الأعمال الإنشائية",
  architectural: "الأعمال المعمارية",
  finishes: "التشطيبات الداخلية والخارجية",
  electrical: "الأعمال الكهربائية",
  mechanical: "الأعمال الميكانيكية",
  site: "الموقع العام",
  design: "التصميم والإشراف",
};

export function divisionLabel(id: string, t: Translate = tr): string {
  return t(DIVISION_LABELS[divisionId(id)]);
}

/** What a screen shows for a stored division: its name for a known key, else the text as written. */
export function divisionShown(id: string, t: Translate = tr): string {
  return DIVISION_IDS.includes(id) ? divisionLabel(id, t) : id;
}

export { UNIT_WORDS } from "../analysis/model/units";

export function divisionId(id: string | undefined): string {
  return id && DIVISION_IDS.includes(id) ? id : DIVISION_IDS[0];
}

export type Translate = (text: string, vars?: Record<string, string | number>) => string;

/** The interface's translation: Arabic source text, English from the dictionary, counts agreed. */
export const tr: Translate = (s, vars) => translate(s, vars);
