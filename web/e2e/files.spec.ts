// The file commands from the page through the test host: scripted dialogs, real files on disk.
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-files-"));
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("a picked file reads byte-exact; an unpicked one is refused before its type is looked at", async ({ page, baseURL }) => {
  const plan = join(folder, "مخطط الدور الأول.PDF");
  const bytes = Buffer.alloc(2 * 1024 * 1024 + 3);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 131) & 255;
  writeFileSync(plan, bytes);
  writeFileSync(join(folder, "tool.exe"), "MZ");

  await testEndpoint(baseURL, "dialogs", [[plan]]);
  const got = await page.evaluate(async ([plan, exe]) => {
    const ipc = window.__BRS_IPC__!;
    const refusal = (e: unknown) => e;
    const unpicked = await ipc.invokeBinary("read_file_bytes", { path: exe }).then(() => null, refusal);
    const picked = await ipc.invoke("pick_files", {});
    const back = new Uint8Array((await ipc.invokeBinary("read_file_bytes", { path: plan })) as ArrayBuffer);
    let sum = 0;
    for (const b of back) sum = (sum * 31 + b) >>> 0;
    return { unpicked, picked, length: back.length, sum };
  }, [plan, join(folder, "tool.exe")]);

  let sum = 0;
  for (const b of bytes) sum = (sum * 31 + b) >>> 0;
  expect(got.unpicked).toEqual({ code: "bad_path", message: "هذا الملف لم يُختر من نافذة البرنامج.", status: 0 });
  expect(got.picked).toEqual([plan]);
  expect(got.length).toBe(bytes.length);
  expect(got.sum).toBe(sum);
});

test("a save target chosen in the dialog is written, replaced, given a companion and revealed", async ({ page, baseURL }) => {
  const target = join(folder, "تقرير الأسعار");
  await testEndpoint(baseURL, "dialogs", [target]);
  const got = await page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const path = (await ipc.invoke("pick_save", {
      defaultName: "تقرير الأسعار.xlsx", filterName: "Excel", extensions: ["xlsx", "exe"],
    })) as string;
    const header = { "x-path": encodeURIComponent(path) };
    await ipc.invokeRaw("save_file", new TextEncoder().encode("first"), header);
    await ipc.invokeRaw("save_file", new TextEncoder().encode("PK second"), header);
    const raw = await ipc.invokeRaw("save_file", new Uint8Array([1]), { "x-path": "/tmp/a+b.xlsx" }).then(() => null, (e: unknown) => e);
    const beside = (await ipc.invoke("allow_beside", { name: "بنود.csv", base: path })) as string;
    await ipc.invokeRaw("save_file", new TextEncoder().encode("a;b"), { "x-path": encodeURIComponent(beside) });
    await ipc.invoke("reveal_saved", { path });
    return { path, beside, raw };
  });
  expect(got.path).toBe(`${target}.xlsx`);
  expect(readFileSync(got.path, "utf8")).toBe("PK second");
  expect(got.beside).toBe(join(folder, "بنود.csv"));
  expect(readFileSync(got.beside, "utf8")).toBe("a;b");
  // "+" decodes to a blank: that path was never chosen.
  expect(got.raw).toMatchObject({ code: "bad_path" });
  const state = (await testEndpoint(baseURL, "state")) as { revealed: string[]; dialogs: { kind: string; filters: unknown }[] };
  expect(state.revealed.at(-1)).toBe(got.path);
  expect(state.dialogs.at(-1)).toMatchObject({ kind: "save", filters: [{ name: "Excel", extensions: ["xlsx"] }] });
});

test("a dropped file is kept once in the data folder and reads back", async ({ page }) => {
  const got = await page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const body = new TextEncoder().encode("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    const name = { "x-name": encodeURIComponent("مسقط <1>.dxf") };
    const first = (await ipc.invokeRaw("keep_dropped", body, name)) as string;
    const again = (await ipc.invokeRaw("keep_dropped", body, name)) as string;
    const back = new TextDecoder().decode((await ipc.invokeBinary("read_file_bytes", { path: first })) as ArrayBuffer);
    const refused = await ipc.invokeRaw("keep_dropped", body, { "x-name": "tool.exe" }).then(() => null, (e: unknown) => e);
    return { first, again, back, refused };
  });
  expect(got.again).toBe(got.first);
  expect(got.first).toMatch(/[/\\]dropped[/\\][0-9a-f]{16}[/\\]مسقط _1_\.dxf$/);
  expect(existsSync(got.first)).toBe(true);
  expect(got.back).toContain("ENTITIES");
  expect(got.refused).toEqual({ code: "bad_files", message: "نوع ملف غير مدعوم.", status: 0 });
});

test("system font, pending open file and the direct-data pair", async ({ page }) => {
  const got = await page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const font = new Uint8Array((await ipc.invokeBinary("system_font", {})) as ArrayBuffer);
    return {
      fontHead: Array.from(font.subarray(0, 4)),
      open: await ipc.invoke("take_open_file", {}),
      info: await ipc.invoke("direct_data_info", {}),
      refused: await ipc.invoke("direct_data_import", { take: true }).then(() => null, (e: unknown) => e),
      cleaned: await ipc.invoke("dropped_cleanup", { keep: [] }),
    };
  });
  // A TrueType file begins with the version 1.0 tag.
  expect(got.fontHead).toEqual([0, 1, 0, 0]);
  expect(got.open).toBeNull();
  expect(got.info).toEqual({ available: false });
  expect(got.refused).toEqual({ code: "store_only", message: "هذه الخطوة لنسخة المتجر فقط.", status: 0 });
  expect(got.cleaned).toEqual([0, 0]);
});
