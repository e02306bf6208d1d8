// The user's own ribbon elements, kept in local storage for every project: an item's name, its
// drawing method and description saved to a discipline. Items drawn with one keep their data when
// it is removed.
import { translate } from "../../i18n";
import { DISCIPLINES, type DisciplineId, type Element, type Mode } from "./catalogue";

export const USER_ELEMENTS_KEY = "brs-tk-userels";
export const USER_ELEMENT_HINT = "يظهر زراً مع عناصر القسم في كل المشاريع، بطريقة رسمه ووصفه.";
const MAX = 200;
const MODES: readonly Mode[] = ["pt", "area", "length", "cable"];

export interface UserElement { id: string; disc: DisciplineId; name: string; mode: Mode; desc?: string }

/** The stored list, keeping only well-formed entries. */
export function readUserElements(stored: string | null): UserElement[] {
  let v: unknown;
  try {
    v = JSON.parse(stored ?? "[]");
  } catch {
    return [];
  }
  if (!Array.isArray(v)) return [];
  const out: UserElement[] = [];
  for (const e of v.slice(0, MAX)) {
    if (typeof e !== "object" || e === null) continue;
    const r = e as Record<string, unknown>;
    if (typeof r.id !== "string" || typeof r.name !== "string" || !r.name.trim()) continue;
    if (!DISCIPLINES.some((d) => d.id === r.disc) || !MODES.includes(r.mode as Mode)) continue;
    const el: UserElement = { id: r.id, disc: r.disc as DisciplineId, name: r.name.trim().slice(0, 120), mode: r.mode as Mode };
    if (typeof r.desc === "string" && r.desc.trim()) el.desc = r.desc.trim().slice(0, 500);
    out.push(el);
  }
  return out;
}

const label = (disc: DisciplineId) => translate(DISCIPLINES.find((d) => d.id === disc)!.label);

/** Saves an element (one of the same name in the discipline is replaced). */
export function saveUserElement(list: readonly UserElement[], el: UserElement): { list: UserElement[]; notice: string } {
  const rest = list.filter((x) => !(x.disc === el.disc && x.name === el.name));
  return { list: [...rest, el].slice(-MAX), notice: translate("حُفظ «{n}» في عناصر {d}، ويظهر في الشريط في كل المشاريع.", { n: el.name, d: label(el.disc) }) };
}

/** The question asked before removing, and the list without it. */
export function removeUserElement(list: readonly UserElement[], id: string): { list: UserElement[]; question: string } | null {
  const el = list.find((x) => x.id === id);
  if (!el) return null;
  return { list: list.filter((x) => x.id !== id), question: translate("حذف «{n}» من عناصر {d}؟ البنود المرسومة به تبقى كما هي.", { n: el.name, d: label(el.disc) }) };
}

export const USER_PREFIX = "user:";

/** A user's element as the ribbon offers it: its name is the name of the items drawn with it. */
export function asElement(u: UserElement): Element {
  const el: Element = { id: `${USER_PREFIX}${u.id}`, label: u.name, mode: u.mode, base: u.name, items: [], disc: u.disc };
  if (u.desc) {
    el.desc = u.desc;
    el.tip = u.desc;
  }
  return el;
}
