// A client's workbook whose item numbers are numbers shown through a number format (1.10 kept as 1.1):
// read into the project's bill on the import screen, each line keeps the number the client sees.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";
import { python } from "../src/boq/fixtures/generated";

const BILL = String.raw`
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "البنود"
ws.append(["م", "الوصف", "الوحدة", "الكمية"])
ws.append([1, "الأعمال الخرسانية"])
for code, text, unit, qty in [(1.1, "خرسانة مسلحة للقواعد", "م3", 45), (1.2, "خرسانة مسلحة للأعمدة", "م3", 12.5), (1.3, "خرسانة نظافة", "م3", 8)]:
  ws.append([code, text, unit, qty])
  ws.cell(ws.max_row, 1).number_format = "0.00"
wb.save(sys.argv[1])
`;

let problems: string[] = [];
let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-shown-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("item numbers read as the workbook shows them", async ({ page, baseURL }) => {
  const id = await newProjectId(page, `أرقام معروضة ${Date.now()}`);
  const bill = join(folder, "جدول الكميات.xlsx");
  execFileSync(python(), ["-c", BILL, bill]);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  const importer = page.getByTestId("tender-import");
  await importer.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(importer.getByTestId("tender-notice")).toContainText("أُضيف 3 بنود إلى جدول المشروع.");
  let lines: { code: string; description: string }[] = [];
  await expect.poll(async () => (lines = (await storedDb<{ projects: { id: string; lines: typeof lines }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? []).length).toBe(3);
  expect(lines.map((l) => [l.code, l.description])).toEqual([["1.10", "خرسانة مسلحة للقواعد"], ["1.20", "خرسانة مسلحة للأعمدة"], ["1.30", "خرسانة نظافة"]]);
  expect(problems).toEqual([]);
});
