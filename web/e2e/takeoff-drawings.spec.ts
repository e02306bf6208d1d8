// The project's drawings on the take-off page, through the real page and the test host: the open
// workspace switches between them, and the sheets of the project's linked folder go to the analyze
// screen together.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, newProjectId, openPage } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-tkdrawings-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const sheet = (title: string) => makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(`${title} SCALE 1:100`, 600, 40, 10) }]);

/** Opens each drawing on the take-off page in turn (back to the list between them); the last stays open. */
async function openInTurn(page: import("@playwright/test").Page, baseURL: string | undefined, files: readonly string[]) {
  const ws = page.getByTestId("tk-workspace");
  for (const [i, f] of files.entries()) {
    await testEndpoint(baseURL, "dialogs", [[f]]);
    await page.getByTestId("tk-pick").click();
    await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
    if (i < files.length - 1) await ws.getByRole("button", { name: "المخططات" }).click();
  }
  return ws;
}

test("the open workspace switches to another drawing of the project", async ({ page, baseURL }) => {
  const ground = join(folder, "الأرضي.pdf");
  const first = join(folder, "الأول.pdf");
  writeFileSync(ground, await sheet("GROUND FLOOR PLAN"));
  writeFileSync(first, await sheet("FIRST FLOOR PLAN"));
  await newProject(page, `مخططان ${Date.now()}`);
  await page.keyboard.press("Control+4");
  const ws = await openInTurn(page, baseURL, [ground, first]);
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
  const ws = await openInTurn(page, baseURL, [ground, first]);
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

test("a code defined otherwise in another drawing is reported and unified; a colour given to D1 recolours every D1 here and in the project's other drawing", async ({ page, baseURL }) => {
  const ground = join(folder, "الأرضي.pdf");
  const first = join(folder, "الأول.pdf");
  writeFileSync(ground, await sheet("GROUND FLOOR PLAN"));
  writeFileSync(first, await sheet("FIRST FLOOR PLAN"));
  const id = await newProjectId(page, `رموز ${Date.now()}`);
  const keyOf = async (f: string) => takeoffKey(id, await fileKey(readFileSync(f)));
  const [groundKey, firstKey] = [await keyOf(ground), await keyOf(first)];
  const door = (mid: string, name: string, code: string, color: string, x: number) =>
    ({ id: mid, name, code, color, desc: "باب خشب", kind: "count", hits: [{ page: 1, cx: x, cy: 300, box: [x - 5, 295, x + 5, 305] }] });
  const save = (key: string, meas: unknown[]) => page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [key, JSON.stringify({ v: 1, saved_at: 1, scales: { 1: 100 }, meas })]);
  await save(firstKey, [door("b1", "باب الأول", "d1 ", "#2563eb", 300)]);
  await save(groundKey, [door("a1", "باب", "D1", "#d97706", 200), door("a2", "باب مكتب", "D1", "#d97706", 400)]);
  const colours = async (key: string) => {
    const text = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), key);
    return (JSON.parse(String(text)) as { meas: { color: string }[] }).meas.map((m) => m.color);
  };

  await page.keyboard.press("Control+4");
  const ws = await openInTurn(page, baseURL, [first, ground]);
  // Opened beside a drawing whose D1 is blue, the two orange doors are reported.
  await expect(ws.locator(".tk-notice").filter({ hasText: "رمزها معرّف بغير هذا في مخططات أخرى من المشروع" })).toBeVisible();
  const list = page.getByTestId("tk-items");
  await list.getByRole("button", { name: "توحيد الرموز في المشروع…" }).click();
  const unify = page.getByTestId("tk-unify");
  const variants = unify.getByRole("radio");
  await expect(variants).toHaveCount(2);
  // Most frequent first: the orange of this drawing's two doors, then the other drawing's blue.
  await expect(unify.locator("label").first()).toContainText("بندان في هذا المخطط");
  await variants.nth(1).check();
  await unify.getByRole("button", { name: "طبّق" }).click();
  await expect(ws.locator(".tk-notice").filter({ hasText: /^وُحّد/ })).toBeVisible();
  await expect.poll(() => colours(groundKey), { timeout: 10_000 }).toEqual(["#2563eb", "#2563eb"]);
  expect(await colours(firstKey)).toEqual(["#2563eb"]);

  // A colour given to one door passes to the other here and, through the store, to the other drawing.
  await list.getByTestId("tk-item").filter({ hasText: "باب مكتب" }).locator(".tk-item-name").click();
  await page.getByTestId("tk-card").getByRole("button", { name: "#16a34a" }).click();
  await expect.poll(() => colours(groundKey), { timeout: 10_000 }).toEqual(["#16a34a", "#16a34a"]);
  await expect.poll(() => colours(firstKey), { timeout: 10_000 }).toEqual(["#16a34a"]);
  expect(problems).toEqual([]);
});
