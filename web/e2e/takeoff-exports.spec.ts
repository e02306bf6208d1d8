// The take-off exports through the real page and the test host: a drawing with measurements opens,
// the items schedule is saved where the (scripted) save dialog says, and the workbook read back
// with openpyxl holds the items by place with their quantities.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, viewMenu } from "./helpers";

const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries openpyxl
const READ = `
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({"title": ws.title, "rtl": bool(ws.sheet_view.rightToLeft),
  "rows": [[c for c in r] for r in ws.iter_rows(values_only=True)]}, default=str))
`;

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-tkexport-"));
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// A new project whose drawing already carries measurements, opened in the workspace.
async function openWithTakeoff(page: import("@playwright/test").Page, baseURL: string | undefined, more: Record<string, unknown>[] = []) {
  const pdf = join(folder, "مسقط أرضي.pdf");
  writeFileSync(pdf, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN SCALE 1:100", 600, 40, 12) }]));
  const name = `تصدير ${Date.now()}`;
  const id = await newProjectId(page, name);
  // Earlier work on the drawing: two doors on the ground floor and a 10 m wall (283.46 points at 1:100).
  const doc = JSON.stringify({
    v: 1, saved_at: 1, scales: { 1: 100 },
    meas: [
      { id: "m1", name: "باب خشب", code: "D1", kind: "count", bldg: "فيلا", floor: "الأرضي", hits: [{ page: 1, cx: 200, cy: 200, box: [195, 195, 205, 205] }, { page: 1, cx: 300, cy: 200, box: [295, 195, 305, 205] }] },
      { id: "m2", name: "جدار", kind: "length", lines: [{ page: 1, pts: [[100, 100], [383.4646, 100]] }] },
      ...more,
    ],
  });
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [takeoffKey(id, await fileKey(readFileSync(pdf))), doc]);

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط أرضي");
  return ws;
}

test("the items schedule of an opened drawing is saved as a workbook that openpyxl reads back", async ({ page, baseURL }) => {
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const ws = await openWithTakeoff(page, baseURL);

  const target = join(folder, "بنود الحصر");
  await testEndpoint(baseURL, "dialogs", [target]);
  await ws.getByTestId("tk-export").click();
  await ws.getByTestId("tk-export-items").click();
  await expect(ws.getByRole("status").filter({ hasText: "حُفظ الملف" })).toBeVisible({ timeout: 20_000 });

  const book = JSON.parse(execFileSync(python, ["-c", READ, `${target}.xlsx`], { encoding: "utf8" })) as { title: string; rtl: boolean; rows: unknown[][] };
  expect(book.title).toBe("بنود الحصر");
  expect(book.rtl).toBe(true);
  const door = book.rows.find((r) => r[0] === "D1")!;
  expect([door[1], door[4], door[5], door[7]]).toEqual(["باب خشب", 2, "عدد", 2]);
  const wall = book.rows.find((r) => r[1] === "جدار")!;
  expect([wall[4], wall[5]]).toEqual([10, "م.ط"]);
  expect(book.rows.some((r) => r[0] === "فيلا › الأرضي")).toBe(true);
  const state = (await testEndpoint(baseURL, "state")) as { dialogs: { kind: string; filters: unknown }[] };
  expect(state.dialogs.at(-1)).toMatchObject({ kind: "save", filters: [{ name: "Excel", extensions: ["xlsx"] }] });
  expect(problems).toEqual([]);
});

