// The methods of `api`: each turns one page operation into one command and maps the answer.
// The same methods serve the desktop program and the browser preview; only the channel differs.
import { failure } from "../errors";
import { analysisMethods, realClock, type Clock } from "./analysis";
import { baseName, dxfNameOf, entryOf, folderListingOf, pickedFolderOf } from "./entries";
import { analysisResults, type AnalysisResults } from "./results";
import { droppedNameHeaders, type Channel } from "./transport";
import type { Api, DroppedEntry, FileRef, MatchAnswer, RecentEntry } from "./types";

export const ME_PATH = "/api/desktop/v1/me";
export const TERMS_PATH = "/api/desktop/v1/terms";
export const TICKETS_PATH = "/api/desktop/v1/tickets";
export const CLASSES_PATH = "/api/desktop/v1/classes";

export const FILE_UNREADABLE = failure("file", "تعذّر قراءة الملف.");

// The `support_post` kind of each service helper method.
export const SUPPORT_KINDS = {
  feedback: "feedback",
  assistant: "assistant",
  structure: "structure",
  titles: "titles",
  renderRead: "render_read",
  classify: "classify",
  extractPrices: "prices_extract",
  nameSymbols: "symbols_name",
  roomsRead: "rooms_read",
  symbolsRead: "symbols_read",
  aiTakeoff: "ai_takeoff",
  takeoffReview: "takeoff_review",
  extractParties: "parties_extract",
  restructure: "restructure",
} as const;

// Library matches and market estimates are read item by item; the service has answered both a bare
// list and {items}, so pages always get an object with an `items` array.
export function matchAnswerOf(answer: unknown): MatchAnswer {
  if (Array.isArray(answer)) return { items: answer };
  if (typeof answer !== "object" || answer === null) return { items: [] };
  const obj = answer as Record<string, unknown>;
  return { ...obj, items: Array.isArray(obj.items) ? obj.items : [] };
}

function pathOf(file: FileRef | null | undefined): string {
  if (!file || typeof file.path !== "string" || file.path === "") throw FILE_UNREADABLE;
  return file.path;
}

function bytesOf(buf: ArrayBuffer | Uint8Array): Uint8Array {
  return buf instanceof Uint8Array ? buf : new Uint8Array(buf);
}

export interface ApiOptions {
  mock: boolean;
  results?: AnalysisResults;
  clock?: Clock;
}

