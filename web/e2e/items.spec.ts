// The item list and the hand-off through the real page and the test host: measured items of a
// drawing appear in the workspace's list and, with their quantities, in the project's bill of
// quantities; a place multiplier typed in the list reaches the bill too.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-items-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface StoredLine { description: string; qty: number; unit: string; srcKey?: string; division?: string }

async function projectLines(page: Page, id: string): Promise<StoredLine[]> {
  return (await storedDb<{ projects: { id: string; lines: StoredLine[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? [];
}

// At 1:100 a metre is 72 / 25.4 × 10 points.
const M = (72 / 25.4) * 10;

test("items measured on a drawing are handed to the project and appear in its bill of quantities", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط الأرضي.pdf");
  writeFileSync(pdf, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN SCALE 1:100", 600, 40, 10) }]));
  const name = `بنود الحصر ${Date.now()}`;
  const id = await newProjectId(page, name);

  // The measured items, as the measuring tools store them: a 10 × 5 m floor on the ground floor and
  // three lighting points of which one is excluded.
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  const rect = [[100, 100], [100 + 10 * M, 100], [100 + 10 * M, 100 + 5 * M], [100, 100 + 5 * M]];
  const doc = {
    v: 1, saved_at: 1, scales: { 1: 100 },
    meas: [
      { id: "m1", name: "بلاط أرضيات", desc: "بلاط بورسلان 60×60 سم", kind: "area", division: "finishes", bldg: "فيلا", floor: "أرضي", areas: [{ page: 1, poly: rect }] },
      { id: "m2", name: "نقطة إنارة", kind: "count", division: "electrical", code: "L", hits: [0, 1, 2].map((i) => ({ page: 1, cx: 200 + i * 50, cy: 200, box: [195 + i * 50, 195, 205 + i * 50, 205] })), off: [2] },
    ],
  };
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [key, JSON.stringify(doc)]);

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const list = page.getByTestId("tk-items");
  // The list starts with the current discipline's items (architecture): the lighting points are electrical.
  await expect(list.getByTestId("tk-item")).toHaveCount(1);
  await list.getByRole("checkbox", { name: "بنود القسم الحالي فقط" }).uncheck();
  await expect(list.getByTestId("tk-item")).toHaveCount(2);
  await expect(list.getByTestId("tk-item").filter({ hasText: "نقطة إنارة" }).getByTestId("tk-item-qty")).toHaveText("2 عدد");
  await expect(list.getByTestId("tk-rows")).toContainText("بلاط بورسلان 60×60 سم");

  // The floor's card lists its shape; "zoom to it" brings it into view once it is out of sight.
  const canvas = page.getByTestId("tk-canvas");
  await list.getByTestId("tk-item").filter({ hasText: "بلاط أرضيات" }).getByRole("button").first().click();
  await expect(list.getByTestId("tk-shapes")).toContainText("50 م²");
  const line = page.getByTestId("tk-command");
  for (let i = 0; i < 8; i++) {
    await line.fill("ZI");
    await line.press("Enter");
  }
  const zoomed = Number(await canvas.getAttribute("data-zoom"));
  await list.getByTestId("tk-shapes").getByRole("button", { name: "قرّب عليه" }).click();
  await expect.poll(async () => Number(await canvas.getAttribute("data-zoom"))).toBeLessThan(zoomed);

  // The hand-off reaches the project: one line per row, keyed to the drawing's rows.
  await expect.poll(async () => (await projectLines(page, id)).map((l) => [l.description, l.qty, l.unit]).sort(), { timeout: 10_000 })
    .toEqual([["بلاط بورسلان 60×60 سم", 50, "م²"], ["نقطة إنارة", 2, "عدد"]]);
  expect((await projectLines(page, id)).every((l) => l.srcKey?.startsWith("tk:"))).toBe(true);

  // The ground floor is repeated three times: its floor goes to the bill three times over.
  const mult = list.getByRole("spinbutton", { name: "تكرار فيلا › أرضي" });
  await mult.fill("3");
  await mult.blur();
  await expect.poll(async () => (await projectLines(page, id)).find((l) => l.unit === "م²")?.qty, { timeout: 10_000 }).toBe(150);

  // The bill of quantities shows the lines with their quantities, as lines new from the drawing awaiting review.
  await page.keyboard.press("Control+1");
  const rows = page.locator(".boq-editor tr[data-line]");
  await expect(rows).toHaveCount(2, { timeout: 10_000 });
  const floor = rows.filter({ hasText: "بلاط بورسلان 60×60 سم" });
  await expect(floor.getByRole("cell", { name: "150", exact: true })).toBeVisible();
  await expect(floor).toContainText("جديد من المخطط");
  const points = rows.filter({ hasText: "نقطة إنارة" });
  await expect(points.getByRole("cell", { name: "2", exact: true })).toBeVisible();
  await expect(points.getByRole("textbox", { name: "الرمز" })).toHaveValue("L");
  expect(problems).toEqual([]);
});
