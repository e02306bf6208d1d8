// Take-off work is never lost, through the real page, the test host and its native store: "don't
// save" discards the measurements for good, undo brings a deleted sheet back with its items, a backup
// is restored, and a project started from a drawing opens on it.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows, newProjectId, openPage, screenOf, storedDb } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-tkwork-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// At 1:100 a metre is 72 / 25.4 × 10 points.
const M = (72 / 25.4) * 10;
const PLAN = "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S ";

interface StoredLine { description: string; qty: number; srcKey?: string }

async function projectLines(page: Page, id: string): Promise<StoredLine[]> {
  return (await storedDb<{ projects: { id: string; lines?: StoredLine[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? [];
}

async function storedDoc(page: Page, key: string): Promise<{ meas?: { id: string; name?: string }[] } | null> {
  const text = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), key);
  return typeof text === "string" ? JSON.parse(text) : null;
}

async function saveDoc(page: Page, key: string, doc: unknown) {
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [key, JSON.stringify(doc)]);
}

async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

const rect = (x: number, y: number, w: number, h: number) => [[x, y], [x + w * M, y], [x + w * M, y + h * M], [x, y + h * M]];

test("closing the project's tab with \"don't save\" discards the measurements: the document and the bill are as before", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط التجاهل.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const name = `تجاهل ${Date.now()}`;
  const id = await newProjectId(page, name);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "مساحة بمستطيل" }).click();
  await clickAt(page, 100, 142);
  await clickAt(page, 900, 742);
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«مساحة 1»: [\d.]+ م²$/);
  // The measurement is saved and handed to the project's bill before the tab closes.
  await expect.poll(async () => (await storedDoc(page, key))?.meas?.length ?? 0, { timeout: 10_000 }).toBe(1);
  await expect.poll(async () => (await projectLines(page, id)).length, { timeout: 10_000 }).toBe(1);

  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+w");
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("button", { name: "لا تحفظ" }).click();
  await expect(page.getByTestId("tk-workspace")).toHaveCount(0);

  // The final save of the closing workspace wrote nothing back: the document is the empty one.
  await expect.poll(async () => (await storedDoc(page, key))?.meas?.length ?? 0).toBe(0);
  await expect.poll(async () => (await projectLines(page, id)).length, { timeout: 10_000 }).toBe(0);
  // Opening the drawing again shows no item and sends no row to the bill.
  await page.getByRole("button", { name, exact: true }).first().click();
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(page.getByTestId("tk-items").getByTestId("tk-item")).toHaveCount(0);
  await page.getByTestId("tk-workspace").getByRole("button", { name: "المخططات" }).click();
  await page.keyboard.press("Control+1");
  await expect(page.locator(".start-panel")).toBeVisible();
  await expect(boqRows(page)).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("deleting a sheet with items asks, takes its shapes with it, and Ctrl+Z brings the sheet and its items back", async ({ page, baseURL }) => {
  const pdf = join(folder, "لوحتان.pdf");
  writeFileSync(pdf, await makePdf([
    { content: PLAN + text("GROUND PLAN SCALE 1:100", 600, 40, 10) },
    { content: PLAN + text("FIRST PLAN SCALE 1:100", 600, 40, 10) },
  ]));
  const id = await newProjectId(page, `لوحات ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  await saveDoc(page, key, {
    v: 1, saved_at: 1, scales: { 1: 100, 2: 100 },
    meas: [
      { id: "m1", name: "بلاط الأرضي", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(100, 100, 10, 5) }] },
      { id: "m2", name: "بلاط الأول", kind: "area", division: "finishes", areas: [{ page: 2, poly: rect(100, 100, 4, 5) }] },
      { id: "m3", name: "دهان", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(100, 100, 2, 2) }, { page: 2, poly: rect(100, 100, 3, 2) }] },
    ],
  });

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  const items = page.getByTestId("tk-items").getByTestId("tk-item");
  await expect(items).toHaveCount(3);
  await ws.getByTestId("tk-sheets").getByRole("button").nth(1).click();
  await ws.getByRole("button", { name: "احذف هذه اللوحة" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "احذف" }).click();
  await expect(ws.getByTestId("tk-sheets").getByRole("button")).toHaveCount(1);
  await expect(items).toHaveCount(2);
  await expect(items.filter({ hasText: "بلاط الأول" })).toHaveCount(0);

  await page.getByTestId("tk-canvas").click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+z");
  await expect(ws.getByTestId("tk-sheets").getByRole("button")).toHaveCount(2);
  await expect(items).toHaveCount(3);
  // The document saved holds the sheet and both of the painting's shapes again.
  await expect.poll(async () => {
    const doc = (await storedDoc(page, key)) as { drop?: number[]; meas?: { id: string; areas?: unknown[] }[] } | null;
    return { drop: doc?.drop ?? [], paint: doc?.meas?.find((m) => m.id === "m3")?.areas?.length };
  }, { timeout: 10_000 }).toEqual({ drop: [], paint: 2 });
  expect(problems).toEqual([]);
});

test("a backup from ten minutes earlier is restored from the list, confirmed with its item count, and undone", async ({ page, baseURL }) => {
  const pdf = join(folder, "نسخ.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `نسخ ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  const now = Date.now();
  const earlier = [
    { id: "b1", name: "بلاط قديم", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(100, 100, 10, 5) }] },
    { id: "b2", name: "دهان قديم", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(100, 100, 2, 2) }] },
  ];
  await saveDoc(page, key, { v: 1, saved_at: now, scales: { 1: 100 }, meas: [{ id: "m1", name: "بلاط اليوم", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(100, 100, 1, 1) }] }] });
  await page.evaluate(([key, at, json]) => window.__BRS_IPC__!.invoke("takeoff_backup_save", { key, at, n: 2, json }), [key, now - 600_000, JSON.stringify(earlier)] as const);

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  const items = page.getByTestId("tk-items").getByTestId("tk-item");
  await expect(items).toHaveCount(1);
  await ws.getByRole("button", { name: /^النسخ الاحتياطية/ }).click();
  const list = ws.getByTestId("tk-backups").getByRole("listitem");
  await expect(list).toHaveCount(1);
  await expect(list).toContainText("بندان");
  await list.getByRole("button", { name: "استرجع" }).click();
  const confirm = page.getByRole("dialog", { name: "تأكيد" });
  await expect(confirm).toContainText("بندان");
  await confirm.getByRole("button", { name: "استرجعها" }).click();
  await expect(items).toHaveCount(2);
  await expect(items.filter({ hasText: "دهان قديم" })).toHaveCount(1);
  await expect.poll(async () => (await storedDoc(page, key))?.meas?.map((m) => m.id), { timeout: 10_000 }).toEqual(["b1", "b2"]);

  // One undoable step: Ctrl+Z puts today's list back.
  await page.getByTestId("tk-canvas").click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+z");
  await expect(items).toHaveCount(1);
  await expect(items).toContainText("بلاط اليوم");
  expect(problems).toEqual([]);
});

