import { describe, expect, it } from "vitest";
import type { Api } from "./types";
import { createApi } from "./methods";
import { channelOf, tenderFileHeaders, tenderFilesBody, savePathHeaders } from "./transport";
import { fakeBridge, rejecting, type Responder } from "./testing/fakeBridge";

function desktop(respond?: Responder) {
  const fake = fakeBridge(respond);
  const api = createApi(channelOf(fake.bridge), { mock: false });
  return { api, ...fake };
}

describe("each method invokes its command with exactly the listed members", () => {
  const body = { x: 1 };
  const cases: Array<[string, (api: Api) => Promise<unknown>, string, unknown]> = [
    ["info", (a) => a.info(), "app_info", {}],
    ["openTerms", (a) => a.openTerms(), "open_site_page", { page: "terms" }],
    ["checkUpdate", (a) => a.checkUpdate(), "check_update", {}],
    ["cancelUpdate", (a) => a.cancelUpdate(), "cancel_update", {}],
    ["applyUpdate", (a) => a.applyUpdate(), "apply_update", {}],
    ["updateResult", (a) => a.updateResult(), "update_result", {}],
    ["status", (a) => a.status(), "auth_status", {}],
    ["login", (a) => a.login(), "auth_login", {}],
    ["loginGoogle", (a) => a.loginGoogle(), "auth_login_google", {}],
    ["cancelLogin", (a) => a.cancelLogin(), "auth_cancel", {}],
    ["loginResume", (a) => a.loginResume(), "auth_resume", {}],
    ["logout", (a) => a.logout(), "auth_logout", {}],
    ["devicesList", (a) => a.devicesList(), "devices_list", {}],
    ["deviceRemove", (a) => a.deviceRemove("d1"), "device_remove", { id: "d1" }],
    ["me", (a) => a.me(), "api_get", { path: "/api/desktop/v1/me" }],
    ["termsText", (a) => a.termsText(), "api_get", { path: "/api/desktop/v1/terms" }],
    ["tickets", (a) => a.tickets(), "api_get", { path: "/api/desktop/v1/tickets" }],
    ["classes", (a) => a.classes(), "api_get", { path: "/api/desktop/v1/classes" }],
    ["ticketRead", (a) => a.ticketRead("BRS-1"), "ticket_post", { id: "BRS-1", action: "read", body: {} }],
    ["ticketReply", (a) => a.ticketReply("BRS-1", "شكراً", "ar"), "ticket_post",
      { id: "BRS-1", action: "reply", body: { message: "شكراً", lang: "ar" } }],
    ["feedback", (a) => a.feedback(body), "support_post", { kind: "feedback", body }],
    ["assistant", (a) => a.assistant(body), "support_post", { kind: "assistant", body }],
    ["structure", (a) => a.structure(body), "support_post", { kind: "structure", body }],
    ["titles", (a) => a.titles(body), "support_post", { kind: "titles", body }],
    ["renderRead", (a) => a.renderRead(body), "support_post", { kind: "render_read", body }],
    ["termsAccept", (a) => a.termsAccept("3"), "support_post", { kind: "terms_accept", body: { version: "3" } }],
    ["classify", (a) => a.classify(body), "support_post", { kind: "classify", body }],
    ["extractPrices", (a) => a.extractPrices(body), "support_post", { kind: "prices_extract", body }],
    ["nameSymbols", (a) => a.nameSymbols(body), "support_post", { kind: "symbols_name", body }],
    ["roomsRead", (a) => a.roomsRead(body), "support_post", { kind: "rooms_read", body }],
    ["symbolsRead", (a) => a.symbolsRead(body), "support_post", { kind: "symbols_read", body }],
    ["aiTakeoff", (a) => a.aiTakeoff(body), "support_post", { kind: "ai_takeoff", body }],
    ["takeoffReview", (a) => a.takeoffReview(body), "support_post", { kind: "takeoff_review", body }],
    ["extractParties", (a) => a.extractParties(body), "support_post", { kind: "parties_extract", body }],
    ["restructure", (a) => a.restructure(body), "support_post", { kind: "restructure", body }],
    ["libraryMatch", (a) => a.libraryMatch(body), "support_post", { kind: "library_match", body }],
    ["estimateMarket", (a) => a.estimateMarket(body), "support_post", { kind: "estimate", body }],
    ["setProfile", (a) => a.setProfile("acc-1"), "set_profile", { key: "acc-1" }],
    ["adoptGuest", (a) => a.adoptGuest("acc-1"), "adopt_guest", { key: "acc-1" }],
    ["recents.add", (a) => a.recents.add({ path: "/p/a.pdf" }, "project"), "recent_add", { path: "/p/a.pdf", list: "project" }],
    ["recents.list", (a) => a.recents.list(), "recent_list", { list: null }],
    ["recents.open", (a) => a.recents.open("/p/a.brs"), "recent_open", { path: "/p/a.brs", list: null }],
    ["recents.remove", (a) => a.recents.remove("/p/a.brs", "brs"), "recent_remove", { path: "/p/a.brs", list: "brs" }],
    ["pickFiles", (a) => a.pickFiles(), "pick_files", {}],
    ["pickProject", (a) => a.pickProject(), "pick_project", {}],
    ["pickFolder", (a) => a.pickFolder(), "pick_folder", {}],
    ["droppedCleanup", (a) => a.droppedCleanup(["00ff00ff00ff00ff"]), "dropped_cleanup", { keep: ["00ff00ff00ff00ff"] }],
    ["dwgConverter", (a) => a.dwgConverter(), "dwg_converter", {}],
    ["dwgToDxf", (a) => a.dwgToDxf({ path: "/d/a.dwg", name: "a.dwg" }), "dwg_to_dxf", { path: "/d/a.dwg" }],
    ["readText", (a) => a.readText({ path: "/d/a.dxf", name: "a.dxf" }), "read_plan_text", { path: "/d/a.dxf" }],
    ["takeoffs.load", (a) => a.takeoffs.load("ab12"), "takeoff_load", { key: "ab12" }],
    ["takeoffs.save", (a) => a.takeoffs.save("ab12", "{}"), "takeoff_save", { key: "ab12", json: "{}" }],
    ["takeoffs.list", (a) => a.takeoffs.list(), "takeoff_list", {}],
    ["takeoffs.trash", (a) => a.takeoffs.trash(["ab12"]), "takeoff_trash", { keys: ["ab12"] }],
    ["takeoffs.backupSave", (a) => a.takeoffs.backupSave("ab12", 1700000000, 3, "{}"), "takeoff_backup_save",
      { key: "ab12", at: 1700000000, n: 3, json: "{}" }],
    ["takeoffs.backupList", (a) => a.takeoffs.backupList("ab12"), "takeoff_backup_list", { key: "ab12" }],
    ["takeoffs.backupLoad", (a) => a.takeoffs.backupLoad("ab12", 1700000000), "takeoff_backup_load", { key: "ab12", at: 1700000000 }],
    ["folderLink", (a) => a.folderLink(), "project_folder_link", {}],
    ["folderOpen", (a) => a.folderOpen("f".repeat(32)), "project_folder_open", { id: "f".repeat(32) }],
    ["takeoffAction", (a) => a.takeoffAction("j1", "retry"), "takeoff_job", { action: "retry", id: "j1", body: {} }],
    ["boqReadCancel", (a) => a.boqReadCancel("j1"), "boq_read_job", { action: "cancel", id: "j1", body: {} }],
    ["takeoffStatus", (a) => a.takeoffStatus("a/b c"), "api_get", { path: "/api/desktop/v1/analyze/takeoff/a%2Fb%20c" }],
    ["boqReadStatus", (a) => a.boqReadStatus("j 1"), "api_get", { path: "/api/desktop/v1/boq/read/j%201" }],
  ];

  it.each(cases)("%s", async (_name, call, cmd, args) => {
    const { api, sent } = desktop();
    await call(api);
    expect(sent).toHaveLength(1);
    expect(sent[0].cmd).toBe(cmd);
    expect(sent[0].args).toEqual(args);
  });

  it("binary commands go through the binary path", async () => {
    const { api, sent } = desktop(() => new Uint8Array([1, 2, 3]).buffer);
    expect(await api.readBytes({ path: "/a.pdf", name: "a.pdf" })).toEqual(new Uint8Array([1, 2, 3]));
    expect(await api.systemFont()).toEqual(new Uint8Array([1, 2, 3]));
    expect(sent.map((s) => [s.via, s.cmd, s.args])).toEqual([
      ["binary", "read_file_bytes", { path: "/a.pdf" }],
      ["binary", "system_font", {}],
    ]);
  });
});

