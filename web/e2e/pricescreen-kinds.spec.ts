// Two kinds of project on the pricing screen: the sample project with its tour panel, and a design
// project whose lines are picked from the library's design services, priced from their newest entry and
// measured on the built-up area.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "./fixtures";
import { addSavedPrice, openFromPalette, openPage, openProjectFile, storedDb } from "./helpers";
import type { Project } from "../src/pricing/model";

let errors: string[] = [];
let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-kinds-"));
  errors = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("the sample project's pricing view explains itself in a tour that hides and opens again", async ({ page }) => {
  // The palette lists the sample project with its city.
  await page.getByRole("button", { name: "بحث…" }).click();
  await page.getByRole("textbox", { name: "ابحث عن صفحة أو مشروع أو جهة أو بند" }).fill("مثال: فيلا دورين");
  await page.getByRole("option").getByRole("button", { name: /^مثال: فيلا دورين/ }).first().click();
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  const tour = page.getByRole("complementary", { name: "جولة في مشروع المثال" });
  await expect(tour).toContainText("«جدول الكميات والتسعير» أدناه: كل بند بكميته وسعره.");
  await expect(tour).toContainText("«ملخص التسعير» بجانبه");
  expect(await page.evaluate(() => localStorage.getItem("brs-sample-tour"))).toBe("1");
  await tour.getByRole("button", { name: "إخفاء" }).click();
  await expect(tour).toHaveCount(0);
  await page.getByRole("button", { name: "افتح الجولة" }).click();
  await expect(tour).toBeVisible();
  // Starting one's own project from the tour opens the new-project dialog.
  await tour.getByRole("button", { name: "ابدأ مشروعك الآن" }).click();
  await expect(page.getByRole("dialog").getByLabel("اسم المشروع")).toBeVisible();
  expect(errors).toEqual([]);
});

test("a design project takes its services from the library's design division", async ({ page, baseURL }) => {
  const service = `تصميم معماري للفلل ${Date.now()}`;
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const item = page.getByRole("dialog").first();
  await item.locator(".field", { hasText: "اسم البند" }).locator("input").fill(service);
  await item.locator(".field", { hasText: "القسم" }).locator("select").first().selectOption({ label: "التصميم والإشراف" });
  await item.locator(".field", { hasText: "الوحدة" }).locator("select").selectOption("م²");
  for (const [price, date] of [["30", "2026-01-10"], ["35", new Date().toISOString().slice(0, 10)]]) await addSavedPrice(page, item, price, date);
  await item.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);

  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, folder, { id, name: `تصميم فيلا ${Date.now()}`, kind: "design", builtUpArea: 420, lines: [] });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.some((p) => p.id === id)).toBe(true);
  // An empty design project opens its pricing step, where the services are picked.
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await page.getByRole("button", { name: "خدمات التصميم" }).click();
  const picker = page.getByRole("dialog", { name: "خدمات التصميم" });
  await picker.getByRole("button", { name: new RegExp(service) }).click();
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)!.lines.length).toBe(1);
  const line = (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)!.lines[0];
  expect(line).toMatchObject({ division: "design", description: service });
  // The newest entry prices the design component; an m² service is measured on the built-up area.
  expect(Object.values(line.rates).reduce((a, b) => a + b, 0)).toBe(35);
  expect([line.unit, line.qty]).toEqual(["م²", 420]);
  expect(errors).toEqual([]);
});
