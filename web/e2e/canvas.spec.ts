// The take-off canvas on a plan made with LibreOffice: every typed command of the command line, and
// the canvas's views driven with the mouse and the keyboard.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows, clickAt, newProject, openDrawing, openPage, pixelAt, screenOf, viewMenu } from "./helpers";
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
  return openDrawing(page, baseURL, plan);
}

async function typed(ws: Locator, text: string) {
  const line = ws.getByTestId("tk-command");
  await line.fill(text);
  await line.press("Enter");
}

/** The scale typed as 1:100 through the calibration tool. */
async function scale100(ws: Locator) {
  await typed(ws, "SC");
  await ws.getByTestId("tk-scale-typed").fill("100");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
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
  [["المماثل"], { notice: /حُدد كل أشكال «مساحة 1» في هذه اللوحة \(1\)\. اسحبها/ }],
  [["CO", "CP"], { notice: /نُسخ الشكل/ }],
  [["COPYSHEET"], { dialog: "انسخ المحدد إلى لوحة أو مخطط آخر…", close: "إلغاء" }],
  [["?", "HELP"], { dialog: "قائمة الأوامر والاختصارات", close: "أغلق" }],
  [["BACKUP"], { toggles: (ws) => ws.getByRole("group", { name: "النسخ الاحتياطية للحصر" }) }],
  [["EXPORT"], { dialog: "صدّر PDF", close: "إلغاء" }],
  [["LBL"], { toggles: (ws) => ws.getByRole("group", { name: "الكتابة على اللوحة…" }) }],
  [["LA", "VV", "VG", "طبقات"], { toggles: (ws) => ws.getByRole("complementary", { name: "طبقات الرسم" }) }],
  [["BR", "PP"], { toggles: (ws) => ws.getByRole("button", { name: "أخفِ المتصفح (يظهر من «عرض»)" }) }],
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
  await scale100(ws);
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

test("isolating, labels, a count lasso and a deleted sheet: the sheet and the quantities follow", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL);
  const list = ws.getByTestId("tk-item");
  const drawnItems = ws.locator('[data-testid="tk-overlay"] [data-item]');
  await scale100(ws);
  // Each rectangle a new item: Escape leaves the command line, then drops the selection.
  const rect = async (x: number, y: number) => {
    await ws.getByTestId("tk-command").press("Escape");
    await page.keyboard.press("Escape");
    await typed(ws, "REC");
    await clickAt(page, x, y);
    await clickAt(page, x + 100, y + 80);
  };

  // Two rooms on the first sheet, labelled with their names and areas: 100 x 80 points at 1:100 is about 9.96 m².
  await rect(80, 80);
  await rect(300, 80);
  await expect(list).toHaveCount(2);
  await expect(ws.getByTestId("tk-area-label")).toHaveCount(2);
  await expect(ws.getByTestId("tk-area-label").first().locator("tspan")).toHaveText(["مساحة 1", /^9\.9\d م²$/]);

  // Isolating the second: only it is drawn and listed, until all are shown again.
  await list.nth(1).locator(".tk-item-name").click();
  await ws.getByRole("button", { name: "اعزلها" }).click();
  await expect(ws.locator(".tk-notice").last()).toHaveText("عُزل بند واحد: يظهر وحده على اللوحة وفي القائمة. «أظهر الكل» يعيد البقية.");
  await expect(drawnItems).toHaveCount(1);
  await expect(list).toHaveCount(1);
  await ws.getByRole("button", { name: "أظهر الكل (أنهِ العزل)" }).click();
  await expect(drawnItems).toHaveCount(2);
  await expect(list).toHaveCount(2);

  // Hiding the first from the sheet: it stays in the list with its quantity, until shown again.
  await list.nth(0).locator(".tk-item-name").click();
  const qty = await list.nth(0).getByTestId("tk-item-qty").textContent();
  await ws.getByRole("button", { name: "أخفه من اللوحة (يبقى في القائمة والكمية)" }).click();
  await expect(drawnItems).toHaveCount(1);
  await expect(list).toHaveCount(2);
  await expect(list.nth(0).getByTestId("tk-item-qty")).toHaveText(qty!);
  await ws.getByRole("button", { name: "أظهره على اللوحة" }).click();
  await expect(drawnItems).toHaveCount(2);

  // Three counted spots; a count lasso round two of them, and Delete excludes them.
  await typed(ws, "عد");
  for (const x of [500, 540, 700]) await clickAt(page, x, 300);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«عدد 1»: 3 عدد");
  await typed(ws, "CLASSO");
  const path: [number, number][] = [[480, 280], [560, 280], [560, 320], [480, 320], [480, 282]];
  const [sx, sy] = await screenOf(page, ...path[0]!);
  await page.mouse.move(sx, sy);
  await page.mouse.down();
  for (const p of path.slice(1)) {
    const [x, y] = await screenOf(page, ...p);
    await page.mouse.move(x, y, { steps: 6 });
  }
  await page.mouse.up();
  await expect(ws.getByTestId("tk-picked-spot")).toHaveCount(2);
  await page.keyboard.press("Delete");
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«عدد 1»: 1 عدد");

  // A room on the second sheet; deleting that sheet asks, and its take-off leaves the list with it.
  await ws.getByTestId("tk-sheets").getByRole("button", { name: /^2\./ }).click();
  await rect(100, 100);
  await expect(list).toHaveCount(4);
  await ws.getByRole("button", { name: "احذف هذه اللوحة" }).click();
  await page.getByRole("button", { name: "احذف اللوحة" }).click();
  await expect(list).toHaveCount(3);
  await expect(ws.getByTestId("tk-sheets").getByRole("button")).toHaveCount(1);
  await ws.getByRole("button", { name: /أعد اللوحات المحذوفة/ }).click();
  await ws.getByTestId("tk-sheets").getByRole("button", { name: /^2\./ }).click();
  await expect(drawnItems).toHaveCount(0);
});

