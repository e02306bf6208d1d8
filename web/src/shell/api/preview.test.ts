import { describe, expect, it } from "vitest";
import { lastSentBody } from "./diagnostics";
import { createApi } from "./methods";
import { createPreviewChannel, PREVIEW_ONLY_IN_PROGRAM } from "./preview";

function preview(chosen: File[] = []) {
  const ch = createPreviewChannel({ delay: () => 0, chooseFiles: async () => chosen });
  let t = 0;
  const clock = { now: () => t, sleep: async (ms: number) => { t += ms; } };
  return createApi(ch, { mock: true, clock });
}

type Devices = { limit: number; devices: Array<{ id: string }> };
type Tickets = { tickets: Array<{ id: string; unread: boolean; replies: unknown[] }>; unread_total: number };

describe("browser preview", () => {
  it("reports itself as the preview", async () => {
    const api = preview();
    expect(api.mock).toBe(true);
    expect(await api.info()).toEqual({ version: "0.15.224", api_base: "متصفح", mock_server: true, google_login: true });
  });

  it("keeps sample devices in memory", async () => {
    const api = preview();
    const before = (await api.devicesList()) as Devices;
    expect(before.devices.length).toBeGreaterThan(1);
    await api.deviceRemove(before.devices[1].id);
    const after = (await api.devicesList()) as Devices;
    expect(after.devices.map((d) => d.id)).toEqual([before.devices[0].id]);
    await expect(api.deviceRemove("missing")).rejects.toMatchObject({ code: "device_not_found" });
  });

  it("keeps support tickets in memory: feedback adds one, read clears unread, reply appends", async () => {
    const api = preview();
    const first = (await api.tickets()) as Tickets;
    const unread = first.tickets.find((t) => t.unread)!;
    const sentTicket = (await api.feedback({ message: "اقتراح تجريبي", type: "suggestion" })) as { ticket: string };
    await api.ticketRead(unread.id);
    await api.ticketReply(unread.id, "شكراً لكم", "ar");
    const now = (await api.tickets()) as Tickets;
    expect(now.tickets.map((t) => t.id)).toContain(sentTicket.ticket);
    expect(now.unread_total).toBe(first.unread_total - 1);
    const opened = now.tickets.find((t) => t.id === unread.id)!;
    expect(opened.unread).toBe(false);
    expect(opened.replies).toHaveLength(unread.replies.length + 1);
  });

  it("signs out and in again", async () => {
    const api = preview();
    expect(await api.status()).toMatchObject({ logged_in: true });
    await api.logout();
    expect(await api.status()).toEqual({ logged_in: false });
    await api.login();
    expect(await api.status()).toMatchObject({ logged_in: true });
  });

  it("answers an empty recent list and refuses to open a recent file", async () => {
    const api = preview();
    expect(await api.recents.list("brs")).toEqual([]);
    await expect(api.recents.open("C:\\a.brs")).rejects.toMatchObject({ message: PREVIEW_ONLY_IN_PROGRAM });
  });

  it("has no system font", async () => {
    expect(await preview().systemFont()).toBeNull();
  });

  it("dropped and picked files can be read back", async () => {
    const picked = new File([new TextEncoder().encode("0\nSECTION\n")], "مخطط.dxf");
    const api = preview([picked]);
    const [entry] = await api.fromDrop([{ name: "عرض.pdf", size: 4, lastModified: 5, arrayBuffer: async () => new Uint8Array([37, 80, 68, 70]).buffer }]);
    expect(entry).toMatchObject({ name: "عرض.pdf", size: 4, mtime: 5 });
    expect(Array.from(await api.readBytes(entry))).toEqual([37, 80, 68, 70]);
    const [file] = await api.pickFiles();
    expect(file.name).toBe("مخطط.dxf");
    expect(await api.readText(file)).toBe("0\nSECTION\n");
    await expect(api.readBytes({ path: "C:\\not-picked.pdf", name: "x" })).rejects.toMatchObject({ code: "bad_path" });
  });

  it("stores take-off documents and backups for the session", async () => {
    const api = preview();
    const key = "0123456789abcdef";
    expect(await api.takeoffs.load(key)).toBeNull();
    await api.takeoffs.save(key, '{"v":1}');
    await api.takeoffs.backupSave(key, 20, 2, '{"v":0}');
    await api.takeoffs.backupSave(key, 10, 1, '{"v":-1}');
    expect(await api.takeoffs.load(key)).toBe('{"v":1}');
    expect(await api.takeoffs.list()).toEqual([key]);
    expect(await api.takeoffs.backupList(key)).toEqual([[10, 1], [20, 2]]);
    expect(await api.takeoffs.backupLoad(key, 20)).toBe('{"v":0}');
    expect(await api.takeoffs.trash([key, "ffffffffffffffff"])).toBe(1);
  });

  it("keeps the last body sent for analysis and runs a sample job to its end", async () => {
    const api = preview();
    const body = { pages: [1, 2], note: "عينة" };
    const progress: string[] = [];
    const result = await api.analyze("pdf", body, (l) => progress.push(l));
    expect(lastSentBody()).toEqual({ ...body, async: true });
    expect(result).toMatchObject({ manifest: { mock: true } });
    expect(progress.length).toBeGreaterThan(1);
    const id = await api.boqReadStart({ pdf_file: { data: "JVBERi0" } });
    expect(lastSentBody()).toEqual({ pdf_file: { data: "JVBERi0" } });
    expect(await api.boqReadStatus(id)).toMatchObject({ job: { status: "running" } });
  });

  it("rejects an unknown command with a text, as the program does", async () => {
    const ch = createPreviewChannel({ delay: () => 0 });
    await expect(ch.invoke("db_loadx")).rejects.toBeTypeOf("string");
  });
});
