// The portable project file through the real page and the test host: opened from the File menu into
// the company and the native take-off store, saved again as a copy, and opened a second time as a copy.
import { createHash, randomUUID } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-brs-"));
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

async function ipc<T>(page: import("@playwright/test").Page, cmd: string, args: object = {}): Promise<T> {
  return page.evaluate(([cmd, args]) => window.__BRS_IPC__!.invoke(cmd as string, args as object), [cmd, args] as const) as Promise<T>;
}

async function openFromMenu(page: import("@playwright/test").Page) {
  await page.locator("summary", { hasText: "ملف" }).click();
  await page.getByRole("menuitem", { name: /افتح ملف مشروع/ }).click();
}

test("a project file opens into the native store, saves again with its take-off and drawing, and opens twice as a copy", async ({ page, baseURL }) => {
  const drawing = join(folder, "مسقط الدور الأرضي.pdf");
  const drawingBytes = Buffer.from("%PDF-1.4\n% a small drawing\n%%EOF\n");
  writeFileSync(drawing, drawingBytes);
  const fileKey = createHash("sha256").update(drawingBytes).digest("hex").slice(0, 32);
  const projectId = randomUUID();
  const key = fileKey + projectId.replace(/-/g, "");
  const takeoff = JSON.stringify({ v: 1, meas: [{ id: "m1", name: "باب", kind: "count", hits: [] }], saved_at: 1000 });
  const brs = join(folder, "وارد.brs");
  writeFileSync(brs, JSON.stringify({
    format: "brisotane-project", version: 1, savedAt: new Date().toISOString(),
    project: {
      id: projectId, name: "فيلا الملف", overheadPct: null, contingencyPct: null, profitPct: null, lines: [],
      drawings: [{ key: fileKey, path: drawing, name: "مسقط الدور الأرضي.pdf" }],
    },
    items: [], resources: [], takeoffs: { [fileKey]: takeoff }, pdfs: {},
  }));

  // The drawing is known on this computer: picked once and in the project-drawings list.
  await testEndpoint(baseURL, "dialogs", [[drawing]]);
  await ipc(page, "pick_files");
  await ipc(page, "recent_add", { path: drawing, list: "project" });

  await testEndpoint(baseURL, "dialogs", [brs]);
  await openFromMenu(page);
  await expect.poll(async () => ipc<string | null>(page, "takeoff_load", { key })).toBe(takeoff);
  // The company store saves 300 ms after the change.
  await expect.poll(async () => JSON.parse(await ipc<string>(page, "db_load")).projects.some((p: { id: string }) => p.id === projectId)).toBe(true);
  const db = JSON.parse(await ipc<string>(page, "db_load"));
  expect(db.projects.find((p: { id: string }) => p.id === projectId)).toMatchObject({ name: "فيلا الملف", lines: [] });

  // Saving a copy writes the file the user chose, with the stored take-off and the drawing's bytes.
  const out = join(folder, "نسخة");
  await testEndpoint(baseURL, "dialogs", [out]);
  await page.locator("summary", { hasText: "ملف" }).click();
  await page.getByRole("menuitem", { name: /احفظ نسخة من المشروع/ }).click();
  await expect.poll(() => { try { return readFileSync(`${out}.brs`, "utf8").length; } catch { return 0; } }).toBeGreaterThan(0);
  const saved = JSON.parse(readFileSync(`${out}.brs`, "utf8"));
  expect(saved).toMatchObject({ format: "brisotane-project", version: 1, project: { id: projectId } });
  expect(saved.takeoffs[fileKey]).toBe(takeoff);
  expect(Buffer.from(saved.pdfs[fileKey], "base64").equals(drawingBytes)).toBe(true);

  // The same file again, answered "add as a copy": a second project with its own take-off key.
  await testEndpoint(baseURL, "dialogs", [brs]);
  await openFromMenu(page);
  await page.getByRole("button", { name: "أضفه نسخة" }).click();
  await expect.poll(async () => JSON.parse(await ipc<string>(page, "db_load")).projects.length).toBe(db.projects.length + 1);
  const copy = JSON.parse(await ipc<string>(page, "db_load")).projects.at(-1);
  expect(copy.id).not.toBe(projectId);
  expect(copy.name).toBe("فيلا الملف (نسخة)");
  expect(await ipc(page, "takeoff_load", { key: fileKey + copy.id.replace(/-/g, "") })).toBe(takeoff);
});

test("a file from a newer version is refused with its guidance and nothing is merged", async ({ page, baseURL }) => {
  const brs = join(folder, "أحدث.brs");
  writeFileSync(brs, JSON.stringify({ format: "brisotane-project", version: 2, project: { id: "x", lines: [] } }));
  const counts = async () => {
    const db = JSON.parse(await ipc<string>(page, "db_load"));
    return [db.projects.length, db.parties.length, db.items.length];
  };
  const before = await counts();
  await testEndpoint(baseURL, "dialogs", [brs]);
  await openFromMenu(page);
  const dialog = page.getByRole("dialog");
  await expect(dialog).toContainText("تعذّر فتح ملف المشروع");
  await expect(dialog).toContainText("إصدار أحدث");
  await expect(dialog).toContainText("• ");
  await page.getByRole("dialog").getByRole("button").first().click();
  expect(await counts()).toEqual(before);
});
