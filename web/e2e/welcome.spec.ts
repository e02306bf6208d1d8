// The welcome flow from the palette: the project name is asked for, a ready template starts the project
// with its lines waiting for quantities, the company's city typed there is kept, and skipping makes nothing.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { boqRows, openPage, storedDb } from "./helpers";

type Db = {
  projects: { name: string; city?: string; status: string; lines: { qty: number; qtyPending?: boolean; unit: string; description: string }[] }[];
  settings: { welcomeDone?: boolean; city?: string };
};

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

test("a project started from the villa template in the welcome flow has its 44 lines without quantities; skipping keeps the city only", async ({ page }) => {
  const stamp = String(Date.now());
  const before = (await storedDb<Db>(page)).settings.city ?? "";
  await openWelcome(page);
  await expect(page.getByRole("heading", { name: "اختر واحداً، ونبدأ مشروعك منه" })).toBeVisible();

  await page.getByRole("radiogroup", { name: "القوالب الجاهزة" }).getByRole("radio", { name: /فيلا سكنية كاملة/ }).check();
  await page.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(page.getByRole("alert")).toHaveText("اكتب اسم المشروع.");

  const city = `الخبر ${stamp}`;
  await page.getByLabel("المدينة", { exact: true }).fill(city);
  const name = `فيلا الترحيب ${stamp}`;
  await page.getByLabel("اسم المشروع").fill(name);
  await page.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(boqRows(page)).toHaveCount(44);
  await expect.poll(async () => {
    const db = await storedDb<Db>(page);
    const p = db.projects.find((x) => x.name === name);
    return p ? {
      city: p.city, status: p.status, lines: p.lines.length, pending: p.lines.every((l) => l.qty === 0 && l.qtyPending === true),
      blocks: p.lines.some((l) => l.description === "مباني بلوك 20 سم للجدران الخارجية" && l.unit === "م²"),
      welcomeDone: db.settings.welcomeDone, savedCity: db.settings.city,
    } : null;
  }).toEqual({ city, status: "draft", lines: 44, pending: true, blocks: true, welcomeDone: true, savedCity: city });

  // Skipping to the home keeps the city typed and makes nothing; the store's city is put back so.
  const count = (await storedDb<Db>(page)).projects.length;
  await openWelcome(page);
  await page.getByLabel("المدينة", { exact: true }).fill(before);
  await page.getByRole("button", { name: "تخطَّ إلى الرئيسية" }).click();
  await expect(page.getByRole("searchbox", { name: "بحث في المشاريع" })).toBeVisible();
  await expect.poll(async () => (await storedDb<Db>(page)).settings.city ?? "").toBe(before);
  expect((await storedDb<Db>(page)).projects.length).toBe(count);
});

async function openWelcome(page: Page) {
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الترحيب");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
}

test("a project started from a drawing opens the take-off; a click on its tab there shows the project's page and stays", async ({ page }) => {
  const name = `من مخطط ${Date.now()}`;
  await openWelcome(page);
  await page.getByRole("radiogroup", { name: "ابدأ من" }).getByRole("radio", { name: "من مخطط" }).check();
  await page.getByLabel("اسم المشروع").fill(name);
  await page.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(page.getByTestId("tk-pick")).toBeVisible();
  const tab = page.locator(".tabs [role=tab]").filter({ hasText: name });
  await expect(tab).toHaveAttribute("aria-selected", "true");
  // The page's own request to start the take-off was made once: the tab leads to the page and it stays.
  await tab.locator(".tab-name").click();
  await expect(page.locator(".start-panel")).toBeVisible();
  await expect(page.getByTestId("tk-pick")).toHaveCount(0);
  await page.locator(".start-panel").getByRole("button").first().hover();
  await expect(page.locator(".start-panel")).toBeVisible();
  await expect(page.getByTestId("tk-pick")).toHaveCount(0);
});
