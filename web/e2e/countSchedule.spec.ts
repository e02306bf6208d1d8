// Counting similar symbols on a sheet that carries a door schedule: the symbols drawn in the schedule's rows are
// left out, so the doors on the plan are counted by their tags alone.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { boxSymbol, newProject, openPage } from "./helpers";

const SYMBOL = "0 0 m 20 0 l S 0 0 m 0 20 l S 0 20 m 6 19 l 12 16 l 17 11 l 20 0 l S 18 2 m 22 2 l S";
const at = (x: number, y: number) => `q 1 0 0 1 ${x} ${y} cm 0.5 w ${SYMBOL} Q\n`;
const W = 1190, H = 842;

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-schedule-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test.use({ viewport: { width: 1600, height: 1000 } });

test("the door symbols drawn in a door schedule are not counted as doors of the plan", async ({ page, baseURL }) => {
  const plan = [at(100, 600), text("D1", 104, 585, 6), at(300, 600), text("D1", 304, 585, 6), at(500, 600), text("D1", 504, 585, 6)];
  // the schedule: a column of tags, each row with the door drawn and its size
  const schedule = [1, 2, 3, 4].flatMap((k) => {
    const y = 400 - 30 * k;
    return [text(`D${k}`, 800, y, 7), at(840, y - 4), text(`${800 + 100 * k}x2100`, 880, y, 7)];
  });
  const content = [...plan, ...schedule, "2 w 50 50 m 1100 50 l S 1100 50 m 1100 800 l S\n", text("GROUND FLOOR PLAN SCALE 1:50", 700, 80, 12)].join("");
  const pdf = join(folder, "doors-schedule.pdf");
  writeFileSync(pdf, await makePdf([{ content }]));

  await newProject(page, `جدول الأبواب ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const { panel } = await boxSymbol(page, ws, W, H, [95, 625], [127, 595]);

  const notice = panel.getByTestId("tk-count-notice");
  // the three doors of the plan, all tagged D1: one item of three, none from the schedule's rows
  await expect(notice).toContainText("وُجد 3 مواضع", { timeout: 20_000 });
  await expect(notice).not.toContainText("D2");
  await expect(ws.getByTestId("tk-count-marks").locator("g")).toHaveCount(3);
  expect(problems).toEqual([]);
});
