// Counting similar symbols through the real page and the test host: a box drawn round one door symbol on an
// opened PDF finds its copies, makes one item per door tag and leaves the legend copy out; a doubtful copy is
// counted by clicking its mark, an exclusion box takes a copy out, and the items are saved in the take-off document.
// The blocks of a DXF drawing are counted from the block list that its PDF carries.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { boxSymbol, clickAt, newProject as makeProject, openDrawing, openPage } from "./helpers";
import { WC_DXF_SCRIPT } from "../src/takeoff/count/testDrawings";

const SYMBOL = "0 0 m 20 0 l S 0 0 m 0 20 l S 0 20 m 6 19 l 12 16 l 17 11 l 20 0 l S 18 2 m 22 2 l S";
const at = (x: number, y: number, turn = false) => `q ${turn ? "0 1 -1 0" : "1 0 0 1"} ${x} ${y} cm 0.5 w ${SYMBOL} Q\n`;
// a copy drawn without its leaf: a doubtful match
const LEAFLESS = SYMBOL.replace("0 0 m 20 0 l S ", "");
const W = 1190, H = 842;

const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries ezdxf

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-count-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// The counting panel and the item list both sit over or beside the sheet: a desktop-sized window keeps
// the marks of this small drawing clear of them.
test.use({ viewport: { width: 1600, height: 1000 } });

// A new project, on its take-off page.
async function newProject(page: import("@playwright/test").Page, name: string) {
  await makeProject(page, name);
  await page.keyboard.press("Control+4");
}

// Four doors tagged D1 and D2, a leafless copy, walls and the legend copy.
async function doorsPdf(): Promise<string> {
  const pdf = join(folder, "doors.pdf");
  const content = [
    at(100, 600), text("D1", 104, 585, 6), at(300, 600), text("D1", 304, 585, 6),
    at(500, 600, true), text("D2", 480, 585, 6), at(700, 600), text("D2", 704, 585, 6),
    `q 1 0 0 1 300 300 cm 0.5 w ${LEAFLESS} Q\n`,
    "2 w 50 50 m 1100 50 l S 1100 50 m 1100 800 l S\n",
    text("LEGEND", 900, 700, 10), at(920, 660), text("Single leaf door", 950, 665, 8), text("GROUND FLOOR PLAN SCALE 1:50", 700, 80, 12),
  ].join("");
  writeFileSync(pdf, await makePdf([{ content }]));
  return pdf;
}

test("a boxed symbol is counted on the sheet by its tags, without the legend copy", async ({ page, baseURL }) => {
  const pdf = await doorsPdf();
  await newProject(page, `عدّ الأبواب ${Date.now()}`);
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const canvas = ws.getByTestId("tk-canvas");
  await expect(canvas).toHaveAttribute("data-rot", "0");

  const { panel, screen } = await boxSymbol(page, ws, W, H, [95, 625], [127, 595]);

  await expect(panel.getByTestId("tk-count-notice")).toContainText("D1: 2", { timeout: 20_000 });
  await expect(panel.getByTestId("tk-count-notice")).toContainText("D2: 2");
  const marks = ws.getByTestId("tk-count-marks");
  await expect(marks.locator("g")).toHaveCount(5);
  // the doubtful copy is shown excluded with a question mark; clicking the mark counts it
  await expect(marks.locator('g[data-off="1"]')).toHaveCount(1);
  await panel.getByRole("button", { name: "عدّ بالتشابه: أحِط برمز" }).click();
  await marks.getByText("?").click();
  await expect(marks.locator('g[data-off="1"]')).toHaveCount(0);

  // an exclusion box over the first copy takes it out of the count
  await panel.getByRole("button", { name: "استبعد مواضع بتحديد" }).click();
  const [ex, ey] = screen(90, 630), [fx, fy] = screen(130, 590);
  await page.mouse.move(ex, ey);
  await page.mouse.down();
  await page.mouse.move(fx, fy, { steps: 4 });
  await page.mouse.up();
  await expect(panel.getByTestId("tk-count-notice")).toContainText("استُبعد موضع واحد من «D1»");
  await expect(marks.locator('g[data-off="1"]')).toHaveCount(1);

  // the items are in the saved document, awaiting review
  await expect.poll(async () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const keys = (await ipc.invoke("takeoff_list", {})) as unknown;
    const list = Array.isArray(keys) ? keys.map((k) => (typeof k === "string" ? k : (k as { key: string }).key)) : [];
    // The store holds the other tests' take-offs too: this one is the one counted by door tags.
    for (const key of list) {
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key }).catch(() => "{}")) as string) as { meas?: { name: string; hits?: unknown[]; off?: number[]; pending?: boolean }[] };
      if (doc.meas?.some((m) => m.name === "D1")) return doc.meas.map((m) => [m.name, m.hits?.length ?? 0, m.off?.length ?? 0, m.pending === true]);
    }
    return null;
  }), { timeout: 10_000 }).toEqual([["D1", 2, 1, true], ["D2", 2, 0, true], ["رمز", 1, 0, true]]);
  expect(problems).toEqual([]);
});

