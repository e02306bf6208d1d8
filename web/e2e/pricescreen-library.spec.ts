// The pricing screen against the company library: a line priced from a library item is told when the
// library holds a newer price and takes it on "update" after the question; rows chosen together take one
// typed cost on the chosen component.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { addSavedPrice, newProject, openFromPalette, openPage, storedDb, typeLine } from "./helpers";
import type { Project } from "../src/pricing/model";

let errors: string[] = [];
test.beforeEach(async ({ page }) => {
  errors = await openPage(page);
});

/** Adds a saved price to a library item, making the item first when `create`. */
async function libraryPrice(page: Page, name: string, price: string, date: string, create: boolean) {
  await openFromPalette(page, "مكتبة الأسعار");
  if (create) {
    await page.getByRole("button", { name: "إضافة بند" }).click();
    await page.getByRole("dialog").first().locator(".field", { hasText: "اسم البند" }).locator("input").fill(name);
  } else await page.getByRole("cell", { name: new RegExp(name) }).first().click();
  const item = page.getByRole("dialog").first();
  await addSavedPrice(page, item, price, date);
  await item.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);
}

const lineOf = async (page: Page, project: string, description: string) =>
  (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.name === project)?.lines.find((l) => l.description === description);

test("a newer library price is offered on the pricing screen and taken on update; chosen rows take one typed cost", async ({ page }) => {
  const stamp = Date.now();
  const granite = `جرانيت أسود للعتبات ${stamp}`;
  const day = (back: number) => new Date(Date.now() - back * 86_400_000).toISOString().slice(0, 10);
  await libraryPrice(page, granite, "100", day(10), true);
  const name = `أسعار أحدث ${stamp}`;
  await newProject(page, name);
  await typeLine(page, granite, "م²", "10");
  await typeLine(page, "تركيب عتبات رخام", "م.ط", "6");
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  const rows = page.locator(".price-table tr[data-line]");
  await expect(rows).toHaveCount(2);
  // The granite came priced from its library item on the way to pricing.
  await expect.poll(async () => (await lineOf(page, name, granite))?.rates.materials).toBe(100);

  // A later price of the same item in the library.
  await libraryPrice(page, granite, "120", day(0), false);
  await page.getByRole("tab", { name }).click();
  const bar = page.locator(".newer-bar");
  await expect(bar).toContainText("في مكتبتك أسعار أحدث لـ بند واحد: تتغير التكلفة المباشرة +200.00.");
  await expect(rows.filter({ hasText: granite }).locator(".badge.newer")).toHaveText("سعر أحدث");
  await bar.getByRole("button", { name: "حدّث (1)" }).click();
  await expect(page.getByRole("dialog")).toContainText("الأسعار التي كتبتها بيدك لا تتغير.");
  await page.getByRole("dialog").getByRole("button", { name: "حدّث", exact: true }).click();
  await expect.poll(async () => (await lineOf(page, name, granite))?.rates.materials).toBe(120);
  await expect(bar).toHaveCount(0);

  // Both rows chosen: 35 typed once on labour.
  for (const r of [0, 1]) await rows.nth(r).getByRole("checkbox", { name: "حدّد البند" }).check();
  const selection = page.locator(".selection-bar");
  await expect(selection).toContainText("محدد بندان");
  await selection.getByRole("combobox", { name: "نوع السعر" }).selectOption({ label: "العمالة" });
  await selection.getByRole("textbox", { name: "التكلفة المباشرة للوحدة" }).fill("35");
  await selection.getByRole("button", { name: "طبّق" }).click();
  await expect.poll(async () => (await lineOf(page, name, granite))?.rates).toMatchObject({ materials: 120, labor: 35 });
  await expect.poll(async () => (await lineOf(page, name, "تركيب عتبات رخام"))?.rates).toMatchObject({ materials: 0, labor: 35 });
  expect(errors).toEqual([]);
});
