// Revert copies: a project and its take-off documents as they were when it was opened, put back when
// the user discards the changes. Kept in page memory only.
import type { Project } from "../data/model";

export interface TakeoffStore {
  list(): Promise<string[]>;
  load(key: string): Promise<string | null>;
  save(key: string, json: string): Promise<unknown>;
}

interface Copy {
  project: string;
  // The documents as read when the copy was taken; a key whose read failed is not in it.
  takeoffs: Map<string, string>;
  // The keys that existed when the copy was taken; null when the list could not be read.
  existed: Set<string> | null;
  ready: Promise<void>;
  at: number;
}

const PROJECT_KEY = /^[0-9a-f]{64}$/;
export const REVERT_WAIT_MS = 60;

export interface Reverter {
  take(p: Project): Promise<void>;
  changed(p: Project): boolean;
  rebase(p: Project): void;
  reverting(projectId: string): boolean;
  discard(projectId: string, prepare?: () => void | Promise<void>): Promise<boolean>;
  forget(projectId: string): void;
}

export function createReverter(opts: {
  takeoffs: TakeoffStore;
  // The project part of the project's take-off keys (the last 32 digits of a 64-digit key).
  projectPart: (id: string) => string;
  current: (id: string) => Project | null;
  put: (p: Project) => void;
  wait?: (ms: number) => Promise<void>;
  now?: () => number;
}): Reverter {
  const copies = new Map<string, Copy>();
  const busy = new Set<string>();
  const wait = opts.wait ?? ((ms) => new Promise<void>((r) => setTimeout(r, ms)));
  const now = opts.now ?? Date.now;
  // The project's take-off keys; null when the store could not list them.
  const keysOf = async (id: string): Promise<string[] | null> => {
    const part = opts.projectPart(id);
    const all = await opts.takeoffs.list().catch(() => null);
    return all && all.filter((k) => PROJECT_KEY.test(k) && k.endsWith(part));
  };
  const read = async (c: Copy, id: string) => {
    const keys = await keysOf(id);
    if (!keys) return;
    c.existed = new Set(keys);
    // All asked at once, so each is read as it was at opening, not after edits made while the others load.
    const texts = await Promise.all(keys.map((k) => opts.takeoffs.load(k).catch(() => null)));
    keys.forEach((k, i) => {
      const text = texts[i];
      if (typeof text === "string") c.takeoffs.set(k, text);
    });
  };
  return {
    take(p) {
      // The project text is kept before any await, so an edit made meanwhile counts as a change.
      const c: Copy = { project: JSON.stringify(p), takeoffs: new Map(), existed: null, ready: Promise.resolve(), at: now() };
      c.ready = read(c, p.id);
      copies.set(p.id, c);
      return c.ready;
    },
    changed(p) {
      const c = copies.get(p.id);
      return c !== undefined && c.project !== JSON.stringify(p);
    },
    rebase(p) {
      const c = copies.get(p.id);
      if (c) c.project = JSON.stringify(p);
    },
    reverting: (id) => busy.has(id),
    async discard(id, prepare) {
      const c = copies.get(id);
      if (!c) return false;
      busy.add(id);
      try {
        await prepare?.();
        await wait(REVERT_WAIT_MS);
        await c.ready;
        opts.put(JSON.parse(c.project) as Project);
        // A document comes back as it was read; one made since the copy goes back to empty. A document
        // whose read failed, or any when the keys could not be listed, is left as it is: an empty one
        // in its place would lose measurements the copy never held.
        for (const k of (c.existed && (await keysOf(id))) ?? []) {
          const text = c.takeoffs.get(k) ?? (c.existed?.has(k) ? null : JSON.stringify({ v: 1, meas: [], saved_at: now() }));
          if (text !== null) await opts.takeoffs.save(k, text).catch(() => undefined);
        }
      } finally {
        busy.delete(id);
        copies.delete(id);
      }
      return true;
    },
    forget: (id) => void copies.delete(id),
  };
}
