// The one-time migration from per-drawing take-off keys to per-project keys, the adoption of older
// documents that no project names, and the offer of an older document when a drawing is opened.
import { addDrawing } from "../data/actions/drawings";
import { saveSettings } from "../data/actions/library";
import { saveProject } from "../data/actions/lines";
import type { CompanyDb, Project } from "../data/model";
import { newId, nowIso } from "../data/model";
import * as store from "../data/store";
import { textKey, translate } from "../i18n";
import { api } from "../shell/api";
import type { Api, RecentEntry } from "../shell/api/types";
import { fileKey, isLegacyTakeoffKey, takeoffKey } from "./keys";

export const ADOPT_SIZE_LIMIT = 209_715_200;
// Recent lists searched for the drawing of an orphan document, in this order.
const ADOPT_LISTS: (string | null)[] = [null, "project", "ai"];
// The list the adopted drawing goes to: the drawings of projects.
const ADOPTED_LIST = "project";

export interface MigrationDeps {
  takeoffs: Pick<Api["takeoffs"], "load" | "save" | "list">;
  recents: Pick<Api["recents"], "list" | "open" | "add">;
  readBytes: Api["readBytes"];
  db(): CompanyDb;
  saveSettings(s: CompanyDb["settings"]): void;
  saveProject(p: Project): void;
  addDrawing: typeof addDrawing;
}

export const companyMigrationDeps = (): MigrationDeps => ({
  takeoffs: api.takeoffs,
  recents: api.recents,
  readBytes: api.readBytes,
  db: store.current,
  saveSettings,
  saveProject,
  addDrawing,
});

function drawingsOf(p: Project): { key: string }[] {
  return Array.isArray(p.drawings) ? p.drawings.filter((d) => d && typeof d.key === "string") : [];
}

/** The number of measurements of a stored text, 0 when it is not a document with a `meas` array. */
export function measCount(text: string | null): number {
  if (typeof text !== "string") return 0;
  try {
    const doc: unknown = JSON.parse(text);
    const meas = doc && typeof doc === "object" ? (doc as { meas?: unknown }).meas : undefined;
    return Array.isArray(meas) ? meas.length : 0;
  } catch {
    return 0;
  }
}

async function loadOrNull(deps: MigrationDeps, key: string): Promise<string | null> {
  try {
    const text = await deps.takeoffs.load(key);
    return typeof text === "string" ? text : null;
  } catch {
    return null;
  }
}

function stripDrawingExt(name: string): string {
  return name.replace(/\.(pdf|dwg|dxf)$/i, "");
}

/** Copies every project drawing's older document under its project key, then adopts orphans. */
export async function migrateTakeoffs(deps: MigrationDeps): Promise<void> {
  if (deps.db().settings.takeoffsPerProject === true) return;
  const known = new Set<string>();
  for (const p of deps.db().projects) {
    for (const d of drawingsOf(p)) {
      known.add(d.key);
      const key = takeoffKey(p.id, d.key);
      // Only a document that is not there is absent: one that failed to load is left as it is.
      const present = await deps.takeoffs.load(key).then((t) => typeof t === "string", () => true);
      if (present) continue;
      const legacy = await loadOrNull(deps, d.key);
      if (legacy === null) continue;
      try {
        await deps.takeoffs.save(key, legacy);
      } catch {
        // left for the offer when the drawing is opened
      }
    }
  }
  await adoptOrphans(deps, known);
  deps.saveSettings({ ...deps.db().settings, takeoffsPerProject: true });
}