// A symbol encircled from its centre, or by a polygon of clicked corners closed on the first one, in PDF points.
type Screen = (x: number, y: number) => readonly [number, number];
const ENCIRCLED: ReadonlyArray<[string, string, (page: import("@playwright/test").Page, screen: Screen) => Promise<void>]> = [
  ["from its centre", "circle", async (page, screen) => {
    // From the door's centre to just past its farthest corner.
    const [ax, ay] = screen(111, 610), [bx, by] = screen(128, 610);
    await page.mouse.move(ax, ay);
    await page.mouse.down();
    await page.mouse.move(bx, by, { steps: 5 });
    await page.mouse.up();
  }],
  ["by a polygon", "poly", async (page, screen) => {
    for (const [x, y] of [[95, 625], [127, 625], [127, 595], [95, 595], [95.5, 624.5]] as const) {
      const [sx, sy] = screen(x, y);
      await page.mouse.move(sx, sy);
      await page.mouse.click(sx, sy);
    }
  }],
];

for (const [how, way, encircle] of ENCIRCLED) {
  test(`a symbol encircled ${how} is counted as a boxed one is`, async ({ page, baseURL }) => {
    const pdf = await doorsPdf();
    await newProject(page, `عدّ بالإحاطة ${Date.now()}`);
    await testEndpoint(baseURL, "dialogs", [[pdf]]);
    await page.getByTestId("tk-pick").click();
    const ws = page.getByTestId("tk-workspace");
    await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
    const canvas = ws.getByTestId("tk-canvas");
    await ws.getByRole("button", { name: "العدّ", exact: true }).click();
    const panel = ws.getByTestId("tk-count-panel");
    await panel.getByRole("button", { name: "عدّ بالتشابه: أحِط برمز" }).click();
    await panel.getByTestId("tk-encircle").selectOption(way);
    const zoom = Number(await canvas.getAttribute("data-zoom"));
    const r = (await canvas.boundingBox())!;
    const screen = (x: number, y: number) => [r.x + r.width / 2 + (x - W / 2) * zoom, r.y + r.height / 2 + (H - y - H / 2) * zoom] as const;
    await encircle(page, screen);
    await expect(panel.getByTestId("tk-count-notice")).toContainText("D1: 2", { timeout: 20_000 });
    await expect(panel.getByTestId("tk-count-notice")).toContainText("D2: 2");
    expect(problems).toEqual([]);
  });
}

