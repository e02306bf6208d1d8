// A project's bill through the real page, the test host and the native store: made on the home screen,
// its lines typed in the BOQ table, priced from the sample library when the quantities go to pricing,
// totalled on the home screen, a delete undone in place, read back after a
// reload, and its BOQ workbook exported to the picked file and read back by openpyxl.
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows as rows, newProject as makeProject, openPage, storedDb as loadStore, typeLine } from "./helpers";
import type { Line, Project, Settings } from "../src/pricing/model";
import { readBack } from "../src/quote/xlsx/readback.testing";

interface StoredDb {
  settings: Settings;
  items: { id: string; code: string }[];
  projects: Project[];
}

let problems: string[] = [];
let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-pricing-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const storedDb = (page: Page) => loadStore<StoredDb>(page);

async function storedProject(page: Page, name: string): Promise<Project | undefined> {
  return (await storedDb(page)).projects.find((p) => p.name === name);
}

async function newProject(page: Page, name: string) {
  await makeProject(page, name);
  await expect(page.getByRole("tab", { name: new RegExp(name) })).toHaveAttribute("aria-selected", "true");
}

const CONCRETE = "خرسانة مسلحة للقواعد - C30 مقاومة للكبريتات";
const PAINT = "دهان حوائط داخلي - بلاستيك، ثلاثة أوجه";
const SPECIAL = "واجهة زجاجية خاصة بتصميم المالك";

test("a typed bill is priced from the library on its way to pricing, totals to the engine's figure on the home screen, and survives undo and reload", async ({ page }) => {
  const name = `تسعير الاختبار ${Date.now()}`;
  await newProject(page, name);
  await expect(page.locator(".start-panel")).toBeVisible();

  // Typed numbers: Arabic-Indic digits with "٫", and "٬" as the thousands separator.
  await typeLine(page, CONCRETE, "م³", "١٢٫٥");
  await typeLine(page, PAINT, "م²", "1٬250");
  await typeLine(page, SPECIAL, "م²", "");
  await expect(rows(page).nth(0).getByRole("textbox", { name: "الكمية" })).toHaveValue("12.5");
  await expect(rows(page).nth(1).getByRole("textbox", { name: "الكمية" })).toHaveValue("1,250");
  // The line without a quantity is pending: it shows the pending placeholder, not a zero.
  await expect(rows(page).nth(2).getByRole("textbox", { name: "الكمية" })).toHaveValue("");

  await expect.poll(async () => (await storedProject(page, name))?.lines.map((l) => [l.description, l.unit, l.qty])).toEqual([
    [CONCRETE, "م³", 12.5],
    [PAINT, "م²", 1250],
    [SPECIAL, "م²", 0],
  ]);

  // A delete of the middle line, undone within the ten seconds, puts it back between its neighbours.
  await rows(page).nth(1).getByRole("button", { name: "خيارات البند" }).click();
  await page.getByRole("menuitem", { name: "احذف" }).click();
  await expect(rows(page)).toHaveCount(2);
  const undoBar = page.locator(".undo-bar");
  await expect(undoBar).toContainText("حُذف بند واحد.");
  await expect.poll(async () => (await storedProject(page, name))?.lines.length).toBe(2);
  await undoBar.getByRole("button", { name: "تراجع" }).click();
  await expect(undoBar).toHaveCount(0);
  await expect(rows(page).nth(1).getByRole("textbox", { name: "الوصف" })).toHaveValue(PAINT);
  await expect.poll(async () => (await storedProject(page, name))?.lines.map((l) => l.description)).toEqual([CONCRETE, PAINT, SPECIAL]);

  // Going to pricing hands the quantities over; the store prices the unpriced lines from the library.
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  await expect(page.locator(".boq-editor .note")).toContainText(/^سُلّم .*3.* إلى التسعير/);
  await expect.poll(async () => (await storedProject(page, name))?.qtyStage?.status).toBe("ready");

  const db = await storedDb(page);
  const project = db.projects.find((p) => p.name === name)!;
  const [concrete, paint, special] = project.lines as Line[];
  const itemOf = (code: string) => db.items.find((i) => i.code === code)!.id;
  // The library's own rates, item and price sources came onto the two lines it knows.
  expect(concrete.itemId).toBe(itemOf("S-02"));
  expect(concrete.rates).toEqual({ materials: 290, labor: 85, equipment: 25, subcontract: 0 });
  expect(Object.keys(concrete.rateSources ?? {}).sort()).toEqual(["equipment", "labor", "materials"]);
  expect(paint.itemId).toBe(itemOf("F-02"));
  expect(paint.rates).toEqual({ materials: 11, labor: 8, equipment: 0, subcontract: 0 });
  expect(special.itemId).toBeUndefined();
  expect(special.rates).toEqual({ materials: 0, labor: 0, equipment: 0, subcontract: 0 });

  // The company's default markups: overhead 8 %, contingency 3 %, profit 10 %, VAT 15 %.
  expect([db.settings.overheadPct, db.settings.contingencyPct, db.settings.profitPct, db.settings.vatPct]).toEqual([8, 3, 10, 15]);
  expect([project.overheadPct, project.contingencyPct, project.profitPct]).toEqual([null, null, null]);

  // After a reload the numbers come back from the native store into the table.
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.keyboard.press("Control+k");
  const palette = page.getByRole("dialog");
  await palette.getByRole("textbox").fill(name);
  await palette.getByRole("option").filter({ hasText: name }).first().getByRole("button").click();
  // The project opens again on the pricing view it was left in; its quantities are one step back.
  await expect(page.locator(".price-screen")).toBeVisible();
  await page.getByRole("button", { name: "الكميات", exact: true }).click();
  await expect(rows(page)).toHaveCount(3);
  await expect(rows(page).nth(0).getByRole("textbox", { name: "الكمية" })).toHaveValue("12.5");
  await expect(rows(page).nth(1).getByRole("textbox", { name: "الكمية" })).toHaveValue("1,250");
  await expect(rows(page).nth(2).getByRole("textbox", { name: "الوصف" })).toHaveValue(SPECIAL);

  // The home screen shows the project's total as the engine computes it once its quotation is sent:
  // 400 × 1.11 × 1.10 = 488.40 a m³ × 12.5 = 6,105.00; 19 × 1.221 = 23.199, rounded to 23.20 a m²
  // before the quantity, × 1,250 = 29,000.00; 35,105.00 + 15 % VAT = 40,370.75 (the pending line adds nothing).
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await page.getByRole("searchbox", { name: "بحث في المشاريع" }).fill(name);
  await page.getByRole("row").filter({ hasText: name }).getByRole("button", { name: `متابعة عرض «${name}»` }).click();
  const follow = page.getByRole("dialog");
  await follow.getByRole("button", { name: "أُرسل اليوم" }).click();
  await follow.getByRole("button", { name: "إغلاق" }).last().click();
  const sent = page.getByRole("region", { name: "متابعة العروض" }).getByRole("listitem").filter({ has: page.getByRole("button", { name, exact: true }) });
  await expect(sent.locator(".num").first()).toHaveText("40,370.75");
  expect(problems).toEqual([]);
});

