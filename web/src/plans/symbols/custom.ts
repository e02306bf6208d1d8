// The user's own item definitions per discipline, kept in local storage.
import type { KeyStore } from "./library";

export const CUSTOM_ITEMS_KEY = "brs-custom-items";
export type MeasureMode = "pt" | "len" | "area";
const MODES = new Set<string>(["pt", "len", "area"]);
const PER_DISCIPLINE = 30;

export interface CustomItem { disc: string; name: string; mode: MeasureMode; tool: string; desc?: string; id: string; at: string }

const defaultStore = (): KeyStore | null => {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
};

export function listCustomItems(store: KeyStore | null = defaultStore()): CustomItem[] {
  try {
    const v: unknown = JSON.parse(store?.getItem(CUSTOM_ITEMS_KEY) ?? "[]");
    if (!Array.isArray(v)) return [];
    return v.filter((e): e is CustomItem => !!e && typeof e === "object" && typeof e.name === "string" && MODES.has(e.mode) && typeof e.id === "string")
      .map((e) => ({ ...e, disc: String(e.disc ?? ""), tool: String(e.tool ?? "") }));
  } catch {
    return [];
  }
}

function write(list: CustomItem[], store: KeyStore | null) {
  try {
    store?.setItem(CUSTOM_ITEMS_KEY, JSON.stringify(list));
  } catch {
    // a refused store keeps the old list
  }
}

export function saveCustomItem(def: { disc: string; name: string; mode: MeasureMode; tool: string; desc?: string }, store: KeyStore | null = defaultStore(), now = Date.now()): CustomItem[] {
  const list = listCustomItems(store);
  const name = String(def.name ?? "").trim().slice(0, 60);
  if (!name || !MODES.has(def.mode)) return list;
  const old = list.find((e) => e.disc === def.disc && e.mode === def.mode && e.name === name);
  // Two definitions saved within one millisecond must not share an id: deleting one would take both.
  let stamp = now;
  while (!old && list.some((e) => e.id === "u" + stamp.toString(36))) stamp++;
  const item: CustomItem = { disc: def.disc, name, mode: def.mode, tool: def.tool, id: old?.id ?? "u" + stamp.toString(36), at: new Date(now).toISOString() };
  const desc = String(def.desc ?? "").trim().slice(0, 200);
  if (desc) item.desc = desc;
  const rest = list.filter((e) => e !== old);
  let kept = 0;
  const out = [item, ...rest].filter((e) => e.disc !== def.disc || ++kept <= PER_DISCIPLINE);
  write(out, store);
  return out;
}

export function deleteCustomItem(id: string, store: KeyStore | null = defaultStore()): CustomItem[] {
  const out = listCustomItems(store).filter((e) => e.id !== id);
  write(out, store);
  return out;
}
