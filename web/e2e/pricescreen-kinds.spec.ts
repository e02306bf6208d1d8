// Projects on the pricing screen: the sample project with its tour panel, a design project whose lines are
// picked from the library's design services (priced from their newest entry, measured on the built-up area),
// and a line priced from the online service's market estimate.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "./fixtures";
import { addSavedPrice, openFromPalette, openPage, openProjectFile, storedDb } from "./helpers";
import type { Project } from "../src/pricing/model";
import { fake } from "./service";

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

test("an AI market estimate of three providers becomes the line's market reference and is taken as its price", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  // A description no other test's library or project holds, so the line has no suggestion to compete with the estimate.
  const lines = [{ id: "ai1", division: "finishes", code: "", description: `كسوة تجربة التقدير ${Date.now()}`, unit: "م²", qty: 100, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } }];
  await openProjectFile(page, baseURL, folder, { id, name: `تقدير السوق ${Date.now()}`, city: "الرياض", lines });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.some((p) => p.id === id)).toBe(true);
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await fake("uninject");
  await fake("clear-requests");
  // Three providers answer 100, 104 and 110 for the materials: they agree, and the mid is their mean.
  const answer = (mid: number) => [{ key: "ai1", covers: "materials", mid, low: mid - 10, high: mid + 10 }];
  await fake("inject", { path: "/api/desktop/v1/market/estimate", method: "POST", status: 200, body: { items: answer(100), by_provider: [answer(100), answer(104), answer(110)] } });
  await page.getByRole("button", { name: "تقدير AI (1)" }).click();
  const stored = async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)!.lines[0];
  await expect.poll(async () => (await stored()).marketRef?.mid).toBe(104.67);
  expect((await stored()).marketRef).toMatchObject({ covers: "materials", low: 90, high: 120, models: { n: 3, agree: true } });
  // What the service was asked: the line by its id, its description and unit, for the project's city.
  const asked = (await fake("requests")) as { requests: { path: string; body?: string }[] };
  const request = asked.requests.find((r) => r.path.endsWith("/market/estimate"));
  expect(JSON.parse(request?.body ?? "{}")).toMatchObject({ city: "الرياض", items: [{ key: "ai1", unit: "م²" }] });
  // The row shows the market price; taking the market prices prices the line on the mid.
  await page.getByRole("button", { name: /^اعتمد أسعار السوق/ }).click();
  await expect(page.getByRole("dialog")).toContainText("يعتمد السعر الاسترشادي الظاهر تحت كل بند غير مسعّر");
  await page.getByRole("dialog").getByRole("button", { name: "اعتمد", exact: true }).click();
  await expect.poll(async () => (await stored()).rates.materials).toBe(104.67);
  await fake("uninject");
  expect(errors).toEqual([]);
});
