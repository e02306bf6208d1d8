import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { addDrawing, saveProject, saveSettings } from "../data/actions";
import type { CompanyDb } from "../data/model";
import { current, load, resetForTests } from "../data/store";
import { emptyCompany, memoryBackend, project } from "../data/testing";
import type { RecentEntry } from "../shell/api/types";
import { fileKey, takeoffKey } from "./keys";
import { legacyOffer, migrateTakeoffs, resetMigrationForTests, startTakeoffMigration, type MigrationDeps } from "./migration";
import { memoryTakeoffs, type MemoryTakeoffs } from "./testing";

const enc = (s: string) => new TextEncoder().encode(s);
const doc = (n: number) => JSON.stringify({ v: 1, meas: Array.from({ length: n }, (_, i) => ({ id: `m${i}`, kind: "count" })) });

interface Disk {
  files: Map<string, Uint8Array>;
  lists: Map<string | null, RecentEntry[]>;
  opened: string[];
  added: [string, string | null][];
}

function depsOver(t: MemoryTakeoffs, disk: Disk): MigrationDeps {
  return {
    takeoffs: t,
    recents: {
      list: async (list) => disk.lists.get(list ?? null) ?? [],
      async open(path, list) {
        if (!(disk.lists.get(list ?? null) ?? []).some((e) => e.path === path)) throw { code: "bad_path" };
        disk.opened.push(path);
        return { path, name: path.split("/").pop()! };
      },
      async add(entry, list) {
        disk.added.push([entry!.path!, list ?? null]);
      },
    },
    async readBytes(file) {
      const b = disk.files.get(file.path!);
      if (!b) throw { code: "file", message: "تعذّر قراءة الملف: missing" };
      return b;
    },
    db: current,
    saveSettings,
    saveProject,
    addDrawing,
  };
}

function entry(path: string, size = 10): RecentEntry {
  return { path, name: path.split("/").pop()!, modified: 0, size };
}

async function start(db: CompanyDb) {
  resetForTests();
  resetMigrationForTests();
  await load(memoryBackend(db));
}

const DRAW_A = "a".repeat(32);
const DRAW_B = "b".repeat(32);

