// The project's files page: a client's bill picked there opens its analysis as a bill, counted by its
// items only (not its section headings or its total row); a single drawing asks how to take it off.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";

let problems: string[] = [];
let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-hub-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const BILL = [
  "م,الوصف,الوحدة,الكمية,الإجمالي",
  "1,أعمال الحفر والردم,,,",
  "1.1,حفر أساسات,م3,120,3600",
  "1.2,ردم وتسوية,م3,80,1600",
  "2,أعمال الخرسانة,,,",
  "2.1,خرسانة مسلحة للقواعد,م3,40,48000",
  "2.2,خرسانة مسلحة للأعمدة,م3,12.5,15000",
  "2.3,خرسانة مسلحة للسقف,م3,60,72000",
  ",المجموع,,,140200",
].join("\n");

test("a bill added on the project's files page opens its analysis with its items counted, and a drawing asks how to take it off", async ({ page, baseURL }) => {
  await newProject(page, `ملفات الاختبار ${Date.now()}`);
  await page.getByRole("button", { name: "ملفات المشروع" }).click();
  const hub = page.getByTestId("project-hub");
  await expect(hub.getByText("أفلت الملفات هنا: جدول كميات أو مخطط أو IFC")).toBeVisible();

  const bill = join(folder, "جدول كميات الفيلا.csv");
  writeFileSync(bill, BILL);
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await hub.getByRole("button", { name: "أضف ملفاً" }).click();
  // Five items: the two section headings and the total row are not items.
  await expect(page.getByTestId("an-boq")).toContainText(/في الجدول 5 \S+\./);

  await page.getByRole("button", { name: "رجوع" }).click();
  await expect(hub.getByTestId("hub-bills")).toContainText("جدول كميات الفيلا.csv");
  const drawing = join(folder, "مخطط الدور الأرضي.png");
  writeFileSync(drawing, Buffer.from("89504e470d0a1a0a", "hex"));
  await testEndpoint(baseURL, "dialogs", [[drawing]]);
  await hub.getByRole("button", { name: "أضف ملفاً" }).click();
  await expect(hub.getByTestId("hub-ask")).toContainText("«مخطط الدور الأرضي.png»: كيف تحصره؟");
  await expect(hub.getByRole("heading", { name: "المخططات (1)" })).toBeVisible();
  expect(problems).toEqual([]);
});
