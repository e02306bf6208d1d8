// The pricing view through the real page and the test host: a line priced from the company library's
// proposal, a cost typed in the table, the summary's total; then a quotation issued, changed and issued
// again as revision 1, each printed document read back from its PDF with pdftotext.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openFromPalette, openPage, storedDb as loadStore, typeLine } from "./helpers";
import type { Line, Project } from "../src/pricing/model";

let problems: string[] = [];
let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-pricescreen-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface StoredDb {
  items: { id: string; name: string }[];
  projects: Project[];
  settings: Record<string, unknown>;
}

const storedDb = (page: Page) => loadStore<StoredDb>(page);
const storedProject = async (page: Page, name: string) => (await storedDb(page)).projects.find((p) => p.name === name);

const priceRow = (page: Page, i: number) => page.locator(".price-table tr[data-line]").nth(i);
const costOf = (page: Page, i: number) => priceRow(page, i).getByRole("textbox", { name: "التكلفة المباشرة للوحدة" });

/** Answers the page's dialog of the shell with the named button. */
async function answer(page: Page, button: string) {
  await page.getByRole("dialog").getByRole("button", { name: button, exact: true }).click();
}

const TILE_ITEM = "بلاط سيراميك زيتوني";
const TILE_LINE = "سيراميك زيتوني للممرات";
const PAINT = "دهان حوائط داخلي - بلاستيك، ثلاثة أوجه";
const SPECIAL = "واجهة زجاجية خاصة بتصميم المالك";

test("on the pricing view a line takes the library's proposed price, a typed cost moves to the next row, and the summary totals them", async ({ page }) => {
  // A library item of the company itself (the sample items are not proposed for real projects).
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const itemDialog = page.getByRole("dialog").first();
  await itemDialog.locator(".field", { hasText: "اسم البند" }).locator("input").fill(TILE_ITEM);
  await itemDialog.getByRole("button", { name: "إضافة سعر" }).click();
  const entry = page.getByRole("dialog").last();
  await entry.locator(".field", { hasText: "المصدر" }).locator("select").selectOption({ label: "سعر محفوظ" });
  await entry.locator(".field", { hasText: "السعر (" }).locator("input").fill("46");
  await entry.getByLabel("السعر شامل الضريبة").check();
  await entry.getByRole("button", { name: "حفظ السعر" }).click();
  await itemDialog.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("cell", { name: new RegExp(TILE_ITEM) })).toBeVisible();

  const name = `تسعير الشاشة ${Date.now()}`;
  await newProject(page, name);
  await typeLine(page, TILE_LINE, "م²", "10");
  await typeLine(page, PAINT, "م²", "20");
  await typeLine(page, SPECIAL, "م²", "5");

  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  await expect(page.locator(".price-screen")).toBeVisible();
  await expect(page.locator(".price-screen .note")).toContainText(/^سُلّم .*3.* إلى التسعير/);

  // The hand-over priced the paint from the library on its own; the tile line is only proposed.
  await expect(priceRow(page, 1).locator('td[data-col="price"]')).toHaveText("23.20");
  const proposal = page.locator(".price-table .proposal-row").first();
  await expect(proposal).toContainText(`من مكتبتك: «${TILE_ITEM}» · تطابق 60٪`);

  // Fast entry: a cost typed on the last row; Enter takes it.
  await costOf(page, 2).click();
  await costOf(page, 2).fill("٢٥٠");
  await costOf(page, 2).press("Enter");
  await expect(priceRow(page, 2).locator('td[data-col="total"]')).toHaveText("1,526.25");

  await page.getByRole("button", { name: /اعتماد الأسعار المقترحة/ }).click();
  await expect(page.getByRole("dialog")).toContainText("سيُعتمد سعر مكتبة أسعارك لـ");
  await answer(page, "اعتمد");

  await expect.poll(async () => (await storedProject(page, name))?.lines.find((l) => l.description === TILE_LINE)?.itemId).toBeTruthy();
  const db = await storedDb(page);
  const project = db.projects.find((p) => p.name === name)!;
  const tile = project.lines.find((l: Line) => l.description === TILE_LINE)!;
  const item = db.items.find((i) => i.name === TILE_ITEM)!;
  expect(tile.itemId).toBe(item.id);
  // 46 with VAT is 40 before it; the selling price 40 × 1.221 = 48.84, × 10.
  expect(Object.values(tile.rates).reduce((a, b) => a + b, 0)).toBe(40);
  await expect(priceRow(page, 0).locator('td[data-col="total"]')).toHaveText("488.40");
  await expect(page.locator(".price-table .proposal-row")).toHaveCount(0);

  // 488.40 + 464.00 + 1,526.25 = 2,478.65; + 15 % VAT 371.80 = 2,850.45.
  const summary = page.getByRole("complementary", { name: "ملخص التسعير" });
  await expect(summary.locator('tr[data-row="subtotal"] td')).toHaveText("2,478.65");
  await expect(summary.locator('tr[data-row="total"] td')).toContainText("2,850.45");
  expect(problems).toEqual([]);
});