describe("answers mapped for the page", () => {
  it("file dialogs answer entries named by the last path segment", async () => {
    const answers: Record<string, unknown> = {
      pick_files: ["C:\\خطط\\الدور الأول.pdf", "/home/u/b.dxf", "plain"],
      pick_project: "D:\\مشاريع\\برج.brs",
      pick_folder: { root: "C:\\عطاء", files: [{ path: "C:\\عطاء\\رسومات\\a.pdf", rel: "رسومات\\a.pdf" }] },
    };
    const { api } = desktop((s) => answers[s.cmd]);
    expect(await api.pickFiles()).toEqual([
      { path: "C:\\خطط\\الدور الأول.pdf", name: "الدور الأول.pdf" },
      { path: "/home/u/b.dxf", name: "b.dxf" },
      { path: "plain", name: "plain" },
    ]);
    expect(await api.pickProject()).toEqual({ path: "D:\\مشاريع\\برج.brs", name: "برج.brs" });
    expect(await api.pickFolder()).toEqual({
      root: "C:\\عطاء",
      files: [{ path: "C:\\عطاء\\رسومات\\a.pdf", rel: "رسومات/a.pdf", name: "a.pdf" }],
    });
  });

  it.each([[null], [{ root: "", files: [] }], [{ files: [] }]])("pickFolder %j is null", async (answer) => {
    const { api } = desktop(() => answer);
    expect(await api.pickFolder()).toBeNull();
  });

  it("cancelled project dialog is null; recents.open answers the entry", async () => {
    const { api } = desktop(() => null);
    expect(await api.pickProject()).toBeNull();
    expect(await api.recents.open("C:\\a\\b.brs")).toEqual({ path: "C:\\a\\b.brs", name: "b.brs" });
  });

  it("folder listings become file entries, keeping size and mtime only when numbers", async () => {
    const listing = {
      id: "a".repeat(32), name: "عطاء", display: "C:\\عطاء",
      files: [
        { path: "C:\\عطاء\\x\\a.pdf", rel: "x\\a.pdf", size: 10, modified: 1700000000000 },
        { path: "C:\\عطاء\\b.xlsx", rel: "b.xlsx", size: 0, modified: null },
      ],
    };
    const { api } = desktop(() => listing);
    expect(await api.folderOpen(listing.id)).toEqual({
      id: listing.id, name: "عطاء", display: "C:\\عطاء",
      files: [
        { path: "C:\\عطاء\\x\\a.pdf", name: "a.pdf", rel: "x/a.pdf", size: 10, mtime: 1700000000000 },
        { path: "C:\\عطاء\\b.xlsx", name: "b.xlsx", rel: "b.xlsx", size: 0 },
      ],
    });
    const cancelled = desktop(() => null);
    expect(await cancelled.api.folderLink()).toBeNull();
  });

  it("dwgToDxf names the result after the drawing and keeps rel", async () => {
    const { api } = desktop(() => "/tmp/conv/x.dxf");
    expect(await api.dwgToDxf({ path: "/p/Plan.DWG", name: "Plan.DWG", rel: "a/Plan.DWG" }))
      .toEqual({ path: "/tmp/conv/x.dxf", name: "Plan.dxf", rel: "a/Plan.DWG" });
    expect(await api.dwgToDxf({ path: "/p/b.dwg", name: "b.dwg" })).toEqual({ path: "/tmp/conv/x.dxf", name: "b.dxf" });
  });

  it("library match and market estimate always carry an items array", async () => {
    const answers: unknown[] = [[{ key: "l1" }], { items: [{ key: "l2" }], by_provider: [[]] }, { note: "x" }];
    const { api } = desktop(() => answers.shift());
    expect(await api.libraryMatch({})).toEqual({ items: [{ key: "l1" }] });
    expect(await api.estimateMarket({})).toEqual({ items: [{ key: "l2" }], by_provider: [[]] });
    expect(await api.libraryMatch({})).toEqual({ note: "x", items: [] });
  });

  it("deviceRemove and ticket actions drop the answer", async () => {
    const { api } = desktop(() => ({ ok: true }));
    expect(await api.deviceRemove("d")).toBeUndefined();
    expect(await api.ticketRead("BRS-1")).toBeUndefined();
  });
});

