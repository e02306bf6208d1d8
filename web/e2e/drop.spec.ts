// Files dragged onto the page through Chromium's own drag machinery (as a file manager's drag arrives):
// the take-off page's drop zone takes a drawing, the rest of the page refuses it, and a drag of the
// page's own rows keeps working.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test } from "./fixtures";
import { boqRows, newProject, openPage, typeLine } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-drop-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("a drawing dragged onto the take-off page opens there; dropped on the home page it is refused", async ({ page }) => {
  const pdf = join(folder, "مسقط مسحوب.pdf");
  writeFileSync(pdf, await makePdf([{ content: "1 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("PLAN SCALE 1:100", 950, 40, 10) }]));
  const cdp = await page.context().newCDPSession(page);
  const drop = async (target: Locator) => {
    const box = (await target.boundingBox())!;
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = { items: [], files: [pdf], dragOperationsMask: 1 | 2 | 16 };
    await cdp.send("Input.dispatchDragEvent", { type: "dragEnter", ...at, data });
    await cdp.send("Input.dispatchDragEvent", { type: "dragOver", ...at, data });
    await cdp.send("Input.dispatchDragEvent", { type: "drop", ...at, data });
  };

  // Outside a drop zone nothing opens and the page stays.
  await page.evaluate(() => {
    window.addEventListener("drop", () => ((window as unknown as { __drops: number }).__drops = ((window as unknown as { __drops?: number }).__drops ?? 0) + 1), true);
  });
  await drop(page.locator(".page"));
  expect(page.url()).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/$/);
  expect(await page.evaluate(() => (window as unknown as { __drops?: number }).__drops ?? 0)).toBe(0);

  await newProject(page, `سحب ${Date.now()}`);
  await page.keyboard.press("Control+4");
  const zone = page.locator(".tk-drop");
  await expect(zone).toBeVisible();
  await drop(zone);
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  expect(problems).toEqual([]);
});

test("a bill line dragged onto another row moves there", async ({ page }) => {
  await newProject(page, `ترتيب ${Date.now()}`);
  await typeLine(page, "بند أول", "م²", "1");
  await typeLine(page, "بند ثان", "م²", "2");
  const rows = boqRows(page);
  await expect(rows).toHaveCount(2);
  await rows.nth(1).dragTo(rows.nth(0));
  await expect(rows.nth(0).getByRole("textbox", { name: "الوصف" })).toHaveValue("بند ثان");
  expect(problems).toEqual([]);
});

