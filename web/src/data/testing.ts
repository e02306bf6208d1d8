// Stand-ins for tests of the data modules: a backend that records its saves.

import type { Backend } from "./backends";

export interface MemoryBackend extends Backend {
  stored: string | null;
  saves: string[];
  /** When set, the next saves reject with this value (until cleared). */
  failWith: unknown;
  /** When set, saves wait for this promise before answering. */
  hold: Promise<void> | null;
}

export function memoryBackend(stored: unknown = null): MemoryBackend {
  const b: MemoryBackend = {
    label: "ذاكرة الاختبار",
    encrypted: false,
    stored: stored === null ? null : typeof stored === "string" ? stored : JSON.stringify(stored),
    saves: [],
    failWith: undefined,
    hold: null,
    async load() {
      return b.stored === null ? null : JSON.parse(b.stored);
    },
    async save(json) {
      const fail = b.failWith;
      if (b.hold) await b.hold;
      if (fail !== undefined) throw fail;
      b.saves.push(json);
      b.stored = json;
    },
  };
  return b;
}
