// The take-off canvas on a plan made with LibreOffice: every typed command of the command line, and
// the canvas's views driven with the mouse and the keyboard.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage, screenOf } from "./helpers";
import { libreOfficePlan } from "./libreoffice";

let folder = "";
let plan = "";

test.beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-canvas-"));
  plan = libreOfficePlan(folder, "مسقط المكتب.pdf", [
    { name: "GROUND", rooms: [{ name: "BEDROOM", col: 1, row: 1, cols: 3, rows: 3 }, { name: "KITCHEN", col: 4, row: 1, cols: 3, rows: 3 }] },
    { name: "FIRST", rooms: [{ name: "OFFICE", col: 1, row: 1, cols: 2, rows: 2 }] },
  ]);
});
test.afterAll(() => rmSync(folder, { recursive: true, force: true }));

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

async function openPlan(page: Page, baseURL: string | undefined): Promise<Locator> {
  await newProject(page, `لوحة ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[plan]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  return ws;
}

async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

async function typed(ws: Locator, text: string) {
  const line = ws.getByTestId("tk-command");
  await line.fill(text);
  await line.press("Enter");
}

type Check =
  | { tool: string }
  | { notice: RegExp }
  | { dialog: string; close: string }
  | { zoom: "in" | "out" | "fit" }
  | { file: "save" | "open"; ext: string }
  | { toggles: (ws: Locator) => Locator }
  | { command: string };

// Every command of the command line, each alias once, with what it visibly does.
const ALIASES: ReadonlyArray<[string[], Check]> = [
  [["RM", "ROOM", "غرفة"], { tool: "room" }],
  [["REC", "RECT"], { tool: "arect" }],
  [["جدول", "TABLE"], { tool: "table" }],
  [["PL", "POLY"], { tool: "poly" }],
  [["CI", "CIRCLE"], { tool: "acircle" }],
  [["C3"], { tool: "circle3" }],
  [["LASSO"], { tool: "alasso" }],
  [["L", "LI", "LEN"], { tool: "line" }],
  [["WALL", "WA"], { tool: "wall" }],
  [["DIMLINEAR", "بعد", "بُعد"], { tool: "dim" }],
  [["DIMARC"], { tool: "dimarc" }],
  [["DIMANG"], { tool: "dimang" }],
  [["DI", "DIST"], { tool: "dist" }],
  [["PK", "PICK"], { tool: "pick" }],
  [["SEP", "فاصل"], { tool: "sep" }],
  [["SAME"], { tool: "sameStyle" }],
  [["عد", "COUNT"], { tool: "count" }],
  [["EX", "استبعاد"], { tool: "erase" }],
  [["CLASSO"], { tool: "cLasso" }],
  [["CPOLY"], { tool: "cpoly" }],
  [["SC", "مقياس"], { tool: "calib" }],
  [["P", "PAN"], { tool: "pan" }],
  [["V", "MD", "SELECT"], { tool: "select" }],
  [["DR", "DOOR"], { notice: /«أبواب» نشط/ }],
  [["WN", "WINDOW"], { notice: /«نوافذ» نشط/ }],
  [["CL", "COLUMN"], { notice: /«قواعد وأعمدة» نشط/ }],
  [["BM", "BEAM"], { notice: /«كمرات وميدات» نشط/ }],
  [["SB", "SLAB"], { notice: /«بلاطات وجدران» نشط/ }],
  [["DT", "DUCT"], { notice: /«مجاري هواء» نشط/ }],
  [["PI", "PIPE"], { notice: /«مواسير تكييف» نشط/ }],
  [["CT", "TRAY"], { notice: /«حوامل كابلات» نشط/ }],
  [["LF", "LIGHT"], { notice: /«نقاط كهرباء» نشط/ }],
  [["ZI", "Z+"], { zoom: "in" }],
  [["ZO", "Z-"], { zoom: "out" }],
  [["Z", "ZE", "ZF", "ZA"], { zoom: "fit" }],
  [["المماثل"], { notice: /حُدد كل أشكال «مساحة 1» على هذه اللوحة: 1/ }],
  [["CO", "CP"], { notice: /نُسخ الشكل/ }],
  [["COPYSHEET"], { dialog: "انسخ المحدد إلى لوحة أو مخطط آخر…", close: "إلغاء" }],
  [["?", "HELP"], { dialog: "قائمة الأوامر والاختصارات", close: "أغلق" }],
  [["BACKUP"], { dialog: "النسخ الاحتياطية لهذا الحصر", close: "أغلق" }],
  [["EXPORT"], { dialog: "صدّر PDF", close: "إلغاء" }],
  [["LBL"], { toggles: (ws) => ws.getByRole("group", { name: "الكتابة على اللوحة…" }) }],
  [["LA", "VV", "VG", "طبقات"], { toggles: (ws) => ws.getByRole("complementary", { name: "طبقات الرسم" }) }],
  [["BR", "PP"], { toggles: (ws) => ws.getByRole("button", { name: "أخفِ صور اللوحات" }) }],
  [["OS"], { toggles: (ws) => ws.getByRole("checkbox", { name: "الالتقاط بخطوط الرسم", checked: false }) }],
  [["OR"], { toggles: (ws) => ws.getByRole("checkbox", { name: "الرسم المتعامد", checked: true }) }],
  [["خصم", "DEDUCT"], { toggles: (ws) => ws.getByRole("checkbox", { name: "وضع الخصم", checked: true }) }],
  [["SUM"], { toggles: (ws) => ws.locator("details.tk-summary[open]") }],
  [["QS"], { notice: /حُفظ الحصر/ }],
  [["CMP"], { notice: /لا نسخة سابقة لهذا المخطط/ }],
  [["ROOMSPDF", "PRINTROOMS"], { notice: /لا غرف في هذا الحصر بعد/ }],
  [["OPENINGS"], { file: "save", ext: "xlsx" }],
  [["SCHEDULE", "جدول الغرف"], { file: "save", ext: "xlsx" }],
  [["DXFOUT"], { file: "save", ext: "dxf" }],
  [["DXFIN"], { file: "open", ext: "dxf" }],
  [["OF", "OFFSET"], { command: "OF " }],
];

test("every typed command of the table runs its feature, and an unknown or impossible one says why", async ({ page, baseURL }) => {
  test.setTimeout(180_000);
  const ws = await openPlan(page, baseURL);
  const canvas = ws.getByTestId("tk-canvas");
  const notice = ws.locator(".tk-notice").last();
  // A scale typed, and one rectangle to act on.
  await typed(ws, "SC");
  await ws.getByTestId("tk-scale-typed").fill("100");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  await typed(ws, "REC");
  await clickAt(page, 100, 100);
  await clickAt(page, 200, 180);
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/«مساحة 1»/);
  await typed(ws, "V");

  const zoom = async () => Number(await canvas.getAttribute("data-zoom"));
  const fitZoom = await zoom();
  for (const [aliases, check] of ALIASES) {
    for (const alias of aliases) {
      await test.step(alias, async () => {
        const before = await zoom();
        const dialogsBefore = ((await testEndpoint(baseURL, "state")) as { dialogs: unknown[] }).dialogs.length;
        await ws.getByTestId("tk-command").fill("");
        if ("toggles" in check) {
          const shown = await check.toggles(ws).count();
          await typed(ws, alias);
          await expect(check.toggles(ws)).toHaveCount(shown ? 0 : 1);
          if ("toggles" in check && alias !== "SUM") {
            await typed(ws, alias);
            await expect(check.toggles(ws)).toHaveCount(shown);
          }
          return;
        }
        if ("zoom" in check && check.zoom === "fit") {
          await typed(ws, "ZI");
          await expect.poll(zoom).toBeGreaterThan(fitZoom);
        }
        await typed(ws, alias);
        if ("command" in check) await expect(ws.getByTestId("tk-command")).toHaveValue(check.command);
        else if ("tool" in check) await expect(canvas).toHaveAttribute("data-tool", check.tool);
        else if ("notice" in check) await expect(notice).toHaveText(check.notice);
        else if ("dialog" in check) {
          const d = page.getByRole("dialog", { name: check.dialog });
          await expect(d).toBeVisible();
          await d.getByRole("button", { name: check.close, exact: true }).click();
          await expect(d).toHaveCount(0);
        } else if ("zoom" in check) {
          if (check.zoom === "fit") await expect.poll(zoom).toBeCloseTo(fitZoom, 1);
          else if (check.zoom === "in") await expect.poll(zoom).toBeGreaterThan(before);
          else await expect.poll(zoom).toBeLessThan(before);
          if (check.zoom !== "fit") await typed(ws, "Z");
        } else {
          await expect.poll(async () => ((await testEndpoint(baseURL, "state")) as { dialogs: unknown[] }).dialogs.length).toBeGreaterThan(dialogsBefore);
          const state = (await testEndpoint(baseURL, "state")) as { dialogs: { kind: string; filters: { extensions: string[] }[] }[] };
          expect(state.dialogs.at(-1)).toMatchObject({ kind: check.file });
          expect(state.dialogs.at(-1)!.filters.flatMap((f) => f.extensions)).toContain(check.ext);
        }
      });
      if ("tool" in check || "notice" in check) {
        // Back to the selection with the rectangle selected.
        await typed(ws, "V");
        await clickAt(page, 150, 140);
      }
    }
  }

  // The offset typed with its distance grows the rectangle.
  const area = async () => Number(/: ([\d.]+) م²/.exec((await ws.getByTestId("tk-quantity").textContent()) ?? "")?.[1]);
  const first = await area();
  await typed(ws, "OF 10");
  await expect.poll(area).toBeGreaterThan(first);

  // Delete, undo and redo by their commands.
  const items = ws.getByTestId("tk-item");
  const n = await items.count();
  await typed(ws, "DE");
  await expect(items).toHaveCount(n - 1);
  await typed(ws, "U");
  await expect(items).toHaveCount(n);
  await typed(ws, "REDO");
  await expect(items).toHaveCount(n - 1);
  await typed(ws, "UNDO");
  await expect(items).toHaveCount(n);
  await clickAt(page, 150, 140);
  await typed(ws, "DEL");
  await expect(items).toHaveCount(n - 1);
  await typed(ws, "إعادة");
  await expect(notice).toHaveText("لا شيء لإعادته.");
  // A rotation turns the sheet.
  await typed(ws, "RO");
  await expect(canvas).toHaveAttribute("data-rot", "270");
  // C closes a polygon.
  await typed(ws, "RO");
  await typed(ws, "RO");
  await typed(ws, "RO");
  await expect(canvas).toHaveAttribute("data-rot", "0");
  for (const close of ["C", "CLOSE", "اغلق"]) {
    await typed(ws, "PL");
    await clickAt(page, 300, 300);
    await clickAt(page, 360, 300);
    await clickAt(page, 360, 360);
    await typed(ws, close);
    await expect(ws.getByTestId("tk-quantity")).toHaveText(/«.+»: [\d.]+ م²/);
  }

  // An unknown command and one that cannot run here say why.
  await typed(ws, "QQQQ");
  await expect(notice).toHaveText("أمر غير معروف: QQQQ");
});
