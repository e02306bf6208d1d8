// The take-off canvas's views on a plan made with LibreOffice: a saved view keeps the item list's
// filter, the bill opens the canvas at a line's shapes, and an item's counted spots are stepped through.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows, newProject, openPage, screenOf } from "./helpers";
import { libreOfficePlan } from "./libreoffice";

let folder = "";
let plan = "";

test.beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-canvas-views-"));
  plan = libreOfficePlan(folder, "مسقط العروض.pdf", [
    { name: "GROUND", rooms: [{ name: "BEDROOM", col: 1, row: 1, cols: 3, rows: 3 }, { name: "KITCHEN", col: 4, row: 1, cols: 3, rows: 3 }] },
    { name: "FIRST", rooms: [{ name: "OFFICE", col: 1, row: 1, cols: 2, rows: 2 }] },
  ]);
});
test.afterAll(() => rmSync(folder, { recursive: true, force: true }));

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

async function openPlan(page: Page, baseURL: string | undefined): Promise<Locator> {
  await newProject(page, `عروض ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[plan]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  return ws;
}

async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

async function typed(ws: Locator, text: string) {
  const line = ws.getByTestId("tk-command");
  await line.fill(text);
  await line.press("Enter");
}

const zoomOf = async (ws: Locator) => Number(await ws.getByTestId("tk-canvas").getAttribute("data-zoom"));

test("a saved view keeps the list's filter, counted spots are stepped through, and the bill opens the canvas at a line", async ({ page, baseURL }) => {
  test.setTimeout(120_000);
  const ws = await openPlan(page, baseURL);
  const list = ws.getByTestId("tk-item");
  await typed(ws, "SC");
  await ws.getByTestId("tk-scale-typed").fill("100");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  const fitZoom = await zoomOf(ws);

  // An area and three counted spots.
  await typed(ws, "REC");
  await clickAt(page, 80, 80);
  await clickAt(page, 180, 160);
  await ws.getByTestId("tk-command").press("Escape");
  await page.keyboard.press("Escape");
  await typed(ws, "عد");
  for (const x of [500, 540, 700]) await clickAt(page, x, 300);
  await expect(list).toHaveCount(2);

  // The list filtered to areas, saved as a view; the filter cleared; the view brings it back, leaving restores.
  const kind = ws.getByRole("combobox", { name: /^النوع/ });
  await kind.selectOption("area");
  await expect(list).toHaveCount(1);
  const views = ws.getByTestId("tk-views");
  await views.locator("summary").click();
  await views.getByLabel("اسم العرض").fill("المساحات");
  await views.getByRole("button", { name: "احفظ العرض الحالي" }).click();
  await kind.selectOption("");
  await expect(list).toHaveCount(2);
  await views.getByRole("button", { name: "المساحات", exact: true }).click();
  await expect(list).toHaveCount(1);
  await expect(kind).toHaveValue("area");
  // While applied, a change of the filter is written into the view.
  await kind.selectOption("count");
  await views.getByRole("button", { name: "اترك العروض" }).click();
  await expect(list).toHaveCount(2);
  await expect(kind).toHaveValue("");
  await views.getByRole("button", { name: "المساحات", exact: true }).click();
  await expect(kind).toHaveValue("count");
  await views.getByRole("button", { name: "اترك العروض" }).click();
  // Stored in the document: the view's filter is read back after the take-off is saved.
  await typed(ws, "QS");

  // The count item's spots, one after the other, wrapping round.
  await list.filter({ hasText: "عدد 1" }).locator(".tk-item-name").click();
  const steps = ws.getByRole("group", { name: "مواضع البند المعدودة" });
  await expect(steps.getByTestId("tk-step")).toHaveText("3 مواضع");
  await steps.getByRole("button", { name: "الموضع التالي" }).click();
  await expect(steps.getByTestId("tk-step")).toHaveText("الموضع 1 من 3");
  await expect.poll(() => zoomOf(ws)).toBeGreaterThan(fitZoom * 2);
  for (let i = 0; i < 3; i++) await steps.getByRole("button", { name: "الموضع التالي" }).click();
  await expect(steps.getByTestId("tk-step")).toHaveText("الموضع 1 من 3");
  await steps.getByRole("button", { name: "الموضع السابق" }).click();
  await expect(steps.getByTestId("tk-step")).toHaveText("الموضع 3 من 3");
  await typed(ws, "Z");

  // From the bill: the area's line opens the canvas with its item selected and in view.
  await page.keyboard.press("Control+1");
  const row = boqRows(page).filter({ hasText: "مساحة 1" });
  await expect(row).toHaveCount(1, { timeout: 15_000 });
  await row.getByTitle("اعرضه على المخطط").click();
  const again = page.getByTestId("tk-workspace");
  await expect(again.getByTestId("tk-quantity")).toHaveText(/^«مساحة 1»:/);
  await expect.poll(() => zoomOf(again)).toBeGreaterThan(fitZoom * 1.5);
  // The view saved with its filter came back with the document.
  await again.getByTestId("tk-views").locator("summary").click();
  await again.getByTestId("tk-views").getByRole("button", { name: "المساحات", exact: true }).click();
  await expect(again.getByRole("combobox", { name: /^النوع/ })).toHaveValue("count");
});