test("a quotation printed twice keeps its number, and after a change is issued as revision 1; the PDFs read back", async ({ page, browser, baseURL }) => {
  const name = `إصدار العرض ${Date.now()}`;
  await newProject(page, name);
  await typeLine(page, SPECIAL, "م²", "4");
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  await costOf(page, 0).click();
  await costOf(page, 0).fill("1000");
  await costOf(page, 0).press("Enter");
  await expect(priceRow(page, 0).locator('td[data-col="total"]')).toHaveText("4,884.00");

  // The test host has no print engine: the document the page sends is caught and printed by Chromium.
  const printed: string[] = [];
  await page.route("**/ipc/save_pdf_html", async (route) => {
    printed.push((JSON.parse(route.request().postData() ?? "{}") as { html: string }).html);
    await route.fulfill({ status: 200, contentType: "application/json", body: "null" });
  });
  const pdfText = async (i: number) => {
    const html = printed[i];
    const doc = await browser.newPage();
    await doc.setContent(html, { waitUntil: "load" });
    const path = join(folder, `quote-${i}.pdf`);
    writeFileSync(path, await doc.pdf({ format: "A4", printBackground: true }));
    await doc.close();
    return execFileSync("pdftotext", ["-layout", path, "-"], { encoding: "utf8" });
  };
  const save = async (i: number) => {
    await testEndpoint(baseURL, "dialogs", [join(folder, `q${i}.pdf`)]);
    await page.getByRole("button", { name: "حفظ عرض السعر PDF" }).click();
  };

  await save(0);
  // The first issue offers the new price to the library; not now.
  await expect(page.getByRole("dialog")).toContainText("احفظها في المكتبة");
  await answer(page, "لا");
  await expect.poll(async () => printed.length).toBe(1);
  await expect.poll(async () => (await storedProject(page, name))?.quoteNo).toBeTruthy();
  const issued = (await storedProject(page, name))!;
  const number = String(issued.quoteNo);
  expect(number).toMatch(/^Q-\d{4}-\d{3,}$/);
  expect(issued.quoteRev).toBe(0);
  const first = await pdfText(0);
  expect(first).toContain(number);
  expect(first).toContain("5,616.60");

  // The same offer again: no question, the same number.
  await save(1);
  await expect.poll(async () => printed.length).toBe(2);
  expect((await pdfText(1)).includes(`${number}-R1`)).toBe(false);

  // A changed cost: the revision question names the next number; issuing it prints under it.
  await costOf(page, 0).click();
  await costOf(page, 0).fill("1100");
  await costOf(page, 0).press("Enter");
  await save(2);
  await expect(page.getByRole("dialog")).toContainText(`${number}-R1`);
  await answer(page, `أصدر ${number}-R1`);
  await expect(page.getByRole("dialog")).toContainText("احفظها في المكتبة");
  await answer(page, "لا");
  await expect.poll(async () => printed.length).toBe(3);
  await expect.poll(async () => (await storedProject(page, name))?.quoteRev).toBe(1);
  const revised = (await storedProject(page, name))!;
  expect(revised.quoteRev).toBe(1);
  expect((revised.quoteRevs as { rev: number; total: number }[]).map((s) => [s.rev, s.total])).toEqual([
    [0, 5616.6],
    [1, 6178.26],
  ]);
  const third = await pdfText(2);
  expect(third).toContain(`${number}-R1`);
  expect(third).toContain("6,178.26");
  expect(problems).toEqual([]);
});

test("Escape closes the profitability dialog and the line editor", async ({ page }) => {
  const name = `مفتاح الخروج ${Date.now()}`;
  await newProject(page, name);
  await typeLine(page, "لياسة حوائط داخلية", "م²", "120");
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await page.getByRole("button", { name: "ربحية المشروع" }).click();
  await expect(page.getByRole("dialog", { name: "ربحية المشروع" })).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await page.getByRole("button", { name: "لياسة حوائط داخلية" }).click();
  await expect(page.getByRole("dialog")).toHaveCount(1);
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);
});