export function createApi(ch: Channel, opts: ApiOptions): Api {
  const get = (path: string) => ch.invoke("api_get", { path });
  const support = (kind: string, body: unknown) => ch.invoke("support_post", { kind, body });
  const listArg = (list?: string | null) => list ?? null;

  const helpers = Object.fromEntries(
    Object.entries(SUPPORT_KINDS).map(([method, kind]) => [method, (body: unknown) => support(kind, body)]),
  ) as Record<keyof typeof SUPPORT_KINDS, (body: unknown) => Promise<unknown>>;

  return {
    mock: opts.mock,

    info: () => ch.invoke("app_info"),
    openTerms: () => ch.invoke("open_site_page", { page: "terms" }),

    checkUpdate: () => ch.invoke("check_update"),
    async downloadUpdate(onProgress) {
      const stop = ch.listen("update-progress", (payload) => {
        const p = (payload ?? {}) as { done?: unknown; total?: unknown };
        onProgress(Number(p.done ?? 0), typeof p.total === "number" ? p.total : null);
      });
      try {
        return await ch.invoke<string>("download_update");
      } finally {
        stop();
      }
    },
    cancelUpdate: () => ch.invoke("cancel_update"),
    applyUpdate: () => ch.invoke("apply_update"),
    updateResult: () => ch.invoke("update_result"),

    status: () => ch.invoke("auth_status"),
    login: () => ch.invoke("auth_login"),
    loginGoogle: () => ch.invoke("auth_login_google"),
    cancelLogin: () => ch.invoke("auth_cancel"),
    loginResume: () => ch.invoke("auth_resume"),
    logout: () => ch.invoke("auth_logout"),
    devicesList: () => ch.invoke("devices_list"),
    async deviceRemove(id) {
      await ch.invoke("device_remove", { id });
    },

    me: () => get(ME_PATH),
    termsText: () => get(TERMS_PATH),
    tickets: () => get(TICKETS_PATH),
    classes: () => get(CLASSES_PATH),
    async ticketRead(id) {
      await ch.invoke("ticket_post", { id, action: "read", body: {} });
    },
    async ticketReply(id, message, lang) {
      await ch.invoke("ticket_post", { id, action: "reply", body: { message, lang } });
    },

    ...helpers,
    termsAccept: (version) => support("terms_accept", { version }),
    libraryMatch: async (body) => matchAnswerOf(await support("library_match", body)),
    estimateMarket: async (body) => matchAnswerOf(await support("estimate", body)),

    setProfile: (key) => ch.invoke("set_profile", { key }),
    adoptGuest: (key) => ch.invoke("adopt_guest", { key }),

    recents: {
      async add(entry, list) {
        if (!entry || typeof entry.path !== "string" || entry.path === "") return;
        await ch.invoke("recent_add", { path: entry.path, list: listArg(list) });
      },
      list: async (list) => {
        const answer = await ch.invoke("recent_list", { list: listArg(list) });
        return Array.isArray(answer) ? (answer as RecentEntry[]) : [];
      },
      async open(path, list) {
        await ch.invoke("recent_open", { path, list: listArg(list) });
        return entryOf(path);
      },
      async remove(path, list) {
        await ch.invoke("recent_remove", { path, list: listArg(list) });
      },
    },

    async pickFiles() {
      const paths = await ch.invoke("pick_files");
      return Array.isArray(paths) ? paths.map((p) => entryOf(String(p))) : [];
    },
    async pickProject() {
      const path = await ch.invoke("pick_project");
      return typeof path === "string" && path !== "" ? entryOf(path) : null;
    },
    pickFolder: async () => pickedFolderOf(await ch.invoke("pick_folder")),
    readBytes: async (file) => bytesOf(await ch.invokeBinary("read_file_bytes", { path: pathOf(file) })),
    async fromDrop(files) {
      const kept: DroppedEntry[] = [];
      // One after the other: the native side numbers the copies in the order they arrive.
      for (const file of Array.from(files)) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        const path = await ch.invokeRaw<string>("keep_dropped", bytes, droppedNameHeaders(file.name));
        kept.push({ path, name: baseName(path), size: file.size, mtime: file.lastModified });
      }
      return kept;
    },
    droppedCleanup: (keep) => ch.invoke("dropped_cleanup", { keep }),
    async systemFont() {
      try {
        return bytesOf(await ch.invokeBinary("system_font"));
      } catch {
        return null; // callers fall back to the page's own fonts
      }
    },
    dwgConverter: () => ch.invoke("dwg_converter"),
    async dwgToDxf(file) {
      const dxf = await ch.invoke<string>("dwg_to_dxf", { path: pathOf(file) });
      const entry: { path: string; name: string; rel?: string } = { path: dxf, name: dxfNameOf(file.name) };
      if (file.rel !== undefined) entry.rel = file.rel;
      return entry;
    },
    readText: async (file) => ch.invoke("read_plan_text", { path: pathOf(file) }),

    takeoffs: {
      load: (key) => ch.invoke("takeoff_load", { key }),
      save: (key, json) => ch.invoke("takeoff_save", { key, json }),
      list: () => ch.invoke("takeoff_list"),
      trash: (keys) => ch.invoke("takeoff_trash", { keys }),
      backupSave: (key, at, n, json) => ch.invoke("takeoff_backup_save", { key, at, n, json }),
      backupList: (key) => ch.invoke("takeoff_backup_list", { key }),
      backupLoad: (key, at) => ch.invoke("takeoff_backup_load", { key, at }),
    },

    folderLink: async () => folderListingOf(await ch.invoke("project_folder_link")),
    folderOpen: async (id) => folderListingOf(await ch.invoke("project_folder_open", { id })),

    ...analysisMethods(ch, opts.results ?? analysisResults, opts.clock ?? realClock),
  };
}
