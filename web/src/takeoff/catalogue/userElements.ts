// The user's own ribbon elements are the custom item definitions of the plans module (one list in local
// storage for every project): a name, its drawing method and description saved to a discipline. The
// catalogue's four drawing methods map onto the three measurement modes, the method itself kept as the
// definition's tool. Items drawn with one keep their data when it is removed.
import { translate } from "../../i18n";
import { deleteCustomItem, listCustomItems, saveCustomItem, CUSTOM_ITEMS_KEY, type CustomItem, type KeyStore, type MeasureMode } from "../../plans/symbols";
import { DISCIPLINES, type DisciplineId, type Element, type Mode } from "./catalogue";

/** Where older versions kept the ribbon's own elements; read once into the custom items. */
export const OLD_USER_ELEMENTS_KEY = "brs-tk-userels";
export const USER_ELEMENT_HINT = "يظهر زراً مع عناصر القسم في كل المشاريع، بطريقة رسمه ووصفه.";
const MODES: readonly Mode[] = ["pt", "area", "length", "cable"];

export interface UserElement { id: string; disc: DisciplineId; name: string; mode: Mode; desc?: string }

const measureOf = (mode: Mode): MeasureMode => (mode === "pt" ? "pt" : mode === "area" ? "area" : "len");
const drawingOf = (c: CustomItem): Mode | null => {
  if (c.mode === "pt" || c.mode === "area") return c.mode;
  return c.tool === "cable" ? "cable" : "length";
};
const isDiscipline = (d: unknown): d is DisciplineId => DISCIPLINES.some((x) => x.id === d);

function store(): KeyStore | null {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
}

// Elements saved before the ribbon shared the custom items move over the first time they are read.
function migrate(s: KeyStore | null): void {
  if (!s || s.getItem(CUSTOM_ITEMS_KEY) !== null) return;
  let old: unknown;
  try {
    old = JSON.parse(s.getItem(OLD_USER_ELEMENTS_KEY) ?? "null");
  } catch {
    return;
  }
  if (!Array.isArray(old)) return;
  // Oldest first, so the newest ends first as saving puts it.
  for (const e of old) {
    if (typeof e !== "object" || e === null) continue;
    const r = e as Record<string, unknown>;
    if (typeof r.name !== "string" || !isDiscipline(r.disc) || !MODES.includes(r.mode as Mode)) continue;
    const mode = r.mode as Mode;
    saveCustomItem({ disc: r.disc, name: r.name, mode: measureOf(mode), tool: mode, desc: typeof r.desc === "string" ? r.desc : undefined }, s);
  }
}

/** The ribbon's own elements of every discipline, newest first. */
export function userElements(s: KeyStore | null = store()): UserElement[] {
  migrate(s);
  const out: UserElement[] = [];
  for (const c of listCustomItems(s)) {
    const mode = drawingOf(c);
    if (!mode || !isDiscipline(c.disc)) continue;
    const el: UserElement = { id: c.id, disc: c.disc, name: c.name, mode };
    if (c.desc) el.desc = c.desc;
    out.push(el);
  }
  return out;
}

const label = (disc: DisciplineId) => translate(DISCIPLINES.find((d) => d.id === disc)!.label);

/** Saves an element (one of the same discipline, mode and name is replaced); an empty name saves nothing. */
export function saveUserElement(el: Omit<UserElement, "id">, s: KeyStore | null = store()): { list: UserElement[]; notice: string } {
  migrate(s);
  saveCustomItem({ disc: el.disc, name: el.name, mode: measureOf(el.mode), tool: el.mode, desc: el.desc }, s);
  const name = el.name.trim().slice(0, 60);
  return { list: userElements(s), notice: name ? translate("حُفظ «{n}» في عناصر {d}، ويظهر في الشريط في كل المشاريع.", { n: name, d: label(el.disc) }) : "" };
}

/** The question asked before removing, and the removal itself. */
export function removeUserElement(list: readonly UserElement[], id: string, s: KeyStore | null = store()): { question: string; remove: () => UserElement[] } | null {
  const el = list.find((x) => x.id === id);
  if (!el) return null;
  return {
    question: translate("حذف «{n}» من عناصر {d}؟ البنود المرسومة به تبقى كما هي.", { n: el.name, d: label(el.disc) }),
    remove: () => {
      deleteCustomItem(id, s);
      return userElements(s);
    },
  };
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
