// The projects screens' local preferences: recently opened projects, list sorts and the home view mode.

export const RECENT_KEY = "brs-recent-projects";
export const RECENT_LIMIT = 20;
export const HOME_SORT_KEY = "brs-home-sort";
export const PROJECTS_SORT_KEY = "brs-projects-sort";
export const VIEW_KEY = "brs-home-view";

export interface RecentOpen {
  id: string;
  at: number;
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function readJson(key: string): unknown {
  try {
    const text = storage()?.getItem(key);
    return text ? JSON.parse(text) : null;
  } catch {
    return null; // an unreadable preference counts as none
  }
}

export function writeJson(key: string, value: unknown): void {
  try {
    storage()?.setItem(key, JSON.stringify(value));
  } catch {
    // a full or refused storage only loses the preference
  }
}

export function recentOpened(): RecentOpen[] {
  const list = readJson(RECENT_KEY);
  if (!Array.isArray(list)) return [];
  return list.filter((r): r is RecentOpen => !!r && typeof r.id === "string" && typeof r.at === "number");
}

/** The list with `id` first, each id once, at most 20. */
export function withOpened(list: readonly RecentOpen[], id: string, at: number): RecentOpen[] {
  return [{ id, at }, ...list.filter((r) => r.id !== id)].slice(0, RECENT_LIMIT);
}

export function recordOpened(id: string, at = Date.now()): void {
  writeJson(RECENT_KEY, withOpened(recentOpened(), id, at));
}

export function lastViewOf(id: string): string | null {
  const views = readJson("brs-pview");
  const v = views && typeof views === "object" ? (views as Record<string, unknown>)[id] : undefined;
  return typeof v === "string" ? v : null;
}