// Where a word stands on a sheet of the plan, in page points (y down), as poppler reads it.
function wordBox(pdf: string, page: number, word: string): { x0: number; y0: number; x1: number; y1: number } {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), pdf, "-"], { encoding: "utf8" });
  const m = new RegExp(`xMin="([\\d.]+)" yMin="([\\d.]+)" xMax="([\\d.]+)" yMax="([\\d.]+)">${word}<`).exec(xml);
  if (!m) throw new Error(`${word} is not on page ${page}`);
  return { x0: Number(m[1]), y0: Number(m[2]), x1: Number(m[3]), y1: Number(m[4]) };
}

test("hiding the walls' style by a click, a saved view brought back, the fade and the count markers", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL);
  const canvas = ws.getByTestId("tk-canvas");
  // The bedroom's left wall runs just left of its name.
  const bed = wordBox(plan, 1, "BEDROOM");
  const wall: [number, number] = [bed.x0 - 1, (bed.y0 + bed.y1) / 2];

  // A click on the wall with the hide tool proposes the lines of its style, and hides them.
  await typed(ws, "HIDE");
  await expect(canvas).toHaveAttribute("data-tool", "hide");
  await clickAt(page, ...wall);
  await expect(page.getByText(/ستُخفى خطوط هذا النمط: /)).toBeVisible();
  await page.getByRole("button", { name: "أخفِها" }).click();
  await expect(ws.locator(".tk-notice").last()).toHaveText(/أُخفي .+ من الرسم/);
  // The sheet is drawn again without them.
  const sheetImage = ws.locator(".tk-sheet img[data-skipped]");
  const skipped = async () => Number(await sheetImage.getAttribute("data-skipped"));
  await expect.poll(skipped).toBeGreaterThan(3);
  // Hidden lines no longer snap.
  await typed(ws, "L");
  const [sx, sy] = await screenOf(page, ...wall);
  await page.mouse.move(sx, sy);
  await expect(ws.getByTestId("tk-snap")).toHaveCount(0);
  await page.keyboard.press("Escape");

  // Saved as a view; undone; the view brings the hiding back, and leaving the views restores.
  const views = ws.getByTestId("tk-views");
  await views.locator("summary").click();
  await views.getByLabel("اسم العرض").fill("بلا جدران");
  await views.getByRole("button", { name: "احفظ العرض الحالي" }).click();
  await page.keyboard.press("Control+z");
  await expect.poll(skipped).toBe(0);
  await views.getByRole("button", { name: "بلا جدران", exact: true }).click();
  await expect.poll(skipped).toBeGreaterThan(3);
  await views.getByRole("button", { name: "اترك العروض" }).click();
  await expect.poll(skipped).toBe(0);

  // The fade lays white over the drawing.
  await (await viewMenu(ws)).getByRole("slider", { name: "تبهيت الرسم" }).fill("50");
  await expect(ws.getByTestId("tk-fade")).toHaveCSS("opacity", "0.5");

  // Counted doors drawn as circles, with their code over each.
  await typed(ws, "عد");
  await clickAt(page, bed.x1 + 10, bed.y1 + 10);
  await clickAt(page, bed.x1 + 40, bed.y1 + 10);
  await ws.getByRole("button", { name: "العدّ", exact: true }).click();
  const panel = ws.getByTestId("tk-count-panel");
  await panel.getByTestId("tk-count-addto").selectOption({ label: "عدد 1" });
  await panel.getByTestId("tk-marker-shape").selectOption("circle");
  const marks = ws.getByTestId("tk-count-marks");
  await expect(marks.locator("circle")).toHaveCount(2);
});

