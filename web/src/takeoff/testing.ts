// A take-off store in memory with the native store's answers, for tests of the page modules.
import type { Api } from "../shell/api/types";

type TakeoffStore = Api["takeoffs"];

export interface MemoryTakeoffs extends TakeoffStore {
  docs: Map<string, string>;
  backups: Map<string, Map<number, [number, string]>>;
  saves: [string, string][];
  /** When set, saves (documents or backups) reject with this value. */
  failSave: unknown;
  failBackup: unknown;
}

export function memoryTakeoffs(initial: Record<string, string> = {}): MemoryTakeoffs {
  const t: MemoryTakeoffs = {
    docs: new Map(Object.entries(initial)),
    backups: new Map(),
    saves: [],
    failSave: undefined,
    failBackup: undefined,
    async load(key) {
      return t.docs.get(key) ?? null;
    },
    async save(key, json) {
      if (t.failSave !== undefined) throw t.failSave;
      t.docs.set(key, json);
      t.saves.push([key, json]);
      return null;
    },
    async list() {
      return [...t.docs.keys()];
    },
    async trash(keys) {
      let n = 0;
      for (const k of keys) if (/^[0-9a-fA-F]{64}$/.test(k) && t.docs.delete(k)) n++;
      return n;
    },
    async backupSave(key, at, n, json) {
      if (t.failBackup !== undefined) throw t.failBackup;
      const of = t.backups.get(key) ?? new Map();
      of.set(at, [n, json]);
      const ats = [...of.keys()].sort((a, b) => a - b);
      while (ats.length > 10) of.delete(ats.shift()!);
      t.backups.set(key, of);
      return null;
    },
    async backupList(key) {
      const of = t.backups.get(key);
      return of ? [...of].sort((a, b) => a[0] - b[0]).map(([at, [n]]) => [at, n] as [number, number]) : [];
    },
    async backupLoad(key, at) {
      return t.backups.get(key)?.get(at)?.[1] ?? null;
    },
  };
  return t;
}