describe("failures", () => {
  const record = { code: "bad_path", message: "هذا الملف لم يُختر من نافذة البرنامج.", status: 0 };

  it.each([
    ["record", record],
    ["bare Arabic sentence", "تعذّر قراءة قاعدة البيانات: الملف تالف"],
    ["transport text", "unknown command: db_loadx"],
  ])("a %s reaches the page unchanged", async (_kind, value) => {
    const { api } = desktop(rejecting(value));
    await expect(api.readText({ path: "/a", name: "a" })).rejects.toBe(value);
    await expect(api.deviceRemove("d")).rejects.toBe(value);
    await expect(api.recents.list()).rejects.toBe(value);
  });

  it("systemFont answers null on any failure", async () => {
    const { api } = desktop(rejecting(record));
    expect(await api.systemFont()).toBeNull();
  });

  it("a file without a path fails at once with code file, sending nothing", async () => {
    const { api, sent } = desktop();
    const noPath = { name: "مخطط.dwg" };
    for (const call of [() => api.dwgToDxf(noPath), () => api.readBytes(noPath), () => api.readText(noPath)]) {
      await expect(call()).rejects.toEqual({ code: "file", message: "تعذّر قراءة الملف." });
    }
    await api.recents.add({ name: "x" } as { path?: string }, null);
    await api.recents.add(null);
    expect(sent).toEqual([]);
  });
});

