// The line editor of the pricing view, through the real page and the test host: "حلّل السعر" opens the
// price analysis of the line's item (made for it when the line has none), and "استعمل التحليل" prices the
// line from it.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "./fixtures";
import { openPage, openProjectFile, storedDb } from "./helpers";
import type { CompanyDb, Line } from "../src/pricing/model";

let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-line-editor-"));
  await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("the price analysis of a line without a library item makes one and prices the line from it", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  const cement = { id: `cem-${id}`, name: "أسمنت بورتلاندي", unit: "كيس", kind: "materials", createdAt: "2026-11-01T00:00:00.000Z",
    prices: [{ id: `p-${id}`, price: 18, includesVat: false, date: "2026-12-01" }] };
  const line = { id: "l1", division: "structural", code: "", description: "مباني بلوك أسمنتي 20 سم", unit: "م²", qty: 100, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } } as Line;
  await openProjectFile(page, baseURL, folder, { id, name: "تحليل البند", lines: [line] }, { resources: [cement] });
  await expect.poll(async () => (await storedDb<CompanyDb>(page)).resources?.some((r) => r.id === cement.id)).toBe(true);
  const pricing = page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).first();
  if (await pricing.isVisible()) await pricing.click();
  await page.locator(".price-table").getByRole("button", { name: line.description }).click();
  await page.getByRole("dialog", { name: line.description }).getByRole("button", { name: "حلّل السعر" }).click();
  const analysis = page.getByRole("dialog", { name: `تحليل السعر: ${line.description}` });
  await analysis.getByRole("combobox", { name: "أضف عنصراً" }).selectOption({ label: `${cement.name} (مواد)` });
  await analysis.getByRole("spinbutton", { name: "الكمية لكل وحدة بند" }).fill("1.5");
  await analysis.getByRole("button", { name: "استعمل التحليل" }).click();
  await expect(analysis).toHaveCount(0);
  await expect.poll(async () => {
    const db = await storedDb<CompanyDb>(page);
    const l = db.projects.find((p) => p.id === id)?.lines[0];
    const item = db.items.find((i) => i.id === l?.itemId);
    return [l?.rates.materials, String(l?.rateSources?.materials ?? "").startsWith("an:"), item?.name, item?.analysis?.length];
  }).toEqual([27, true, line.description, 1]);
  await expect(page.locator("#rate-materials")).toHaveValue("27");
});

test("a row tells where its price came from in short, and the line editor lists each rate's source", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  const line = { id: "s1", division: "finishes", code: "", description: "دهان داخلي بلاستيك", unit: "م²", qty: 50,
    rates: { materials: 12, labor: 8, equipment: 0, subcontract: 0 }, laborCalc: { wage: 320, crew: 1, output: 40 } } as Line;
  await openProjectFile(page, baseURL, folder, { id, name: "مصادر الأسعار", lines: [line] });
  const pricing = page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).first();
  await expect(pricing).toBeVisible();
  if (!(await page.locator(".price-table").isVisible())) await pricing.click();
  const row = page.locator(".price-table tr[data-line]").first();
  await expect(row.locator(".rate-badge")).toHaveText("إدخال يدوي · +1");
  await row.getByRole("button", { name: line.description }).click();
  const sources = page.getByRole("list", { name: "مصادر السعر" });
  await expect(sources.getByRole("listitem")).toHaveText([/إدخال يدوي/, /من اليومية/]);
});
