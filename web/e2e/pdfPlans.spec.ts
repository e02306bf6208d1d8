// PDF plans on the screens: what the sheets' own lines tell the analysis service, the layer and colour
// panel, and the scale checks, on plans drawn with pdf-lib.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test } from "./fixtures";
import { pickOnAnalyze } from "./analyzeSteps";
import { clickAt, newProjectId, openDrawing, openPage, pixelAt, viewMenu } from "./helpers";
import { namedRooms, PH, threeRooms, wallPlan, X, Y } from "./plans/roomSheets";
import { fake } from "./service";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-pdfplans-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface Logged { method: string; path: string; outline: unknown; body: string | null }

test("pages sent as images carry the rooms measured on them from their lines", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط بغرف.pdf");
  writeFileSync(pdf, await makePdf([{ content: namedRooms() + text("GROUND FLOOR PLAN", 420, 40, 12), size: [600, PH] }]));
  await fake("uninject");
  await fake("clear-requests");
  await pickOnAnalyze(page, baseURL, pdf, "غرف إلى التحليل");
  await expect(page.getByTestId("an-pages").locator("tbody tr")).toHaveCount(1, { timeout: 30_000 });
  await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 60_000 });

  const log = (await fake("requests")) as { requests: Logged[] };
  const sent = log.requests.filter((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/pdf");
  expect(sent.length).toBeGreaterThan(0);
  const body = (sent[0]!.outline ?? JSON.parse(sent[0]!.body!)) as {
    vector?: { source: string; scale: number; scale_confirmed: boolean; rooms: { id: string; page: number; area_m2: number; labels: string[] }[] };
  };
  expect(body.vector).toMatchObject({ source: "pdf-vector", scale: 100 });
  const rooms = body.vector!.rooms;
  expect(rooms.map((r) => r.labels.join(" ")).sort()).toEqual(["BEDROOM", "KITCHEN", "MAJLIS"]);
  for (const r of rooms) {
    expect(r.id).toMatch(/^1-R\d+$/);
    expect(r.page).toBe(1);
  }
  const area = (label: string) => rooms.find((r) => r.labels.includes(label))!.area_m2;
  expect(area("BEDROOM")).toBeGreaterThan(11);
  expect(area("BEDROOM")).toBeLessThan(12.5);
  expect(area("KITCHEN")).toBeGreaterThan(14);
  expect(area("KITCHEN")).toBeLessThan(15.5);
  expect(problems).toEqual([]);
});

// A sheet of three layers: walls (many lines), dimensions with their figures, and the grid; the walls in black
// and red, so that the colour list has two groups within them.
function layeredSheet(): string {
  let walls = "/OC /L0 BDC 0 0 0 RG 1 w\n";
  for (let i = 0; i < 40; i++) walls += `${100 + i * 10} 100 m ${100 + i * 10} 400 l S\n`;
  walls += "1 0 0 RG\n";
  for (let i = 0; i < 12; i++) walls += `100 ${420 + i * 8} m 500 ${420 + i * 8} l S\n`;
  walls += "EMC\n";
  let dims = "/OC /L1 BDC 0 0 0 RG 0.25 w\n";
  for (let i = 0; i < 6; i++) dims += `${100 + i * 60} 80 m ${160 + i * 60} 80 l S\n` + text(String(3000 + i * 100), 115 + i * 60, 84, 6);
  dims += "EMC\n";
  const grid = "/OC /L2 BDC 0 0 1 RG 0.25 w 80 250 m 700 250 l S 300 60 m 300 560 l S EMC\n";
  return walls + dims + grid + text("GROUND FLOOR PLAN", 600, 40, 12);
}

