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
  takeoffs: Map<string, string | null>;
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
  const keysOf = async (id: string) => {
    const part = opts.projectPart(id);
    const all = await opts.takeoffs.list().catch(() => [] as string[]);
    return all.filter((k) => PROJECT_KEY.test(k) && k.endsWith(part));
  };
  return {
    async take(p) {
      const project = JSON.stringify(p);
      const takeoffs = new Map<string, string | null>();
      // The project text is kept before any await, so an edit made meanwhile counts as a change.
      copies.set(p.id, { project, takeoffs, at: now() });
      for (const k of await keysOf(p.id)) takeoffs.set(k, await opts.takeoffs.load(k).catch(() => null));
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
        opts.put(JSON.parse(c.project) as Project);
        for (const k of await keysOf(id)) {
          const text = c.takeoffs.get(k) ?? JSON.stringify({ v: 1, meas: [], saved_at: now() });
          await opts.takeoffs.save(k, text).catch(() => undefined);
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