test("in the BOQ table: a pending line takes its quantity, sorting stops the drag, a late undo is gone, copies are named with \" 2\"", async ({ page }) => {
  const name = `جدول الاختبار ${Date.now()}`;
  // Words that name no trade keep the three lines in one division, so the rows show in the stored order.
  const [PAINT, SPECIAL, CONCRETE] = ["عنصر سين", "عنصر صاد", "عنصر ألف"];
  await newProject(page, name);
  await typeLine(page, PAINT, "م²", "40");
  await typeLine(page, SPECIAL, "م²", "");
  await typeLine(page, CONCRETE, "م³", "3");

  // Typing on the pending line gives it its quantity.
  const pendingQty = rows(page).nth(1).getByRole("textbox", { name: "الكمية" });
  await expect(pendingQty).toHaveValue("");
  await pendingQty.fill("7");
  await pendingQty.press("Enter");
  await expect(pendingQty).toHaveValue("7");
  await expect.poll(async () => (await storedProject(page, name))?.lines.map((l) => [l.qty, l.qtyPending ?? false])).toEqual([
    [40, false],
    [7, false],
    [3, false],
  ]);

  // A sort by description is for the view only: the rows reorder, dragging stops, the stored order stays.
  await page.locator(".boq-editor th[data-col=desc] button.sort").click();
  await expect(page.locator(".boq-editor th[data-col=desc]")).toHaveAttribute("aria-sort", "ascending");
  await expect(page.locator(".sort-note")).toBeVisible();
  await expect(rows(page).nth(0).getByRole("textbox", { name: "الوصف" })).toHaveValue(CONCRETE);
  for (const i of [0, 1, 2]) await expect(rows(page).nth(i)).toHaveAttribute("draggable", "false");
  expect((await storedProject(page, name))?.lines.map((l) => l.description)).toEqual([PAINT, SPECIAL, CONCRETE]);
  await page.locator(".sort-note").getByRole("button", { name: "ألغِ الترتيب" }).click();
  await expect(rows(page).nth(0).getByRole("textbox", { name: "الوصف" })).toHaveValue(PAINT);
  await expect(rows(page).nth(0)).toHaveAttribute("draggable", "true");

  // Past the ten seconds the undo bar goes, and the deleted line stays deleted.
  await page.clock.install();
  await rows(page).nth(1).getByRole("button", { name: "خيارات البند" }).click();
  await page.getByRole("menuitem", { name: "احذف" }).click();
  await expect(page.locator(".undo-bar")).toBeVisible();
  await page.clock.fastForward(10_500);
  await expect(page.locator(".undo-bar")).toHaveCount(0);
  await expect(rows(page)).toHaveCount(2);
  await expect.poll(async () => (await storedProject(page, name))?.lines.map((l) => l.description)).toEqual([PAINT, CONCRETE]);

  // A new project from this one: the copy suffix, then " 2" once that name is taken.
  const copy = async (expected: string) => {
    await page.getByRole("button", { name: "مشروع جديد من هذا" }).click();
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByLabel("اسم المشروع")).toHaveValue(expected);
    await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(page.getByRole("tab", { name: new RegExp(expected) })).toHaveAttribute("aria-selected", "true");
    await page.getByRole("tab").filter({ hasText: name }).filter({ hasNotText: "نسخة" }).click();
  };
  await copy(`${name} - نسخة`);
  await copy(`${name} - نسخة 2`);
  await expect.poll(async () => (await storedDb(page)).projects.filter((p) => p.name.startsWith(name)).map((p) => p.name).sort()).toEqual(
    [name, `${name} - نسخة`, `${name} - نسخة 2`].sort(),
  );
  const db = await storedDb(page);
  const source = db.projects.find((p) => p.name === name)!;
  const copied = db.projects.find((p) => p.name === `${name} - نسخة 2`)!;
  expect(copied.lines.map((l) => [l.description, l.qty])).toEqual(source.lines.map((l) => [l.description, l.qty]));
  expect(copied.lines.some((l) => source.lines.some((s) => s.id === l.id))).toBe(false);
  expect(problems).toEqual([]);
});