describe("downloadUpdate", () => {
  it("reports progress while the download runs and stops listening after success", async () => {
    let finish!: (v: string) => void;
    const fake = fakeBridge(() => new Promise((r) => (finish = r)));
    const api = createApi(channelOf(fake.bridge), { mock: false });
    const seen: Array<[number, number | null]> = [];
    const done = api.downloadUpdate((d, t) => seen.push([d, t]));
    await Promise.resolve();
    fake.emit("update-progress", { done: 10, total: 100 });
    fake.emit("update-progress", { done: 20 });
    finish("/tmp/updates/setup.exe");
    expect(await done).toBe("/tmp/updates/setup.exe");
    expect(seen).toEqual([[10, 100], [20, null]]);
    expect(fake.listening("update-progress")).toBe(0);
    expect(fake.sent.map((s) => s.cmd)).toEqual(["download_update"]);
  });

  it("stops listening after a failure and passes the failure on", async () => {
    const failure = { code: "offline", message: "تعذّر الاتصال بالموقع.", status: 0 };
    const fake = fakeBridge(rejecting(failure));
    const api = createApi(channelOf(fake.bridge), { mock: false });
    await expect(api.downloadUpdate(() => {})).rejects.toBe(failure);
    expect(fake.listening("update-progress")).toBe(0);
  });
});

describe("raw bodies", () => {
  it("fromDrop keeps two files one after the other, in order, with URI-encoded names", async () => {
    let active = 0;
    let overlapped = false;
    const fake = fakeBridge(async (s) => {
      active += 1;
      if (active > 1) overlapped = true;
      await new Promise((r) => setTimeout(r, 5));
      active -= 1;
      return `/data/dropped/0123456789abcdef/${decodeURIComponent(s.headers!["x-name"])}`;
    });
    const api = createApi(channelOf(fake.bridge), { mock: false });
    const file = (name: string, text: string, lastModified: number) => {
      const bytes = new TextEncoder().encode(text);
      return { name, size: bytes.length, lastModified, arrayBuffer: async () => bytes.buffer };
    };
    const entries = await api.fromDrop([file("مخطط الدور الأول.pdf", "%PDF-1", 1000), file("b&c #1.dxf", "0\nSECTION", 2000)]);
    expect(overlapped).toBe(false);
    expect(fake.sent.map((s) => [s.via, s.cmd, s.headers])).toEqual([
      ["raw", "keep_dropped", { "x-name": encodeURIComponent("مخطط الدور الأول.pdf") }],
      ["raw", "keep_dropped", { "x-name": "b%26c%20%231.dxf" }],
    ]);
    expect(new TextDecoder().decode(fake.sent[0].body as Uint8Array)).toBe("%PDF-1");
    expect(entries).toEqual([
      { path: "/data/dropped/0123456789abcdef/مخطط الدور الأول.pdf", name: "مخطط الدور الأول.pdf", size: 6, mtime: 1000 },
      { path: "/data/dropped/0123456789abcdef/b&c #1.dxf", name: "b&c #1.dxf", size: 9, mtime: 2000 },
    ]);
  });

  it("header values are Latin-1 safe and decode back to the Arabic text", () => {
    const path = "C:\\عروض\\عرض سعر ١.xlsx";
    const h = savePathHeaders(path);
    expect(h["x-path"]).toMatch(/^[\x21-\x7e]+$/);
    expect(decodeURIComponent(h["x-path"])).toBe(path);
  });

  it("a tender file path with decomposed Arabic letters is sent in NFC; the export id as it is", () => {
    // alef + hamza above (decomposed) composes to U+0623
    const decomposed = "عروض/\u0627\u0654سعار.xlsx";
    expect(tenderFileHeaders("00AAff")).toEqual({ "x-export": "00AAff" });
    const body = tenderFilesBody([{ rel: decomposed, bytes: new Uint8Array(0) }]);
    const n = new DataView(body.buffer).getUint32(0, true);
    expect(JSON.parse(new TextDecoder().decode(body.subarray(4, 4 + n)))).toEqual([{ rel: "عروض/\u0623سعار.xlsx", size: 0 }]);
  });
});
