// Project-file dependencies over the real company store and a disk in memory, for tests.
import { importPrices, saveParty, saveProject, saveResource } from "../data/actions";
import { current } from "../data/store";
import type { SavedDetail } from "../shell/save";
import { memoryTakeoffs, type MemoryTakeoffs } from "../takeoff/testing";
import type { ProjectFileDeps } from "./projectFile";

export interface FakeDesk {
  deps: ProjectFileDeps;
  takeoffs: MemoryTakeoffs;
  files: Map<string, Uint8Array>;
  projectList: Set<string>;
  recentAdds: [string, string | null][];
  /** Paths the save dialog answers, in order (null = cancelled). */
  saveAnswers: (string | null)[];
  saveDialogs: { name: string; extensions: string[] }[];
  answers: boolean[];
  questions: string[];
  messages: string[];
  announced: SavedDetail[];
}

export function fakeDesk(desktop = true): FakeDesk {
  const desk: FakeDesk = {
    takeoffs: memoryTakeoffs(),
    files: new Map(),
    projectList: new Set(),
    recentAdds: [],
    saveAnswers: [],
    saveDialogs: [],
    answers: [],
    questions: [],
    messages: [],
    announced: [],
    deps: undefined as unknown as ProjectFileDeps,
  };
  const nameOf = (path: string) => path.split("/").pop()!;
  desk.deps = {
    desktop,
    db: current,
    takeoffs: desk.takeoffs,
    recents: {
      list: async (list) => (list === "project" ? [...desk.projectList].map((path) => ({ path, name: nameOf(path), modified: 0, size: 1 })) : []),
      async open(path, list) {
        if (list !== "project" || !desk.projectList.has(path)) throw { code: "bad_path", message: "هذا الملف ليس في قائمة الملفات الأخيرة.", status: 0 };
        return { path, name: nameOf(path) };
      },
      async add(entry, list) {
        desk.recentAdds.push([entry!.path!, list ?? null]);
        if (list === "project") desk.projectList.add(entry!.path!);
      },
    },
    async readBytes(file) {
      const b = desk.files.get(file.path!);
      if (!b) throw { code: "file", message: "تعذّر قراءة الملف: No such file or directory (os error 2)", status: 0 };
      return b;
    },
    pickProject: async () => null,
    async saveFile(path, bytes) {
      desk.files.set(path, bytes);
    },
    async saveBytesAt(name, bytes, filter) {
      desk.saveDialogs.push({ name, extensions: filter.extensions });
      const path = desk.saveAnswers.shift() ?? null;
      if (path === null) return null;
      desk.files.set(path, bytes);
      const saved = { name: nameOf(path), path };
      desk.announced.push(saved);
      return saved;
    },
    announce: (d) => void desk.announced.push(d),
    async ask(message) {
      desk.questions.push(message);
      return desk.answers.shift() ?? false;
    },
    async inform(message) {
      desk.messages.push(message);
    },
    migration: async () => undefined,
    saveProject,
    saveParty,
    addItems: (items) => importPrices(items, []),
    saveResource,
    safeName: (t) => t.replace(/[\\/:*?"<>|]+/g, " ").trim() || "ملف",
  };
  return desk;
}
