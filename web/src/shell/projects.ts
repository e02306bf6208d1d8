// What the shell needs of the company store: the open projects' names, whether a project changed
// since it was opened or last saved, saving and discarding one project, and flushing the pending save.
// `companyProjects` builds it over the store's own interface; tests give their own.

export interface ShellProjects {
  subscribe(listener: () => void): () => void;
  // Changes whenever the shell's view of the projects may have changed (for re-rendering).
  revision(): number;
  // The project's name, or null when it no longer exists.
  name(id: string): string | null;
  changed(id: string): boolean;
  // Called when a project's tab opens: from now on its changes count.
  opened(id: string): void;
  save(id: string): Promise<void>;
  discard(id: string): Promise<void>;
  // Saves a pending change now; rejects when the native side refused the save.
  flush(): Promise<void>;
  defaultView(id: string): string;
}

interface ProjectRecord {
  id: string;
  name?: string;
  [member: string]: unknown;
}

// The part of the company store (web/src/data/store.ts) the shell drives.
export interface CompanyStoreLike {
  current(): { projects?: ProjectRecord[] };
  subscribe(listener: () => void): () => void;
  flush(): Promise<unknown>;
  saveProject(p: ProjectRecord): unknown;
  revertProject(p: ProjectRecord): unknown;
  // A copy of the project with its take-off documents, taken beside the shell's own.
  takeCopy?(p: ProjectRecord): unknown;
  // Puts the project and its take-off documents back from that copy; false when there is none.
  discardCopy?(id: string): Promise<boolean>;
}

export const FLUSH_EVENT = "brs-takeoff-flush";

export function companyProjects(store: CompanyStoreLike, defaultView: (p: ProjectRecord) => string): ShellProjects {
  // The project as it was when its tab opened or it was last saved.
  const copies = new Map<string, string>();
  // The store makes a new object for a changed project and keeps the others, so the text of an
  // unchanged project is not made again on every render.
  const texts = new WeakMap<object, string>();
  const textOf = (p: ProjectRecord) => {
    let t = texts.get(p);
    if (t === undefined) texts.set(p, (t = JSON.stringify(p)));
    return t;
  };
  let rev = 0;
  const listeners = new Set<() => void>();
  store.subscribe(() => {
    rev++;
    listeners.forEach((l) => l());
  });
  const find = (id: string): ProjectRecord | null => {
    try {
      return store.current().projects?.find((p) => p.id === id) ?? null;
    } catch {
      return null; // not loaded yet
    }
  };
  const take = (id: string) => {
    const p = find(id);
    if (!p) return;
    copies.set(id, textOf(p));
    void Promise.resolve(store.takeCopy?.(p)).catch(() => undefined);
  };
  return {
    subscribe: (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    revision: () => rev,
    name: (id) => {
      const p = find(id);
      return p ? String(p.name ?? "") : null;
    },
    changed: (id) => {
      const p = find(id);
      const copy = copies.get(id);
      return p !== null && copy !== undefined && textOf(p) !== copy;
    },
    opened: (id) => {
      if (!copies.has(id)) take(id);
    },
    async save(id) {
      const p = find(id);
      if (!p) return;
      store.saveProject(p);
      await store.flush();
      take(id);
    },
    async discard(id) {
      const copy = copies.get(id);
      copies.delete(id);
      if (store.discardCopy && (await store.discardCopy(id))) return;
      if (copy !== undefined) store.revertProject(JSON.parse(copy) as ProjectRecord);
    },
    flush: async () => {
      await store.flush();
    },
    defaultView: (id) => {
      const p = find(id);
      return p ? defaultView(p) : "price";
    },
  };
}

// Until the company store is loaded the shell has no projects, and nothing is pending.
export const noProjects: ShellProjects = {
  subscribe: () => () => undefined,
  revision: () => 0,
  name: () => null,
  changed: () => false,
  opened: () => undefined,
  save: async () => undefined,
  discard: async () => undefined,
  flush: async () => undefined,
  defaultView: () => "price",
};
