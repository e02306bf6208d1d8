// A client's bilingual bill through the real page, the test host and the native side: a project made on
// the home screen, its bill import opened from the start panel, the generator's workbook picked in the
// scripted dialog and read, and the tender the native take-off store keeps read back: every row with its
// sheet, unit, quantity and trade. A second read of the same file keeps the rows and their trades.
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows, openFromPalette, openPage, storedDb } from "./helpers";
// Node-only: runs the committed generator (python3-openpyxl) once per version, paths from its own location.
import { fixturesDir } from "../src/boq/fixtures/generated";
import { takeoffKey } from "../src/takeoff/keys";

// TENDER_KEY_PART of src/tender/store.ts, which the spec cannot import (it pulls in the page's dictionaries).
const TENDER_KEY_PART = "brisotane-tender";

let problems: string[] = [];
let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-boq-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface StoredRow { id: string; sheet: string; row?: number; code: string; text: string; unit: string; qty: unknown; kind: string }
interface StoredTender { v: string; sources: { name: string; rows: number; hiddenSheets: string[] }[]; rows: StoredRow[]; assign: Record<string, { trade: string | null; src: string }> }

/** The project's id once the company store has saved it (saves are debounced). */
async function projectId(page: Page, name: string): Promise<string> {
  let id = "";
  await expect.poll(async () => {
    const db = JSON.parse((await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {}))) as string) as { projects: { id: string; name: string }[] };
    id = db.projects.find((x) => x.name === name)?.id ?? "";
    return id;
  }, { message: `project ${name} in the store` }).not.toBe("");
  return id;
}

interface StoredLine { description: string; origin?: { file?: string; sheet?: string; row?: number } }
async function projectLines(page: Page, id: string): Promise<StoredLine[]> {
  let lines: StoredLine[] = [];
  await expect.poll(async () => {
    const db = await storedDb<{ projects: { id: string; lines: StoredLine[] }[] }>(page);
    lines = db.projects.find((p) => p.id === id)?.lines ?? [];
    return lines.length;
  }).toBeGreaterThan(0);
  return lines;
}

/** The stored tenders that came from the named file, through the native take-off store. */
async function tendersOf(page: Page, file: string): Promise<StoredTender[]> {
  const docs = await page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const keys = (await ipc.invoke("takeoff_list", {})) as string[];
    return Promise.all(keys.map(async (key) => (await ipc.invoke("takeoff_load", { key })) as string | null));
  });
  return docs
    .map((json) => { try { return json ? (JSON.parse(json) as StoredTender) : null; } catch { return null; } })
    .filter((d): d is StoredTender => !!d && typeof d.v === "string" && d.v.startsWith("tender") && Array.isArray(d.sources) && d.sources.some((s) => s.name === file));
}

// The generator's bill (make_fixtures.py, bill_workbook): its visible sheets' rows, and the trade each
// description names. The hidden sheets are not read.
const EXPECTED: [sheet: string, code: string, text: string, unit: string, qty: number, trade: string][] = [
  ["الكميات", "1.1", "حفر الأساسات في أي نوع من التربة", "م3", 120, "earth"],
  ["الكميات", "1.2", "ردم بالتربة المختارة مع الدك", "م3", 80.5, "earth"],
  ["الكميات", "2.1", "خرسانة مسلحة للقواعد", "م3", 45, "conc"],
  ["الكميات", "2.2", "بلوك أسمنتي مفرغ سماكة 20 سم", "م2", 300, "mason"],
  ["الكميات", "3.1", "دهان بلاستيك للجدران الداخلية", "م2", 0.3, "paint"],
  ["الكميات", "3.2", "مواسير بي في سي قطر 4\" للصرف", "م.ط", 12500, "plumb"],
  ["كميتان", "", "خرسانة عادية تحت القواعد", "م3", 40, "conc"],
  ["كميتان", "", "عزل مائي للقواعد بالبيتومين", "م2", 300, "wpf"],
  ["كميتان", "", "بلاط بورسلين للأرضيات", "م2", 1200, "tile"],
  ["كميتان", "", "سباكة حمام كاملة", "عدد", 30, "plumb"],
  ["فئات", "", "لياسة داخلية للجدران", "م2", 500, "plast"],
  ["فئات", "", "تبليط سيراميك للحمامات", "م2", 90, "tile"],
  ["فئات", "", "أبواب خشبية داخلية", "عدد", 12, "join"],
  ["بدون عناوين", "1.1", "أعمال الحفر لجميع المناسيب", "م²", 100, "earth"],
  ["بدون عناوين", "1.2", "أعمال الردم والدك على طبقات", "م²", 80, "earth"],
  ["بدون عناوين", "1.3", "توريد وصب خرسانة نظافة", "م³", 12.5, "conc"],
  ["بدون عناوين", "1.4", "عزل حراري للأسطح بالبوليسترين", "م²", 250, "wpf"],
];