test("a second sheet side by side, and the sheet rendered sharper once zoomed in", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL);
  await (await viewMenu(ws)).getByRole("button", { name: "لوحتان جنباً إلى جنب" }).click();
  const side = ws.getByTestId("tk-side");
  await expect(side.getByRole("combobox")).toHaveValue("2");
  await expect(side.locator("img")).toHaveCount(1);
  await side.getByRole("button", { name: "أغلق" }).click();
  await expect(side).toHaveCount(0);

  await expect(ws.getByTestId("tk-sharp")).toHaveCount(0);
  for (let i = 0; i < 8; i++) await typed(ws, "ZI");
  await expect(ws.getByTestId("tk-sharp")).toHaveCount(1);
  await typed(ws, "Z");
  await expect(ws.getByTestId("tk-sharp")).toHaveCount(0);
});

test("a room's card edits its openings, and its wall row follows", async ({ page, baseURL }) => {
  // At 1:100 an 8 x 6 m room: its walls are 28 m x 3 m = 84 m².
  const M = 1000 / ((25.4 / 72) * 100);
  const PH = 500;
  const X = (m: number) => 60 + m * M;
  let content = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (content += `${X(x0)} ${X(y0)} m ${X(x1)} ${X(y1)} l S\n`);
  line(0, 0, 8, 0); line(8, 0, 8, 6); line(8, 6, 0, 6); line(0, 6, 0, 0);
  for (let i = 0; i < 30; i++) content += `${20 + i * 6} 10 m ${20 + i * 6} 14 l S\n`;
  content += text("ZONE", X(3), X(3), 8) + text("SCALE 1:100", 420, 20, 8);
  const pdf = join(folder, "غرفة.pdf");
  writeFileSync(pdf, await makePdf([{ content, size: [600, PH] }]));
  await newProject(page, `فتحات ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  // The scale confirmed, so that the quantities count.
  await scale100(ws);
  await typed(ws, "RM");
  await clickAt(page, X(2), PH - X(3));
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«ZONE»: 4\d\.\d\d م²$/, { timeout: 15_000 });

  const card = ws.getByTestId("tk-card");
  const walls = card.locator(".tk-card-rows li").filter({ hasText: "جدران" });
  await expect(walls).toHaveText(/: 8\d(\.\d+)? م²/);
  const before = Number(/: ([\d.]+) م²/.exec((await walls.textContent()) ?? "")![1]);
  const openings = card.getByTestId("tk-room-openings");
  await openings.getByRole("button", { name: "أضف فتحة" }).click();
  // A typed opening of 0.9 x 2.1 m comes off the walls.
  await expect.poll(async () => Number(/: ([\d.]+) م²/.exec((await walls.textContent()) ?? "")![1])).toBeCloseTo(before - 1.89, 1);
  // A door height of 2.4 m carries the typed opening at floor level with it.
  const height = openings.getByLabel("ارتفاع الأبواب (م)");
  await height.fill("2.4");
  await height.blur();
  await expect.poll(async () => Number(/: ([\d.]+) م²/.exec((await walls.textContent()) ?? "")![1])).toBeCloseTo(before - 2.16, 1);
});

test("a room's card finds its doors again from the drawing once its outline has moved", async ({ page, baseURL }) => {
  // At 1:100 a 4 x 3 m room with a 0.8 m door in its top wall: hinge at (1, 3), its leaf and quarter swing inside.
  const M = 1000 / ((25.4 / 72) * 100);
  const PH = 500;
  const X = (m: number) => 60 + m * M;
  const K = 0.5523;
  let content = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (content += `${X(x0)} ${X(y0)} m ${X(x1)} ${X(y1)} l S\n`);
  line(0, 0, 4, 0); line(4, 0, 4, 3); line(0, 3, 0, 0); line(0, 3, 1, 3); line(1.8, 3, 4, 3);
  line(1, 3, 1, 2.2);
  content += `${X(1)} ${X(2.2)} m ${X(1 + K * 0.8)} ${X(2.2)} ${X(1.8)} ${X(3 - K * 0.8)} ${X(1.8)} ${X(3)} c S\n`;
  for (let i = 0; i < 30; i++) content += `${20 + i * 6} 10 m ${20 + i * 6} 14 l S\n`;
  const pdf = join(folder, "غرفة بباب.pdf");
  writeFileSync(pdf, await makePdf([{ content, size: [600, PH] }]));
  await newProject(page, `باب ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  await scale100(ws);
  await typed(ws, "RM");
  await clickAt(page, X(3), PH - X(1));
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/12\.00 م²$/, { timeout: 15_000 });
  const openings = ws.getByTestId("tk-card").getByTestId("tk-room-openings");
  const ignore = openings.getByRole("button", { name: "تجاهل أبواب الرسم (1)" });
  await expect(ignore).toBeVisible();

  // The outline moved down, away from the door: found again, the room has none; moved back, it has it again.
  const again = openings.getByRole("button", { name: "أعد خصم الأبواب المكتشفة من الرسم" });
  for (let i = 0; i < 3; i++) await page.keyboard.press("Shift+ArrowDown");
  await again.click();
  await expect(openings.getByRole("status")).toHaveText("لم يُكتشف باب على حدود الغرفة.");
  await expect(ignore).toHaveCount(0);
  for (let i = 0; i < 3; i++) await page.keyboard.press("Shift+ArrowUp");
  await again.click();
  await expect(openings.getByRole("status")).toHaveText("اكتُشف باب واحد على حدود الغرفة.");
  await expect(ignore).toBeVisible();
});