test("the layer and colour panel hides layers by search and role, line groups by colour, and the lettering", async ({ page, baseURL }) => {
  const pdf = join(folder, "طبقات وألوان.pdf");
  writeFileSync(pdf, await makePdf([{ content: layeredSheet(), size: [800, 600] }], { layers: [{ name: "A-WALL" }, { name: "A-ANNO-DIMS" }, { name: "S-GRID" }] }));
  await newProjectId(page, `طبقات وألوان ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  const panel = ws.getByRole("complementary", { name: "طبقات الرسم" });
  const layers = panel.getByTestId("tk-layers");

  // Listed by their number of lines, the walls first; the search narrows the list.
  await expect(layers.getByRole("checkbox")).toHaveCount(3);
  await expect(layers.locator("li").first()).toContainText("A-WALL");
  await panel.getByRole("searchbox", { name: "ابحث في الطبقات…" }).fill("dims");
  await expect(layers.getByRole("checkbox")).toHaveCount(1);
  await panel.getByRole("searchbox", { name: "ابحث في الطبقات…" }).fill("");

  // One button hides every layer of a role: the dimensions by their name, the grid by its.
  await panel.getByRole("button", { name: "أخفِ الأبعاد (1)" }).click();
  await expect(layers.getByRole("checkbox", { name: /A-ANNO-DIMS/ })).not.toBeChecked();
  await panel.getByRole("button", { name: "أخفِ المحاور (1)" }).click();
  await expect(layers.getByRole("checkbox", { name: /S-GRID/ })).not.toBeChecked();
  await expect(layers.getByRole("checkbox", { name: /A-WALL/ })).toBeChecked();

  // Within the layers shown: the black and the red walls.
  const groups = panel.getByTestId("tk-groups");
  await expect(groups.locator("li")).toHaveCount(2);
  await expect(panel.getByTestId("tk-groups-shown")).toHaveText("2 من 2 مجموعة ظاهرة");
  await groups.locator("li").filter({ hasText: "#ff0000" }).getByRole("checkbox").uncheck();
  await expect(panel.getByTestId("tk-groups-shown")).toHaveText("1 من 2 مجموعة ظاهرة");
  // the red lines leave the rendered sheet
  await expect(ws.locator(".tk-sheet img")).toHaveAttribute("data-skipped", "12");

  // Shown alone, a group is offered for hiding.
  await groups.locator("li").filter({ hasText: "#000000" }).getByRole("button", { name: "وحدها" }).click();
  await page.getByRole("dialog").getByText("تُعرض مجموعة واحدة وحدها على اللوحة. أهي ما تريد إخفاءه (أبعاد مثلاً)؟").waitFor();
  await page.getByRole("dialog").getByRole("button", { name: "أخفِها" }).click();
  await expect(panel.getByTestId("tk-groups-shown")).toHaveText("1 من 2 مجموعة ظاهرة");
  await expect(groups.locator("li").filter({ hasText: "#000000" }).getByRole("checkbox")).not.toBeChecked();
  await expect(groups.locator("li").filter({ hasText: "#ff0000" }).getByRole("checkbox")).toBeChecked();

  // The lettering off, then everything shown again; the choices are kept in the take-off.
  await panel.getByRole("checkbox", { name: "النصوص (الكتابة)" }).uncheck();
  await panel.getByRole("button", { name: "أظهر الكل" }).click();
  await expect(layers.getByRole("checkbox", { name: /A-ANNO-DIMS/ })).toBeChecked();
  await expect(panel.getByRole("checkbox", { name: "النصوص (الكتابة)" })).toBeChecked();
  // with the dimensions and the grid shown again, their lines are groups of their own
  await expect(panel.getByTestId("tk-groups-shown")).toHaveText("4 من 4 مجموعة ظاهرة");

  // "Hide by clicking the sheet" takes the hide tool.
  await panel.getByRole("button", { name: "أخفِ بالنقر على اللوحة" }).click();
  await expect(ws.getByTestId("tk-canvas")).toHaveAttribute("data-tool", "hide");
  expect(problems).toEqual([]);
});

test("the layer panel opened again by its key floats and closes by itself, unless the pointer is over it or it is kept open", async ({ page, baseURL }) => {
  const pdf = join(folder, "لوحة عائمة.pdf");
  writeFileSync(pdf, await makePdf([{ content: layeredSheet(), size: [800, 600] }], { layers: [{ name: "A-WALL" }, { name: "A-ANNO-DIMS" }, { name: "S-GRID" }] }));
  await newProjectId(page, `لوحة عائمة ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  const panel = page.locator(".tk-layers");
  await page.clock.install();
  await ws.getByTestId("tk-canvas").hover();
  for (const k of ["l", "a", "l", "a"]) await page.keyboard.press(k);
  await expect(panel).toBeVisible();
  await expect(panel).toHaveClass(/tk-layers-floating/);
  // 6 s after it opened it closes
  await page.clock.runFor(6100);
  await expect(panel).toBeHidden();

  // The pointer over it keeps it; 2.5 s after the pointer leaves, it closes.
  for (const k of ["l", "a"]) await page.keyboard.press(k);
  await panel.hover();
  await page.clock.runFor(8000);
  await expect(panel).toBeVisible();
  await ws.getByTestId("tk-canvas").hover({ position: { x: 20, y: 20 } });
  await page.clock.runFor(2600);
  await expect(panel).toBeHidden();

  // Kept open, it stays.
  for (const k of ["l", "a"]) await page.keyboard.press(k);
  await panel.getByRole("checkbox", { name: "أبقِها مفتوحة" }).check();
  await ws.getByTestId("tk-canvas").hover({ position: { x: 20, y: 20 } });
  await page.clock.runFor(10_000);
  await expect(panel).toBeVisible();
  expect(problems).toEqual([]);
});

// Four offices of 4 x 3 m at 1:100, each with an area written inside it 1.5 times what its lines give.
const offices = () => wallPlan([[0, 0, 8, 0], [0, 3, 8, 3], [0, 6, 8, 6], [0, 0, 0, 6], [4, 0, 4, 6], [8, 0, 8, 6]])
  + [[1, 1.5], [5, 1.5], [1, 4.5], [5, 4.5]].map(([x, y]) => text("OFFICE", X(x!), PH - Y(y!), 7) + text("A=18 m2", X(x!), PH - Y(y! + 0.5), 7)).join("");

test("the areas written in the rooms check the sheet's scale and propose the one they fit", async ({ page, baseURL }) => {
  const pdf = join(folder, "مكاتب.pdf");
  writeFileSync(pdf, await makePdf([{ content: offices(), size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
  await newProjectId(page, `مساحات مكتوبة ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
  await ws.getByRole("button", { name: "افحص بالمساحات المكتوبة" }).click();
  await expect(ws.locator(".tk-notice").last()).toContainText(/^المساحات المكتوبة في 4 من 4 غرف تختلف \+5\d% عن المقيسة بالمقياس 1:100؛ يوافقها المقياس 1:12\d\./, { timeout: 30_000 });
  const proposed = await ws.getByTestId("tk-scale-typed").inputValue();
  expect(Number(proposed)).toBeGreaterThanOrEqual(122);
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  await expect(ws.getByTestId("tk-scale")).toHaveText(`المقياس 1:${proposed}`);
  expect(problems).toEqual([]);
});

test("a known dimension measured on an enlarged picture of the sheet sets its scale", async ({ page, baseURL }) => {
  const pdf = join(folder, "بعد معروف.pdf");
  writeFileSync(pdf, await makePdf([{ content: threeRooms(), size: [600, PH] }]));
  await newProjectId(page, `بعد معروف ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
  await ws.getByRole("button", { name: "قِس بُعداً على صورة مكبّرة…" }).click();
  const dialog = page.getByRole("dialog", { name: "قياس بُعد معروف" });
  const img = dialog.locator("img");
  await expect(img).toBeVisible({ timeout: 15_000 });
  await expect(dialog.getByText("200%")).toBeVisible();
  // steps of x1.5: up to 300 %, then down to 133 % and 100 %, where the sheet fits across the dialog
  await dialog.getByRole("button", { name: "+" }).click();
  await expect(dialog.getByText("300%")).toBeVisible();
  for (const shown of ["200%", "133%", "100%"]) {
    await dialog.getByRole("button", { name: "−" }).click();
    await expect(dialog.getByText(shown)).toBeVisible();
  }
  await expect(dialog.getByRole("button", { name: "−" })).toBeDisabled();
  // the first room's wall from its corner to the partition, 4 m at 1:100, clicked a few pixels off: the ends snap
  const box = (await img.boundingBox())!;
  const perUnit = box.width / 600;
  await page.mouse.click(box.x + X(0) * perUnit + 3, box.y + Y(0) * perUnit - 2);
  await page.mouse.click(box.x + X(4) * perUnit - 2, box.y + Y(0) * perUnit + 3);
  await dialog.getByLabel("الطول المكتوب (مم)").fill("2000");
  await expect(dialog).toContainText("المقياس 1:50 (يختلف عن الحالي بنسبة -50%)");
  await dialog.getByRole("button", { name: "اعتمد المقياس" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:50");
  expect(problems).toEqual([]);
});

test("a drawing's sheets are listed by floor, from the ground floor up to the roof, with their pictures", async ({ page, baseURL }) => {
  const sheet = (title: string) => ({ content: "1 w 100 100 m 700 100 l 700 500 l 100 500 l h S " + text(title, 500, 40, 14), size: [800, 600] as [number, number] });
  const pdf = join(folder, "أدوار.pdf");
  writeFileSync(pdf, await makePdf([sheet("ROOF PLAN"), sheet("SECTION A-A"), sheet("FIRST FLOOR PLAN"), sheet("GROUND FLOOR PLAN"), sheet("BASEMENT PLAN")]));
  await newProjectId(page, `أدوار ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  const list = ws.getByTestId("tk-sheets").getByRole("button");
  await expect(list).toHaveText(["5. BASEMENT PLAN", "4. GROUND FLOOR PLAN", "3. FIRST FLOOR PLAN", "1. ROOF PLAN", "2. SECTION A-A"]);
  const toggle = (await viewMenu(ws)).getByRole("button", { name: /المتصفح/ });
  if ((await toggle.textContent()) === "أظهر المتصفح") await toggle.click();
  await expect(ws.getByTestId("tk-sheets").locator("img")).toHaveCount(5, { timeout: 30_000 });

  // The user's own order: the section moved up by keys, the roof dragged to the top; it is kept with the take-off.
  // (Without the pictures the whole list stays in sight while dragging.)
  await ws.getByRole("button", { name: "أخفِ المتصفح (يظهر من «عرض»)" }).click();
  await expect(ws.getByTestId("tk-sheets").locator("img")).toHaveCount(0);
  await list.filter({ hasText: "SECTION A-A" }).press("Alt+ArrowUp");
  await expect(list).toHaveText(["5. BASEMENT PLAN", "4. GROUND FLOOR PLAN", "3. FIRST FLOOR PLAN", "2. SECTION A-A", "1. ROOF PLAN"]);
  await expect(list.filter({ hasText: "SECTION A-A" })).toBeFocused();
  await list.filter({ hasText: "ROOF PLAN" }).dragTo(list.filter({ hasText: "BASEMENT PLAN" }));
  const mine = ["1. ROOF PLAN", "5. BASEMENT PLAN", "4. GROUND FLOOR PLAN", "3. FIRST FLOOR PLAN", "2. SECTION A-A"];
  await expect(list).toHaveText(mine);
  const saved = () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const keys = (await ipc.invoke("takeoff_list", {})) as unknown;
    const list = Array.isArray(keys) ? keys.map((k) => (typeof k === "string" ? k : (k as { key: string }).key)) : [];
    for (const key of list) {
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key }).catch(() => "{}")) as string) as { sorder?: string[] };
      if (doc.sorder) return doc.sorder;
    }
    return null;
  });
  await expect.poll(saved, { timeout: 10_000 }).toEqual(["1", "5", "4", "3", "2"]);
  // and the order by floor comes back on request
  await ws.getByRole("button", { name: "رتّب اللوحات حسب الأدوار" }).click();
  await expect(list).toHaveText(["5. BASEMENT PLAN", "4. GROUND FLOOR PLAN", "3. FIRST FLOOR PLAN", "1. ROOF PLAN", "2. SECTION A-A"]);
  await expect.poll(saved, { timeout: 10_000 }).toBeNull();
  expect(problems).toEqual([]);
});

test("the analysis screen lists a set's pages by floor, from the basement up to the roof", async ({ page, baseURL }) => {
  const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) });
  const pdf = join(folder, "أدوار للتحليل.pdf");
  writeFileSync(pdf, await makePdf([sheet("ROOF PLAN"), sheet("FIRST FLOOR PLAN"), sheet("GROUND FLOOR PLAN"), sheet("BASEMENT FLOOR PLAN")]));
  await pickOnAnalyze(page, baseURL, pdf, "أدوار التحليل");
  const rows = page.getByTestId("an-pages").locator("tbody tr");
  await expect(rows).toHaveCount(4, { timeout: 30_000 });
  expect(await rows.evaluateAll((trs) => trs.map((tr) => tr.getAttribute("data-page")))).toEqual(["4", "3", "2", "1"]);
  expect(problems).toEqual([]);
});

test("a picture on the sheet is hidden by clicking it with the hide tool, and comes back on undo", async ({ page, baseURL }) => {
  const pdf = join(folder, "صورة على اللوحة.pdf");
  // walls, and a red picture of 200 x 150 points whose centre is (400, 467) from the top left
  const content = "2 w 100 100 m 1000 100 l 1000 700 l 100 700 l h S\nq 200 0 0 150 300 300 cm /I0 Do Q\n";
  writeFileSync(pdf, await makePdf([{ content, images: [{ rgb: [220, 20, 20] }] }]));
  await newProjectId(page, `صورة مخفية ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  const sheet = ws.locator(".tk-sheet img");
  // the colour of the rendered sheet at a page point
  const red = async () => {
    const [r, g, b] = await pixelAt(sheet, 400 / 1190, 467 / 842);
    return r! > 150 && g! < 100 && b! < 100;
  };
  await expect.poll(red).toBe(true);
  const line = ws.getByTestId("tk-command");
  await line.fill("HIDE");
  await line.press("Enter");
  await clickAt(page, 400, 467);
  await expect(ws.getByText("ستُخفى هذه الصورة من اللوحة (المُبرزة بالأحمر).")).toBeVisible();
  await expect(ws.getByTestId("tk-hide-proposal").locator("rect")).toHaveCount(1);
  await ws.getByRole("button", { name: "أخفِها" }).click();
  await expect(ws.locator(".tk-notice").last()).toHaveText(/أُخفيت الصورة من اللوحة/);
  await expect(sheet).toHaveAttribute("data-skipped-images", "1");
  await expect.poll(red).toBe(false);
  // the lines stay
  expect(await sheet.getAttribute("data-skipped")).toBe("0");
  await page.keyboard.press("Control+z");
  await expect(sheet).toHaveAttribute("data-skipped-images", "0");
  await expect.poll(red).toBe(true);
  expect(problems).toEqual([]);
});
