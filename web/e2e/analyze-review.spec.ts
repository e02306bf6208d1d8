// The analyze screen's review through the real page, the test host and the fake service answering from
// the request: the doors read from the schedule's stage and again from a plan's are paired into one
// row, rows are edited, and acceptance into a new project keeps the answer's market prices and puts the
// outlined rows into the drawing's take-off.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { python } from "../src/plans/cad/testFixtures";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import ExcelJS from "exceljs";
import { billWithPictures, PICTURE_ROWS, png } from "../src/boq/testing/pictureBill";
import { PH, threeRooms, X, Y } from "./plans/roomSheets";
import { DXF_SCRIPT } from "./dxfPlans";
import { openPage, storedDb } from "./helpers";
import { fake } from "./service";
import { openAnalyze, pickOnAnalyze, pickPdfPages } from "./analyzeSteps";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-anreview-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface Db {
  projects: { id: string; name: string; drawings?: { name: string }[]; lines: { description: string; division: string; qty: number; rates: Record<string, number>; itemId?: string }[] }[];
  prices: { itemId: string; source: string; price: number; covers: string }[];
}

test("a PDF set's two readings of the doors are paired, rows are edited, and acceptance keeps the market prices and measures the outlined rows on the drawing", async ({ page, baseURL }) => {
  const pdf = join(folder, "لوحات الفيلا.pdf");
  const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) + text("SCALE 1:100", 650, 40, 10) });
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("FIRST FLOOR PLAN"), sheet("DOOR SCHEDULE")]));
  await fake("uninject");
  await fake("clear-requests");

  const pages = await pickPdfPages(page, baseURL, "مصدر التحليل", pdf, 3);
  for (const n of [1, 2]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  await pages.getByRole("checkbox", { name: "صفحة 3" }).uncheck();
  await page.getByTestId("an-takeoff").click();

  // The schedule's doors and the ground floor's doors are one row that says the readings agreed.
  const table = page.getByTestId("an-review-table");
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  await expect(table.locator("tbody tr")).toHaveCount(3);
  const doors = table.locator("tr[data-key=fake-2]");
  await expect(doors.locator("td[title]")).toHaveAttribute("title", /^اتفقت النماذج \(6، 6\)/);
  await expect(doors).toContainText("ثقة 90٪");

  // The painting's quantity and the doors' division are corrected in the table.
  const paint = table.locator("tr[data-key=fake-1]");
  const qty = paint.getByRole("textbox", { name: "الكمية" });
  await qty.fill("135.5");
  await qty.press("Enter");
  await doors.getByRole("combobox", { name: "القسم" }).selectOption("architectural");

  // Into a new project: the outlined tiles become a measurement of the drawing, which opens on the
  // take-off page; the other rows are lines with the edits and the painting's market price, which reached the library.
  await page.getByTestId("an-target").selectOption("");
  const name = `من التحليل ${Date.now()}`;
  await page.getByRole("textbox", { name: "اسم المشروع" }).fill(name);
  await page.getByTestId("an-accept").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("لوحات الفيلا", { timeout: 15_000 });
  const items = page.getByTestId("tk-items");
  await expect(items.getByTestId("tk-item").filter({ hasText: "بلاط أرضيات" })).toHaveCount(1);
  await expect(items.getByTestId("tk-pending")).toContainText("بعضها من قراءة الذكاء الاصطناعي");
  let db: Db | null = null;
  await expect.poll(async () => {
    db = await storedDb<Db>(page);
    return db.projects.find((p) => p.name === name)?.lines.length ?? 0;
  }, { timeout: 10_000 }).toBe(2);
  const project = db!.projects.find((p) => p.name === name)!;
  const lines = project.lines;
  const painted = lines.find((l) => l.description === "دهان جدران داخلية")!;
  expect(painted.qty).toBe(135.5);
  expect(painted.rates.subcontract).toBe(25);
  expect(db!.prices.filter((p) => p.itemId === painted.itemId).map((p) => [p.source, p.price, p.covers])).toEqual([["market", 25, "subcontract"]]);
  expect(lines.find((l) => l.description === "أبواب خشب داخلية")).toMatchObject({ division: "architectural", qty: 6 });
  expect(lines.find((l) => l.description === "بلاط أرضيات")).toBeUndefined();
  expect(project.drawings?.map((d) => d.name)).toEqual(["لوحات الفيلا.pdf"]);
  expect(problems).toEqual([]);
});

