// The project's files page: a client's bill picked there opens its analysis as a bill, counted by its
// items only (not its section headings or its total row); a single drawing asks how to take it off; the
// drawing worked on last leads the list and continues the take-off, and a revised drawing is marked.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, newProjectId, openPage } from "./helpers";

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

test("the drawing worked on last leads the files page and continues its take-off, and a revised drawing is marked", async ({ page, baseURL }) => {
  const sheet = (extra: string) => makePdf([{ content: `2 w 100 100 m 900 100 l 900 700 l 100 700 l h S ${extra}` + text("PLAN SCALE 1:50", 700, 40) }]);
  const plan = join(folder, "مسقط.pdf");
  const front = join(folder, "واجهة.pdf");
  writeFileSync(plan, await sheet(""));
  writeFileSync(front, await sheet("300 100 m 300 700 l S"));
  const id = await newProjectId(page, `ملفات وحصر ${Date.now()}`);
  // Earlier work on the plan's first version, so that its re-saved file counts as a revision.
  const before = await fileKey(readFileSync(plan));
  const doc = JSON.stringify({ v: 1, meas: [{ id: "m1", name: "جدار", kind: "length" }], saved_at: 1 });
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [takeoffKey(id, before), doc]);

  await page.keyboard.press("Control+4");
  const ws = page.getByTestId("tk-workspace");
  for (const f of [plan, front]) {
    await testEndpoint(baseURL, "dialogs", [[f]]);
    await page.getByTestId("tk-pick").click();
    await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:50");
    await ws.getByRole("button", { name: "المخططات" }).click();
  }
  writeFileSync(plan, await sheet("500 100 m 500 700 l S"));
  await testEndpoint(baseURL, "dialogs", [[plan]]);
  await page.getByTestId("tk-pick").click();
  await page.getByRole("dialog").getByRole("button", { name: "نعم، نسخة معدّلة" }).click();
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط");

  await page.keyboard.press("Control+1");
  await page.getByRole("button", { name: "ملفات المشروع" }).click();
  const hub = page.getByTestId("project-hub");
  await expect(hub.getByRole("heading", { name: "المخططات (2)" })).toBeVisible();
  const listed = hub.getByTestId("hub-drawings").getByRole("listitem");
  await expect(listed.nth(0)).toContainText("تابع الحصر على: مسقط");
  await expect(listed.nth(0)).toContainText("معدّلة");
  await expect(listed.nth(0).locator("img")).toHaveAttribute("src", /^data:image\//);
  await expect(listed.nth(1)).toHaveText("واجهة");

  await listed.nth(0).getByRole("button", { name: "تابع الحصر على: مسقط" }).click();
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-drawing-name")).toHaveText("مسقط");
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-scale")).toHaveText("المقياس 1:50");
  expect(problems).toEqual([]);
});
