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

test("the designer opens from the settings and the palette; formulas are built from the insert bar and previewed", async ({ page }) => {
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await openFromPalette(page, "الإعدادات");
  await page.getByRole("button", { name: "قوالب الكميات…" }).click();
  const editor = page.getByRole("dialog", { name: "قوالب الكميات" });
  await expect(editor).toBeVisible();

  // A new template in Arabic: length kind, its default fields and outputs; previewed at length 10, one door.
  await editor.getByRole("button", { name: "قالب جديد" }).click();
  const label = `تكسية جدران ${Date.now()}`;
  await editor.getByRole("textbox", { name: "اسم القالب" }).fill(label);
  const outs = editor.locator("table").nth(1).locator("tbody tr");
  await expect(outs).toHaveCount(3);
  // Plaster: 10 × 3 − 1 × 1.89; skirting 10 − 1 × 0.9.
  await expect(outs.nth(0).locator("td").last()).toHaveText("28.11 م²");
  await expect(outs.nth(2).locator("td").last()).toHaveText("9.1 م.ط");

  // A broken formula is marked where it fails; the insert bar writes a new one into the last formula used.
  const formula = outs.nth(2).getByRole("textbox", { name: "المعادلة" });
  await formula.fill("ط ×");
  await expect(outs.nth(2)).toHaveAttribute("aria-invalid", "true");
  await expect(outs.nth(2).getByRole("alert")).toBeVisible();
  await expect(outs.nth(2).locator("td").last()).toHaveText("—");
  await formula.fill("");
  const bar = editor.locator(".brs-insert-bar");
  for (const token of ["ط", "×", "ع"]) await bar.getByRole("button", { name: token, exact: true }).click();
  await expect(formula).toHaveValue("ط × ع");
  await expect(outs.nth(2).locator("td").last()).toHaveText("30 م.ط");
  // Another preview length recomputes every output.
  await editor.getByRole("textbox", { name: "ط الطول" }).fill("١٢");
  await expect(outs.nth(2).locator("td").last()).toHaveText("36 م.ط");
  await expect.poll(async () => (await ownTemplates(page)).find((t) => t.label === label) as unknown as { outs: { f: string }[] } | undefined)
    .toMatchObject({ outs: [{}, {}, { f: "ط × ع" }] });

  // A built-in template is read-only; its copy is the company's own.
  await editor.locator("nav ul").last().getByRole("button").first().click();
  await expect(editor.getByRole("textbox", { name: "اسم القالب" })).toHaveAttribute("readonly", "");
  await expect(editor.getByRole("button", { name: "حذف" })).toHaveCount(0);
  const builtIn = await editor.getByRole("textbox", { name: "اسم القالب" }).inputValue();
  await editor.getByRole("button", { name: "نسخ" }).click();
  await expect(editor.getByRole("textbox", { name: "اسم القالب" })).toHaveValue(`${builtIn} (نسخة)`);
  await expect.poll(async () => (await ownTemplates(page)).filter((t) => t.label === `${builtIn} (نسخة)`).length).toBeGreaterThan(0);
  await editor.getByRole("button", { name: "إغلاق" }).click();

  // The palette leads there from anywhere.
  await openFromPalette(page, "قوالب الكميات");
  await expect(page.getByRole("dialog", { name: "قوالب الكميات" })).toBeVisible();
});