const zoomOf = async (ws: Locator) => Number(await ws.getByTestId("tk-canvas").getAttribute("data-zoom"));

test("a saved view keeps the list's filter, counted spots are stepped through, and the bill opens the canvas at a line", async ({ page, baseURL }) => {
  test.setTimeout(120_000);
  const ws = await openPlan(page, baseURL);
  const list = ws.getByTestId("tk-item");
  await scale100(ws);
  const fitZoom = await zoomOf(ws);

  // An area and three counted spots.
  await typed(ws, "REC");
  await clickAt(page, 80, 80);
  await clickAt(page, 180, 160);
  await ws.getByTestId("tk-command").press("Escape");
  await page.keyboard.press("Escape");
  await typed(ws, "عد");
  for (const x of [500, 540, 700]) await clickAt(page, x, 300);
  await expect(list).toHaveCount(2);

  // The list filtered to areas, saved as a view; the filter cleared; the view brings it back, leaving restores.
  const kind = ws.getByRole("combobox", { name: /^النوع/ });
  await kind.selectOption("area");
  await expect(list).toHaveCount(1);
  const views = ws.getByTestId("tk-views");
  await views.locator("summary").click();
  await views.getByLabel("اسم العرض").fill("المساحات");
  await views.getByRole("button", { name: "احفظ العرض الحالي" }).click();
  await kind.selectOption("");
  await expect(list).toHaveCount(2);
  await views.getByRole("button", { name: "المساحات", exact: true }).click();
  await expect(list).toHaveCount(1);
  await expect(kind).toHaveValue("area");
  // While applied, a change of the filter is written into the view.
  await kind.selectOption("count");
  await views.getByRole("button", { name: "اترك العروض" }).click();
  await expect(list).toHaveCount(2);
  await expect(kind).toHaveValue("");
  await views.getByRole("button", { name: "المساحات", exact: true }).click();
  await expect(kind).toHaveValue("count");
  await views.getByRole("button", { name: "اترك العروض" }).click();
  // Stored in the document: the view's filter is read back after the take-off is saved.
  await typed(ws, "QS");
  // Opened from a project, QS saves the project as well: its tab shows it saved.
  await expect(page.locator(".saved-mark")).toHaveText("حُفظ");

  // The count item's spots, one after the other, wrapping round.
  await list.filter({ hasText: "عدد 1" }).locator(".tk-item-name").click();
  const steps = ws.getByRole("group", { name: "مواضع البند المعدودة" });
  await expect(steps.getByTestId("tk-step")).toHaveText("3 مواضع");
  await steps.getByRole("button", { name: "الموضع التالي" }).click();
  await expect(steps.getByTestId("tk-step")).toHaveText("الموضع 1 من 3");
  await expect.poll(() => zoomOf(ws)).toBeGreaterThan(fitZoom * 2);
  for (let i = 0; i < 3; i++) await steps.getByRole("button", { name: "الموضع التالي" }).click();
  await expect(steps.getByTestId("tk-step")).toHaveText("الموضع 1 من 3");
  await steps.getByRole("button", { name: "الموضع السابق" }).click();
  await expect(steps.getByTestId("tk-step")).toHaveText("الموضع 3 من 3");
  await typed(ws, "Z");

  // From the bill: the area's line opens the canvas with its item selected and in view.
  await page.keyboard.press("Control+1");
  const row = boqRows(page).filter({ hasText: "مساحة 1" });
  await expect(row).toHaveCount(1, { timeout: 15_000 });
  await row.getByTitle("اعرضه على المخطط").click();
  const again = page.getByTestId("tk-workspace");
  await expect(again.getByTestId("tk-quantity")).toHaveText(/^«مساحة 1»:/);
  await expect.poll(() => zoomOf(again)).toBeGreaterThan(fitZoom * 1.5);
  // The view saved with its filter came back with the document.
  await again.getByTestId("tk-views").locator("summary").click();
  await again.getByTestId("tk-views").getByRole("button", { name: "المساحات", exact: true }).click();
  await expect(again.getByRole("combobox", { name: /^النوع/ })).toHaveValue("count");
});

