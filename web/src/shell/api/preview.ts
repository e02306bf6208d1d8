// The browser preview: when the page runs in a plain browser (vite dev) there is no native side, so a
// small stand-in answers every command from sample data after a short delay. It never leaves the page
// and is a development aid, not part of the program's behaviour.
import { failure } from "../errors";
import { keepSentBody } from "./diagnostics";
import type { Channel, RawBody } from "./transport";

export const PREVIEW_ONLY_IN_PROGRAM = "متاح داخل البرنامج فقط.";
const PREVIEW_ROOT = "preview/";

// Bodies that count as "sent for analysis" in the diagnostics views.
const ANALYSIS_SUPPORT_KINDS = new Set([
  "structure", "titles", "render_read", "classify", "prices_extract", "parties_extract", "symbols_name",
  "symbols_read", "rooms_read", "takeoff_review", "ai_takeoff", "restructure", "library_match", "estimate",
]);

export interface PreviewOptions {
  // Milliseconds before an answer; sample delays are 100 to 900 ms.
  delay?: () => number;
  // Lets the user choose files in the browser; answers the chosen files, empty when cancelled.
  chooseFiles?: (accept: string, multiple: boolean) => Promise<File[]>;
}

type Handler = (args: Record<string, unknown>) => unknown;
type Obj = Record<string, unknown>;

const randomDelay = () => 100 + Math.floor(Math.random() * 800);

function hex16(): string {
  const b = new Uint8Array(8);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
}

function browserChooser(accept: string, multiple: boolean): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.multiple = multiple;
    input.addEventListener("change", () => resolve(Array.from(input.files ?? [])));
    input.addEventListener("cancel", () => resolve([]));
    input.click();
  });
}

async function bytesOfBody(body: RawBody): Promise<Uint8Array> {
  if (body instanceof Uint8Array) return body.slice();
  if (body instanceof ArrayBuffer) return new Uint8Array(body.slice(0));
  return new Uint8Array(await body.arrayBuffer());
}

function sampleAccount(): Obj {
  return {
    owner: { id: "preview-owner" },
    user: { name: "مستخدم التجربة", email: "preview@example.com" },
    company: { name: "شركة التجربة للمقاولات", currency: "SAR" },
    terms: { accepted: true, version: "1" },
  };
}

