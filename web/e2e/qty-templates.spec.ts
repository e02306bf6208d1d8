// The quantity-template designer from the price library's menu, through the real page and the test host: a new
// template made and renamed is kept in the settings, exported to the picked file, and the same file read
// back brings nothing new; after it is deleted the file brings it back.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { openFromPalette, openPage, storedDb } from "./helpers";

let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-qty-templates-"));
  await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const ownTemplates = async (page: import("@playwright/test").Page) =>
  ((await storedDb<{ settings: { qtyTemplates?: { id: string; label: string }[] } }>(page)).settings.qtyTemplates ?? []);

test("a template made in the designer is exported and imported back through its file", async ({ page, baseURL }) => {
  await openFromPalette(page, "مكتبة الأسعار");
  await page.locator("summary", { hasText: "المزيد" }).click();
  await page.getByRole("button", { name: "قوالب الكميات" }).click();
  const editor = page.getByRole("dialog", { name: "قوالب الكميات" });
  await editor.getByRole("button", { name: "قالب جديد" }).click();
  const label = `لياسة الحمامات ${Date.now()}`;
  await editor.getByRole("textbox", { name: "اسم القالب" }).fill(label);
  await expect.poll(async () => (await ownTemplates(page)).map((t) => t.label)).toContain(label);

  const file = join(folder, "قوالب.json");
  await testEndpoint(baseURL, "dialogs", [file]);
  await editor.getByRole("button", { name: "تصدير" }).click();
  await expect(page.getByRole("dialog").filter({ hasText: /صُدِّر \d+ من القوالب/ })).toBeVisible();
  await page.getByRole("dialog").filter({ hasText: /صُدِّر/ }).locator("button.btn.primary").click();
  const saved = JSON.parse(readFileSync(file, "utf8"));
  expect(saved.kind).toBe("brisotane-qty-templates");
  expect(saved.templates.map((t: { label: string }) => t.label)).toContain(label);

  // The same file again: nothing new.
  await editor.getByRole("button", { name: "استيراد" }).click();
  await page.getByLabel("ملف قوالب الكميات").setInputFiles(file);
  await expect(page.getByRole("dialog").filter({ hasText: "لا جديد في الملف" })).toBeVisible();
  await page.getByRole("dialog").filter({ hasText: "لا جديد في الملف" }).locator("button.btn.primary").click();

  // Deleted, then read back from the file.
  await editor.getByRole("button", { name: "حذف" }).click();
  await page.getByRole("dialog").filter({ hasText: "حذف القالب" }).locator("button.btn.primary").click();
  await expect.poll(async () => (await ownTemplates(page)).map((t) => t.label)).not.toContain(label);
  await editor.getByRole("button", { name: "استيراد" }).click();
  await page.getByLabel("ملف قوالب الكميات").setInputFiles(file);
  await page.getByRole("dialog").filter({ hasText: "متابعة؟" }).locator("button.btn.primary").click();
  await expect.poll(async () => (await ownTemplates(page)).map((t) => t.label)).toContain(label);
});

test("the settings open the quantity-template designer and it closes back to them", async ({ page }) => {
  await openFromPalette(page, "الإعدادات");
  await expect(page.getByRole("heading", { name: "الإعدادات" })).toBeVisible();
  await page.getByRole("button", { name: "قوالب الكميات…" }).click();
  const editor = page.getByRole("dialog", { name: "قوالب الكميات" });
  await expect(editor.getByRole("button", { name: "قالب جديد" })).toBeVisible();
  await editor.getByRole("button", { name: "إغلاق" }).click();
  await expect(page.getByRole("heading", { name: "الإعدادات" })).toBeVisible();
});

test("the price library's menu leads to the import of supplier offers", async ({ page }) => {
  await openFromPalette(page, "مكتبة الأسعار");
  await page.locator("summary", { hasText: "المزيد" }).click();
  await page.getByRole("button", { name: "استيراد عروض الموردين" }).click();
  await expect(page.getByRole("heading", { name: "استيراد عروض الموردين" })).toBeVisible();
});
