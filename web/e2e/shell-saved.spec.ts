// The saved notice against the real native side: its reveal button goes through reveal_saved, which
// shows only files the user chose to save, and a refusal appears in the notice.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-saved-"));
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const announce = (page: import("@playwright/test").Page, detail: object) =>
  page.evaluate((d) => window.dispatchEvent(new CustomEvent("brs-saved", { detail: d })), detail);

test("the notice names a saved file, its number and extension left to right, and reveals it", async ({ page, baseURL }) => {
  await testEndpoint(baseURL, "dialogs", [join(folder, "كميات المشروع-2")]);
  const path = await page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const p = (await ipc.invoke("pick_save", { defaultName: "كميات المشروع-2.xlsx", filterName: "Excel", extensions: ["xlsx"] })) as string;
    await ipc.invokeRaw("save_file", new TextEncoder().encode("PK"), { "x-path": encodeURIComponent(p) });
    return p;
  });
  await announce(page, { name: "كميات المشروع-2.xlsx", path });
  const notice = page.locator(".saved-notice");
  await expect(notice).toContainText("✓ حُفظ الملف كميات المشروع-2.xlsx");
  await expect(notice.locator("bdi[dir=ltr]")).toHaveText("-2.xlsx");
  await notice.getByRole("button", { name: "أظهره في المجلد" }).click();
  await expect.poll(async () => ((await testEndpoint(baseURL, "state")) as { revealed: string[] }).revealed.at(-1)).toBe(path);
  await expect(notice.getByRole("alert")).toHaveCount(0);
  await notice.getByRole("button", { name: "إغلاق" }).click();
  await expect(notice).toHaveCount(0);
});

test("a file that was not chosen for saving is not revealed, and the notice says so", async ({ page }) => {
  await announce(page, { name: "passwd", path: "/etc/passwd" });
  const notice = page.locator(".saved-notice");
  await notice.getByRole("button", { name: "أظهره في المجلد" }).click();
  await expect(notice.getByRole("alert")).toContainText("تعذّر إظهار الملف");
});

test("a download in a plain browser has no path and so no reveal button", async ({ page }) => {
  await announce(page, { name: "عرض سعر.pdf" });
  await expect(page.locator(".saved-notice")).toContainText("عرض سعر");
  await expect(page.getByRole("button", { name: "أظهره في المجلد" })).toHaveCount(0);
});