export function createPreviewChannel(opts: PreviewOptions = {}): Channel {
  const delay = opts.delay ?? randomDelay;
  const choose = opts.chooseFiles ?? browserChooser;

  let signedIn = true;
  const files = new Map<string, Uint8Array>();
  const takeoffs = new Map<string, string>();
  const backups = new Map<string, Map<number, { n: number; json: string }>>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const devices: Obj[] = [
    { id: "dev-1", name: "هذا الحاسوب", current: true, mine: true, platform: "windows", app_version: "0.15.224",
      last_seen_at: new Date().toISOString(), created: "2025-01-10T08:00:00Z" },
    { id: "dev-2", name: "حاسوب المكتب", current: false, mine: true, platform: "windows", app_version: "0.15.200",
      last_seen_at: "2025-03-02T10:30:00Z", created: "2024-11-20T09:00:00Z" },
  ];
  const tickets: Obj[] = [
    { id: "BRS-1001", type: "help", status: "answered", unread: true, message: "كيف أربط مجلد المشروع؟",
      created_at: "2025-03-01T09:00:00Z", updated_at: "2025-03-01T12:00:00Z",
      replies: [{ by: "support", at: "2025-03-01T12:00:00Z", text: "من لوحة ملفات المشروع اختر «اربط مجلداً»." }] },
    { id: "BRS-1002", type: "suggestion", status: "new", unread: false, message: "أقترح تصدير الجدول بصيغة ODS.",
      created_at: "2025-03-03T15:20:00Z", updated_at: "2025-03-03T15:20:00Z", replies: [] },
  ];
  const jobs = new Map<string, { reads: number; kind: string }>();
  let nextTicket = 1003;

  const emit = (event: string, payload: unknown) => listeners.get(event)?.forEach((cb) => cb(payload));
  const fileAt = (path: unknown) => {
    const bytes = typeof path === "string" ? files.get(path) : undefined;
    if (!bytes) throw failure("bad_path", "هذا الملف لم يُختر من نافذة البرنامج.");
    return bytes;
  };
  const keepFiles = (chosen: File[]) =>
    Promise.all(chosen.map(async (f) => {
      const path = `${PREVIEW_ROOT}picked/${hex16()}/${f.name}`;
      files.set(path, new Uint8Array(await f.arrayBuffer()));
      return path;
    }));
  const startJob = (kind: string) => {
    const id = `job-${hex16()}`;
    jobs.set(id, { reads: 0, kind });
    return { job: { id, status: "queued" } };
  };
  const readJob = (id: string) => {
    const job = jobs.get(decodeURIComponent(id));
    if (!job) throw failure("not_found", "المهمة غير موجودة.");
    job.reads += 1;
    if (job.reads < 3) return { job: { id, status: "running", progress: job.reads / 3, message: "يقرأ المخطط…" } };
    return { job: { id, status: "done" }, manifest: { mock: true, kind: job.kind, items: [] }, rows: [], stages: [] };
  };
  const unreadTotal = () => tickets.filter((t) => t.unread === true).length;

  const jobPaths: Array<[string, (rest: string) => unknown]> = [
    ["/api/desktop/v1/analyze/jobs/", readJob],
    ["/api/desktop/v1/analyze/takeoff/", readJob],
    ["/api/desktop/v1/boq/read/", readJob],
  ];

  const commands: Record<string, Handler> = {
    app_info: () => ({ version: "0.15.224", api_base: "متصفح", mock_server: true, google_login: true }),
    open_site_page: (a) => {
      if (a.page !== "terms") throw failure("bad_request", "صفحة غير معروفة");
      return null;
    },

    check_update: () => ({
      current: "0.15.224", latest: "0.15.224", min_supported: "0.15.0", notes_ar: "", notes_en: null,
      released_at: null, update_available: false, unsupported: false, download_ready: false,
    }),
    download_update: () => {
      const total = 4 * 1048576;
      for (let i = 1; i <= 4; i++) emit("update-progress", { done: i * 1048576, total });
      return `${PREVIEW_ROOT}updates/brisotane-setup.exe`;
    },
    cancel_update: () => null,
    apply_update: () => { throw failure("not_ready", "لم يُنزَّل التحديث بعد. حاول مرة أخرى."); },
    update_result: () => null,

    auth_status: () => (signedIn ? { logged_in: true, account: sampleAccount() } : { logged_in: false }),
    auth_login: () => { signedIn = true; return sampleAccount(); },
    auth_login_google: () => { signedIn = true; return sampleAccount(); },
    auth_cancel: () => null,
    auth_resume: () => { signedIn = true; return sampleAccount(); },
    auth_logout: () => { signedIn = false; return null; },
    devices_list: () => ({ limit: 3, devices: devices.map((d) => ({ ...d })) }),
    device_remove: (a) => {
      const at = devices.findIndex((d) => d.id === a.id);
      if (at < 0) throw failure("device_not_found", "الجهاز غير موجود.");
      devices.splice(at, 1);
      return { ok: true };
    },

    api_get: (a) => {
      const path = String(a.path ?? "");
      if (path === "/api/desktop/v1/me") return sampleAccount();
      if (path === "/api/desktop/v1/tickets") return { tickets: structuredClone(tickets), unread_total: unreadTotal() };
      if (path === "/api/desktop/v1/classes") return { classes: [] };
      if (path === "/api/desktop/v1/terms") {
        return { title: "اتفاقية الاستخدام", version: "1", sections: [{ title: "مقدمة", text: "نسخة تجريبية من نص الاتفاقية." }] };
      }
      for (const [prefix, read] of jobPaths) if (path.startsWith(prefix)) return read(path.slice(prefix.length));
      throw failure("not_found", "المورد غير موجود.");
    },
    ticket_post: (a) => {
      const ticket = tickets.find((t) => t.id === a.id);
      if (!ticket) throw failure("bad_path", "مسار غير مسموح");
      const body = (a.body ?? {}) as Obj;
      if (a.action === "read") ticket.unread = false;
      else if (a.action === "reply") {
        (ticket.replies as Obj[]).push({ by: "user", at: new Date().toISOString(), text: String(body.message ?? "") });
        ticket.updated_at = new Date().toISOString();
      } else throw failure("bad_path", "مسار غير مسموح");
      return { ok: true };
    },
    support_post: (a) => {
      const kind = String(a.kind ?? "");
      const body = (a.body ?? {}) as Obj;
      if (ANALYSIS_SUPPORT_KINDS.has(kind)) keepSentBody(body);
      switch (kind) {
        case "feedback": {
          const id = `BRS-${nextTicket++}`;
          const now = new Date().toISOString();
          tickets.unshift({ id, type: body.type ?? "help", status: "new", unread: false, message: body.message ?? "",
            created_at: now, updated_at: now, replies: [] });
          return { ticket: id };
        }
        case "assistant":
          return { reply: "هذه إجابة تجريبية من المساعد في وضع المعاينة." };
        case "terms_accept":
          return { ok: true };
        default:
          return { items: [] };
      }
    },

    set_profile: () => ({ migrated: false, has_data: false }),
    adopt_guest: () => false,

    recent_add: () => null,
    recent_list: () => [],
    recent_open: () => { throw failure("file", PREVIEW_ONLY_IN_PROGRAM); },
    recent_remove: () => null,

    pick_files: () => choose("", true).then(keepFiles),
    pick_project: () => choose(".brs", false).then(keepFiles).then((p) => p[0] ?? null),
    pick_folder: () => null,
    read_file_bytes: (a) => fileAt(a.path).slice().buffer,
    dropped_cleanup: () => [0, 0],
    system_font: () => { throw failure("font", PREVIEW_ONLY_IN_PROGRAM); },
    dwg_converter: () => null,
    dwg_to_dxf: () => { throw failure("no_converter", PREVIEW_ONLY_IN_PROGRAM); },
    read_plan_text: (a) => new TextDecoder().decode(fileAt(a.path)),

    takeoff_load: (a) => takeoffs.get(String(a.key)) ?? null,
    takeoff_save: (a) => { takeoffs.set(String(a.key), String(a.json)); return null; },
    takeoff_list: () => [...takeoffs.keys()],
    takeoff_trash: (a) => {
      let n = 0;
      for (const key of (a.keys as unknown[]) ?? []) if (takeoffs.delete(String(key))) n++;
      return n;
    },
    takeoff_backup_save: (a) => {
      const key = String(a.key);
      if (!backups.has(key)) backups.set(key, new Map());
      backups.get(key)!.set(Number(a.at), { n: Number(a.n), json: String(a.json) });
      return null;
    },
    takeoff_backup_list: (a) =>
      [...(backups.get(String(a.key)) ?? new Map()).entries()].map(([at, b]) => [at, b.n]).sort((x, y) => x[0] - y[0]),
    takeoff_backup_load: (a) => backups.get(String(a.key))?.get(Number(a.at))?.json ?? null,

    project_folder_link: () => null,
    project_folder_open: () => {
      throw failure("folder_unknown", "مجلد المشروع غير مربوط على هذا الجهاز. اربطه من جديد.");
    },

    analyze_json: (a) => {
      keepSentBody(a.body);
      const body = (a.body ?? {}) as Obj;
      if (body.async === true) return startJob(String(a.kind));
      return { manifest: { mock: true, kind: a.kind, items: [] } };
    },
    takeoff_job: (a) => {
      if (a.action === "start") { keepSentBody(a.body); return startJob("takeoff"); }
      return { ok: true };
    },
    boq_read_job: (a) => {
      if (a.action === "start") { keepSentBody(a.body); return startJob("boq"); }
      return { ok: true };
    },
  };

  const keepDropped = async (body: RawBody, headers: Record<string, string>) => {
    const name = decodeURIComponent(headers["x-name"] ?? "");
    const path = `${PREVIEW_ROOT}dropped/${hex16()}/${name}`;
    files.set(path, await bytesOfBody(body));
    return path;
  };

  async function run(cmd: string, args: object): Promise<unknown> {
    await new Promise((r) => setTimeout(r, delay()));
    const handler = Object.prototype.hasOwnProperty.call(commands, cmd) ? commands[cmd] : undefined;
    // The same kind of value the native transport rejects an unknown command with: a text.
    if (!handler) throw `unknown command: ${cmd}`;
    return handler(args as Record<string, unknown>);
  }

  return {
    invoke: <T>(cmd: string, args: object = {}) => run(cmd, args) as Promise<T>,
    async invokeRaw<T>(cmd: string, body: RawBody, headers: Record<string, string>) {
      await new Promise((r) => setTimeout(r, delay()));
      if (cmd === "keep_dropped") return (await keepDropped(body, headers)) as T;
      // Saving and tender exports are downloads in a plain browser; the save service does that itself.
      throw failure("file", PREVIEW_ONLY_IN_PROGRAM);
    },
    invokeBinary: async (cmd, args = {}) => (await run(cmd, args)) as ArrayBuffer,
    listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(cb);
      return () => listeners.get(event)?.delete(cb);
    },
  };
}
