// A client's PDF bill with a picture beside most rows, read into a project's own bill on the import
// screen: each picture lands on its row's line, the row without one gets none, and the company logo
// printed on every page is nobody's picture.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";
import { billWithPictures, PICTURE_ROWS } from "../src/boq/testing/pictureBill";

interface Line { description: string; img?: string }

let problems: string[] = [];
let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-pdfpics-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("a PDF bill's pictures land on their rows' lines in the project's bill", async ({ page, baseURL }) => {
  const id = await newProjectId(page, `جدول مصور ${Date.now()}`);
  const bill = join(folder, "Plumbing schedule.pdf");
  writeFileSync(bill, await billWithPictures());
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  const importer = page.getByTestId("tender-import");
  await importer.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(importer.getByTestId("tender-notice")).toContainText("أُضيف 6 بنود إلى جدول المشروع.");
  let lines: Line[] = [];
  await expect.poll(async () => (lines = (await storedDb<{ projects: { id: string; lines: Line[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? []).length).toBe(6);
  expect(lines.map((l) => [l.description, /^data:image\/jpeg;base64,/.test(l.img ?? "")])).toEqual(PICTURE_ROWS.map(([, text], i) => [text, i !== 5]));
  // Every row has its own picture, not the logo's.
  expect(new Set(lines.slice(0, 5).map((l) => l.img)).size).toBe(5);
  expect(problems).toEqual([]);
});