test("the take-off sheets are saved as a PDF with the doors' codes and a CSV of their positions beside it", async ({ page, baseURL }) => {
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const ws = await openWithTakeoff(page, baseURL);
  await ws.getByTestId("tk-export").click();
  await ws.getByRole("menuitem", { name: "صدّر لوحات الحصر PDF…" }).click();
  const dialog = page.getByTestId("tk-pdf-dialog");
  await expect(dialog.getByTestId("tk-pdf-preview")).toBeVisible();
  await dialog.getByLabel(/ملف مواضع الرموز/).check();
  await dialog.getByLabel("أضف صفحات جدول الكميات").check();
  const target = join(folder, "حصر");
  await testEndpoint(baseURL, "dialogs", [target]);
  await dialog.getByTestId("tk-pdf-go").click();
  await expect(ws.getByRole("status").filter({ hasText: "صُدّر ملف PDF" })).toBeVisible({ timeout: 30_000 });
  const file = `${target}.pdf`;
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  expect(info).toMatch(/Pages:\s+2/);
  expect(execFileSync("pdftotext", ["-f", "1", "-l", "1", file, "-"], { encoding: "utf8" }).match(/D1/g)).toHaveLength(2);
  const csv = readFileSync(join(folder, "حصر.csv"), "utf8").split("\r\n");
  expect(csv[0]).toBe("\uFEFFfloor,page,code,item,x,y,rotation");
  expect(csv.slice(1, 3)).toEqual(["فيلا › الأرضي,1,D1,باب خشب,200.00,200.00,0.00", "فيلا › الأرضي,1,D1,باب خشب,300.00,200.00,0.00"]);
  expect(problems).toEqual([]);
});