test("the sheet zooms to its drawing area once per sheet and turn, and dimension texts run along their line", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL);
  const fitZoom = await zoomOf(ws);
  await (await viewMenu(ws)).getByRole("checkbox", { name: "قرّب على منطقة الرسم عند فتح اللوحة" }).check();
  await expect.poll(() => zoomOf(ws)).toBeGreaterThan(fitZoom * 1.15);
  // Once only: the fit stays the fit afterwards.
  await typed(ws, "Z");
  await expect.poll(() => zoomOf(ws)).toBeCloseTo(fitZoom, 1);

  // A vertical dimension's text turns to read upwards; an arc-length dimension's point on the arc has a round handle.
  await typed(ws, "DIMLINEAR");
  await clickAt(page, 300, 100);
  await clickAt(page, 300, 200);
  await expect(ws.getByTestId("tk-handle")).toHaveCount(2);
  await clickAt(page, 330, 150);
  await expect(ws.getByTestId("tk-dim-text")).toHaveAttribute("transform", /^rotate\(-90 /);
  await typed(ws, "DIMARC");
  await clickAt(page, 100, 300);
  await clickAt(page, 150, 260);
  await expect(ws.getByTestId("tk-arc-handle")).toHaveCount(1);
  await expect(ws.getByTestId("tk-handle")).toHaveCount(1);
});

test("Shift+Z zooms to the selected counted positions and to a selected dimension", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL);
  const canvas = ws.getByTestId("tk-canvas");
  const fitZoom = await zoomOf(ws);
  // Inside the canvas, as the view now shows it.
  const inView = async (l: Locator) => {
    const [b, c] = [(await l.boundingBox())!, (await canvas.boundingBox())!];
    return b.x >= c.x && b.y >= c.y && b.x + b.width <= c.x + c.width && b.y + b.height <= c.y + c.height;
  };

  // Two of three counted spots picked with the select tool, the second with Shift.
  await typed(ws, "عد");
  for (const x of [300, 560, 640]) await clickAt(page, x, 300);
  await typed(ws, "V");
  await clickAt(page, 560, 300);
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«عدد 1»/);
  const [sx, sy] = await screenOf(page, 640, 300);
  await page.keyboard.down("Shift");
  await page.mouse.click(sx, sy);
  await page.keyboard.up("Shift");
  const picked = ws.getByTestId("tk-picked-spot");
  await expect(picked).toHaveCount(2);
  await page.keyboard.press("Shift+Z");
  await expect.poll(() => zoomOf(ws)).toBeGreaterThan(fitZoom * 2.5);
  for (const i of [0, 1]) expect(await inView(picked.nth(i))).toBe(true);

  await typed(ws, "Z");
  await typed(ws, "DIMLINEAR");
  await clickAt(page, 300, 100);
  await clickAt(page, 300, 160);
  await clickAt(page, 330, 130);
  await typed(ws, "V");
  const text = ws.getByTestId("tk-dim-text");
  const t = (await text.boundingBox())!;
  await page.mouse.click(t.x + t.width / 2, t.y + t.height / 2);
  await page.keyboard.press("Shift+Z");
  await expect.poll(() => zoomOf(ws)).toBeGreaterThan(fitZoom * 3);
  expect(await inView(text)).toBe(true);
});

