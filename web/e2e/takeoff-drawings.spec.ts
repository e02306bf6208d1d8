// The project's drawings on the take-off page, through the real page and the test host: the open
// workspace switches between them, and the sheets of the project's linked folder go to the analyze
// screen together.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-tkdrawings-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const sheet = (title: string) => makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(`${title} SCALE 1:100`, 600, 40, 10) }]);

test("the open workspace switches to another drawing of the project", async ({ page, baseURL }) => {
  const ground = join(folder, "الأرضي.pdf");
  const first = join(folder, "الأول.pdf");
  writeFileSync(ground, await sheet("GROUND FLOOR PLAN"));
  writeFileSync(first, await sheet("FIRST FLOOR PLAN"));
  await newProject(page, `مخططان ${Date.now()}`);
  await page.keyboard.press("Control+4");
  for (const f of [ground, first]) {
    await testEndpoint(baseURL, "dialogs", [[f]]);
    await page.getByTestId("tk-pick").click();
    await expect(page.getByTestId("tk-workspace").getByTestId("tk-scale")).toHaveText("المقياس 1:100");
    if (f === ground) await page.getByTestId("tk-workspace").getByRole("button", { name: "المخططات" }).click();
  }
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("الأول");
  await ws.getByRole("combobox", { name: "المخطط" }).selectOption({ label: "الأرضي" });
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-drawing-name")).toHaveText("الأرضي");
  await expect(page.getByTestId("tk-workspace").getByRole("combobox", { name: "المخطط" })).toHaveValue(/.+/);
  expect(problems).toEqual([]);
});

test("the sheets of the project's linked folder are sent for analysis together", async ({ page, baseURL }) => {
  writeFileSync(join(folder, "A-101 مسقط.pdf"), await sheet("GROUND FLOOR PLAN"));
  writeFileSync(join(folder, "A-102 مسقط.pdf"), await sheet("FIRST FLOOR PLAN"));
  await newProject(page, `مجلد اللوحات ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const panel = page.getByTestId("tender-import").getByTestId("project-files");
  await testEndpoint(baseURL, "dialogs", [folder]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  await page.keyboard.press("Control+4");
  const sheets = page.getByTestId("tk-folder");
  await expect(sheets.getByRole("listitem")).toHaveCount(2);
  await sheets.getByRole("button", { name: "أرسل كل اللوحات للتحليل" }).click();
  const pages = page.getByTestId("an-pages");
  await expect(pages.locator("tbody tr")).toHaveCount(2, { timeout: 30_000 });
  await expect(pages.getByTestId("an-page-source")).toHaveText(["A-101 مسقط.pdf · صفحة 1", "A-102 مسقط.pdf · صفحة 1"]);
  expect(problems).toEqual([]);
});

test("the open drawing is removed from the project and the next one opens; a listed drawing whose file is gone is picked again, a different file only after asking", async ({ page, baseURL }) => {
  const ground = join(folder, "الأرضي.pdf");
  const first = join(folder, "الأول.pdf");
  const other = join(folder, "السطح.pdf");
  writeFileSync(ground, await sheet("GROUND FLOOR PLAN"));
  writeFileSync(first, await sheet("FIRST FLOOR PLAN"));
  writeFileSync(other, await sheet("ROOF PLAN"));
  await newProject(page, `إزالة ${Date.now()}`);
  await page.keyboard.press("Control+4");
  const ws = page.getByTestId("tk-workspace");
  for (const f of [ground, first]) {
    await testEndpoint(baseURL, "dialogs", [[f]]);
    await page.getByTestId("tk-pick").click();
    await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
    if (f === ground) await ws.getByRole("button", { name: "المخططات" }).click();
  }
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("الأول");
  // Asked as a dangerous step; refused, nothing changes.
  await ws.getByRole("button", { name: "أزل هذا المخطط من المشروع" }).click();
  const ask = page.getByRole("dialog");
  await expect(ask).toContainText("أزل «الأول» من المشروع");
  await ask.getByRole("button", { name: "إلغاء" }).click();
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("الأول");
  await ws.getByRole("button", { name: "أزل هذا المخطط من المشروع" }).click();
  await ask.getByRole("button", { name: "موافق" }).click();
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("الأرضي");
  await ws.getByRole("button", { name: "المخططات" }).click();
  await expect(page.getByTestId("tk-last")).toHaveText("الأرضي");
  await expect(page.getByTestId("tk-drawings").getByRole("listitem")).toHaveCount(0);

  // The file moved away: the user is told, picks another file, and is asked before it opens as new.
  rmSync(ground);
  await testEndpoint(baseURL, "dialogs", [[other]]);
  await page.getByTestId("tk-last").click();
  await expect(ask).toContainText("تعذّرت قراءة ملف «الأرضي» من مكانه. اختره من جديد.");
  await ask.getByRole("contentinfo").getByRole("button").first().click();
  await expect(ask).toContainText("هذا الملف ليس المخطط «الأرضي» الذي حصرت عليه");
  await ask.getByRole("button", { name: "إلغاء" }).click();
  await expect(ws).toHaveCount(0);
  await testEndpoint(baseURL, "dialogs", [[other]]);
  await page.getByTestId("tk-last").click();
  await ask.getByRole("contentinfo").getByRole("button").first().click();
  await expect(ask).toContainText("هذا الملف ليس المخطط «الأرضي»");
  await ask.getByRole("contentinfo").getByRole("button").first().click();
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("السطح");
  expect(problems).toEqual([]);
});
