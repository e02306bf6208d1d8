// A project's own pages away from its page (the bill import, the tender split, the files page) are shown
// in its tab: the tab is the current one, Ctrl+S saves the project there, a click on another tab and back
// reopens the page, and a click on the shown tab leads to the project's page.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { withUnplacedRow } from "../src/tender/testing/sampleBill";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, newProjectId, storedDb } from "./helpers";

const run = eachTestWithFolder("brs-e2e-tab-");

const tabOf = (page: Page, name: string) => page.locator(".tabs [role=tab]").filter({ hasText: name });
const homeTab = (page: Page) => page.locator(".tabs .tab.home");

async function expectCurrent(page: Page, name: string) {
  await expect(tabOf(page, name)).toHaveAttribute("aria-selected", "true");
  await expect(homeTab(page)).toHaveAttribute("aria-selected", "false");
}

// Ctrl+S: the tab shows its saved mark and loses its changed mark.
async function saveWithKeys(page: Page, name: string) {
  const tab = tabOf(page, name);
  await expect(tab.locator(".dirty")).toBeVisible();
  await page.keyboard.press("Control+s");
  await expect(tab.locator(".saved-mark")).toHaveText("حُفظ");
  await expect(tab.locator(".dirty")).toHaveCount(0);
}

test("the bill import and the split screen are the project's tab: Ctrl+S saves it, the tab reopens the split, a click on the shown tab leads to the project", async ({ page, baseURL }) => {
  const name = `تبويب المناقصة ${Date.now()}`;
  const id = await newProjectId(page, name);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const importer = page.getByTestId("tender-import");
  await expectCurrent(page, name);

  // The bill's rows become the project's lines: the tab is changed, and Ctrl+S here saves the project.
  const bill = join(run.folder, "جدول الكميات.csv");
  writeFileSync(bill, withUnplacedRow());
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await importer.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(importer.getByTestId("tender-notice")).toContainText("قُرئ الجدول");
  await saveWithKeys(page, name);
  const stored = (await storedDb<{ projects: { id: string; lines: unknown[] }[] }>(page)).projects.find((p) => p.id === id);
  expect(stored?.lines.length).toBeGreaterThan(0);

  // The split screen is the project's too; its File menu offers to save the project.
  await importer.getByRole("button", { name: "وزّعه على المقاولين" }).click();
  const split = page.getByTestId("tender-split");
  await expect(split.getByRole("tab", { name: "مراجعة الحرف" })).toHaveAttribute("aria-selected", "true");
  await expectCurrent(page, name);
  const fileMenu = page.locator(".topbar summary", { hasText: "ملف" });
  await fileMenu.click();
  await expect(page.getByRole("menuitem", { name: "احفظ المشروع Ctrl+S" })).toBeVisible();
  await fileMenu.click();

  // Home, then the tab again: it reopens where it was.
  await homeTab(page).click();
  await expect(homeTab(page)).toHaveAttribute("aria-selected", "true");
  await expect(split).toHaveCount(0);
  await tabOf(page, name).locator(".tab-name").click();
  await expect(split.getByRole("tab", { name: "مراجعة الحرف" })).toHaveAttribute("aria-selected", "true");
  await expectCurrent(page, name);

  // A click on the tab already shown leads to the project's page, at the stage it was left on.
  await tabOf(page, name).locator(".tab-name").click();
  await expect(split).toHaveCount(0);
  await expect(page.locator(".start-panel, .boq-editor").first()).toBeVisible();
  await expectCurrent(page, name);
  expect(run.problems).toEqual([]);
});

test("the files page is the project's tab: a file added there marks it changed, Ctrl+S saves it, and a click on the tab leads to the project", async ({ page, baseURL }) => {
  const name = `تبويب الملفات ${Date.now()}`;
  await newProjectId(page, name);
  await page.getByRole("button", { name: "ملفات المشروع" }).click();
  const hub = page.getByTestId("project-hub");
  await expect(hub.getByRole("heading", { name: "ملفات المشروع" })).toBeVisible();
  await expectCurrent(page, name);

  const drawing = join(run.folder, "مخطط الدور الأرضي.png");
  writeFileSync(drawing, Buffer.from("89504e470d0a1a0a", "hex"));
  await testEndpoint(baseURL, "dialogs", [[drawing]]);
  await hub.getByRole("button", { name: "أضف ملفاً" }).click();
  await expect(hub.getByRole("heading", { name: "المخططات (1)" })).toBeVisible();
  await saveWithKeys(page, name);

  await tabOf(page, name).locator(".tab-name").click();
  await expect(hub).toHaveCount(0);
  await expect(page.getByRole("button", { name: "ملفات المشروع" })).toBeVisible();
  await expectCurrent(page, name);
  expect(run.problems).toEqual([]);
});
