// The tender of a project's linked folder through the real page and the test host: a folder holding the
// client's bill is linked on the import screen, the tender is distributed and a row reviewed, then a newer
// version of the bill lands in the folder and the tender is updated from it, the decision carried over.
import { mkdirSync, mkdtempSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";
import { reviewTheUnplacedRow } from "./tenderSteps";

const head = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,خرسانة مسلحة للأعمدة,م3,12.5"];
const tail = ["2,أعمال الكهرباء,,", "2.1,توريد وتمديد كابلات كهربائية,م.ط,300", "3,أعمال متنوعة,,"];
const FIRST = [...head, ...tail, "3.1,بند غامض,عدد,4"].join("\n");
// The client's second version: a row added, a quantity changed.
const SECOND = [...head, "1.3,خرسانة مسلحة للسقف,م3,30", ...tail, "3.1,بند غامض,عدد,6"].join("\n");

let problems: string[] = [];
let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-folder-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("a linked folder's bill is distributed, and its newer version updates the tender keeping the user's trade", async ({ page, baseURL }) => {
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(`مناقصة المجلد ${Date.now()}`);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();

  writeFileSync(join(folder, "جدول الكميات.csv"), FIRST);
  writeFileSync(join(folder, "موقع.jpg"), "not a picture");
  const importer = page.getByTestId("tender-import");
  const panel = importer.getByTestId("project-files");
  await expect(panel).toContainText("لم يُربط مجلد بهذا المشروع");
  await testEndpoint(baseURL, "dialogs", [folder]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  await expect(panel.getByTestId("folder-counts")).toHaveText(/جدول كميات: 1\s*صور: 1/);

  const linked = importer.getByTestId("linked-tender");
  await linked.getByRole("button", { name: "وزّعه على المقاولين" }).click();

  // The row nobody could place is given a trade by the user.
  const split = page.getByTestId("tender-split");
  await reviewTheUnplacedRow(split);
  await page.getByRole("button", { name: "رجوع" }).click();

  // The client's newer version arrives in the folder; the folder is looked at again and the tender updated.
  writeFileSync(join(folder, "جدول الكميات rev2.csv"), SECOND);
  await expect(linked).toContainText(/التوزيع جارٍ: 4 /);
  await panel.getByRole("button", { name: "اقرأ من جديد" }).click();
  await expect(panel.getByTestId("folder-counts")).toHaveText(/جدول كميات: 2/);
  await expect(linked).toContainText("أُخذ أحدث نسخة من الجدول: «جدول الكميات rev2.csv».");
  // The distribution says that the folder changed since it was built, until it is updated.
  await expect(linked.getByTestId("folder-changed")).toBeVisible();
  await linked.getByRole("button", { name: "حدّث من المجلد" }).click();
  await expect(linked.getByRole("status")).toHaveText(/^حُدّث التوزيع: 4 \S+ بقراراته، و1 \S+، و0 خرج\.$/);
  await expect(linked).toContainText(/التوزيع جارٍ: 5 /);
  await expect(linked.getByTestId("folder-changed")).toHaveCount(0);

  // On the split screen the reviewed row still carries the user's trade; nothing needs the user.
  await linked.getByRole("button", { name: "تابع التوزيع" }).click();
  await expect(split.getByRole("status").first()).toHaveText("كل البنود لها حرفة");
  const elec = split.getByTestId("split-trade").filter({ hasText: "الأعمال الكهربائية" });
  await elec.getByRole("button", { name: /اعرض البنود/ }).click();
  await expect(elec.locator(".split-rows li").filter({ hasText: "بند غامض" })).toContainText("يدوي");
  await expect(split.getByTestId("split-trade").filter({ hasText: "بلا حرفة" })).toHaveCount(0);

  expect(problems).toEqual([]);
});

// Another building's bill, sharing nothing with the main one.
const ANNEX = ["م,الوصف,الوحدة,الكمية", "1,أعمال الملحق,,", "1.1,بلاط سيراميك للملحق,م2,80", "1.2,دهان جدران الملحق,م2,150"].join("\n");
// A bill sharing one of its three items with the main one: neither a version of it nor a part of its own.
const EXTRA = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,عزل مائي للسطح,م2,200", "1.3,أبواب خشبية داخلية,عدد,12"].join("\n");

test("the newest version of each bill is taken beside the other parts, and files that half overlap are chosen by the user", async ({ page, baseURL }) => {
  await newProject(page, `أجزاء المجلد ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  writeFileSync(join(folder, "جدول الكميات rev2.csv"), FIRST);
  writeFileSync(join(folder, "جدول الكميات rev3.csv"), SECOND);
  writeFileSync(join(folder, "جدول كميات الملحق.csv"), ANNEX);
  const importer = page.getByTestId("tender-import");
  const panel = importer.getByTestId("project-files");
  await testEndpoint(baseURL, "dialogs", [folder]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  const linked = importer.getByTestId("linked-tender");
  await expect(linked).toContainText(/وأُخذ الأحدث من كل جدول له نسخ\./);

  // A file that shares some items stops the reading with a question; the user's choice is taken.
  writeFileSync(join(folder, "جدول كميات إضافي.csv"), EXTRA);
  await panel.getByRole("button", { name: "اقرأ من جديد" }).click();
  await expect(linked).toContainText("الملفات تتشارك بعض البنود: هل هي نسخ من جدول واحد أم أجزاء؟ اختر ما نأخذ.");
  await expect(linked.getByRole("button", { name: "وزّعه على المقاولين" })).toHaveCount(0);
  await linked.getByRole("checkbox", { name: "جدول الكميات rev3.csv" }).check();
  await linked.getByRole("checkbox", { name: "جدول كميات الملحق.csv" }).check();
  await linked.getByRole("button", { name: "خذ المحدد" }).click();
  await expect(linked).not.toContainText("اختر ما نأخذ");
  await linked.getByRole("button", { name: "وزّعه على المقاولين" }).click();

  // The split holds the third version's five items and the annex's two, nothing of the extra file.
  const split = page.getByTestId("tender-split");
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByRole("row", { name: /^الجدول الأصلي 7 / })).toBeVisible();
  expect(problems).toEqual([]);
});

test("a linked folder that was moved away shows its error with the ways back: look again once it returns, or link it where it is now", async ({ page, baseURL }) => {
  await newProject(page, `مجلد منقول ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const docs = join(folder, "وثائق العميل");
  const moved = join(folder, "وثائق منقولة");
  mkdirSync(docs);
  writeFileSync(join(docs, "جدول الكميات.csv"), FIRST);
  const panel = page.getByTestId("tender-import").getByTestId("project-files");
  await testEndpoint(baseURL, "dialogs", [docs]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  await expect(panel.getByTestId("folder-counts")).toHaveText(/جدول كميات: 1/);

  // The folder is moved (or not yet synced): looking again tells so, and offers to link or look again.
  renameSync(docs, moved);
  await panel.getByRole("button", { name: "اقرأ من جديد" }).click();
  await expect(panel.getByRole("alert")).toHaveText("لم يُعثر على مجلد المشروع: ربما نُقل أو حُذف أو لم يُزامن بعد. اربطه من جديد.");
  await expect(panel.getByTestId("folder-counts")).toHaveCount(0);

  // Back in its place, looking again finds it.
  renameSync(moved, docs);
  await panel.getByRole("button", { name: "اقرأ من جديد" }).click();
  await expect(panel.getByTestId("folder-counts")).toHaveText(/جدول كميات: 1/);
  await expect(panel.getByRole("alert")).toHaveCount(0);

  // Moved again, and linked where it now is, with a second bill that arrived meanwhile.
  renameSync(docs, moved);
  writeFileSync(join(moved, "جدول كميات الملحق.csv"), ANNEX);
  await panel.getByRole("button", { name: "اقرأ من جديد" }).click();
  await expect(panel.getByRole("alert")).toBeVisible();
  await testEndpoint(baseURL, "dialogs", [moved]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  await expect(panel.getByTestId("folder-counts")).toHaveText(/جدول كميات: 2/);
  await expect(panel).toContainText("وثائق منقولة");
  expect(problems).toEqual([]);
});

test("a newer version that cannot be read stops the reading with a question, and the user's pick of the older one is taken", async ({ page, baseURL }) => {
  await newProject(page, `نسخة لم تُقرأ ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  writeFileSync(join(folder, "جدول الكميات rev2.csv"), FIRST);
  // The client's third version arrived broken (a half-synced download).
  writeFileSync(join(folder, "جدول الكميات rev3.xlsx"), "PK not a workbook");
  const importer = page.getByTestId("tender-import");
  const panel = importer.getByTestId("project-files");
  await testEndpoint(baseURL, "dialogs", [folder]);
  await panel.getByRole("button", { name: "اربط مجلد المشروع" }).click();
  const linked = importer.getByTestId("linked-tender");
  await expect(linked).toContainText("ملف يبدو أحدث لم يُقرأ، فلم نأخذ غيره وحده. ماذا نأخذ؟");
  await expect(linked).toContainText("جدول الكميات rev3.xlsx");
  await expect(linked.getByRole("button", { name: "وزّعه على المقاولين" })).toHaveCount(0);

  await linked.getByRole("checkbox", { name: "جدول الكميات rev2.csv" }).check();
  await linked.getByRole("button", { name: "خذ المحدد" }).click();
  await expect(linked).not.toContainText("ماذا نأخذ؟");
  await linked.getByRole("button", { name: "وزّعه على المقاولين" }).click();
  const split = page.getByTestId("tender-split");
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByRole("row", { name: /^الجدول الأصلي 4 / })).toBeVisible();
  expect(problems).toEqual([]);
});