/** A new project with the WC drawing (DXF, four WC blocks), its WC blocks counted from the block list. */
async function countWcBlocks(page: import("@playwright/test").Page, baseURL: string | undefined, project: string) {
  const dxf = join(folder, "wc.dxf");
  execFileSync(python, ["-c", WC_DXF_SCRIPT, dxf]);
  await newProject(page, project);
  await testEndpoint(baseURL, "dialogs", [[dxf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("wc (DXF)", { timeout: 30_000 });
  await ws.getByRole("button", { name: "العدّ", exact: true }).click();
  const panel = ws.getByTestId("tk-count-panel");
  await panel.getByRole("button", { name: "قوائم الكتل والتهشير" }).click();
  const lists = panel.getByTestId("tk-count-lists");
  await expect(lists).toContainText("WC (4)");
  await lists.getByRole("checkbox", { name: /WC/ }).check();
  await lists.getByRole("button", { name: "عُدّ المختار" }).click();
  await expect(ws.getByTestId("tk-count-marks").locator("g")).toHaveCount(4);
  return { ws, panel };
}

test("the blocks of a DXF drawing are counted from its block list", async ({ page, baseURL }) => {
  const { panel } = await countWcBlocks(page, baseURL, `عدّ الكتل ${Date.now()}`);
  await expect(panel.getByTestId("tk-count-notice")).toContainText("WC");
  expect(problems).toEqual([]);
});

test("a counted symbol saved to the symbol library is found again on another drawing of the project", async ({ page, baseURL }) => {
  const pdf = await doorsPdf();
  // Another sheet at the same scale: three copies of the door, one turned, and no tags.
  const other = join(folder, "doors-2.pdf");
  writeFileSync(other, await makePdf([{ content: [at(200, 400), at(400, 400, true), at(600, 400), "2 w 50 50 m 1100 50 l S\n", text("FIRST FLOOR PLAN SCALE 1:50", 700, 80, 12)].join("") }]));
  await newProject(page, `مكتبة الرموز ${Date.now()}`);
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  let ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const { panel } = await boxSymbol(page, ws, W, H, [95, 625], [127, 595]);
  await expect(panel.getByTestId("tk-count-notice")).toContainText("D1: 2", { timeout: 20_000 });

  await panel.getByTestId("tk-count-addto").selectOption({ label: "D1" });
  await panel.getByRole("button", { name: "احفظ الرمز في المكتبة" }).click();
  await expect(panel.getByTestId("tk-count-notice")).toHaveText("حُفظ «D1» في مكتبة الرموز.");
  const lib = await page.evaluate(() => JSON.parse(localStorage.getItem("brs-symbol-lib") ?? "[]"));
  expect(lib.map((e: { name: string; uses: number }) => [e.name, e.uses])).toEqual([["D1", 1]]);

  // The other drawing: the library's symbol is counted there under its name.
  await ws.getByRole("button", { name: "المخططات" }).click();
  await testEndpoint(baseURL, "dialogs", [[other]]);
  await page.getByTestId("tk-pick").click();
  ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toContainText("doors-2", { timeout: 30_000 });
  await ws.getByRole("button", { name: "العدّ", exact: true }).click();
  const panel2 = ws.getByTestId("tk-count-panel");
  await panel2.getByRole("button", { name: "عدّ رموز المكتبة" }).click();
  await expect(panel2.getByTestId("tk-count-notice")).toContainText("عُدّت رمز واحد من مكتبة الرموز.", { timeout: 20_000 });
  await expect(ws.getByTestId("tk-count-marks").locator("g")).toHaveCount(3);
  expect(problems).toEqual([]);
});

// A socket symbol: a square with a diagonal.
const SOCKET = "0 0 m 15 0 l S 15 0 m 15 15 l S 15 15 m 0 15 l S 0 15 m 0 0 l S 3 3 m 12 12 l S";
const socketAt = (x: number, y: number) => `q 1 0 0 1 ${x} ${y} cm 0.5 w ${SOCKET} Q\n`;

test("a box round two different symbols asks which to count, and counts each as its own item", async ({ page, baseURL }) => {
  const pdf = join(folder, "pair.pdf");
  writeFileSync(pdf, await makePdf([{ content: [
    at(100, 600), socketAt(140, 603), at(300, 600), at(500, 600), socketAt(340, 400), socketAt(540, 400), socketAt(740, 400),
    "2 w 50 50 m 1100 50 l S\n", text("GROUND FLOOR PLAN SCALE 1:50", 700, 80, 12),
  ].join("") }]));
  await newProject(page, `تحديد مختلط ${Date.now()}`);
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const { panel } = await boxSymbol(page, ws, W, H, [95, 625], [160, 595]);

  const split = panel.getByTestId("tk-count-split");
  await expect(split).toContainText("فصلتُ خطوط الرسم داخل التحديد إلى عناصر. اختر ما تريد عدّه: كل عنصر بنداً مستقلاً، أو المختار كله رمزاً واحداً.");
  const boxes = split.getByRole("checkbox");
  await expect(boxes).toHaveCount(2);
  await expect(boxes.first()).toBeChecked();
  await expect(boxes.nth(1)).not.toBeChecked();
  await expect(split.getByRole("button", { name: "عُدّ المختار رمزاً واحداً" })).toHaveCount(0);
  await boxes.nth(1).check();
  await expect(split.getByRole("button", { name: "عُدّ المختار رمزاً واحداً" })).toBeVisible();
  await split.getByRole("button", { name: "عُدّ المختار كل عنصر بنداً" }).click();
  await expect(split).toHaveCount(0);
  // Three doors and four sockets, each as its own item.
  await expect(ws.getByTestId("tk-count-marks").locator("g")).toHaveCount(7, { timeout: 20_000 });
  expect(problems).toEqual([]);
});

test("a pipe network picked from the drawing takes the name of the room it runs in", async ({ page, baseURL }) => {
  // A room outline labelled KITCHEN with a connected pipe run inside it: 300 + 150 points at 1:100.
  const pdf = join(folder, "pipes.pdf");
  const content = "1 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("KITCHEN", 200, 600, 14)
    + "0.5 w 300 400 m 600 400 l S 600 400 m 600 250 l S " + text("PLAN SCALE 1:100", 950, 40, 10);
  writeFileSync(pdf, await makePdf([{ content }]));
  await makeProject(page, `مواسير ${Date.now()}`);
  const ws = await openDrawing(page, baseURL, pdf);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");

  // The room drawn by rectangle takes its name from the label inside it.
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "مساحة بمستطيل" }).click();
  await clickAt(page, 100, 142);
  await clickAt(page, 900, 742);
  await expect(ws.getByTestId("tk-quantity")).toContainText("KITCHEN");
  await page.keyboard.press("Escape");

  // The network picked with the count panel's length tool.
  await ws.getByRole("button", { name: "العدّ", exact: true }).click();
  const panel = ws.getByTestId("tk-count-panel");
  await panel.getByRole("button", { name: "طول من الرسم: مسار أو شبكة" }).click();
  await panel.getByLabel("اسم العنصر").fill("مواسير مياه");
  await clickAt(page, 450, 442);
  await expect(panel.getByTestId("tk-count-notice")).toContainText("قِيس طول الشبكة المتصلة من ملف الرسم");

  await expect.poll(async () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    for (const key of (await ipc.invoke("takeoff_list", {})) as string[]) {
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key })) as string) as { meas?: { name: string; lines?: { name?: string }[] }[] };
      const pipes = (doc.meas ?? []).find((m) => m.name === "مواسير مياه");
      if (pipes) return [...new Set((pipes.lines ?? []).map((l) => l.name ?? ""))];
    }
    return null;
  }), { timeout: 10_000 }).toEqual(["KITCHEN"]);
  expect(problems).toEqual([]);
});