test("the sheets' PDF holds only the items chosen in its dialog, over the drawing faded as the workspace shows it", async ({ page, baseURL }) => {
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const ws = await openWithTakeoff(page, baseURL);
  await (await viewMenu(ws)).getByRole("slider", { name: "تبهيت الرسم" }).fill("60");
  await expect(ws.getByTestId("tk-fade")).toHaveCSS("opacity", "0.6");
  await ws.getByTestId("tk-export").click();
  await ws.getByRole("menuitem", { name: "صدّر لوحات الحصر PDF…" }).click();
  const dialog = page.getByTestId("tk-pdf-dialog");
  await dialog.getByLabel("أختار البنود بنفسي").check();
  await dialog.getByTestId("tk-pdf-items").getByLabel("باب خشب").uncheck();
  await dialog.getByLabel("فتّح الرسم لتبرز العلامات").check();
  await dialog.getByLabel("أضف صفحات جدول الكميات").check();
  const target = join(folder, "الجدار وحده");
  await testEndpoint(baseURL, "dialogs", [target]);
  await dialog.getByTestId("tk-pdf-go").click();
  await expect(ws.getByRole("status").filter({ hasText: "صُدّر ملف PDF" })).toBeVisible({ timeout: 30_000 });
  const file = `${target}.pdf`;
  expect(execFileSync("pdfinfo", [file], { encoding: "utf8" })).toMatch(/Pages:\s+2/);
  expect(execFileSync("pdftotext", ["-f", "1", "-l", "1", file, "-"], { encoding: "utf8" })).not.toContain("D1");

  // The drawing's left wall (x = 100 pt, black) comes out at the workspace's 60 % of white; the wall
  // item is drawn over it, the unchosen doors are not.
  const size = /size:\s+([\d.]+) x ([\d.]+)/.exec(execFileSync("pdfinfo", ["-f", "1", "-l", "1", file], { encoding: "utf8" }))!;
  const [w, h] = [Number(size[1]), Number(size[2])];
  const pgm = join(folder, "sheet");
  execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "72", "-gray", "-singlefile", file, pgm]);
  const img = readFileSync(`${pgm}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(img.subarray(0, 40).toString("latin1"))!;
  const [pw, ph] = [Number(header[1]), Number(header[2])];
  const data = img.subarray(header[0].length);
  const at = (x: number, y: number) => data[Math.round((ph * y) / h) * pw + Math.round((pw * x) / w)]!;
  const darkest = Math.min(...[-3, -2, -1, 0, 1, 2, 3].map((dx) => at(100 + dx, h - 400)));
  expect(darkest).toBeGreaterThan(120);
  expect(darkest).toBeLessThan(190);
  expect(Math.min(...[-1, 0, 1].map((dy) => at(240, 100 + dy)))).toBeLessThan(200);
  expect(at(200, 200)).toBeGreaterThan(240);
  expect(problems).toEqual([]);
});

test("the doors and windows and the rooms schedules read back with openpyxl, and the sheets go one PDF each into a ZIP named after them", async ({ page, baseURL }) => {
  test.setTimeout(90_000);
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(e.message));
  // A 10 m square hall round both doors, with its walls 3 m high; a window typed with its size.
  const side = 283.4646;
  const ws = await openWithTakeoff(page, baseURL, [
    { id: "m3", name: "صالة", kind: "area", derive: { h: 3, walls: true }, areas: [{ page: 1, poly: [[150, 150], [150 + side, 150], [150 + side, 150 + side], [150, 150 + side]] }] },
    { id: "m4", name: "نافذة 120×150", code: "W1", kind: "count", hits: [{ page: 1, cx: 600, cy: 200, box: [595, 195, 605, 205] }] },
  ]);
  const status = ws.getByRole("status");
  const saveAs = async (entry: string, name: string) => {
    const target = join(folder, name);
    await testEndpoint(baseURL, "dialogs", [target]);
    await ws.getByTestId("tk-export").click();
    await ws.getByRole("menuitem", { name: entry }).click();
    return target;
  };
  const lastSave = async () => ((await testEndpoint(baseURL, "state")) as { dialogs: { kind: string; defaultName?: string }[] }).dialogs.at(-1)!;

  const openings = await saveAs("جدول الأبواب والنوافذ (Excel)", "فتحات");
  await expect(status.filter({ hasText: "حُفظ جدول الأبواب والنوافذ (نوعان): فتحات.xlsx" })).toBeVisible({ timeout: 20_000 });
  expect((await lastSave()).defaultName).toBe("اللوحة 1 - الأبواب والنوافذ.xlsx");
  const book = JSON.parse(execFileSync(python, ["-c", READ, `${openings}.xlsx`], { encoding: "utf8" })) as { title: string; rows: unknown[][] };
  expect(book.title).toBe("الأبواب والنوافذ");
  const row = (code: string) => book.rows.find((r) => r[0] === code)!.slice(0, 8);
  expect(row("D1")).toEqual(["D1", "باب خشب", "", 2, null, null, null, "صالة ×2"]);
  expect(row("W1")).toEqual(["W1", "نافذة 120×150", "", 1, 1.2, 1.5, 1.8, ""]);
  expect(book.rows.some((r) => r[1] === "المجموع" && r[3] === 3)).toBe(true);

  const rooms = await saveAs("جدول الغرف (Excel)", "غرف");
  await expect(status.filter({ hasText: /حُفظ الملف: .*غرف\.xlsx/ })).toBeVisible({ timeout: 20_000 });
  const roomBook = JSON.parse(execFileSync(python, ["-c", READ, `${rooms}.xlsx`], { encoding: "utf8" })) as { title: string; rows: unknown[][] };
  expect(roomBook.title).toBe("الغرف");
  const at = roomBook.rows.findIndex((r) => r[1] === "صالة");
  expect(roomBook.rows[at]!.slice(0, 6)).toEqual([1, "صالة", "بلا مبنى ولا دور", "م²", 100, "الارتفاع 3 م"]);
  // Its walls (perimeter 40 m × 3 m) and the doors counted inside it follow the room's row.
  const after = roomBook.rows.slice(at + 1).map((r) => [r[1], r[3], r[4]]);
  expect(after).toEqual([["صالة - جدران", "م²", 120], ["باب خشب", "عدد", 2]]);

  // One PDF per sheet: a ZIP whose entry is the sheet's number and title.
  await ws.getByTestId("tk-export").click();
  await ws.getByRole("menuitem", { name: "صدّر لوحات الحصر PDF…" }).click();
  const dialog = page.getByTestId("tk-pdf-dialog");
  await dialog.getByLabel("الملفات").selectOption("each");
  const zip = join(folder, "لوحات");
  await testEndpoint(baseURL, "dialogs", [zip]);
  await dialog.getByTestId("tk-pdf-go").click();
  await expect(status.filter({ hasText: "صُدّر ملف PDF (لوحة واحدة): لوحات.zip" })).toBeVisible({ timeout: 30_000 });
  expect((await lastSave()).defaultName).toBe("اللوحة 1 - حصر.zip");
  const out = join(folder, "unzipped");
  execFileSync("unzip", ["-q", `${zip}.zip`, "-d", out]);
  const sheetPdf = join(out, "01 اللوحة 1.pdf");
  expect(execFileSync("qpdf", ["--show-npages", sheetPdf], { encoding: "utf8" }).trim()).toBe("1");
  expect(execFileSync("pdftotext", [sheetPdf, "-"], { encoding: "utf8" }).match(/D1/g)).toHaveLength(2);
  expect(problems).toEqual([]);
});