test("a PDF bill's analysed items are matched back to its rows, so each row's picture reaches its accepted line", async ({ page, baseURL }) => {
  const bill = join(folder, "جدول مصور.pdf");
  writeFileSync(bill, await billWithPictures());
  await fake("uninject");
  await openAnalyze(page, "جدول مصور");
  await page.getByTestId("an-bill-mode").check();
  await page.getByTestId("an-bill-here").check();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-boq")).toContainText("في الجدول 6 بنود.", { timeout: 30_000 });
  await page.getByTestId("an-send").click();
  await expect(page.getByTestId("an-review-table").locator("tbody tr")).toHaveCount(6, { timeout: 30_000 });
  await page.getByTestId("an-target").selectOption("");
  const name = `جدول بالصور ${Date.now()}`;
  await page.getByRole("textbox", { name: "اسم المشروع" }).fill(name);
  await page.getByTestId("an-accept").click();
  type Line = { code: string; description: string; img?: string };
  let lines: Line[] = [];
  await expect.poll(async () => (lines = (await storedDb<{ projects: { name: string; lines: Line[] }[] }>(page)).projects.find((p) => p.name === name)?.lines ?? []).length, { timeout: 10_000 }).toBe(6);
  // The last row has no picture; every other line has its own row's, not the logo.
  const byCode = new Map(lines.map((l) => [l.code, l]));
  expect(PICTURE_ROWS.map(([code]) => [byCode.get(code)?.description, /^data:image\/jpeg;base64,/.test(byCode.get(code)?.img ?? "")])).toEqual(PICTURE_ROWS.map(([, text], i) => [text, i !== 5]));
  expect(new Set(lines.map((l) => l.img).filter(Boolean)).size).toBe(5);
  expect(problems).toEqual([]);
});

test("a workbook bill's embedded picture reaches the accepted line of its row", async ({ page, baseURL }) => {
  const bill = join(folder, "أدوات صحية.xlsx");
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("البنود");
  ws.addRow(["الوصف", "الوحدة", "الكمية"]);
  ws.addRow(["مغسلة سيراميك بقاعدة", "عدد", 6]);
  ws.addRow(["خلاط مياه للمغسلة", "عدد", 6]);
  // The picture stands beside the first item (the sheet's second row).
  ws.addImage(wb.addImage({ buffer: Buffer.from(png(0, 80, 200, 8)) as never, extension: "png" }), { tl: { col: 3, row: 1 }, ext: { width: 40, height: 40 } });
  await wb.xlsx.writeFile(bill);
  await fake("uninject");
  await pickOnAnalyze(page, baseURL, bill, "جدول بالصور");
  await expect(page.getByTestId("an-boq").getByTestId("an-send")).toBeVisible({ timeout: 30_000 });
  await page.getByTestId("an-send").click();
  await expect(page.getByTestId("an-review-table").locator("tbody tr")).toHaveCount(2, { timeout: 30_000 });
  await page.getByTestId("an-target").selectOption("");
  const name = `صور الجدول ${Date.now()}`;
  await page.getByRole("textbox", { name: "اسم المشروع" }).fill(name);
  await page.getByTestId("an-accept").click();
  type Line = { description: string; img?: string };
  let lines: Line[] = [];
  await expect.poll(async () => (lines = (await storedDb<{ projects: { name: string; lines: Line[] }[] }>(page)).projects.find((p) => p.name === name)?.lines ?? []).length, { timeout: 10_000 }).toBe(2);
  expect(lines.map((l) => [l.description, /^data:image\/jpeg;base64,/.test(l.img ?? "")])).toEqual([["مغسلة سيراميك بقاعدة", true], ["خلاط مياه للمغسلة", false]]);
  expect(problems).toEqual([]);
});