describe("the per-project migration", () => {
  let disk: Disk;
  beforeEach(() => {
    disk = { files: new Map(), lists: new Map(), opened: [], added: [] };
  });
  afterEach(() => resetForTests());

  it("copies older documents under each project's key, keeps existing ones and runs once", async () => {
    await start(emptyCompany({
      projects: [
        project("p1", [], { drawings: [{ key: DRAW_A, path: "/d/a.pdf", name: "a.pdf" }, { key: DRAW_B, path: "/d/b.pdf", name: "b.pdf" }] }),
        project("p2", [], { drawings: [{ key: DRAW_A, path: "/d/a.pdf", name: "a.pdf" }] }),
      ],
    }));
    const own = doc(5);
    const t = memoryTakeoffs({ [DRAW_A]: doc(2), [takeoffKey("p2", DRAW_A)]: own });
    await migrateTakeoffs(depsOver(t, disk));
    expect(t.docs.get(takeoffKey("p1", DRAW_A))).toBe(doc(2));
    // p1's drawing B had no older document: nothing is made up for it.
    expect(t.docs.has(takeoffKey("p1", DRAW_B))).toBe(false);
    expect(t.docs.get(takeoffKey("p2", DRAW_A))).toBe(own);
    expect(current().settings.takeoffsPerProject).toBe(true);

    const saves = t.saves.length;
    t.docs.set(DRAW_B, doc(3));
    await migrateTakeoffs(depsOver(t, disk));
    expect(t.saves.length).toBe(saves);
  });

  it("never copies an older document over a project document that failed to load", async () => {
    await start(emptyCompany({ projects: [project("p1", [], { drawings: [{ key: DRAW_A, path: "/d/a.pdf", name: "a.pdf" }] })] }));
    const own = doc(7);
    const t = memoryTakeoffs({ [DRAW_A]: doc(2), [takeoffKey("p1", DRAW_A)]: own });
    const load = t.load.bind(t);
    t.load = async (k) => {
      if (k === takeoffKey("p1", DRAW_A)) throw { code: "io", message: "تعذّر قراءة المستند" };
      return load(k);
    };
    await migrateTakeoffs(depsOver(t, disk));
    expect(t.docs.get(takeoffKey("p1", DRAW_A))).toBe(own);
  });

  it("adopts an orphan with measurements found in a recent list, and never an empty one", async () => {
    await start(emptyCompany());
    const bytes = enc("%PDF orphan drawing");
    const key = await fileKey(bytes);
    const emptyBytes = enc("%PDF empty take-off");
    const emptyKey = await fileKey(emptyBytes);
    disk.files.set("/plans/برج.pdf", bytes);
    disk.files.set("/plans/empty.pdf", emptyBytes);
    disk.files.set("/plans/huge.pdf", bytes);
    disk.lists.set(null, [entry("/plans/huge.pdf", 209_715_201), entry("/plans/empty.pdf")]);
    disk.lists.set("project", [entry("/plans/برج.pdf"), entry("/plans/never-read.pdf")]);
    const t = memoryTakeoffs({ [key]: doc(4), [emptyKey]: JSON.stringify({ v: 1, meas: [] }), ["c".repeat(64)]: doc(1) });

    await migrateTakeoffs(depsOver(t, disk));

    const adopted = current().projects;
    expect(adopted).toHaveLength(1);
    const p = adopted[0]!;
    expect(p).toMatchObject({ name: "برج", city: "الرياض", builtUpArea: 0, overheadPct: null, lines: [] });
    expect(p.notes).toContain("برج.pdf");
    expect(p.drawings).toEqual([expect.objectContaining({ path: "/plans/برج.pdf", name: "برج.pdf", key })]);
    expect(t.docs.get(takeoffKey(p.id, key))).toBe(doc(4));
    // Too large is skipped unread; the search stops once every orphan is matched.
    expect(disk.opened).toEqual(["/plans/empty.pdf", "/plans/برج.pdf"]);
    expect(disk.added).toEqual([["/plans/برج.pdf", "project"]]);
  });

  it("offers an older document only when neither this project nor another one has its own", async () => {
    await start(emptyCompany({
      projects: [project("p1", []), project("p2", [], { drawings: [{ key: DRAW_B, path: "", name: "b" }] })],
      settings: { ...emptyCompany().settings, takeoffsPerProject: true },
    }));
    const t = memoryTakeoffs({ [DRAW_A]: doc(3), [DRAW_B]: doc(2), ["d".repeat(32)]: doc(0) });
    const deps = depsOver(t, disk);
    await startTakeoffMigration(deps);
    expect(await legacyOffer(deps, "p1", DRAW_A)).toEqual({ json: doc(3), n: 3 });
    expect(await legacyOffer(deps, "p1", DRAW_B)).toBeNull();
    expect(await legacyOffer(deps, "p1", "d".repeat(32))).toBeNull();
    t.docs.set(takeoffKey("p1", DRAW_A), doc(1));
    expect(await legacyOffer(deps, "p1", DRAW_A)).toBeNull();
  });
});

describe("the shared migration promise", () => {
  afterEach(() => resetForTests());

  it("runs again when another company without the flag was loaded since", async () => {
    const disk: Disk = { files: new Map(), lists: new Map(), opened: [], added: [] };
    const t = memoryTakeoffs({ [DRAW_A]: doc(1) });
    await start(emptyCompany({ projects: [project("p1", [], { drawings: [{ key: DRAW_A, path: "", name: "a" }] })] }));
    await startTakeoffMigration(depsOver(t, disk));
    expect(t.docs.has(takeoffKey("p1", DRAW_A))).toBe(true);
    expect(startTakeoffMigration(depsOver(t, disk))).toBe(startTakeoffMigration(depsOver(t, disk)));
    // Another account's company: loaded without resetting the shared promise.
    resetForTests();
    await load(memoryBackend(emptyCompany({ projects: [project("p2", [], { drawings: [{ key: DRAW_A, path: "", name: "a" }] })] })));
    await startTakeoffMigration(depsOver(t, disk));
    expect(t.docs.has(takeoffKey("p2", DRAW_A))).toBe(true);
    expect(current().settings.takeoffsPerProject).toBe(true);
  });
});