test("a revised drawing compared with its previous version: grey in both, red removed, green added, and a sheet the old one lacks", async ({ page, baseURL }) => {
  const W = 1190, H = 842;
  const frame = "3 w 100 100 m 1000 100 l 1000 700 l 100 700 l h S ";
  const v1 = join(folder, "مراجعة أ.pdf"), v2 = join(folder, "مراجعة ب.pdf");
  writeFileSync(v1, await makePdf([{ content: frame + "300 200 m 300 600 l S" + text("SCALE 1:50", 800, 40) }]));
  writeFileSync(v2, await makePdf([
    { content: frame + "600 200 m 600 600 l S" + text("SCALE 1:50", 800, 40) },
    { content: frame + text("SECOND", 400, 400) },
  ]));
  await newProject(page, `مقارنة ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[v1]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  await testEndpoint(baseURL, "dialogs", [[v2]]);
  await ws.getByRole("button", { name: "أضف نسخة معدّلة من المخطط…" }).click();
  await expect(ws.getByRole("button", { name: "قارن بالنسخة السابقة" })).toHaveAttribute("aria-pressed", "true");
  const overlay = ws.locator("img.tk-compare");
  await expect(overlay).toHaveCount(1, { timeout: 20_000 });

  // The comparison's pixels where the page has a line (PDF points, y up).
  const colourAt = (x: number, y: number) => pixelAt(overlay, x / W, 1 - y / H);
  expect(await overlay.evaluate((img: HTMLImageElement) => Math.max(img.naturalWidth, img.naturalHeight))).toBe(1800);
  expect(await colourAt(500, 100)).toEqual([150, 150, 150]);
  expect(await colourAt(300, 400)).toEqual([220, 38, 38]);
  expect(await colourAt(600, 400)).toEqual([22, 163, 74]);
  expect(await colourAt(800, 400)).toEqual([255, 255, 255]);

  // The second sheet is not in the previous version.
  await ws.getByTestId("tk-sheets").getByRole("button", { name: /^2\./ }).click();
  await expect(ws.getByText("اللوحة 2 غير موجودة في النسخة السابقة.")).toBeVisible();
  await expect(overlay).toHaveCount(0);
  // Turned off, the comparison leaves the sheet.
  await ws.getByTestId("tk-sheets").getByRole("button", { name: /^1\./ }).click();
  await expect(overlay).toHaveCount(1, { timeout: 20_000 });
  await ws.getByRole("button", { name: "قارن بالنسخة السابقة" }).click();
  await expect(overlay).toHaveCount(0);
});

test("an area's label dragged with the select tool stays where it was put, and Ctrl+Z puts it back", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL);
  await scale100(ws);
  await typed(ws, "REC");
  await clickAt(page, 80, 80);
  await clickAt(page, 280, 240);
  await ws.getByTestId("tk-command").press("Escape");
  await page.keyboard.press("Escape");
  await typed(ws, "V");
  const label = ws.getByTestId("tk-area-label");
  await expect(label).toHaveCount(1);
  const x0 = Number(await label.getAttribute("x")), y0 = Number(await label.getAttribute("y"));
  const zoom = await zoomOf(ws);
  const b = (await label.boundingBox())!;
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
  await page.mouse.down();
  // Still inside the room, so that a click on the label lands on its shape.
  await page.mouse.move(b.x + b.width / 2 + 30, b.y + b.height / 2 + 20, { steps: 6 });
  await page.mouse.up();
  await expect.poll(async () => Number(await label.getAttribute("x")) - x0).toBeCloseTo(30 / zoom, 0);
  expect(Number(await label.getAttribute("y")) - y0).toBeCloseTo(20 / zoom, 0);
  // A plain click on the label, without a move, selects its item as a click anywhere in the shape does.
  const c = (await label.boundingBox())!;
  await page.mouse.click(c.x + c.width / 2, c.y + c.height / 2);
  // The rectangle took the name of the room it lies in.
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«BEDROOM»: /);
  expect(Number(await label.getAttribute("x")) - x0).toBeCloseTo(30 / zoom, 0);
  await page.keyboard.press("Control+z");
  await expect.poll(async () => Number(await label.getAttribute("x"))).toBeCloseTo(x0, 1);
});

test.describe("on a narrow window", () => {
  test.use({ viewport: { width: 880, height: 800 } });

  test("the sheet browser steps aside from a newly selected shape it covers, and comes back once", async ({ page, baseURL }) => {
    const ws = await openPlan(page, baseURL);
    await typed(ws, "LA");
    const W = await ws.locator(".tk-sheet").evaluate((el) => parseFloat((el as HTMLElement).style.width));
    // A rectangle at the sheet's far side, where the browser will lie.
    await typed(ws, "REC");
    await clickAt(page, W - 60, 100);
    await clickAt(page, W - 10, 200);
    await ws.getByTestId("tk-command").press("Escape");
    await page.keyboard.press("Escape");
    await (await viewMenu(ws)).getByRole("button", { name: "أظهر المتصفح" }).click();
    const nav = ws.locator("nav.tk-sheets");
    await expect(nav).toHaveClass(/tk-floating/);
    const shape = ws.locator('[data-testid="tk-overlay"] [data-item] polygon');
    // The view dragged with the pan tool until the shape lies under the browser.
    const [n, c] = [(await nav.boundingBox())!, (await ws.getByTestId("tk-canvas").boundingBox())!];
    const s0 = (await shape.boundingBox())!;
    const dx = n.x + n.width / 2 - (s0.x + s0.width / 2);
    await typed(ws, "PAN");
    const y = c.y + c.height / 2;
    await page.mouse.move(c.x + 40, y);
    await page.mouse.down();
    await page.mouse.move(c.x + 40 + dx, y, { steps: 8 });
    await page.mouse.up();
    const s = (await shape.boundingBox())!;
    expect(s.x < n.x + n.width && n.x < s.x + s.width).toBe(true);

    await ws.getByTestId("tk-item").first().locator(".tk-item-name").click();
    await expect(nav).not.toHaveClass(/tk-floating/);
    await expect(ws.getByRole("button", { name: "أخفِ المتصفح (يظهر من «عرض»)" })).toHaveCount(0);
    await page.keyboard.press("Escape");
    await expect(nav).toHaveClass(/tk-floating/);
    const hide = ws.getByRole("button", { name: "أخفِ المتصفح (يظهر من «عرض»)" });
    await expect(hide).toBeVisible();
    // Hidden by its own button, the browser comes back from the «عرض» menu.
    await hide.click();
    await expect(nav).not.toHaveClass(/tk-floating/);
    await expect(hide).toHaveCount(0);
    await (await viewMenu(ws)).getByRole("button", { name: "أظهر المتصفح" }).click();
    await expect(nav).toHaveClass(/tk-floating/);
    await expect(hide).toBeVisible();
  });
});

test("hiding by a click: a repeated shape and its copies with the text inside them, then a kind of text, each undone by Ctrl+Z", async ({ page, baseURL }) => {
  const H = 842;
  const squares = [[100, 600], [200, 600], [300, 600], [400, 600]];
  const content = "1 w 50 50 m 1100 50 l 1100 800 l S\n"
    + squares.map(([x, y]) => `${x} ${y} m ${x! + 20} ${y} l ${x! + 20} ${y! + 20} l ${x} ${y! + 20} l h S\n`).join("")
    + squares.map(([x, y]) => text("C1", x! + 4, y! + 6, 6)).join("")
    + text("NOTE A", 600, 400, 10) + text("NOTE B", 600, 300, 10);
  const pdf = join(folder, "نسخ.pdf");
  writeFileSync(pdf, await makePdf([{ content }]));
  await newProject(page, `إخفاء ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  const sheetImage = ws.locator(".tk-sheet img[data-skipped]");
  await expect(sheetImage).toHaveCount(1);
  const skipped = async () => [Number(await sheetImage.getAttribute("data-skipped")), Number(await sheetImage.getAttribute("data-skipped-texts"))];

  // A click on a square's edge: its style, or the square and its three copies, with the text inside them.
  await typed(ws, "HIDE");
  await clickAt(page, 110, H - 600);
  const bar = ws.getByRole("group", { name: "إخفاء بالنقر" });
  await expect(bar).toContainText("ستُخفى خطوط هذا النمط: 18 خطاً");
  await bar.getByRole("radio", { name: "هذا الشكل ونسخه (4)" }).check();
  await expect(bar).toContainText("سيُخفى هذا الشكل ونسخه: 4 نسخ، 16 خطاً");
  await bar.getByRole("checkbox", { name: "وأخفِ الكتابة داخلها (4)" }).check();
  await expect(ws.getByTestId("tk-hide-proposal").locator("rect")).toHaveCount(4);
  await bar.getByRole("button", { name: "أخفِها" }).click();
  await expect.poll(skipped).toEqual([16, 4]);
  // The walls of the same style stay and still snap.
  await typed(ws, "L");
  const [wx, wy] = await screenOf(page, 575, H - 50);
  await page.mouse.move(wx, wy);
  await expect(ws.getByTestId("tk-snap")).toHaveCount(1);
  await page.keyboard.press("Escape");

  // A click on a note, away from the lines, proposes the notes' kind of text.
  await typed(ws, "HIDE");
  await clickAt(page, 615, H - 403);
  await expect(bar).toContainText("ستُخفى كتابات هذا النوع: 2");
  await bar.getByRole("button", { name: "أخفِها" }).click();
  await expect.poll(skipped).toEqual([16, 6]);
  await page.keyboard.press("Control+z");
  await expect.poll(skipped).toEqual([16, 4]);
  await page.keyboard.press("Control+z");
  await expect.poll(skipped).toEqual([0, 0]);
});

test("hiding by a click: doors the door finder recognises make the shape and its copies the default, leafless curves do not", async ({ page, baseURL }) => {
  const H = 842;
  // At 1:50 a 1 m door is 20 mm on paper: 56.7 points. A quarter arc about (x, y) with its leaf up the y axis.
  const K = 0.5523;
  const arc = (x: number, y: number, r: number) => `${x + r} ${y} m ${x + r} ${y + K * r} ${x + K * r} ${y + r} ${x} ${y + r} c S\n`;
  const door = (x: number, y: number, r: number) => `${x} ${y} m ${x} ${y + r} l S\n` + arc(x, y, r);
  const r = 56.7;
  const content = "1 w 50 50 m 1100 50 l 1100 800 l S\n" + text("SCALE 1:50", 800, 40)
    + "0.5 w " + [100, 250, 400].map((x) => door(x, 500, r)).join("")
    + "1 0 0 RG " + [100, 250, 400].map((x) => arc(x, 200, 45)).join("");
  const pdf = join(folder, "أبواب.pdf");
  writeFileSync(pdf, await makePdf([{ content }]));
  await newProject(page, `أبواب ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:50");
  const bar = ws.getByRole("group", { name: "إخفاء بالنقر" });
  const shapeMode = bar.getByRole("radio", { name: "هذا الشكل ونسخه (3)" });

  // A click on a door's leaf: three doors, so the door and its copies are proposed first.
  await typed(ws, "HIDE");
  await clickAt(page, 100, H - 500 - r / 2);
  await expect(shapeMode).toBeChecked();
  await expect(bar).toContainText("أبواب: تُخفى من العرض وتبقى في القياس بالنقر.");
  await bar.getByRole("button", { name: "إلغاء" }).click();

  // Quarter curves of a door's size but without a leaf are no doors: their style is proposed.
  await typed(ws, "HIDE");
  // Near the curve's start, where it runs close to its chord.
  await clickAt(page, 141, H - 204);
  await expect(bar).toContainText("ستُخفى خطوط هذا النمط: 3 خطوط");
  await expect(bar).not.toContainText("أبواب:");
});

test("the selection copied to another drawing of the project opens there at that drawing's scale, selected in the middle", async ({ page, baseURL }) => {
  const a = join(folder, "مسقط أ.pdf"), b = join(folder, "مسقط ب.pdf");
  // Drawings of their own (a run's stamp on them), so that no earlier take-off of theirs is offered.
  const stamp = text(String(Date.now()), 60, 820, 6);
  writeFileSync(a, await makePdf([{ content: "1 w 50 50 m 1100 50 l 1100 800 l S\n" + text("SCALE 1:100", 800, 40) + stamp }]));
  writeFileSync(b, await makePdf([{ content: "1 w 60 60 m 1000 60 l 1000 700 l S\n" + text("SCALE 1:40", 800, 40) + stamp }]));
  await newProject(page, `نسخ إلى مخطط ${Date.now()}`);
  await page.keyboard.press("Control+4");
  const ws = page.getByTestId("tk-workspace");
  const confirm = async (n: string) => {
    await typed(ws, "SC");
    await ws.getByTestId("tk-scale-typed").fill(n);
    await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
    await expect(ws.getByTestId("tk-scale")).toHaveText(`المقياس 1:${n}`);
  };
  await testEndpoint(baseURL, "dialogs", [[a]]);
  await page.getByTestId("tk-pick").click();
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط أ");
  await confirm("100");
  await ws.getByRole("button", { name: "المخططات" }).click();
  await testEndpoint(baseURL, "dialogs", [[b]]);
  await page.getByTestId("tk-pick").click();
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط ب");
  await confirm("40");

  // A rectangle on the second drawing, copied to the first.
  await typed(ws, "REC");
  await clickAt(page, 200, 200);
  await clickAt(page, 400, 360);
  const quantity = ws.getByTestId("tk-quantity");
  await expect(quantity).toHaveText(/^«مساحة 1»: [\d.]+ م²$/);
  const area = /: ([\d.]+) م²/.exec((await quantity.textContent()) ?? "")![1];
  await typed(ws, "COPYSHEET");
  const dialog = ws.getByRole("dialog", { name: "انسخ المحدد إلى لوحة أو مخطط آخر…" });
  await dialog.getByTestId("tk-copy-to").selectOption({ label: "مسقط أ" });
  await expect(dialog).toContainText("يُفتح المخطط الآخر وتُلصق فيه النسخ بمقياسه");
  await dialog.getByRole("button", { name: "انسخ" }).click();

  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط أ");
  await expect(ws.locator(".tk-notice").last()).toHaveText("لُصق بند واحد من «مسقط ب» وسط الشاشة: اسحبها إلى مكانها على الرسم.");
  // The same area in metres, half the size in points at 1:100, selected in the middle of the view.
  await expect(quantity).toHaveText(`«مساحة 1»: ${area} م²`);
  await expect(ws.getByTestId("tk-item")).toHaveCount(1);
  const shape = (await ws.locator('[data-testid="tk-overlay"] [data-item] polygon').boundingBox())!;
  const canvas = (await ws.getByTestId("tk-canvas").boundingBox())!;
  expect(Math.abs(shape.x + shape.width / 2 - (canvas.x + canvas.width / 2))).toBeLessThan(3);
  expect(Math.abs(shape.y + shape.height / 2 - (canvas.y + canvas.height / 2))).toBeLessThan(3);
});
