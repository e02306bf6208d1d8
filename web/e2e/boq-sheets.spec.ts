// A client's workbook of three sheets, written by openpyxl, imported into a new project's own bill: the
// bill, the pricing table and the quotation group its lines by source sheet in the workbook's order, each
// sheet's rows in their order under its own sections; the pricing table can show the program's divisions
// instead; a row whose words name no trade waits in the architectural works for the user to place.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";
import type { Project } from "../src/pricing/model";
import { python } from "../src/plans/cad/testFixtures";

let folder = "";
let errors: string[] = [];
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-sheets-"));
  errors = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// The finishes sheet comes first in the workbook, before the structure: by division it would come second.
const WORKBOOK = `
import sys, openpyxl
wb = openpyxl.Workbook()
sheets = [
  ("التشطيبات", [("2", "أعمال الدهان والأرضيات", None, None), ("2.1", "دهان بلاستيك للجدران", "م2", 300), ("2.2", "بلاط بورسلين للأرضيات", "م2", 150)]),
  ("أعمال الهيكل", [("1", "أعمال الخرسانة", None, None), ("1.1", "خرسانة مسلحة للقواعد", "م3", 40), ("1.2", "خرسانة مسلحة للأعمدة", "م3", 18)]),
  ("أعمال عامة", [("3.1", "أعمال متفرقة حسب تعليمات المهندس", "مقطوعية", 1)]),
]
for i, (title, rows) in enumerate(sheets):
    ws = wb.active if i == 0 else wb.create_sheet()
    ws.title = title
    ws.append(["م", "الوصف", "الوحدة", "الكمية"])
    for r in rows:
        ws.append(list(r))
wb.save(sys.argv[1])
`;

const headsOf = (table: Locator) => table.locator("tr.group-head th").evaluateAll((ths) => ths.map((th) => th.firstChild?.textContent?.trim() ?? ""));

test("an imported workbook's lines are grouped by their sheets on the bill, the pricing table and the quotation", async ({ page, baseURL }) => {
  const xlsx = join(folder, "جدول العميل.xlsx");
  execFileSync(python, ["-c", WORKBOOK, xlsx]);
  const id = await newProjectId(page, `جدول بأوراق ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const importer = page.getByTestId("tender-import");
  await testEndpoint(baseURL, "dialogs", [[xlsx]]);
  await importer.getByRole("button", { name: "اختر ملفات" }).click();
  // Five rows, counted as Arabic counts them.
  await expect(importer.getByTestId("tender-notice")).toContainText("قُرئ الجدول: 5 بنود جديدة");
  await expect(importer.getByTestId("tender-notice")).toContainText("أُضيف 5 بنود إلى جدول المشروع.");
  await importer.getByRole("button", { name: "افتح جدول المشروع" }).click();

  // The bill: the sheets in the workbook's order, each with its sections and rows in order; no division arrows.
  const bill = page.locator(".boq-editor table.boq-table");
  await expect(bill.locator("tr[data-line]")).toHaveCount(5);
  expect(await headsOf(bill)).toEqual(["التشطيبات", "أعمال الهيكل", "أعمال عامة"]);
  const descriptions = bill.locator("tr[data-line]").getByRole("textbox", { name: "الوصف" });
  expect(await descriptions.evaluateAll((els) => els.map((e) => (e as HTMLTextAreaElement).value))).toEqual([
    "دهان بلاستيك للجدران", "بلاط بورسلين للأرضيات", "خرسانة مسلحة للقواعد", "خرسانة مسلحة للأعمدة", "أعمال متفرقة حسب تعليمات المهندس",
  ]);
  await expect(bill.locator("tr.tk-head")).toHaveText(["2 أعمال الدهان والأرضيات", "1 أعمال الخرسانة"]);
  await expect(bill.getByRole("button", { name: "قدّم القسم" })).toHaveCount(0);

  // The row no trade names is in the architectural works, with its chooser; the user places it.
  const loose = bill.locator("tr[data-line]").last();
  await loose.getByRole("combobox", { name: "بلا قسم: اختره" }).selectOption({ label: "الموقع العام" });
  await expect.poll(async () => {
    const line = (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines.find((l) => l.description.startsWith("أعمال متفرقة"));
    return [line?.division, line?.noDiv ?? false];
  }).toEqual(["site", false]);
  await expect(loose.getByRole("combobox", { name: "بلا قسم: اختره" })).toHaveCount(0);
  const divisions = (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)!.lines.map((l) => l.division);
  expect(divisions).toEqual(["finishes", "finishes", "structural", "structural", "site"]);

  // The pricing table groups the same way, and by the program's divisions when asked.
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  const prices = page.locator(".price-table");
  await expect(prices.locator("tr[data-line]")).toHaveCount(5);
  expect(await headsOf(prices)).toEqual(["التشطيبات", "أعمال الهيكل", "أعمال عامة"]);
  const order = page.getByTitle("بنود الجدول بترتيب ملف العميل وأقسامه ورموزه، كما يقارن به العروض. وما أضفته بيدك في آخره.");
  await expect(order).toHaveValue("client");
  await order.selectOption({ label: "حسب أقسام البرنامج" });
  await expect.poll(() => headsOf(prices)).toEqual(["الأعمال الإنشائية", "التشطيبات الداخلية والخارجية", "الموقع العام"]);
  await order.selectOption({ label: "بترتيب ملف العميل" });
  await expect.poll(() => headsOf(prices)).toEqual(["التشطيبات", "أعمال الهيكل", "أعمال عامة"]);

  // The quotation's groups are the sheets too.
  await page.locator(".stage-steps").getByRole("button", { name: /^عرض السعر/ }).click();
  const preview = page.locator(".quote-panel > .quote-preview").frameLocator("iframe");
  await expect(preview.locator("tr.group")).toHaveText(["التشطيبات", "أعمال الهيكل", "أعمال عامة"]);
  expect(errors).toEqual([]);
});