test("a block that does not fit the active element asks once before it is counted as similar", async ({ page, baseURL }) => {
  // Where one WC lies on the sheet: its mark once counted from the block list.
  const { ws, panel } = await countWcBlocks(page, baseURL, `ملاءمة الكتل ${Date.now()}`);
  const marks = ws.getByTestId("tk-count-marks").locator("g");
  const b = (await marks.first().boundingBox())!;

  // With the doors element active, boxing that WC asks first; "no" counts nothing.
  await page.getByTestId("tk-catalogue").getByRole("button", { name: "أبواب", exact: true }).click();
  if (!(await panel.isVisible())) await ws.getByRole("button", { name: "العدّ", exact: true }).click();
  const similar = panel.getByRole("button", { name: "عدّ بالتشابه: أحِط برمز" });
  const boxIt = async () => {
    if ((await similar.getAttribute("aria-pressed")) !== "true") await similar.click();
    await page.mouse.move(b.x - 6, b.y - 6);
    await page.mouse.down();
    await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 3 });
    await page.mouse.move(b.x + b.width + 6, b.y + b.height + 6, { steps: 3 });
    await page.mouse.up();
  };
  await boxIt();
  const question = page.getByRole("dialog").filter({ hasText: /الكتلة «WC» لا تبدو «.+»\. أأعدّها مع ذلك؟/ });
  await expect(question).toBeVisible();
  await question.getByRole("button").filter({ hasText: /لا|إلغاء/ }).first().click();
  await expect(marks).toHaveCount(4);
  // Asked once per element and block: the second box counts at once.
  await boxIt();
  await expect(panel.getByTestId("tk-count-notice")).toContainText("وُجد 4 مواضع مشابهة", { timeout: 20_000 });
  await expect(page.getByRole("dialog").filter({ hasText: "لا تبدو" })).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("a box drawn round a stair's tread lines counts the stair with its treads, going and width", async ({ page, baseURL }) => {
  const pdf = join(folder, "stair.pdf");
  // eleven treads 80 points wide, 15 points apart, at 1:50
  const treads = Array.from({ length: 11 }, (_, i) => `200 ${300 + i * 15} m 280 ${300 + i * 15} l S`).join(" ");
  writeFileSync(pdf, await makePdf([{ content: `0.5 w ${treads} 2 w 50 50 m 1100 50 l S ` + text("GROUND FLOOR PLAN SCALE 1:50", 700, 80, 12) }]));
  await newProject(page, `درج ${Date.now()}`);
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const { panel } = await boxSymbol(page, ws, W, H, [190, 460], [290, 290], "درج: أحِط بالنائمات");
  await expect(panel.getByTestId("tk-count-notice")).toHaveText("قُرئ درج: 10 نائمة، النائمة 26.5 سم، العرض 1.41 م.", { timeout: 20_000 });
  await expect(ws.getByTestId("tk-items").getByTestId("tk-item").locator(".tk-item-name bdi")).toHaveText(["درج 10 نائمة"]);
  expect(problems).toEqual([]);
});