const rowsOf = (t: StoredTender) =>
  t.rows.filter((r) => r.kind === "item").map((r) => [r.sheet, r.code, r.text, r.unit, Number(r.qty), t.assign[r.id]?.trade ?? null]);

test("a client's bilingual workbook picked on the tender import screen is read row by row and every row is stored with its quantity and trade", async ({ page, baseURL }) => {
  const name = `مناقصة الاختبار ${Date.now()}`;
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(name);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.locator(".start-panel")).toBeVisible();
  const id = await projectId(page, name);

  // The start panel's "import the client's bill" opens the BOQ import of this project.
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const screen = page.getByTestId("tender-import");
  await expect(screen.getByRole("heading", { name: "استيراد جدول كميات" })).toBeVisible();

  // The bill as the client sent it, under an Arabic name with spaces, chosen in the scripted dialog.
  const fileName = "جدول كميات فيلا العميل.xlsx";
  const bill = join(folder, fileName);
  copyFileSync(join(fixturesDir(), "bill.xlsx"), bill);
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await screen.getByRole("button", { name: "اختر ملفات" }).click();

  await expect(screen.getByTestId("tender-notice")).toContainText(`قُرئ الجدول: ${EXPECTED.length} بنداً جديداً`);
  await expect(screen).toContainText(`${EXPECTED.length} بنداً في المناقصة`);
  // The hidden sheets are named, not read.
  await expect(screen.locator(".warning", { hasText: "أوراق مخفية لم تُقرأ: مخفية، مخفية جدا" })).toBeVisible();

  // The tender in the native take-off store: the rows in order with their quantities and trades.
  await expect.poll(async () => (await tendersOf(page, fileName)).length).toBe(1);
  const [tender] = await tendersOf(page, fileName);
  // It is this project's tender, under the project's own key.
  const own = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), takeoffKey(id, TENDER_KEY_PART));
  expect(JSON.parse(own as string)).toEqual(tender);
  expect(tender.sources).toEqual([expect.objectContaining({ name: fileName, rows: EXPECTED.length, hiddenSheets: ["مخفية", "مخفية جدا"] })]);
  const got = rowsOf(tender);
  expect(got.map((r) => r.slice(0, 4))).toEqual(EXPECTED.map((r) => r.slice(0, 4)));
  got.forEach((r, i) => expect(r[4] as number, `${r[2]} quantity`).toBeCloseTo(EXPECTED[i][4], 9));
  expect(got.map((r) => [r[2], r[5]])).toEqual(EXPECTED.map((r) => [r[2], r[5]]));
  // Every stored assignment is the rule's, until the user marks one.
  expect(new Set(tender.rows.map((r) => tender.assign[r.id]?.src))).toEqual(new Set(["rule"]));
  // The main sheet's rows keep the row numbers the workbook shows.
  expect(tender.rows.filter((r) => r.sheet === "الكميات").map((r) => r.row)).toEqual([4, 5, 6, 7, 8, 9]);

  // The project's own bill holds every item, in the bill's order, each with the row it was read from.
  await expect(screen.getByTestId("tender-notice")).toContainText("إلى جدول المشروع");
  const lines = await projectLines(page, id);
  expect(lines.map((l) => [l.origin?.sheet, l.description])).toEqual(EXPECTED.map((r) => [r[0], r[2]]));
  expect(lines.filter((l) => l.origin?.sheet === "الكميات").map((l) => l.origin?.row)).toEqual([4, 5, 6, 7, 8, 9]);
  await screen.getByRole("button", { name: "افتح جدول المشروع" }).click();
  await expect(page.locator(".boq-editor")).toContainText(`${EXPECTED.length} من ${EXPECTED.length}`);
  await expect(boqRows(page).first().getByRole("textbox", { name: "الوصف" })).toHaveValue(EXPECTED[0][2]);
  // Grouped by the client's sheets, in their order.
  await expect(page.locator(".boq-editor").getByText("كميتان", { exact: true }).first()).toBeVisible();

  // Reading the same file again, from the add menu, keeps every row as it was, with its trade.
  await page.getByRole("button", { name: "أضف بنوداً" }).click();
  await page.getByRole("menuitem", { name: "استورد جدول كميات العميل" }).click();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await screen.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(screen.getByTestId("tender-notice")).toContainText(`و${EXPECTED.length} بنداً كما كان بقراراته`);
  const [again] = await tendersOf(page, fileName);
  expect(rowsOf(again).map((r) => [r[2], r[5]])).toEqual(EXPECTED.map((r) => [r[2], r[5]]));
  expect(again.rows.map((r) => r.id)).toEqual(tender.rows.map((r) => r.id));
  // ...and adds nothing twice to the project's bill.
  expect(await projectLines(page, id)).toHaveLength(EXPECTED.length);

  expect(problems).toEqual([]);
});