test("a project started from a drawing lands on that drawing's take-off", async ({ page, baseURL }) => {
  const pdf = join(folder, "فيلا_الياسمين.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("radio", { name: /من مخطط/ }).check();
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("فيلا_الياسمين");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(page.getByText("فيلا الياسمين").first()).toBeVisible();
  expect(problems).toEqual([]);
});

test("items measured on two floors of a building, one floor repeated, are grouped in the list and reach the bill so", async ({ page, baseURL }) => {
  const pdf = join(folder, "أدوار.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `أدوار ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  await saveDoc(page, key, { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [] });

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  const place = page.getByTestId("tk-place");
  await place.getByRole("textbox", { name: "اسم مبنى جديد" }).fill("فيلا");
  await place.getByRole("button", { name: "أضف المبنى" }).click();
  await place.getByRole("combobox", { name: "الدور" }).selectOption("أرضي");
  await expect(place.getByTestId("tk-place-now")).toHaveText("يُحصر الآن في: فيلا › أرضي");

  const tools = ws.getByRole("toolbar", { name: "أدوات القياس" });
  await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
  await clickAt(page, 100, 100);
  await clickAt(page, 100 + 10 * M, 100 + 5 * M);
  await page.keyboard.press("Escape");
  await place.getByRole("combobox", { name: "الدور" }).selectOption("أول");
  await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
  await clickAt(page, 100, 100);
  await clickAt(page, 100 + 4 * M, 100 + 5 * M);
  await page.keyboard.press("Escape");

  const list = page.getByTestId("tk-items");
  const groups = list.locator(".tk-group header button");
  await expect(groups).toHaveText([/^فيلا › أرضي \(1\)$/, /^فيلا › أول \(1\)$/]);
  const mult = list.getByRole("spinbutton", { name: "تكرار فيلا › أول" });
  await mult.fill("3");
  await mult.blur();

  // In the bill: the ground floor's item once, the first floor's three times, each with its place.
  await expect.poll(async () => {
    const lines = (await storedDb<{ projects: { id: string; lines?: { qty: number; zone?: string }[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? [];
    return lines.map((l) => [l.zone, l.qty]).sort();
  }, { timeout: 10_000 }).toEqual([["فيلا › أرضي", expect.any(Number)], ["فيلا › أول", expect.any(Number)]]);
  const doc = (await storedDoc(page, key)) as { meas: { floor?: string; bldg?: string }[]; places?: { cur?: unknown } } | null;
  expect(doc?.meas.map((m) => [m.bldg, m.floor])).toEqual([["فيلا", "أرضي"], ["فيلا", "أول"]]);
  const lines = (await storedDb<{ projects: { id: string; lines: { qty: number; zone?: string }[] }[] }>(page)).projects.find((p) => p.id === id)!.lines;
  const ground = lines.find((l) => l.zone === "فيلا › أرضي")!.qty, first = lines.find((l) => l.zone === "فيلا › أول")!.qty;
  expect(ground).toBeGreaterThan(0);
  await expect.poll(async () => {
    const now = (await storedDb<{ projects: { id: string; lines: { qty: number; zone?: string }[] }[] }>(page)).projects.find((p) => p.id === id)!.lines;
    return now.find((l) => l.zone === "فيلا › أول")!.qty / ground;
  }, { timeout: 10_000 }).toBeCloseTo((4 / 10) * 3, 1);
  expect(first).toBeGreaterThan(0);
  expect(problems).toEqual([]);
});

test("an element of the user's own is saved to the ribbon, draws its items, stays for the next start and is removed; a counting element shows its hint", async ({ page, baseURL }) => {
  const pdf = join(folder, "عناصري.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `عناصري ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  await saveDoc(page, key, { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [] });
  const open = async () => {
    await page.keyboard.press("Control+4");
    await testEndpoint(baseURL, "dialogs", [[pdf]]);
    await page.getByTestId("tk-pick").click();
    await expect(page.getByTestId("tk-workspace").getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  };
  await open();
  const bar = page.getByTestId("tk-catalogue");
  await bar.getByRole("button", { name: "أبواب", exact: true }).click();
  await expect(bar.getByTestId("tk-count-hint")).toContainText("اختر طريقة العدّ وانقر كل واحد على المخطط");
  await bar.getByRole("button", { name: "أبواب", exact: true }).click();
  await expect(bar.getByTestId("tk-count-hint")).toHaveCount(0);

  await bar.getByRole("button", { name: "＋ عنصر خاص" }).click();
  const form = bar.getByRole("group", { name: "عنصر خاص في هذا القسم" });
  await form.getByRole("textbox", { name: "اسم عنصرك" }).fill("بلاط مطاطي");
  await form.getByRole("combobox", { name: "طريقة رسمه" }).selectOption("area");
  await form.getByRole("textbox", { name: "وصفه" }).fill("بلاط مطاطي 5 مم للصالات الرياضية");
  await form.getByRole("button", { name: "احفظه في الشريط" }).click();
  await expect(page.getByTestId("tk-workspace").getByRole("status").filter({ hasText: "حُفظ «بلاط مطاطي» في عناصر" })).toBeVisible();

  await bar.getByRole("button", { name: "بلاط مطاطي", exact: true }).click();
  const canvas = page.getByTestId("tk-canvas");
  await expect(canvas).toHaveAttribute("data-tool", "poly");
  for (const [x, y] of [[400, 600], [480, 600], [480, 660]]) await clickAt(page, x, y);
  await page.keyboard.press("Enter");
  const list = page.getByTestId("tk-items");
  const item = list.getByTestId("tk-item").filter({ hasText: "بلاط مطاطي" });
  await expect(item).toHaveCount(1);
  await item.getByRole("button").first().click();
  await expect(list.getByTestId("tk-card").locator('input[data-field="desc"]')).toHaveValue("بلاط مطاطي 5 مم للصالات الرياضية");

  // Saved as a custom item definition of its discipline, the drawing method as its tool.
  const defs = await page.evaluate(() => JSON.parse(localStorage.getItem("brs-custom-items") ?? "[]"));
  expect(defs).toEqual([expect.objectContaining({ disc: "arch", name: "بلاط مطاطي", mode: "area", tool: "area", desc: "بلاط مطاطي 5 مم للصالات الرياضية" })]);

  // The next start of the page still offers it, also when only an older version's list holds it;
  // removing it asks and leaves the item drawn with it.
  await page.getByTestId("tk-workspace").getByRole("button", { name: "المخططات" }).click();
  await expect.poll(async () => (await storedDoc(page, key))?.meas?.length ?? 0, { timeout: 10_000 }).toBe(1);
  await page.evaluate(() => {
    localStorage.removeItem("brs-custom-items");
    localStorage.setItem("brs-tk-userels", JSON.stringify([{ id: "old1", disc: "arch", name: "بلاط مطاطي", mode: "area", desc: "قديم" }]));
  });
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.getByRole("button", { name: new RegExp(`^عناصري`) }).first().click();
  await open();
  await bar.getByRole("button", { name: "احذف العنصر «بلاط مطاطي»" }).click();
  await page.getByRole("dialog").getByRole("button").filter({ hasText: /حذف|احذف|نعم|موافق/ }).first().click();
  await expect(bar.getByRole("button", { name: "بلاط مطاطي", exact: true })).toHaveCount(0);
  await expect(list.getByTestId("tk-item").filter({ hasText: "بلاط مطاطي" })).toHaveCount(1);
  expect(await page.evaluate(() => localStorage.getItem("brs-custom-items"))).toBe("[]");
  expect(problems).toEqual([]);
});

// A door schedule: the tags over their widths, the heights written upright beside them.
const upright = (s: string, x: number, y: number, size = 6) => `BT /F1 ${size} Tf 0 1 -1 0 ${x} ${y} Tm (${s}) Tj ET\n`;
const SCHEDULE = text("D1", 300, 700, 12) + text("D2", 500, 700, 12) + text("900", 300, 650, 8) + upright("2100", 290, 660) + text("800", 500, 650, 8) + upright("2100", 490, 660)
  + text("DESCRIPTION", 150, 620, 8) + text("WOOD DOOR", 300, 620, 8) + text("BATH DOOR", 500, 620, 8) + text("DOOR SCHEDULE", 600, 40, 12);

test("a door schedule on a sheet is offered once, fills the sizes of the doors that name its codes and joins the project's openings schedule", async ({ page, baseURL }) => {
  const pdf = join(folder, "أبواب.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }, { content: SCHEDULE }]));
  const id = await newProjectId(page, `جدول ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  await saveDoc(page, key, { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [
    { id: "m1", name: "باب خشب", code: "D1", kind: "count", qt: "dw", hits: [{ page: 1, cx: 200, cy: 200, box: [195, 195, 205, 205] }] },
  ] });
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const bar = page.getByTestId("tk-schedule-bar");
  await expect(bar).toContainText("وجدت في هذه اللوحة جدول أبواب ونوافذ", { timeout: 15_000 });
  await bar.getByRole("button", { name: "أبعاد من جدول اللوحة" }).click();
  const dialog = page.getByRole("dialog", { name: "أبعاد من جدول اللوحة" });
  await expect(dialog.locator("tbody tr")).toHaveCount(2);
  await expect(dialog.locator("tbody tr").first()).toContainText("90.0");
  await dialog.getByRole("button", { name: "املأ الأبعاد" }).click();
  await expect(bar).toHaveCount(0);
  await expect(page.getByTestId("tk-error")).toContainText("D2");
  await expect.poll(async () => {
    const doc = (await storedDoc(page, key)) as { meas: { tv?: { w?: number; h?: number } }[] } | null;
    return doc?.meas[0]?.tv;
  }, { timeout: 10_000 }).toMatchObject({ w: 90, h: 210 });
  await expect.poll(async () => (await storedDb<{ projects: { id: string; openings?: { code: string; w: number; h: number }[] }[] }>(page)).projects.find((p) => p.id === id)?.openings?.map((o) => [o.code, o.w, o.h]), { timeout: 10_000 })
    .toEqual([["D1", 90, 210], ["D2", 80, 210]]);
  // Opened again, the schedule is the project's already: no bar.
  await page.getByTestId("tk-workspace").getByRole("button", { name: "المخططات" }).click();
  await page.getByTestId("tk-last").click();
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(page.getByTestId("tk-schedule-bar")).toHaveCount(0);
  expect(problems).toEqual([]);
});


// A footing schedule: marks in a column, length, width and depth in millimetres beside them.
const FOOTINGS = [text("MARK", 100, 700, 6), text("L (mm)", 160, 700, 6), text("B (mm)", 220, 700, 6), text("D (mm)", 280, 700, 6),
  ...[["F1", "1500", "1500", "600"], ["F2", "1800", "1800", "600"], ["F3", "2000", "2200", "700"]].map(([c, l, b, d], i) =>
    text(c!, 100, 680 - 20 * i, 6) + text(l!, 160, 680 - 20 * i, 6) + text(b!, 220, 680 - 20 * i, 6) + text(d!, 280, 680 - 20 * i, 6)),
  text("FOUNDATION PLAN", 600, 40, 12)].join("");

test("a footing schedule on a sheet sizes the counted footings that name its marks, with their concrete and excavation", async ({ page, baseURL }) => {
  const pdf = join(folder, "قواعد.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + FOOTINGS + text("PLAN SCALE 1:100", 600, 60, 10) }]));
  const id = await newProjectId(page, `قواعد ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  const hits = [0, 1, 2, 3].map((i) => ({ page: 1, cx: 400 + 40 * i, cy: 300, box: [395 + 40 * i, 295, 405 + 40 * i, 305] }));
  await saveDoc(page, key, { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [
    { id: "f1", name: "قاعدة", code: "F1", kind: "count", el: "footcol", hits,
      size: { l: 0, w: 0, d: 0, items: [{ name: "خرسانة", basis: "vol" }, { name: "حفر", basis: "vol", add: 0.3, exc: true }] } },
  ] });
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const bar = page.getByTestId("tk-schedule-bar");
  await expect(bar).toBeVisible({ timeout: 15_000 });
  await bar.getByRole("button", { name: "أبعاد من جدول اللوحة" }).click();
  const dialog = page.getByRole("dialog", { name: "أبعاد من جدول اللوحة" });
  await expect(dialog.locator("tbody tr")).toHaveCount(3);
  await expect(dialog.locator("tbody tr").nth(2)).toContainText("200.0");
  await dialog.getByRole("button", { name: "املأ الأبعاد" }).click();
  await expect.poll(async () => {
    const doc = (await storedDoc(page, key)) as { meas: { size?: { l?: number; w?: number; d?: number } }[] } | null;
    return doc?.meas[0]?.size;
  }, { timeout: 10_000 }).toMatchObject({ l: 1.5, w: 1.5, d: 0.6 });
  // Four footings of 1.5 × 1.5 × 0.6: 5.4 m³ of concrete; dug 0.3 m wider each side: 4 × 2.1 × 2.1 × 0.6 = 10.58 m³.
  const list = page.getByTestId("tk-items");
  await expect(list).toContainText("5.4");
  await expect(list).toContainText("10.58");
  // The bill takes them under the standard texts of footing work, with 90 kg of steel a cubic metre.
  await expect.poll(async () => (await projectLines(page, id)).map((l) => [l.description, l.qty]).sort(), { timeout: 10_000 })
    .toEqual([["حديد تسليح للقواعد، توريد وقص وتركيب", 0.486], ["حفر للقواعد", 10.58], ["خرسانة مسلحة للقواعد", 5.4]]);
  expect(problems).toEqual([]);
});

test("a drawing whose name says it is electrical opens on the electrical ribbon; a switch counted there runs down its usual drop", async ({ page, baseURL }) => {
  const pdf = join(folder, "E-101 Lighting layout.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("E-101 LIGHTING LAYOUT", 600, 60, 10) + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  await newProjectId(page, `كهرباء ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const notice = page.getByTestId("tk-discipline");
  await expect(notice).toContainText("المخطط من قسم كهرباء بحسب اسمه وعناوين لوحاته");
  const bar = page.getByTestId("tk-catalogue");
  await expect(bar.getByLabel("القسم")).toHaveValue("elec");

  await bar.getByRole("button", { name: "نقاط كهرباء", exact: true }).click();
  await bar.getByLabel("البند الجاهز").selectOption({ label: "SW مفتاح إنارة" });
  for (const x of [300, 500]) await clickAt(page, x, 300);
  const list = page.getByTestId("tk-items");
  const item = list.getByTestId("tk-item").filter({ hasText: "مفتاح إنارة" });
  await expect(item).toHaveCount(1);
  await item.getByRole("button").first().click();
  await expect(list.getByTestId("tk-card").getByLabel("النزلة الرأسية (م)")).toHaveValue("1.8");
  // Two switches × 1.8 m
  await expect(list).toContainText("نزلات رأسية");
  await expect(list).toContainText("3.6");

  // The way back restores the discipline the user had.
  await notice.getByRole("button", { name: "ارجع إلى معماري" }).click();
  await expect(bar.getByLabel("القسم")).toHaveValue("arch");
  await expect(notice).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("a steel member's section picked from the common sections gives its weight and painted area", async ({ page, baseURL }) => {
  const pdf = join(folder, "حديد.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `حديد ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  // 10 m of member at 1:100
  await saveDoc(page, key, { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [
    { id: "s1", name: "قطاعات حديد", kind: "length", el: "member", lines: [{ page: 1, pts: [[100, 400], [100 + 10 * M, 400]] }] },
  ] });
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  // The list shows the items of the discipline chosen.
  await page.getByTestId("tk-catalogue").getByLabel("القسم").selectOption("steel");
  const list = page.getByTestId("tk-items");
  const item = list.getByTestId("tk-item").filter({ hasText: "قطاعات حديد" });
  await item.getByRole("button").first().click();
  await list.getByTestId("tk-card").getByLabel("مقطع حديد").selectOption("HEB 200");
  await expect(list.getByTestId("tk-card").locator('input[data-field="desc"]')).toHaveValue("HEB 200");
  // HEB 200: 61.3 kg/m and 1.15 m² of paint a metre
  await expect(list).toContainText("0.613");
  await expect(list).toContainText("11.5");
  await expect.poll(async () => ((await storedDoc(page, key)) as { meas: { desc?: string }[] } | null)?.meas[0]?.desc, { timeout: 10_000 }).toBe("HEB 200");
  expect(problems).toEqual([]);
});

test("a facade cladding measured by length is billed by area from the height its name gives", async ({ page, baseURL }) => {
  const pdf = join(folder, "واجهات.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `واجهات ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  await saveDoc(page, key, { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [
    { id: "c1", name: "تكسية واجهة حجر ارتفاع 3 م", kind: "length", lines: [{ page: 1, pts: [[100, 400], [100 + 10 * M, 400]] }] },
  ] });
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const list = page.getByTestId("tk-items");
  await list.getByTestId("tk-item").filter({ hasText: "تكسية واجهة" }).getByRole("button").first().click();
  await list.getByTestId("tk-card").getByLabel("وحدة ثانية").selectOption({ label: "م²" });
  // 10 m × 3 m
  await expect(list.getByTestId("tk-rows").locator("tr", { hasText: "تكسية واجهة حجر ارتفاع 3 م (م²)" })).toContainText("30");
  expect(problems).toEqual([]);
});

test("a take-off saved for the file before projects is offered once: carried into the project, or the project starts empty; another project using the drawing is not offered it", async ({ page, baseURL }) => {
  const pdfs = await Promise.all(["قديم", "فارغ"].map(async (n, i) => {
    const f = join(folder, `${n}.pdf`);
    writeFileSync(f, await makePdf([{ content: PLAN + text(`PLAN ${i + 1} SCALE 1:100`, 600, 40, 10) }]));
    return f;
  }));
  const legacy = { v: 1, saved_at: 1, scales: { 1: 100 }, meas: [
    { id: "m1", name: "بلاط قديم", kind: "area", areas: [{ page: 1, poly: rect(100, 100, 2, 2) }] },
    { id: "m2", name: "دهان قديم", kind: "area", areas: [{ page: 1, poly: rect(400, 100, 2, 2) }] },
  ] };
  for (const f of pdfs) await saveDoc(page, await fileKey(readFileSync(f)), legacy);
  const ws = page.getByTestId("tk-workspace");
  const items = page.getByTestId("tk-items").getByTestId("tk-item");
  const gate = page.getByTestId("tk-gate");
  const open = async (f: string) => {
    await page.keyboard.press("Control+4");
    await testEndpoint(baseURL, "dialogs", [[f]]);
    await page.getByTestId("tk-pick").click();
  };

  const first = await newProjectId(page, `سابق ${Date.now()}`);
  await open(pdfs[0]!);
  await expect(gate).toContainText("وُجد حصر سابق لهذا المخطط خارج المشروع");
  await expect(ws).toHaveCount(0);
  await gate.getByRole("button", { name: "انقله إلى هذا المشروع" }).click();
  await expect(items).toHaveCount(2);
  expect((await storedDoc(page, takeoffKey(first, await fileKey(readFileSync(pdfs[0]!)))))?.meas?.map((m) => m.name)).toEqual(["بلاط قديم", "دهان قديم"]);

  // Starting empty keeps the older document out for good: an empty one is saved under the project.
  await ws.getByRole("button", { name: "المخططات" }).click();
  await testEndpoint(baseURL, "dialogs", [[pdfs[1]!]]);
  await page.getByTestId("tk-pick").click();
  await gate.getByRole("button", { name: "ابدأ فارغاً" }).click();
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(items).toHaveCount(0);
  expect((await storedDoc(page, takeoffKey(first, await fileKey(readFileSync(pdfs[1]!)))))?.meas).toEqual([]);

  // A second project opening the first drawing, which the first project already holds, is not offered it.
  await ws.getByRole("button", { name: "المخططات" }).click();
  await page.keyboard.press("Control+1");
  await newProjectId(page, `آخر ${Date.now()}`);
  await open(pdfs[0]!);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(gate).toHaveCount(0);
  await expect(items).toHaveCount(0);
  expect(problems).toEqual([]);
});
