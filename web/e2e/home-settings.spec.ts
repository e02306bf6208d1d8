// The settings screen's data section through the real page and the test host: a backup exported to a
// file the user picked holds the whole database and restores, a backup of another version is refused,
// and the day's snapshot is listed.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";

let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-backup-"));
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("a backup is exported to the picked file with the whole database, and the daily snapshot is listed", async ({ page, baseURL }) => {
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الإعدادات");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
  await expect(page.getByRole("heading", { name: "الإعدادات" })).toBeVisible();
  await expect(page.getByRole("button", { name: "استعد" }).first()).toBeVisible();

  const target = join(folder, "نسخة.json");
  await testEndpoint(baseURL, "dialogs", [target]);
  await page.getByRole("button", { name: "صدّر نسخة احتياطية" }).click();
  await expect(page.getByText("حُفظت النسخة الاحتياطية: نسخة.json")).toBeVisible();
  const saved = JSON.parse(readFileSync(target, "utf8"));
  const stored = JSON.parse(await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {})) as string);
  expect(saved.version).toBe(1);
  expect(saved.projects.map((p: { id: string }) => p.id)).toEqual(stored.projects.map((p: { id: string }) => p.id));
  expect(readFileSync(target, "utf8").split("\n")[1]).toBe('  "version": 1,');
  await expect(page.getByText(/^آخر نسخة خارجية: \d{4}-\d{2}-\d{2}$/)).toBeVisible();
});

test("a backup file of another version is refused with the store untouched; the exported backup restores", async ({ page, baseURL }) => {
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الإعدادات");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
  const stored = async () => (await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {}))) as string;
  const target = join(folder, "نسخة.json");
  await testEndpoint(baseURL, "dialogs", [target]);
  await page.getByRole("button", { name: "صدّر نسخة احتياطية" }).click();
  await expect(page.getByText("حُفظت النسخة الاحتياطية: نسخة.json")).toBeVisible();
  const before = JSON.parse(await stored()) as { projects: { id: string }[] };

  const newer = join(folder, "أحدث.json");
  writeFileSync(newer, JSON.stringify({ ...JSON.parse(readFileSync(target, "utf8")), version: 2, projects: [] }));
  let chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "استعادة نسخة احتياطية" }).click();
  await (await chooser).setFiles(newer);
  const refusal = page.getByRole("dialog");
  await expect(refusal).toContainText("الملف ليس نسخة احتياطية صالحة من بريسوتان.");
  await refusal.getByRole("button", { name: "حسناً" }).click();
  expect((JSON.parse(await stored()) as typeof before).projects.map((p) => p.id)).toEqual(before.projects.map((p) => p.id));

  chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "استعادة نسخة احتياطية" }).click();
  await (await chooser).setFiles(target);
  const question = page.getByRole("dialog");
  await expect(question).toContainText("ستحل بيانات النسخة محل البيانات الحالية كلها");
  await question.getByRole("button", { name: "موافق" }).click();
  await expect(page.getByText("استُعيدت النسخة الاحتياطية.")).toBeVisible();
  await expect.poll(async () => (JSON.parse(await stored()) as typeof before).projects.map((p) => p.id)).toEqual(before.projects.map((p) => p.id));
});

test("the settings' quotation-template section opens the designer, and what is changed there is kept", async ({ page }) => {
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الإعدادات");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
  const section = page.getByRole("group", { name: "قالب عرض السعر" });
  await section.getByRole("button", { name: "صمّم قالب عرض السعر" }).click();
  const designer = page.getByRole("dialog", { name: "مصمم قالب عرض السعر" });
  await expect(designer).toBeVisible();
  await designer.getByLabel("الصلاحية (أيام)").fill("21");
  await designer.getByRole("button", { name: "تم" }).click();
  await expect(designer).toHaveCount(0);
  await expect.poll(async () => {
    const db = JSON.parse(await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {})) as string);
    return db.settings.quoteTemplate?.validityDays;
  }).toBe(21);
});

test("a quantities-first choice left on the device by an older version holds until the box is changed", async ({ page }) => {
  const stored = async () => JSON.parse(await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {})) as string);
  test.skip(typeof (await stored()).settings.splitPricing === "boolean", "the choice was already made in this data");
  await page.evaluate(() => window.localStorage.setItem("brs-split-pricing", "1"));
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الإعدادات");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
  const box = page.getByRole("checkbox", { name: /الكميات أولاً/ });
  await expect(box).toBeChecked();
  await box.uncheck();
  await expect.poll(async () => (await stored()).settings.splitPricing).toBe(false);
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الإعدادات");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
  await expect(page.getByRole("checkbox", { name: /الكميات أولاً/ })).not.toBeChecked();
});