test("a zone is measured on its sheet by tracing the room from its walls, which fills its finishes and checks a typed area", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط المجلس.pdf");
  // Three rooms at 1:100; the first is 4 × 3 m.
  writeFileSync(pdf, await makePdf([{ content: threeRooms() + text("GROUND FLOOR PLAN", 300, 580, 12), size: [600, PH] }]));
  await fake("uninject");
  const pages = await pickPdfPages(page, baseURL, "قياس الغرف", pdf, 1);
  await pages.getByRole("textbox", { name: "منطقة صفحة 1" }).fill("المجلس");
  await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
  await page.getByTestId("an-takeoff").click();
  const rooms = page.getByTestId("an-room-table");
  await expect(rooms.locator("tr[data-zone=المجلس]")).toBeVisible({ timeout: 30_000 });

  await rooms.getByRole("button", { name: "قِس المجلس على اللوحة" }).click();
  const dialog = page.getByRole("dialog");
  const sheetShown = dialog.getByTestId("an-trace-page");
  await expect(sheetShown).toBeVisible({ timeout: 15_000 });
  const box = (await sheetShown.boundingBox())!;
  // A click inside the first room (the page is 600 points square, measured from its top left).
  await page.mouse.click(box.x + (X(2) / 600) * box.width, box.y + (Y(1.5) / PH) * box.height);
  await expect(dialog.getByTestId("an-trace-result")).toBeVisible({ timeout: 15_000 });
  const [area, perim] = ((await dialog.getByTestId("an-trace-result").textContent()) ?? "").match(/[\d.]+/g)!.map(Number);
  expect(area).toBeGreaterThan(11);
  expect(area).toBeLessThanOrEqual(12);
  expect(perim).toBeGreaterThan(13);
  expect(perim).toBeLessThanOrEqual(14.1);
  await dialog.getByRole("button", { name: "استعمل القياس" }).click();
  await expect(dialog).toHaveCount(0);
  const row = rooms.locator("tr[data-zone=المجلس]");
  await expect(row.getByRole("textbox", { name: "المجلس المساحة (م²)" })).toHaveValue(area!.toFixed(2));
  await expect(row.getByTestId("an-room-measured")).toHaveText("مقيسة على اللوحة");
  // The measured floor reaches its row, trusted as a measure on the drawing.
  await rooms.getByTestId("an-room-apply").click();
  const floor = page.getByTestId("an-review-table").locator('tr[data-key="rm-المجلس-floor"]');
  await expect(floor.getByRole("textbox", { name: "الكمية" })).toHaveValue(String(area));
  await expect(floor).toContainText("ثقة 70٪");
  // A rectangle dragged over the second room (5 × 3 m) gives l × w and 2 (l + w).
  await rooms.getByRole("button", { name: "قِس المجلس على اللوحة" }).click();
  await expect(sheetShown).toBeVisible({ timeout: 15_000 });
  const at = async (x: number, y: number) => {
    const b = (await sheetShown.boundingBox())!;
    return [b.x + (X(x) / 600) * b.width, b.y + (Y(y) / PH) * b.height] as const;
  };
  await page.mouse.move(...(await at(4, 0)));
  await page.mouse.down();
  await page.mouse.move(...(await at(9, 3)), { steps: 5 });
  await page.mouse.up();
  const [boxArea, boxPerim] = ((await dialog.getByTestId("an-trace-result").textContent()) ?? "").match(/[\d.]+/g)!.map(Number);
  expect(boxArea).toBeCloseTo(15, 0);
  expect(boxPerim).toBeCloseTo(16, 0);
  await dialog.getByRole("button", { name: "استعمل القياس" }).click();
  await expect(row.getByRole("textbox", { name: "المجلس المحيط (م)" })).toHaveValue(boxPerim!.toFixed(2));
  // An area typed far from the measured one is questioned.
  await row.getByRole("textbox", { name: "المجلس المساحة (م²)" }).fill("400");
  await expect(row).toContainText(`المساحة المدخلة تبعد أكثر من 10٪ عن قراءة الموقع (${boxArea} م²).`);
  expect(problems).toEqual([]);
});