test("the BOQ workbook is exported to the picked file and reads back with the lines and blank rate columns", async ({ page, baseURL }) => {
  const name = `تصدير الكميات ${Date.now()}`;
  await newProject(page, name);
  await typeLine(page, CONCRETE, "م³", "12.5");
  await typeLine(page, SPECIAL, "م²", "");
  await expect.poll(async () => (await storedProject(page, name))?.lines.length).toBe(2);
  // Priced from the library first: the export must still hold none of the company's rates.
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  await expect.poll(async () => (await storedProject(page, name))?.lines[0].rates.materials).toBe(290);

  // The BOQ export belongs to the quantity view.
  await page.getByRole("button", { name: "الكميات", exact: true }).click();
  const target = join(folder, "جدول الكميات.xlsx");
  await testEndpoint(baseURL, "dialogs", [target]);
  await page.getByRole("button", { name: "صدّر جدول الكميات" }).click();
  const dialog = page.getByRole("dialog");
  await expect(dialog.getByRole("checkbox", { name: "أعمدة فارغة لسعر الوحدة والإجمالي" })).toBeChecked();
  await dialog.getByRole("button", { name: "صدّر", exact: true }).click();
  await expect(dialog).toHaveCount(0);
  await expect.poll(() => existsSync(target)).toBe(true);

  const book = readBack(new Uint8Array(readFileSync(target)));
  expect(book.sheets).toHaveLength(1);
  const sheet = book.sheets[0];
  expect(sheet.title).toBe("جدول الكميات");
  expect(sheet.rtl).toBe(true);
  const values = Object.values(sheet.cells).map((c) => c.v);
  expect(values).toContain(name);
  expect(values).toContain(CONCRETE);
  expect(values).toContain(SPECIAL);
  expect(values).toContain(12.5);
  expect(values).toContain("سعر الوحدة");
  expect(values).toContain("الإجمالي");
  // A bill for the client: no rate or cost of the company's own.
  for (const price of [290, 85, 25, 400, 488.4, 6105]) expect(values).not.toContain(price);
  expect(problems).toEqual([]);
});
