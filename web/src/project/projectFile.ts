// The portable project file (.brs): one project with its client, the catalogue items and resources
// it uses, its take-off documents and copies of its drawings, as plain JSON. Opening one merges it
// into the company: existing records are never overwritten. The file comes from other computers,
// so its size is capped before it is decoded and every part is checked before it is used.
import type { CompanyDb, Drawing, Item, Line, Party, Project, Resource } from "../data/model";
import { newId, nowIso, zeroRates } from "../data/model";
import { textKey, translate } from "../i18n";
import type { SavedDetail, SaveFilter } from "../shell/save";
import type { Api, FileEntry, FileRef } from "../shell/api/types";
import type { AskOptions } from "../shell/dialogs";
import { errorMessage } from "../shell/errors";
import { parseDocument } from "../takeoff/document";
import { drawingKeyOf, isLegacyTakeoffKey, isProjectTakeoffKey, takeoffKey } from "../takeoff/keys";
import { BRS_BAD_CODE, BRS_NEWER_CODE, fileGuidance, guidanceText } from "./fileErrors";

export const PROJECT_FORMAT = "brisotane-project";
export const PROJECT_VERSION = 1;
// The native reader refuses larger project files; the page does not trust that alone.
export const MAX_PROJECT_FILE = 104_857_600;
const BASE64_SLICE = 32_768;

export const PROJECT_FILTER_NAME = "Brisotane project";
const PROJECTS_LIST = "brs";
const DRAWINGS_LIST = "project";

export interface ProjectFile {
  format: typeof PROJECT_FORMAT;
  version: typeof PROJECT_VERSION;
  savedAt: string;
  project: Project;
  client?: Party;
  items: Item[];
  resources: Resource[];
  takeoffs: Record<string, string>;
  pdfs: Record<string, string>;
}

export interface ProjectFileDeps {
  desktop: boolean;
  db(): CompanyDb;
  takeoffs: Pick<Api["takeoffs"], "load" | "save" | "trash">;
  recents: Pick<Api["recents"], "list" | "open" | "add">;
  readBytes(file: FileRef): Promise<Uint8Array>;
  pickProject(): Promise<FileEntry | null>;
  /** Writes to a path chosen earlier in the save dialog. */
  saveFile(path: string, bytes: Uint8Array): Promise<unknown>;
  saveBytesAt(name: string, bytes: Uint8Array, filter: SaveFilter): Promise<SavedDetail | null>;
  announce(detail: SavedDetail): void;
  ask(message: string, options?: AskOptions): Promise<boolean>;
  inform(message: string, title?: string): Promise<void>;
  migration(): Promise<void>;
  saveProject(p: Project): void;
  saveParty(p: Party): void;
  addItems(items: Item[]): void;
  saveResource(r: Resource): void;
  safeName(text: string): string;
}

// Run memory: where each project's file was last saved to or opened from.
const filePaths = new Map<string, string>();

export function rememberedPath(projectId: string): string | undefined {
  return filePaths.get(projectId);
}

export function forgetPathsForTests(): void {
  filePaths.clear();
}

const MISSING_DRAWINGS = textKey("حُفظ المشروع في «{f}»، لكن لم تُضمَّن هذه المخططات لأنها غير موجودة على الجهاز: {n}. يبقى حصرها في الملف، ويرجع حين تُضاف من جديد.");
const DRAWING_ABSENT = textKey("المخطط «{n}» غير موجود على هذا الجهاز: أضفه من «مخططات المشروع» فيرجع حصره كما هو.");
const UNREADABLE = textKey("تعذّرت قراءة الملف. تأكد أنه ملف مشروع من البرنامج (.brs).");
const NEWER = textKey("هذا الملف من إصدار أحدث من البرنامج: حدّث البرنامج ثم افتحه.");
const MALFORMED = textKey("ملف المشروع ناقص: لا يحمل مشروعاً صالحاً.");
const REPLACE_QUESTION = textKey("في البيانات مشروع بالمعرّف نفسه: «{n}». أتضع المشروع الذي في الملف مكانه؟");
const COPY_NAME = textKey("{n} (نسخة)");
const SAVE_DRAWING_QUESTION = textKey("المخطط «{n}» غير موجود على هذا الجهاز، وفي الملف نسخة منه. أتحفظها الآن؟");
const TAKEOFF_NOT_STORED = textKey("تعذّر حفظ حصر أحد مخططات المشروع: {e}");
const DRAWING_NOT_SAVED = textKey("تعذّر حفظ المخطط «{n}» في المكان المختار: {e}");
const NOTHING_MERGED = textKey("لم يُضف شيء من الملف إلى بياناتك، وبقي كل شيء كما كان.");