test("the rooms to take off are given in words: the room table keeps those the instruction names and fills their finishes", async ({ page, baseURL }) => {
  const dxf = join(folder, "شقة.dxf");
  execFileSync(python, ["-c", DXF_SCRIPT, dxf]);
  await fake("uninject");
  await pickOnAnalyze(page, baseURL, dxf, "غرف");
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  await page.getByTestId("an-send").click();

  // The service's answer names the four rooms as zones; the instruction keeps the bedroom and the living room.
  const rooms = page.getByTestId("an-room-table");
  await expect(rooms.locator("tbody tr")).toHaveCount(4, { timeout: 30_000 });
  await rooms.getByTestId("an-room-focus").fill("كل الغرف عدا المطبخ والحمام");
  await expect(rooms.locator("tbody tr")).toHaveCount(2);
  expect((await rooms.locator("tbody tr").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-zone")))).sort()).toEqual(["Bedroom", "Living"]);
  await expect(rooms.getByTestId("an-room-focus-note")).toContainText("تُحصر");
  await rooms.getByTestId("an-room-apply").click();
  const table = page.getByTestId("an-review-table");
  await expect(table.locator('tr[data-key^="rm-Bedroom-"]')).toContainText("أسقف Bedroom");
  await expect(table.locator('tr[data-key^="rm-Living-"]')).toContainText("أسقف Living");
  await expect(table.locator('tr[data-key^="rm-Kitchen"]')).toHaveCount(0);
  await expect(table.locator('tr[data-key^="rm-Bath"]')).toHaveCount(0);
  // Words that name no room keep every room.
  await rooms.getByTestId("an-room-focus").fill("xyz");
  await expect(rooms.locator("tbody tr")).toHaveCount(4);
  expect(problems).toEqual([]);
});

test("a drawing dragged onto the analyze screen is read there as a chosen one", async ({ page }) => {
  const dxf = join(folder, "مسحوب.dxf");
  execFileSync(python, ["-c", DXF_SCRIPT, dxf]);
  await openAnalyze(page, "سحب التحليل");
  const screen = page.getByTestId("an-page");
  const box = (await screen.boundingBox())!;
  const at = { x: box.x + box.width / 2, y: box.y + Math.min(box.height / 2, 200) };
  const data = { items: [], files: [dxf], dragOperationsMask: 1 | 2 | 16 };
  const cdp = await page.context().newCDPSession(page);
  for (const type of ["dragEnter", "dragOver", "drop"] as const) await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
  const panel = page.getByTestId("an-plan");
  await expect(panel).toBeVisible({ timeout: 30_000 });
  await expect(panel.getByRole("heading", { level: 2 })).toHaveText(/مسحوب\.dxf/);
  expect(problems).toEqual([]);
});


test("the review's positions are saved as an annotated PDF: the marked sheet with point squares of a sixtieth of its short side, then the legend", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط المواضع.pdf");
  writeFileSync(pdf, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN", 650, 60, 16) }]));
  await fake("uninject");
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff", method: "POST", status: 200, body: { job: { id: "e2e-marks", status: "queued" } } });
  await fake("inject", {
    path: "/api/desktop/v1/analyze/takeoff/e2e-marks", method: "GET", status: 200, times: 5,
    body: { job: { id: "e2e-marks", status: "done", stages: [{ n: 1, label: "الأرضي", status: "done", pages: [1] }] },
      manifest: { id: "tk-marks", provider: "openai", items: [
        { key: "s1", trade: "electrical", proposed: { description: "مفاتيح إنارة", unit: "عدد", qty: 2, marks: [
          { page: 1, kind: "point", points: [[0.25, 0.5]] }, { page: 1, kind: "point", points: [[0.75, 0.5]] },
        ] }, basis: { kind: "pdf-vector", confidence: 0.9 } },
        { key: "s2", trade: "finishes", proposed: { description: "دهان", unit: "م²", qty: 50 }, basis: { kind: "pdf-vector", confidence: 0.9 } },
      ] } },
  });
  await pickOnAnalyze(page, baseURL, pdf, "مواضع");
  await expect(page.getByTestId("an-pages").locator("tbody tr")).toHaveCount(1, { timeout: 30_000 });
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });

  // Only the row with positions goes on the drawing.
  const target = join(folder, "المواضع");
  await testEndpoint(baseURL, "dialogs", [target]);
  await page.getByRole("button", { name: "راجعها على المخطط (1)" }).click();
  await expect(page.getByText(/^حُفظ «.*المواضع\.pdf»\.$/)).toBeVisible({ timeout: 20_000 });
  const file = `${target}.pdf`;
  expect(execFileSync("qpdf", ["--check", file], { encoding: "utf8" })).toContain("No syntax or stream encoding errors");
  expect(execFileSync("qpdf", ["--show-npages", file], { encoding: "utf8" }).trim()).toBe("2");
  expect(execFileSync("pdfinfo", ["-f", "2", "-l", "2", file], { encoding: "utf8" })).toMatch(/Page\s+2 size:\s+595\.28 x 841\.89/);
  // The sheet (1190 × 842 points) carries both positions numbered 1, over the drawing's own text.
  const sheet = execFileSync("pdftotext", ["-f", "1", "-l", "1", "-layout", file, "-"], { encoding: "utf8" });
  expect(sheet).toContain("GROUND FLOOR PLAN");
  expect(sheet.match(/\b1\b/g)).toHaveLength(2);
  // Each point is a square of 2 × 842 / 120 points, drawn as a path from its corner: read back from the uncompressed page.
  const flat = join(folder, "flat.pdf");
  execFileSync("qpdf", ["--qdf", "--object-streams=disable", file, flat]);
  const body = readFileSync(flat, "latin1");
  const squares = [...body.matchAll(/1 0 0 1 ([\d.]+) ([\d.]+) cm\s+(?:1 0 0 1 0 0 cm\s+)*0 0 m\s+0 ([\d.]+) l\s+([\d.]+) [\d.]+ l/g)]
    .map((m) => [Number(m[1]), Number(m[2]), Number(m[4]), Number(m[3])])
    .filter(([, , w, h]) => Math.abs(w! - h!) < 0.01);
  const side = (2 * 842) / 120;
  expect(squares.map(([x, y, w]) => [Math.round(x! + w! / 2), Math.round(y! + w! / 2), Number(w!.toFixed(2))])).toEqual([
    [Math.round(1190 * 0.25), 421, Number(side.toFixed(2))],
    [Math.round(1190 * 0.75), 421, Number(side.toFixed(2))],
  ]);
  expect(problems).toEqual([]);
});