/** Older documents with measurements whose drawing no project names become projects of their own. */
export async function adoptOrphans(deps: MigrationDeps, known: ReadonlySet<string>): Promise<number> {
  let keys: string[];
  try {
    keys = await deps.takeoffs.list();
  } catch {
    return 0;
  }
  const orphans = new Map<string, string>();
  for (const key of Array.isArray(keys) ? keys : []) {
    if (!isLegacyTakeoffKey(key) || known.has(key) || orphans.has(key)) continue;
    const text = await loadOrNull(deps, key);
    if (text !== null && measCount(text) > 0) orphans.set(key, text);
  }
  if (orphans.size === 0) return 0;

  const matches: { key: string; entry: RecentEntry; list: string | null }[] = [];
  const unmatched = new Set(orphans.keys());
  const tried = new Set<string>();
  for (const list of ADOPT_LISTS) {
    if (unmatched.size === 0) break;
    let entries: RecentEntry[] = [];
    try {
      entries = await deps.recents.list(list);
    } catch {
      continue;
    }
    for (const entry of entries) {
      if (unmatched.size === 0) break;
      if (!entry || typeof entry.path !== "string" || tried.has(entry.path)) continue;
      tried.add(entry.path);
      if (typeof entry.size === "number" && entry.size > ADOPT_SIZE_LIMIT) continue;
      try {
        const opened = await deps.recents.open(entry.path, list);
        const key = await fileKey(await deps.readBytes(opened));
        if (unmatched.has(key)) {
          unmatched.delete(key);
          matches.push({ key, entry, list });
        }
      } catch {
        // an entry that cannot be read is skipped
      }
    }
  }

  let adopted = 0;
  for (const { key, entry } of matches) {
    const now = nowIso();
    const fileName = entry.name || entry.path;
    const project: Project = {
      id: newId(),
      name: stripDrawingExt(fileName),
      city: deps.db().settings.city,
      builtUpArea: 0,
      overheadPct: null,
      contingencyPct: null,
      profitPct: null,
      notes: translate(ADOPTED_NOTE, { f: fileName }),
      createdAt: now,
      lines: [],
    };
    deps.saveProject(project);
    try {
      await deps.takeoffs.save(takeoffKey(project.id, key), orphans.get(key)!);
    } catch {
      // the older document stays where it was; the project still names the drawing
    }
    deps.addDrawing(project.id, { path: entry.path, name: fileName, key, addedAt: now });
    try {
      await deps.recents.add({ path: entry.path }, ADOPTED_LIST);
    } catch {
      // the drawing is still reachable through the list it was found in
    }
    adopted++;
  }
  return adopted;
}

const ADOPTED_NOTE = textKey("أُنشئ من حصر سابق للمخطط «{f}».");

let running: Promise<void> | null = null;
let settled = false;

function flagged(deps: MigrationDeps): boolean {
  try {
    return deps.db().settings.takeoffsPerProject === true;
  } catch {
    return true; // nothing loaded: nothing to migrate
  }
}

/**
 * Starts the migration (after the company is loaded); everything that must wait shares the promise.
 * A finished run whose company still lacks the flag (it failed, or another account's company was
 * loaded since) starts again.
 */
export function startTakeoffMigration(deps: MigrationDeps = companyMigrationDeps()): Promise<void> {
  if (running && !(settled && !flagged(deps))) return running;
  settled = false;
  // A failure must not keep the waiters from their work.
  running = migrateTakeoffs(deps).catch(() => undefined).finally(() => {
    settled = true;
  });
  return running;
}

/** The shared promise, started now when nothing started it yet. */
export function takeoffMigration(): Promise<void> {
  return running ?? startTakeoffMigration();
}

export function resetMigrationForTests(): void {
  running = null;
  settled = false;
}

export interface LegacyOffer {
  json: string;
  n: number;
}

/** The older document of a drawing opened in a project, unless the project or another one has its own. */
export async function legacyOffer(deps: MigrationDeps, projectId: string, drawingKey: string): Promise<LegacyOffer | null> {
  await takeoffMigration();
  if ((await loadOrNull(deps, takeoffKey(projectId, drawingKey))) !== null) return null;
  const elsewhere = deps.db().projects.some((p) => p.id !== projectId && drawingsOf(p).some((d) => d.key === drawingKey));
  if (elsewhere) return null;
  const json = await loadOrNull(deps, drawingKey);
  const n = measCount(json);
  return json !== null && n > 0 ? { json, n } : null;
}