// A step of the merge that failed, in words the user can act on.
class MergeFailure extends Error {}

export function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += BASE64_SLICE) {
    binary += String.fromCharCode(...bytes.subarray(i, i + BASE64_SLICE));
  }
  return btoa(binary);
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

export function fromBase64(text: string): Uint8Array | null {
  if (typeof text !== "string" || text.length % 4 !== 0 || !BASE64.test(text)) return null;
  try {
    const binary = atob(text);
    const out = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
    return out;
  } catch {
    return null;
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const hasId = (v: unknown): v is { id: string } & Record<string, unknown> => isObject(v) && typeof v.id === "string" && v.id !== "";

function drawingsOf(p: Project): Drawing[] {
  return Array.isArray(p.drawings) ? p.drawings : [];
}

/** The document of project P, with what could be gathered, and the names of drawings left out. */
export async function buildProjectFile(deps: ProjectFileDeps, p: Project): Promise<{ file: ProjectFile; missing: string[] }> {
  await deps.migration();
  const db = deps.db();
  const itemIds = new Set(p.lines.map((l) => l.itemId).filter((id): id is string => typeof id === "string"));
  const items = db.items.filter((i) => itemIds.has(i.id));
  const resourceIds = new Set<string>();
  for (const item of items) for (const id of resourcesUsedBy(item)) resourceIds.add(id);
  const resources = (db.resources ?? []).filter((r) => resourceIds.has(r.id));
  const client = p.clientId ? db.parties.find((x) => x.id === p.clientId) : undefined;

  const takeoffs: Record<string, string> = {};
  const pdfs: Record<string, string> = {};
  const missing: string[] = [];
  for (const d of drawingsOf(p)) {
    try {
      const text = await deps.takeoffs.load(takeoffKey(p.id, d.key));
      if (typeof text === "string") takeoffs[d.key] = text;
    } catch {
      // left out; the drawing itself may still travel
    }
    try {
      if (!d.path) throw new Error("detached");
      const opened = await deps.recents.open(d.path, DRAWINGS_LIST);
      pdfs[d.key] = toBase64(await deps.readBytes(opened));
    } catch {
      missing.push(d.name || d.key);
    }
  }
  const file: ProjectFile = {
    format: PROJECT_FORMAT, version: PROJECT_VERSION, savedAt: nowIso(), project: p, items, resources, takeoffs, pdfs,
  };
  if (client) file.client = client;
  return { file, missing };
}

// The price analysis of an item names the resources it uses (its layout belongs to the price library).
function resourcesUsedBy(item: Item): string[] {
  const analysis = (item as { analysis?: unknown }).analysis;
  const rows = isObject(analysis) && Array.isArray(analysis.rows) ? analysis.rows : Array.isArray(analysis) ? analysis : [];
  return rows.map((r) => (isObject(r) ? r.resourceId : undefined)).filter((id): id is string => typeof id === "string");
}

const ERRORS_TITLE = textKey("تعذّر حفظ ملف المشروع");

/** Saves project P to its file; answers the path (or name in a browser), null when cancelled or failed. */
export async function saveProjectFile(deps: ProjectFileDeps, projectId: string, saveAs = false): Promise<string | null> {
  try {
    const p = deps.db().projects.find((x) => x.id === projectId);
    if (!p) return null;
    const { file, missing } = await buildProjectFile(deps, p);
    const bytes = new TextEncoder().encode(JSON.stringify(file));
    let saved: SavedDetail | null = null;
    const known = filePaths.get(p.id);
    if (!saveAs && deps.desktop && known) {
      try {
        await deps.saveFile(known, bytes);
        saved = { name: baseName(known), path: known };
        deps.announce(saved);
      } catch (failure) {
        // A file opened (not saved) in this run is not a save target yet: ask where to save instead.
        if ((failure as { code?: unknown })?.code !== "bad_path") throw failure;
      }
    }
    saved ??= await deps.saveBytesAt(`${deps.safeName(p.name)}.brs`, bytes, { name: PROJECT_FILTER_NAME, extensions: ["brs"] });
    if (!saved) return null;
    if (saved.path) {
      filePaths.set(p.id, saved.path);
      await deps.recents.add({ path: saved.path }, PROJECTS_LIST).catch(() => undefined);
    }
    if (missing.length > 0) await deps.inform(translate(MISSING_DRAWINGS, { f: saved.name, n: missing.join("، ") }));
    return saved.path ?? saved.name;
  } catch (failure) {
    await deps.inform(errorMessage(failure), translate(ERRORS_TITLE));
    return null;
  }
}

function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut >= 0 ? path.slice(cut + 1) : path;
}

const fail = (code: string, message: string) => ({ code, message: translate(message) });

/** The checked contents of a project file's bytes; throws the bad-file or newer-version failure. */
export function readProjectFile(bytes: Uint8Array): ProjectFile {
  if (bytes.length > MAX_PROJECT_FILE) throw fail(BRS_BAD_CODE, UNREADABLE);
  let doc: unknown;
  try {
    doc = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch {
    throw fail(BRS_BAD_CODE, UNREADABLE);
  }
  if (!isObject(doc)) throw fail(BRS_BAD_CODE, UNREADABLE);
  if (doc.format === PROJECT_FORMAT && typeof doc.version === "number" && doc.version > PROJECT_VERSION) throw fail(BRS_NEWER_CODE, NEWER);
  const project = doc.project;
  if (doc.format !== PROJECT_FORMAT || doc.version !== PROJECT_VERSION || !hasId(project) || !Array.isArray(project.lines)) {
    throw fail(BRS_BAD_CODE, MALFORMED);
  }
  return {
    format: PROJECT_FORMAT,
    version: PROJECT_VERSION,
    savedAt: typeof doc.savedAt === "string" ? doc.savedAt : "",
    project: cleanProject(project),
    client: hasId(doc.client) ? (doc.client as Party) : undefined,
    items: Array.isArray(doc.items) ? doc.items.filter(hasId).map(cleanItem) : [],
    resources: Array.isArray(doc.resources) ? (doc.resources.filter(hasId) as Resource[]) : [],
    takeoffs: textEntries(doc.takeoffs),
    pdfs: textEntries(doc.pdfs),
  };
}

// Outside keys go into a null-prototype object: "__proto__" stays an ordinary (ignored) key.
function textEntries(v: unknown): Record<string, string> {
  const out = Object.create(null) as Record<string, string>;
  if (!isObject(v)) return out;
  for (const [k, text] of Object.entries(v)) if (typeof text === "string") out[k] = text;
  return out;
}

const ITEM_TEXTS = ["code", "division", "category", "name", "spec", "unit"] as const;

// Catalogue screens read these as texts.
function cleanItem(i: Record<string, unknown>): Item {
  const out = { ...i } as Item;
  for (const k of ITEM_TEXTS) if (typeof out[k] !== "string") out[k] = "";
  return out;
}

// Lines and drawings are used by every screen of the project: broken entries are left out.
function cleanProject(p: Record<string, unknown>): Project {
  const lines = (p.lines as unknown[]).filter(hasId).map((l) => {
    const line = { ...l } as Line;
    if (!isObject(line.rates)) line.rates = zeroRates();
    return line;
  });
  const out = { ...p, lines } as Project;
  if (Array.isArray(p.drawings)) {
    out.drawings = p.drawings
      .filter((d): d is Drawing => isObject(d) && typeof d.key === "string" && /^[0-9a-f]{32}$/.test(d.key))
      .map((d) => ({ ...d, path: typeof d.path === "string" ? d.path : "", name: typeof d.name === "string" ? d.name : d.key }));
  } else delete out.drawings;
  if (typeof out.name !== "string") out.name = "";
  for (const k of ["overheadPct", "contingencyPct", "profitPct"] as const) if (typeof out[k] !== "number") out[k] = null;
  return out;
}

function stampOf(text: string | null): number {
  if (typeof text !== "string") return 0;
  try {
    const doc: unknown = JSON.parse(text);
    const at = isObject(doc) ? doc.saved_at : undefined;
    return typeof at === "number" && Number.isFinite(at) ? at : 0;
  } catch {
    return 0;
  }
}

const DRAWING_TYPES: Record<string, string> = { pdf: "PDF", dwg: "DWG", dxf: "DXF" };

/** The drawing's type from its name, else from its first bytes. */
export function drawingType(name: string, bytes: Uint8Array): string {
  const m = /\.(pdf|dwg|dxf)$/i.exec(name);
  if (m) return m[1]!.toLowerCase();
  const head = String.fromCharCode(...bytes.subarray(0, 6));
  if (head.startsWith("%PDF")) return "pdf";
  if (/^AC10\d\d/.test(head)) return "dwg";
  return "dxf";
}

/** Opens a project file (picked when none is given) and merges it; answers the project id or null. */
export async function openProjectFile(deps: ProjectFileDeps, given: FileEntry | null): Promise<string | null> {
  let entry = given;
  try {
    entry ??= await deps.pickProject();
    if (!entry) return null;
    const file = readProjectFile(await deps.readBytes(entry));
    return await mergeProjectFile(deps, file, entry);
  } catch (failure) {
    if (failure instanceof MergeFailure) {
      await deps.inform(`${failure.message}\n${translate(NOTHING_MERGED)}`, translate("تعذّر فتح ملف المشروع"));
      return null;
    }
    const g = fileGuidance(failure, "project", entry?.name ?? "");
    await deps.inform(guidanceText(g), g.title);
    return null;
  }
}

// All or nothing: the take-off documents and drawings are written first, and put back if any of them
// fails; the company data changes only once all of them are in place, in one go.
async function mergeProjectFile(deps: ProjectFileDeps, file: ProjectFile, entry: FileEntry): Promise<string> {
  const notes: string[] = [];
  const db = deps.db();
  let project = file.project;
  const existing = db.projects.find((p) => p.id === project.id);
  if (existing) {
    const replace = await deps.ask(translate(REPLACE_QUESTION, { n: existing.name }), {
      ok: translate("استبدله"), cancel: translate("أضفه نسخة"),
    });
    if (!replace) project = { ...project, id: newId(), name: translate(COPY_NAME, { n: project.name }), createdAt: nowIso() };
  }

  await deps.migration();
  // What each written take-off key held before (null: nothing), to put back on a failure.
  const written = new Map<string, string | null>();
  const undo = async () => {
    const gone: string[] = [];
    for (const [key, before] of written) {
      if (before === null) gone.push(key);
      else await deps.takeoffs.save(key, before).catch(() => undefined);
    }
    if (gone.length) await deps.takeoffs.trash(gone).catch(() => undefined);
  };
  try {
    for (const [key, text] of Object.entries(file.takeoffs)) {
      const lower = key.toLowerCase();
      // Only take-off documents: a text that is not one would load as an empty take-off.
      if ((!isLegacyTakeoffKey(lower) && !isProjectTakeoffKey(lower)) || parseDocument(text) === null) continue;
      const target = takeoffKey(project.id, drawingKeyOf(lower));
      let stored: string | null;
      try {
        stored = await deps.takeoffs.load(target);
      } catch {
        continue; // an unreadable stored take-off is never written over
      }
      if (stored !== null && stampOf(stored) >= stampOf(text)) continue;
      try {
        await deps.takeoffs.save(target, text);
      } catch (failure) {
        throw new MergeFailure(translate(TAKEOFF_NOT_STORED, { e: errorMessage(failure) }));
      }
      if (!written.has(target)) written.set(target, stored);
    }

    const pdfs = new Map(Object.entries(file.pdfs));
    let known = new Set<string>();
    try {
      known = new Set((await deps.recents.list(DRAWINGS_LIST)).map((e) => e.path));
    } catch {
      // none known: every drawing is offered from the file
    }
    const drawings: Drawing[] = [];
    for (const d of drawingsOf(project)) {
      if (d.path && known.has(d.path)) {
        drawings.push(d);
        continue;
      }
      const bytes = deps.desktop && pdfs.has(d.key) ? fromBase64(pdfs.get(d.key)!) : null;
      let placed: string | null = null;
      try {
        placed = bytes ? await placeDrawing(deps, d, bytes) : null;
      } catch (failure) {
        throw new MergeFailure(translate(DRAWING_NOT_SAVED, { n: d.name, e: errorMessage(failure) }));
      }
      if (placed) drawings.push({ ...d, path: placed });
      else {
        notes.push(translate(DRAWING_ABSENT, { n: d.name }));
        drawings.push(d);
      }
    }
    if (Array.isArray(project.drawings)) project = { ...project, drawings };
  } catch (failure) {
    await undo();
    throw failure;
  }

  // Every change to the company data at once, so that they reach the disk in the same save.
  const now = deps.db();
  if (file.client && !now.parties.some((p) => p.id === file.client!.id)) deps.saveParty(file.client);
  const itemIds = new Set(now.items.map((i) => i.id));
  const newItems = file.items.filter((i) => !itemIds.has(i.id) && itemIds.add(i.id));
  if (newItems.length > 0) deps.addItems(newItems);
  const resourceIds = new Set((now.resources ?? []).map((r) => r.id));
  for (const r of file.resources) {
    if (resourceIds.has(r.id)) continue;
    resourceIds.add(r.id);
    deps.saveResource(r);
  }
  deps.saveProject(project);
  filePaths.set(project.id, entry.path);
  await deps.recents.add(entry, PROJECTS_LIST).catch(() => undefined);
  if (notes.length > 0) await deps.inform(notes.join("\n"));
  return project.id;
}

// Saves a drawing that travelled in the file where the user chooses; answers its path or null.
async function placeDrawing(deps: ProjectFileDeps, d: Drawing, bytes: Uint8Array): Promise<string | null> {
  const yes = await deps.ask(translate(SAVE_DRAWING_QUESTION, { n: d.name }), { ok: translate("اختر مكان الحفظ"), cancel: translate("لاحقاً") });
  if (!yes) return null;
  const ext = drawingType(d.name, bytes);
  const name = d.name.toLowerCase().endsWith(`.${ext}`) ? d.name : `${d.name}.${ext}`;
  const saved = await deps.saveBytesAt(deps.safeName(name.slice(0, -(ext.length + 1))) + `.${ext}`, bytes, { name: DRAWING_TYPES[ext]!, extensions: [ext] });
  if (!saved?.path) return null;
  await deps.recents.add({ path: saved.path }, DRAWINGS_LIST).catch(() => undefined);
  return saved.path;
}
