// Drawings for packages through the real page and the native export writer: the linked folder's drawings
// classified by their codes and names, one that needs a look confirmed and added by hand to a trade, and
// the export copying each trade's drawings beside its request, listed in the reconciliation workbook.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { CONCRETE_AND_CABLES } from "../src/tender/testing/sampleBill";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, newProject } from "./helpers";
import { exportRequests, readBook } from "./tenderSteps";

const run = eachTestWithFolder("brs-e2e-tender-drawings-");

// Each sheet of the reconciliation workbook, and the cells of the one about drawings.
const READ = [
  "import sys,openpyxl",
  "wb=openpyxl.load_workbook(sys.argv[1])",
  "print('|'.join(wb.sheetnames))",
  "ws=next((w for w in wb.worksheets if 'مخطط' in w.title), None)",
  "print('|'.join(str(c) for r in ws.iter_rows(values_only=True) for c in r if c is not None) if ws else '')",
].join("\n");

test("the linked folder's drawings go to the trades that need them, with one confirmed and added by hand", async ({ page, baseURL }) => {
  const folder = run.folder;
  writeFileSync(join(folder, "جدول الكميات.csv"), CONCRETE_AND_CABLES.join("\n"));
  const sheet = await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("PLAN", 600, 40, 10) }]);
  for (const name of ["S-101 مخطط القواعد.pdf", "E-201 مخطط الإنارة.pdf", "لوحة متفرقة.pdf"]) writeFileSync(join(folder, name), sheet);
  // An empty drawing is planned like the others but has nothing to copy.
  writeFileSync(join(folder, "E-202 مخطط المقابس.pdf"), "");

  await newProject(page, `مخططات الحزم ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const importer = page.getByTestId("tender-import");
  const panel = importer.getByTestId("project-files");
  await testEndpoint(baseURL, "dialogs", [folder]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  await expect(panel.getByTestId("folder-counts")).toContainText("جدول كميات: 1");
  await importer.getByTestId("linked-tender").getByRole("button", { name: "وزّعه على المقاولين" }).click();

  const split = page.getByTestId("tender-split");
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await split.getByRole("button", { name: "المخططات (4)" }).click();
  const drawings = split.getByTestId("drawings-panel");
  const row = (name: string) => drawings.getByTestId("drawing-row").filter({ hasText: name });
  // At first only what needs a look is listed; then every drawing.
  await expect(drawings.getByTestId("drawing-row")).toHaveCount(1);
  await drawings.getByRole("checkbox", { name: "ما يحتاج نظرة فقط" }).uncheck();
  await expect(drawings.getByTestId("drawing-row")).toHaveCount(4);
  await expect(row("S-101 مخطط القواعد").getByTestId("level-chip")).toContainText("مؤكدة");
  // The sheet without a code or a telling word needs a look; confirming it keeps it the user's.
  const loose = row("لوحة متفرقة");
  await expect(loose.getByTestId("level-chip")).toContainText("تحتاج نظرة");
  await loose.getByRole("button", { name: "أكّد" }).click();
  await expect(loose.getByTestId("level-chip")).toContainText("✓");
  await loose.getByRole("checkbox", { name: /الخرسانة: لوحة متفرقة/ }).check();

  const { out, files } = await exportRequests(split, baseURL, folder);
  const concrete = files.filter((f) => /\/\d\d-[^/]*الخرسانة[^/]*\//.test(f));
  const electrical = files.filter((f) => /\/\d\d-[^/]*الكهربائية[^/]*\//.test(f));
  expect(concrete.filter((f) => f.endsWith(".pdf")).map((f) => f.split("/").pop()).sort()).toEqual(["S-101 مخطط القواعد.pdf", "لوحة متفرقة.pdf"]);
  expect(electrical.filter((f) => f.endsWith(".pdf")).map((f) => f.split("/").pop())).toEqual(["E-201 مخطط الإنارة.pdf"]);
  const [sheets, listed] = readBook(READ, join(out, files.find((f) => f.endsWith("/00-المطابقة.xlsx"))!));
  expect(sheets).toContain("مخطط");
  expect(listed).toContain("S-101 مخطط القواعد");
  expect(listed).toContain("E-201 مخطط الإنارة");
  expect(listed).not.toContain("E-202");
  await expect(split.getByTestId("split-result")).toContainText("لم تُكتب هذه الملفات لأنها فارغة: E-202 مخطط المقابس.pdf");
  expect(run.problems).toEqual([]);
});
