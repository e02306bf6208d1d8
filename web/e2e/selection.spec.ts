// The take-off workspace through the real page and the test host: one selection for the sheet and the
// item list, and the user's zoom kept when a panel beside the sheet is shown or hidden.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { screenOf, openPage } from "./helpers";

let folder = "";
let problems: string[] = [];

test.use({ viewport: { width: 1600, height: 1000 } });

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-selection-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));


async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

const rect = (x: number, y: number, w: number, h: number) => [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];

test("a shape selected on the sheet selects its item in the list and the reverse; the zoom survives a panel toggle", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط التحديد.pdf");
  writeFileSync(pdf, await makePdf([{ content: "1 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const name = `تحديد ${Date.now()}`;
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(name);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
  let id = "";
  await expect.poll(async () => (id = await page.evaluate(async (name) => {
    const db = JSON.parse((await window.__BRS_IPC__!.invoke("db_load", {})) as string) as { projects: { id: string; name: string }[] };
    return db.projects.find((p) => p.name === name)?.id ?? "";
  }, name))).not.toBe("");
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  const doc = {
    v: 1, saved_at: 1, scales: { 1: 100 },
    meas: [
      { id: "m1", name: "بلاط الصالة", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(150, 150, 200, 150) }] },
      { id: "m2", name: "بلاط المطبخ", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(500, 400, 200, 150) }] },
    ],
  };
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [key, JSON.stringify(doc)]);

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const list = page.getByTestId("tk-items");
  const kitchen = list.getByTestId("tk-item").filter({ hasText: "بلاط المطبخ" });
  const hall = list.getByTestId("tk-item").filter({ hasText: "بلاط الصالة" });
  await expect(list.getByTestId("tk-item")).toHaveCount(2);

  // On the sheet: the kitchen floor is selected in the list, with its card.
  await clickAt(page, 600, 475);
  await expect(kitchen).toHaveAttribute("aria-selected", "true");
  await expect(hall).toHaveAttribute("aria-selected", "false");
  await expect(list.getByTestId("tk-card").locator('input[data-field="name"]')).toHaveValue("بلاط المطبخ");

  // F2 on the sheet puts the cursor into the item's name.
  await page.keyboard.press("F2");
  await expect(list.getByTestId("tk-card").locator('input[data-field="name"]')).toBeFocused();

  // In the list: the sheet draws the hall floor as the selected one.
  await hall.locator(".tk-item-name").click();
  await expect(hall).toHaveAttribute("aria-selected", "true");
  await expect(kitchen).toHaveAttribute("aria-selected", "false");
  const stroke = (item: string) => page.locator(`[data-testid="tk-overlay"] [data-item="${item}"] polygon`).first().getAttribute("stroke-width");
  await expect.poll(async () => Number(await stroke("m1")) / Number(await stroke("m2"))).toBe(2);

  // A click on nothing clears it on both sides.
  await clickAt(page, 50, 750);
  await expect(list.locator('[data-testid="tk-item"][aria-selected="true"]')).toHaveCount(0);

  // Zoomed in by the user, then the layers panel hidden and shown again: the canvas changes size, the zoom stays.
  const canvas = page.getByTestId("tk-canvas");
  const fitZoom = Number(await canvas.getAttribute("data-zoom"));
  await page.keyboard.press("z");
  await page.keyboard.press("i");
  await expect.poll(async () => Number(await canvas.getAttribute("data-zoom"))).toBeCloseTo(fitZoom * 1.4, 2);
  const zoomed = await canvas.getAttribute("data-zoom");
  const width = (await canvas.boundingBox())!.width;
  await page.keyboard.press("l");
  await page.keyboard.press("a");
  await expect(page.locator(".tk-layers")).toBeHidden();
  await expect.poll(async () => (await canvas.boundingBox())!.width).toBeGreaterThan(width);
  await expect(canvas).toHaveAttribute("data-zoom", zoomed!);
  await page.keyboard.press("l");
  await page.keyboard.press("a");
  await expect(page.locator(".tk-layers")).toBeVisible();
  await expect.poll(async () => (await canvas.boundingBox())!.width).toBe(width);
  await expect(canvas).toHaveAttribute("data-zoom", zoomed!);

  // A catalogue element of the tool bar takes its tool; the area drawn becomes its item, in its division.
  const bar = page.getByTestId("tk-catalogue");
  await bar.getByRole("button", { name: "أرضيات" }).click();
  await expect(canvas).toHaveAttribute("data-tool", "poly");
  await bar.getByLabel("البند الجاهز").selectOption({ label: "رخام" });
  await expect(canvas).toHaveAttribute("data-tool", "poly");
  for (const [x, y] of [[400, 600], [480, 600], [480, 660]]) await clickAt(page, x, y);
  await page.keyboard.press("Enter");
  await expect(list.getByTestId("tk-item")).toHaveCount(3);
  const added = list.getByTestId("tk-item").filter({ hasText: "أرضيات" });
  await expect(added).toHaveAttribute("aria-selected", "true");
  await expect(list.getByTestId("tk-card").locator('[data-field="division"]')).toHaveValue("finishes");
  await expect(list.getByTestId("tk-card").locator('[data-field="division"] option:checked')).toHaveText("التشطيبات الداخلية والخارجية");
  await expect(list.getByTestId("tk-card").locator('input[data-field="desc"]')).toHaveValue("رخام");
  expect(problems).toEqual([]);
});