test("the palette's BOQ import makes the project from the bill; the new-project dialog's and the welcome flow's bill start read into their new project", async ({ page, baseURL }) => {
  // From the palette, no project yet: the project is made from the bill's name once the bill is read.
  const fileName = `فيلا العليا ${Date.now()}.xlsx`;
  const bill = join(folder, fileName);
  copyFileSync(join(fixturesDir(), "bill.xlsx"), bill);
  await openFromPalette(page, "استيراد جدول كميات");
  const screen = page.getByTestId("tender-import");
  await expect(screen.getByRole("heading", { name: "استيراد جدول كميات" })).toBeVisible();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await screen.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(screen.getByTestId("tender-notice")).toContainText("إلى جدول المشروع");
  const made = fileName.replace(/\.xlsx$/, "");
  const id = await projectId(page, made);
  expect((await projectLines(page, id)).map((l) => l.description)).toEqual(EXPECTED.map((r) => r[2]));

  // A file that holds no bill leaves no empty project behind.
  const empty = join(folder, "فارغ.csv");
  (await import("node:fs")).writeFileSync(empty, "\n");
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await openFromPalette(page, "استيراد جدول كميات");
  await testEndpoint(baseURL, "dialogs", [[empty]]);
  await page.getByTestId("tender-import").getByRole("button", { name: "اختر ملفات" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "حسناً" }).click();
  await expect.poll(async () => (await storedDb<{ projects: { name: string }[] }>(page)).projects.some((p) => p.name === "فارغ")).toBe(false);

  // The new-project dialog's "from a BOQ" asks for the file and reads it into the new project.
  const second = join(folder, "جدول مبنى الإدارة.xlsx");
  copyFileSync(join(fixturesDir(), "bill.xlsx"), second);
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("radio", { name: /من جدول كميات/ }).check();
  await testEndpoint(baseURL, "dialogs", [[second]]);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(page.getByTestId("tender-notice")).toContainText("إلى جدول المشروع");
  const secondId = await projectId(page, "جدول مبنى الإدارة");
  expect(await projectLines(page, secondId)).toHaveLength(EXPECTED.length);
  // The welcome flow's "from a BOQ" opens the BOQ import of the project it makes.
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await openFromPalette(page, "الترحيب وبدء مشروع");
  const welcomeName = `ترحيب ${Date.now()}`;
  await page.getByRole("radio", { name: "من جدول كميات" }).check();
  await page.getByLabel("اسم المشروع").fill(welcomeName);
  await page.getByRole("button", { name: "أنشئ المشروع" }).click();
  const fromWelcome = page.getByTestId("tender-import");
  await expect(fromWelcome.getByRole("heading", { name: "استيراد جدول كميات" })).toBeVisible();
  await testEndpoint(baseURL, "dialogs", [[second]]);
  await fromWelcome.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(fromWelcome.getByTestId("tender-notice")).toContainText("إلى جدول المشروع");
  expect(await projectLines(page, await projectId(page, welcomeName))).toHaveLength(EXPECTED.length);
  // No screen shows a route without a page.
  await expect(page.getByText("هذه الشاشة غير متاحة في هذا الإصدار.")).toHaveCount(0);
  expect(problems).toEqual([]);
});
