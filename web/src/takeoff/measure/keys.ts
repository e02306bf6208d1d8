// Single-key tool bindings: the built-in letters, overridden by the user's choices in local storage.
import type { Action } from "./commands";

export const KEYS_KEY = "brs-tk-keys";

export type ToolAction = Extract<Action, "select" | "pan" | "arect" | "poly" | "acircle" | "line" | "sameStyle" | "erase">;

export const BUILT_IN_KEYS: Readonly<Record<ToolAction, string>> = {
  select: "V", pan: "H", arect: "R", poly: "P", acircle: "O", line: "L", sameStyle: "G", erase: "E",
};

type Store = Pick<Storage, "getItem" | "setItem" | "removeItem"> | null;

/** The user's overrides: action → letter ("" when the action lost its letter). */
export function loadOverrides(store: Store): Map<string, string> {
  const out = new Map<string, string>();
  try {
    const v: unknown = JSON.parse(store?.getItem(KEYS_KEY) ?? "null");
    if (v && typeof v === "object" && !Array.isArray(v)) {
      for (const [k, letter] of Object.entries(v)) {
        if (typeof letter === "string" && /^[A-Z]?$/.test(letter.toUpperCase())) out.set(k, letter.toUpperCase());
      }
    }
  } catch {
    // a damaged entry counts as none
  }
  return out;
}

export function bindings(overrides: ReadonlyMap<string, string>): Map<string, string> {
  const out = new Map<string, string>(Object.entries(BUILT_IN_KEYS));
  for (const [k, v] of overrides) out.set(k, v);
  return out;
}

/** Gives the letter to the action and takes it from every other action. */
export function assignKey(overrides: ReadonlyMap<string, string>, action: string, letter: string): Map<string, string> {
  const l = letter.toUpperCase();
  const next = new Map(overrides);
  for (const [a, k] of bindings(overrides)) if (k === l && a !== action) next.set(a, "");
  next.set(action, l);
  return next;
}

export function saveOverrides(store: Store, overrides: ReadonlyMap<string, string>): void {
  try {
    if (overrides.size === 0) store?.removeItem(KEYS_KEY);
    else store?.setItem(KEYS_KEY, JSON.stringify(Object.fromEntries(overrides)));
  } catch {
    // only the choice is lost
  }
}

export function actionForKey(key: string, map: ReadonlyMap<string, string>): string | null {
  const k = key.toUpperCase();
  if (k.length !== 1) return null;
  for (const [a, l] of map) if (l === k) return a;
  return null;
}
