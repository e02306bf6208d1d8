// Rooms measured by a click on a plan whose scale is printed on it: each clicked room becomes its own item,
// and its floor area reaches the project's bill of quantities.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test } from "./fixtures";
import { clickAt, newProjectId, openDrawing, openPage, storedDb } from "./helpers";
import { fake } from "./service";
import { namedRooms, PH, threeRooms, wallPlan, X, Y } from "./plans/roomSheets";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-rooms-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface StoredLine { description: string; qty: number; unit: string }

async function projectLines(page: Page, id: string): Promise<StoredLine[]> {
  return (await storedDb<{ projects: { id: string; lines: StoredLine[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? [];
}

// The drawing opened in the project's take-off, its sheet shown at 1:100.
async function openSheet(page: Page, baseURL: string | undefined, pdf: string) {
  const ws = await openDrawing(page, baseURL, pdf);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  return ws;
}

const cases = [
  { name: "the printed scale confirmed by the user", keywords: undefined, confirm: true },
  { name: "a scale the drawing itself fixes", keywords: "brs-cad-scale=100", confirm: false },
];

for (const c of cases) {
  test(`each room clicked becomes an item of its own whose floor area reaches the bill: ${c.name}`, async ({ page, baseURL }) => {
    const pdf = join(folder, "ثلاث غرف.pdf");
    writeFileSync(pdf, await makePdf([{ content: threeRooms(), size: [600, PH] }], { keywords: c.keywords }));

    const id = await newProjectId(page, `غرف بنقرة ${Date.now()}`);
    const ws = await openSheet(page, baseURL, pdf);
    const tools = ws.getByRole("toolbar", { name: "أدوات القياس" });
    if (c.confirm) {
      await tools.getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
      await ws.getByTestId("tk-scale-typed").fill("100");
      await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
    }
    await tools.getByRole("button", { name: "غرفة بنقرة داخلها" }).click();

    const rooms: [number, number, RegExp][] = [[2, 1.5, /: 1[12]\.\d\d م²$/], [6.5, 1.5, /: 1[45]\.\d\d م²$/], [10.5, 1.5, /: [89]\.\d\d م²$/]];
    for (const [x, y, area] of rooms) {
      await clickAt(page, X(x), Y(y));
      await expect(ws.getByTestId("tk-quantity")).toHaveText(area, { timeout: 15_000 });
    }

    // Three items in the list, each holding its own room.
    const list = page.getByTestId("tk-items");
    await expect(list.getByTestId("tk-item")).toHaveCount(3);

    // The bill's floor line holds the three floors.
    const floor = async () => (await projectLines(page, id)).filter((l) => l.unit === "م²" && /أرضية/.test(l.description)).reduce((a, l) => a + l.qty, 0);
    await expect.poll(floor, { timeout: 10_000 }).toBeGreaterThan(35);
    expect(await floor()).toBeLessThan(37);
    expect(problems).toEqual([]);
  });
}

// Block capitals drawn as line strokes, as CAD programs export SHX text: each letter in a box 0.6 wide and 1 high.
const LETTERS: Record<string, number[][]> = {
  K: [[0, 0, 0, 1], [0, 0.5, 0.6, 1], [0, 0.5, 0.6, 0]],
  I: [[0.3, 0, 0.3, 1], [0.1, 0, 0.5, 0], [0.1, 1, 0.5, 1]],
  T: [[0, 1, 0.6, 1], [0.3, 1, 0.3, 0]],
  C: [[0.6, 0.85, 0.45, 1], [0.45, 1, 0.15, 1], [0.15, 1, 0, 0.8], [0, 0.8, 0, 0.2], [0, 0.2, 0.15, 0], [0.15, 0, 0.45, 0], [0.45, 0, 0.6, 0.15]],
  H: [[0, 0, 0, 1], [0.6, 0, 0.6, 1], [0, 0.5, 0.6, 0.5]],
  E: [[0, 0, 0, 1], [0, 1, 0.6, 1], [0, 0.5, 0.45, 0.5], [0, 0, 0.6, 0]],
  N: [[0, 0, 0, 1], [0, 1, 0.6, 0], [0.6, 0, 0.6, 1]],
};

// `word` in strokes `h` points high with its lower left corner at (x, y) in PDF space.
function strokeWord(word: string, x: number, y: number, h: number): string {
  let out = "0.25 w\n";
  [...word].forEach((ch, k) => {
    for (const [a, b, c, d] of LETTERS[ch]!) out += `${x + (k * 0.9 + a!) * h} ${y + b! * h} m ${x + (k * 0.9 + c!) * h} ${y + d! * h} l S\n`;
  });
  return out + "0.7 w\n";
}

test("a room whose name is drawn in strokes is named by reading them", async ({ page, baseURL }) => {
  // the first room's name drawn as strokes 4 mm high in its middle, and no text of its own
  const content = threeRooms() + strokeWord("KITCHEN", X(0.9), PH - Y(1.6), 4 * 72 / 25.4);
  const pdf = join(folder, "مطبخ بخطوط.pdf");
  writeFileSync(pdf, await makePdf([{ content, size: [600, PH] }], { keywords: "brs-cad-scale=100" }));

  await newProjectId(page, `اسم بالخطوط ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await clickAt(page, X(2), Y(2.5));
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«KITCHEN»: 1[12]\.\d\d م²$/, { timeout: 30_000 });
  await expect(ws.locator(".tk-notice").last()).toContainText("«مطبخ»");
  expect(problems).toEqual([]);
});

test("a scale the user confirmed on a sheet is confirmed when the same sheet is opened in another project", async ({ page, baseURL }) => {
  // A scanned sheet (no drawing lines): its rooms are read online, which needs a confirmed scale.
  const pdf = join(folder, "مسح مؤكد.pdf");
  writeFileSync(pdf, await makePdf([{ content: text("GROUND FLOOR", 500, 60, 14) + text("SCALE 1:100", 500, 40, 10) }]));
  await fake("inject", {
    path: "/api/desktop/v1/rooms/read", method: "POST", status: 200,
    body: { rooms: [{ name: "MAJLIS", poly: [[0.25, 0.25], [0.75, 0.25], [0.75, 0.75], [0.25, 0.75]] }] },
  });

  await newProjectId(page, `المقياس أولاً ${Date.now()}`);
  let ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
  await ws.getByTestId("tk-scale-typed").fill("100");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  await expect(ws.locator(".tk-notice").last()).toContainText("1:100");

  // Another project with the same drawing: the room is read at once, without asking for the scale again.
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await newProjectId(page, `المقياس ثانياً ${Date.now()}`);
  ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await clickAt(page, 595, 421);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«MAJLIS»: 64.00 م²", { timeout: 15_000 });
  expect(problems).toEqual([]);
});

test("room types are edited from the room tool, and a new type is kept and offered for the next room", async ({ page, baseURL }) => {
  const pdf = join(folder, "أنواع.pdf");
  writeFileSync(pdf, await makePdf([{ content: threeRooms(), size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
  await newProjectId(page, `أنواع الغرف ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  const options = ws.getByTestId("tk-room-options");
  await options.getByRole("button", { name: "أنواع الغرف…" }).click();
  const dialog = page.getByRole("dialog", { name: "أنواع الغرف" });
  await dialog.getByRole("button", { name: "إضافة نوع" }).click();
  await dialog.getByLabel("اسم النوع").fill("مستودع");
  await dialog.getByRole("button", { name: "إغلاق" }).click();
  await expect(dialog).toHaveCount(0);

  // The type is kept with the company and offered for the next room.
  await expect.poll(async () => JSON.stringify((await storedDb<{ settings: { roomTypes?: { name: string }[] } }>(page)).settings.roomTypes?.map((t) => t.name) ?? [])).toContain("مستودع");
  await options.getByRole("combobox", { name: "نوع الغرفة" }).selectOption({ label: "مستودع" });
  await expect(options.getByRole("combobox", { name: "نوع الغرفة" }).locator("option:checked")).toHaveText("مستودع");
  // A room traced with the new type is named after it.
  await clickAt(page, X(2), Y(1.5));
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«مستودع 1»: 1[12]\.\d\d م²$/, { timeout: 15_000 });
  expect(problems).toEqual([]);
});

test("a typed scale that differs from the one printed on the sheet is taken, with what the sheet says beside it", async ({ page, baseURL }) => {
  const pdf = join(folder, "مقياس مختلف.pdf");
  writeFileSync(pdf, await makePdf([{ content: threeRooms(), size: [600, PH] }]));
  await newProjectId(page, `مقياس مختلف ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
  await ws.getByTestId("tk-scale-typed").fill("50");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:50");
  await expect(ws.locator(".tk-notice").last()).toContainText("صار مقياس اللوحة 1:50. مكتوب على اللوحة أن المقياس 1:100.");
  expect(problems).toEqual([]);
});


test("all rooms of a sheet are found at once, each a room item named from the drawing, and none is added twice", async ({ page, baseURL }) => {
  const pdf = join(folder, "غرف اللوحة.pdf");
  writeFileSync(pdf, await makePdf([{ content: namedRooms(), size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
  const id = await newProjectId(page, `غرف اللوحة ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await ws.getByTestId("tk-room-options").locator("..").getByRole("button", { name: "غرف اللوحة كلها" }).click();
  await expect(ws.locator(".tk-notice").last()).toContainText(/أُضيفت 3 غرف من اللوحة كلها \(3[4-6]\.\d\d م²\)/, { timeout: 30_000 });

  const list = page.getByTestId("tk-items");
  await expect(list.getByTestId("tk-item")).toHaveCount(3);
  for (const name of ["BEDROOM", "KITCHEN", "MAJLIS"]) await expect(list.getByTestId("tk-item").filter({ hasText: name })).toHaveCount(1, { timeout: 10_000 });
  const floor = async () => (await projectLines(page, id)).filter((l) => l.unit === "م²").reduce((a, l) => a + l.qty, 0);
  await expect.poll(floor, { timeout: 10_000 }).toBeGreaterThan(30);

  // Asked again, the rooms already measured are not added a second time.
  await ws.getByTestId("tk-room-options").locator("..").getByRole("button", { name: "غرف اللوحة كلها" }).click();
  await expect(ws.locator(".tk-notice").last()).toHaveText("غرف اللوحة كلها مقيسة من قبل.", { timeout: 30_000 });
  await expect(list.getByTestId("tk-item")).toHaveCount(3);
  expect(problems).toEqual([]);
});

test("a room traced with a chosen room type takes the type's name and rows", async ({ page, baseURL }) => {
  const pdf = join(folder, "نوع مختار.pdf");
  writeFileSync(pdf, await makePdf([{ content: threeRooms(), size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
  const id = await newProjectId(page, `نوع مختار ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await ws.getByTestId("tk-room-options").getByRole("combobox", { name: "نوع الغرفة" }).selectOption({ label: "مطبخ" });
  await clickAt(page, X(6.5), Y(1.5));
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«مطبخ 1»: 1[45]\.\d\d م²$/, { timeout: 15_000 });
  await expect(page.getByTestId("tk-items").getByTestId("tk-item")).toHaveCount(1);
  // The kitchen's rows reach the bill: its gypsum board ceiling by the room's area.
  const ceiling = async () => (await projectLines(page, id)).filter((l) => /جبس بورد/.test(l.description)).reduce((a, l) => a + l.qty, 0);
  await expect.poll(ceiling, { timeout: 10_000 }).toBeGreaterThan(14);
  expect(problems).toEqual([]);
});

test("a room that runs into the next through a wide opening is split at the wall's gap when the areas written inside say so", async ({ page, baseURL }) => {
  // 4 x 3 m and 3 x 3 m, the wall between them open over 2 m; each room's area written inside it
  const content = wallPlan([[0, 0, 7, 0], [7, 0, 7, 3], [0, 3, 7, 3], [0, 0, 0, 3], [4, 0, 4, 0.5], [4, 2.5, 4, 3]])
    + text("A=12 m2", X(1.5), PH - Y(1.5), 7) + text("A=9 m2", X(5), PH - Y(1.5), 7);
  const pdf = join(folder, "فتحة واسعة.pdf");
  writeFileSync(pdf, await makePdf([{ content, size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
  await newProjectId(page, `فتحة واسعة ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await clickAt(page, X(1), Y(2.2));
  await expect(ws.locator(".tk-notice").last()).toContainText(/ضمّ القياس أكثر من غرفة \(2[01]\.\d\d م²\)، فقُسم عند فتحات الجدران: الغرفة 1[12]\.\d\d م²/, { timeout: 15_000 });
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/: 1[12]\.\d\d م²$/);
  await expect(page.getByRole("dialog")).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("all walls of the picked wall's thickness are measured along their centre lines from one click", async ({ page, baseURL }) => {
  // a room 8 x 5 m whose walls are 25 cm thick, each drawn as two lines
  const box = (x0: number, y0: number, x1: number, y1: number): [number, number, number, number][] => [[x0, y0, x1, y0], [x1, y0, x1, y1], [x0, y1, x1, y1], [x0, y0, x0, y1]];
  const pdf = join(folder, "جدران مزدوجة.pdf");
  writeFileSync(pdf, await makePdf([{ content: wallPlan([...box(0, 0, 8, 5), ...box(0.25, 0.25, 7.75, 4.75)]), size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
  await newProjectId(page, `جدران مزدوجة ${Date.now()}`);
  const ws = await openSheet(page, baseURL, pdf);
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "جدار (الطول بوضع الجدار)" }).click();
  await ws.getByRole("button", { name: "كل الجدران بسمك واحد" }).click();
  await clickAt(page, X(4), Y(0));
  await expect(ws.locator(".tk-notice").last()).toContainText(/^قيس 4 جدران بسمك 25 سم: 2[34]\.\d\d م/, { timeout: 10_000 });
  await expect(page.getByTestId("tk-items").getByTestId("tk-item")).toHaveCount(1);
  await expect(ws.getByTestId("tk-wall-options").getByLabel("السمك سم")).toHaveValue("25");
  expect(problems).toEqual([]);
});

// A room's walls as the tracer should close them: where a wall stops short of the corner, where an opening runs
// through both lines of a thick wall, and along a curved wall drawn as an arc.
const K = 0.5523;
const bay = () => {
  // 4 x 4 m with its right side a half circle of 2 m radius, drawn as two quarter-circle curves
  const c = (x: number, y: number) => `${X(x)} ${PH - Y(y)}`;
  return wallPlan([[4, 0, 0, 0], [0, 0, 0, 4], [0, 4, 4, 4]])
    + `${c(4, 0)} m ${c(4 + 2 * K, 0)} ${c(6, 2 - 2 * K)} ${c(6, 2)} c ${c(6, 2 + 2 * K)} ${c(4 + 2 * K, 4)} ${c(4, 4)} c S\n`;
};
const closing: { name: string; content: () => string; at: [number, number]; area: [number, number]; points?: number }[] = [
  { name: "a wall stopping 2 m short of the corner", content: () => wallPlan([[0, 0, 3, 0], [5, 0, 5, 4], [0, 4, 5, 4], [0, 0, 0, 4]]), at: [2.5, 2], area: [19.3, 20.3] },
  {
    name: "a 2.2 m opening through both lines of a wall",
    content: () => wallPlan([[0, 0, 1.5, 0], [3.7, 0, 5.4, 0], [5.4, 0, 5.4, 4.4], [0, 4.4, 5.4, 4.4], [0, 0, 0, 4.4],
      [0.2, 0.2, 1.5, 0.2], [3.7, 0.2, 5.2, 0.2], [5.2, 0.2, 5.2, 4.2], [0.2, 4.2, 5.2, 4.2], [0.2, 0.2, 0.2, 4.2], [1.5, 0, 1.5, 0.2], [3.7, 0, 3.7, 0.2]]),
    at: [2.7, 2.2], area: [19.3, 20.3],
  },
  { name: "a curved wall", content: bay, at: [2, 2], area: [21.6, 22.9], points: 30 },
];

for (const c of closing) {
  test(`a click measures the whole room behind ${c.name}`, async ({ page, baseURL }) => {
    const pdf = join(folder, "إغلاق.pdf");
    writeFileSync(pdf, await makePdf([{ content: c.content(), size: [600, PH] }], { keywords: "brs-cad-scale=100" }));
    await newProjectId(page, `إغلاق ${Date.now()}`);
    const ws = await openSheet(page, baseURL, pdf);
    await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
    await clickAt(page, X(c.at[0]), Y(c.at[1]));
    await expect(ws.getByTestId("tk-quantity")).toHaveText(/: \d+\.\d\d م²$/, { timeout: 15_000 });
    const area = Number(/([\d.]+) م²$/.exec((await ws.getByTestId("tk-quantity").textContent()) ?? "")![1]);
    expect(area).toBeGreaterThan(c.area[0]);
    expect(area).toBeLessThan(c.area[1]);
    if (c.points) {
      // the outline follows the arc in small steps instead of cutting across it
      const points = Math.max(...(await ws.locator(".tk-sheet svg polygon").evaluateAll((ps) => ps.map((p) => (p.getAttribute("points") ?? "").trim().split(/\s+/).length))));
      expect(points).toBeGreaterThanOrEqual(c.points);
    }
    expect(problems).toEqual([]);
  });
}