// Letters drawn as strokes, 10 points high: an O is the same box as the symbol counted below.
const LETTER: Record<string, (x: number, y: number) => string> = {
  D: (x, y) => `${x} ${y} m ${x} ${y + 10} l ${x + 4} ${y + 10} l ${x + 6} ${y + 7} l ${x + 6} ${y + 3} l ${x + 4} ${y} l h S `,
  O: (x, y) => `${x} ${y} m ${x + 6} ${y} l ${x + 6} ${y + 10} l ${x} ${y + 10} l h S `,
  R: (x, y) => `${x} ${y} m ${x} ${y + 10} l ${x + 5} ${y + 10} l ${x + 6} ${y + 8.5} l ${x + 6} ${y + 6.5} l ${x + 5} ${y + 5} l ${x} ${y + 5} S ${x + 2.5} ${y + 5} m ${x + 6} ${y} l S `,
};
const strokeWord = (word: string, x: number, y: number) => `0.5 w ${[...word].map((ch, i) => LETTER[ch]!(x + i * 8, y)).join("")}\n`;

test("lettering drawn as strokes is not counted as the symbol its letters look like", async ({ page, baseURL }) => {
  const pdf = join(folder, "strokes.pdf");
  const box = (x: number, y: number) => `0.5 w ${LETTER.O!(x, y)}\n`;
  const content = [box(100, 600), box(400, 600), box(700, 300), strokeWord("DOOR", 300, 400), strokeWord("DOOR", 600, 500), "2 w 50 50 m 1100 50 l S 1100 50 m 1100 800 l S\n"].join("");
  writeFileSync(pdf, await makePdf([{ content }]));
  await newProject(page, `كتابة بالخطوط ${Date.now()}`);
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const { panel } = await boxSymbol(page, ws, W, H, [96, 614], [110, 596]);
  await expect(panel.getByTestId("tk-count-notice")).toContainText(/وُجد|عُدّ/, { timeout: 20_000 });
  // the three boxes, and none of the four Os of the two words
  await expect(ws.getByTestId("tk-count-marks").locator("g")).toHaveCount(3);
  expect(problems).toEqual([]);
});
