// Steps of the take-off page a user reaches from its bars and keys, through the test host and its
// native store: repeated paste, select similar, the catalogue's one-time new item, the floor names,
// the typed backup command asking as the list does, counted symbols billed by length, and "add to
// this item" keeping the counting tool in hand, the inline card scrolled into view with room round it,
// and the tool bar marking the tools of the chosen element.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, screenOf, storedDb } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-tksteps-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// At 1:100 a metre is 72 / 25.4 × 10 points.
const M = (72 / 25.4) * 10;
const PLAN = "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S ";

async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

/** A project with the drawing opened on its take-off page, the sheet's scale confirmed. */
async function openDrawing(page: Page, baseURL: string | undefined, name: string, content: string, doc: Record<string, unknown> = {}, before?: (key: string) => Promise<void>) {
  const pdf = join(folder, `${name}.pdf`);
  writeFileSync(pdf, await makePdf([{ content: content + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `${name} ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [key, JSON.stringify({ v: 1, saved_at: 1, scales: { 1: 100 }, meas: [], ...doc })]);
  await before?.(key);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  return { id, key, ws, tools: ws.getByRole("toolbar", { name: "أدوات القياس" }), items: page.getByTestId("tk-items").getByTestId("tk-item") };
}

async function storedMeas(page: Page, key: string): Promise<{ id: string; name?: string; areas?: unknown[]; off?: number[] }[]> {
  const text = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), key);
  return typeof text === "string" ? (JSON.parse(text) as { meas?: [] }).meas ?? [] : [];
}

async function rectangle(page: Page, x: number, y: number, w: number, h: number) {
  await clickAt(page, x, y);
  await clickAt(page, x + w * M, y + h * M);
}

test("a copied shape is pasted at each click until Escape, and \"select similar\" selects every shape of an item on the sheet", async ({ page, baseURL }) => {
  const { key, ws, tools, items } = await openDrawing(page, baseURL, "لصق", PLAN);
  await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
  await rectangle(page, 150, 150, 2, 1);
  await page.keyboard.press("Escape");
  await expect(items).toHaveCount(1);
  await items.first().getByRole("button").first().click();

  await page.keyboard.press("Control+c");
  await expect(ws.getByText("نُسخ الشكل. Ctrl+V للصقه بنداً جديداً، أو Ctrl+Shift+V لإضافته لنفس البند.")).toBeVisible();
  await page.keyboard.press("Control+v");
  await expect(ws.getByText("لصق بند جديد: حرّك المؤشر وانقر لوضع النسخة، وكرر النقر لنسخ أخرى. Esc للإنهاء. R يدوّرها 90°، وM يعكسها مرآة.")).toBeVisible();
  await clickAt(page, 400, 300);
  await clickAt(page, 600, 300);
  await expect(items).toHaveCount(3);
  await page.keyboard.press("Escape");
  await clickAt(page, 700, 500);
  await expect(items).toHaveCount(3);
  await expect.poll(async () => (await storedMeas(page, key)).map((m) => m.areas?.length), { timeout: 10_000 }).toEqual([1, 1, 1]);

  // A second shape joins the first item; select similar takes both.
  const first = items.first();
  await first.getByRole("button").first().click();
  await first.getByTestId("tk-add-to").click();
  await rectangle(page, 150, 500, 1, 1);
  await page.keyboard.press("Escape");
  await first.getByRole("button").first().click();
  const bar = page.getByTestId("tk-items").locator(".tk-selection");
  await bar.getByRole("button", { name: "حدّد المماثل" }).click();
  await expect(ws.getByText("حُدد كل أشكال «مساحة 1» في هذه اللوحة (2). اسحبها أو انقلها إلى بند أو احذفها معاً.")).toBeVisible();

  // Counted positions are selected as positions, and Delete takes them off together.
  await tools.getByRole("button", { name: "عدّ", exact: true }).click();
  for (const x of [300, 340, 380]) await clickAt(page, x, 620);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«عدد 1»: 3 عدد");
  await tools.getByRole("button", { name: "تحديد", exact: true }).click();
  await bar.getByRole("button", { name: "حدّد المماثل" }).click();
  await expect(ws.getByText("حُدد كل أشكال «عدد 1» في هذه اللوحة (3). اسحبها أو انقلها إلى بند أو احذفها معاً.")).toBeVisible();
  await expect(ws.getByTestId("tk-picked-spot")).toHaveCount(3);
  await page.keyboard.press("Delete");
  await expect(ws.getByText("استُبعد 3 مواضع. للتراجع اضغط «تراجع» (Ctrl+Z).")).toBeVisible();
  await expect(items).toHaveCount(4);
  await expect.poll(async () => (await storedMeas(page, key)).find((m) => m.name === "عدد 1")?.off, { timeout: 10_000 }).toEqual([0, 1, 2]);
  expect(problems).toEqual([]);
});

test("the catalogue's \"new item\" starts one new item of the element once; the floor list has its ten names", async ({ page, baseURL }) => {
  const { key, ws, tools, items } = await openDrawing(page, baseURL, "بند جديد", PLAN);
  const floors = page.getByTestId("tk-place").getByRole("combobox", { name: "الدور" }).getByRole("option");
  await expect(floors).toHaveText(["بلا دور", "قبو", "أرضي", "أول", "ثاني", "ثالث", "رابع", "خامس", "سادس", "سطح", "ملحق علوي"]);

  const ribbon = ws.getByTestId("tk-catalogue");
  await ribbon.getByRole("button", { name: "أرضيات", exact: true }).click();
  const fresh = ribbon.getByRole("button", { name: "بند جديد" });
  await expect(fresh).toHaveAttribute("aria-pressed", "false");
  const draw = async (x: number) => {
    await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
    await rectangle(page, x, 150, 1, 1);
  };
  await draw(150);
  await draw(250);
  await expect(items).toHaveCount(1);
  await fresh.click();
  await expect(fresh).toHaveAttribute("aria-pressed", "true");
  await draw(350);
  await expect(items).toHaveCount(2);
  await expect(fresh).toHaveAttribute("aria-pressed", "false");
  await draw(450);
  await expect(items).toHaveCount(2);
  await expect.poll(async () => (await storedMeas(page, key)).map((m) => [m.name, m.areas?.length]), { timeout: 10_000 }).toEqual([["أرضيات", 2], ["أرضيات", 2]]);

  // "Add to this item" on a door item takes the door element back and its counting tool.
  const doors = ribbon.getByRole("button", { name: "أبواب", exact: true });
  await doors.click();
  await tools.getByRole("button", { name: "عدّ", exact: true }).click();
  for (const x of [300, 340]) await clickAt(page, x, 600);
  await expect(items).toHaveCount(3);
  await doors.click();
  await expect(doors).toHaveAttribute("aria-pressed", "false");
  await tools.getByRole("button", { name: "تحديد", exact: true }).click();
  const door = items.filter({ hasText: "باب خشب داخلي" });
  await door.getByTestId("tk-add-to").click();
  await expect(doors).toHaveAttribute("aria-pressed", "true");
  await expect(ws.getByTestId("tk-canvas")).toHaveAttribute("data-tool", "count");
  await clickAt(page, 380, 600);
  await expect(items).toHaveCount(3);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«باب خشب داخلي 90×210 سم»: 3 عدد");

  // The free element takes the name typed for it.
  await ribbon.getByRole("button", { name: "بند حر", exact: true }).click();
  await ribbon.getByRole("textbox", { name: "اسم البنود الجديدة" }).fill("سقف جبس");
  await draw(550);
  await expect(items.filter({ hasText: "سقف جبس" })).toHaveCount(1);

  // The list keeps the items of one element, or of one place.
  const list = page.getByTestId("tk-items");
  await list.getByRole("combobox", { name: "عنصر الشريط" }).selectOption({ label: "أبواب" });
  await expect(items).toHaveText([/باب خشب داخلي/]);
  await list.getByRole("combobox", { name: "عنصر الشريط" }).selectOption({ label: "الكل" });
  await list.getByRole("combobox", { name: "المكان" }).selectOption({ label: "بلا مبنى ولا دور" });
  await expect(items).toHaveCount(4);
  expect(problems).toEqual([]);
});

test("the typed BACKUP command opens the backups beside the sheets, and restoring from it asks with the item count", async ({ page, baseURL }) => {
  const now = Date.now();
  const square = [[100, 100], [100 + M, 100], [100 + M, 100 + M], [100, 100 + M]];
  const earlier = JSON.stringify([
    { id: "b1", name: "بلاط قديم", kind: "area", areas: [{ page: 1, poly: square }] },
    { id: "b2", name: "دهان قديم", kind: "area", areas: [{ page: 1, poly: square }] },
  ]);
  const { key, ws, items } = await openDrawing(page, baseURL, "أمر النسخ", PLAN, {
    saved_at: now, meas: [{ id: "m1", name: "بلاط اليوم", kind: "area", areas: [{ page: 1, poly: square }] }],
  }, (key) => page.evaluate(([key, at, json]) => window.__BRS_IPC__!.invoke("takeoff_backup_save", { key, at, n: 2, json }), [key, now - 600_000, earlier] as const).then(() => undefined));
  await expect(items).toHaveCount(1);

  const command = ws.getByTestId("tk-command");
  await command.fill("BACKUP");
  await command.press("Enter");
  const list = ws.getByTestId("tk-backups").getByRole("listitem");
  await expect(list).toHaveCount(1);
  await list.getByRole("button", { name: "استرجع" }).click();
  const confirm = page.getByRole("dialog", { name: "تأكيد" });
  await expect(confirm).toContainText("بندان");
  await confirm.getByRole("button", { name: "إلغاء" }).click();
  await expect(items).toHaveCount(1);
  await list.getByRole("button", { name: "استرجع" }).click();
  await confirm.getByRole("button", { name: "استرجعها" }).click();
  await expect(items).toHaveCount(2);
  await expect.poll(async () => (await storedMeas(page, key)).map((m) => m.id), { timeout: 10_000 }).toEqual(["b1", "b2"]);
  expect(problems).toEqual([]);
});

test("strip lights counted by clicking are billed by the length of their lines, or by a typed piece length", async ({ page, baseURL }) => {
  // Three strip lights drawn as outlines 15 cm deep: 1.2 m, 1.2 m and 0.6 m long (PDF y is up).
  const strip = (x: number, l: number) => `${x} 400 ${(l * M).toFixed(3)} ${(0.15 * M).toFixed(3)} re S `;
  const { id, ws, tools } = await openDrawing(page, baseURL, "إنارة", `${PLAN}0.5 w ${strip(300, 1.2)}${strip(400, 1.2)}${strip(500, 0.6)}`);
  await tools.getByRole("button", { name: "عدّ", exact: true }).click();
  const y = 842 - 400 - (0.15 * M) / 2;
  for (const [x, l] of [[300, 1.2], [400, 1.2], [500, 0.6]] as const) await clickAt(page, x + (l * M) / 2, y);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«عدد 1»: 3 عدد");

  const card = page.getByTestId("tk-card");
  await card.getByRole("combobox", { name: "وحدة التسعير" }).selectOption("length");
  const line = async () => ((await storedDb<{ projects: { id: string; lines?: { qty: number; unit?: string }[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? []).map((l) => [l.qty, l.unit]);
  await expect(card.locator(".tk-card-rows li").first()).toHaveText("عدد 1: 3 م.ط");
  await expect(card.locator(".tk-card-rows li").first()).toHaveAttribute("title", /مجموع أطوال 3 مواضع من الرسم/);
  await expect.poll(line, { timeout: 10_000 }).toEqual([[3, "م.ط"]]);

  const piece = card.getByRole("spinbutton", { name: "الطول أو التباعد (م)" });
  await piece.fill("1.5");
  await piece.blur();
  await expect(card.locator(".tk-card-rows li").first()).toHaveText("عدد 1: 4.5 م.ط");
  await expect(card.locator(".tk-card-rows li").first()).toHaveAttribute("title", /3 × طول القطعة 1.5 م/);
  await expect.poll(line, { timeout: 10_000 }).toEqual([[4.5, "م.ط"]]);
  expect(problems).toEqual([]);
});

test("the browser's room list shows each room's counts; a count there selects its item and shows its first position, switching sheets", async ({ page, baseURL }) => {
  const pdf = join(folder, "غرف.pdf");
  writeFileSync(pdf, await makePdf([{ content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }, { content: PLAN + text("PLAN SCALE 1:100", 600, 40, 10) }]));
  const id = await newProjectId(page, `غرف ${Date.now()}`);
  const key = takeoffKey(id, await fileKey(readFileSync(pdf)));
  const hit = (x: number, y: number) => ({ page: 2, cx: x, cy: y, box: [x - 5, y - 5, x + 5, y + 5] });
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [key, JSON.stringify({
    v: 1, saved_at: 1, scales: { 1: 100, 2: 100 }, meas: [
      { id: "r1", name: "صالة", kind: "area", areas: [{ page: 2, poly: [[100, 100], [500, 100], [500, 400], [100, 400]] }] },
      { id: "r2", name: "مطبخ", kind: "area", derive: { h: 3 }, areas: [{ page: 2, poly: [[600, 100], [880, 100], [880, 400], [600, 400]] }] },
      { id: "c1", name: "مفتاح حائط", kind: "count", hits: [hit(800, 600), hit(200, 200), hit(300, 300)], off: [] },
      { id: "c2", name: "فيش", kind: "count", hits: [hit(250, 250), hit(650, 150), hit(660, 160)], off: [1] },
    ],
  })]);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  const sheets = ws.getByTestId("tk-sheets");
  await expect(sheets.getByRole("button", { name: /^1\./ })).toHaveAttribute("aria-current", "true");
  const items = page.getByTestId("tk-items").getByTestId("tk-item");
  await ws.getByRole("tab", { name: "الغرف" }).click();
  // Each room with the counts inside it (excluded positions left out); a position outside every room is in none.
  const rooms = ws.getByTestId("tk-rooms").locator(":scope > li");
  await expect(rooms).toHaveCount(2);
  await expect(rooms.nth(0).getByRole("list", { name: "عُدّ داخل هذه الغرفة" }).getByRole("listitem")).toHaveText(["مفتاح حائط × 2", "فيش × 1"]);
  await expect(rooms.nth(1).getByRole("list", { name: "عُدّ داخل هذه الغرفة" }).getByRole("listitem")).toHaveText(["فيش × 1"]);
  await rooms.nth(0).getByRole("button", { name: "مفتاح حائط × 2" }).click();
  await expect(items.filter({ hasText: "مفتاح حائط" })).toHaveAttribute("aria-selected", "true");
  // The first position inside the room (not the item's first) is brought into view on sheet 2.
  const centre = () => page.locator(".tk-sheet").evaluate((el) => {
    const m = /translate\((-?[\d.]+)px, (-?[\d.]+)px\)$/.exec((el as HTMLElement).style.transform);
    return m ? [-Number(m[1]), -Number(m[2])] : null;
  });
  await expect.poll(centre).toEqual([200, 200]);
  await rooms.nth(1).getByRole("button", { name: "فيش × 1" }).click();
  await expect(items.filter({ hasText: "فيش" })).toHaveAttribute("aria-selected", "true");
  await expect.poll(centre).toEqual([660, 160]);
  await ws.getByRole("tab", { name: "اللوحات" }).click();
  await expect(sheets.getByRole("button", { name: /^2\./ })).toHaveAttribute("aria-current", "true");
  expect(problems).toEqual([]);
});

test("Ctrl+L on a selection of one locked and one unlocked item locks both, from the list as from the sheet", async ({ page, baseURL }) => {
  const square = (x: number) => [[x, 100], [x + M, 100], [x + M, 100 + M], [x, 100 + M]];
  const { key, items } = await openDrawing(page, baseURL, "قفل", PLAN, { meas: [
    { id: "m1", name: "بلاط", kind: "area", locked: true, areas: [{ page: 1, poly: square(100) }] },
    { id: "m2", name: "دهان", kind: "area", areas: [{ page: 1, poly: square(300) }] },
  ] });
  await items.first().getByRole("button").first().click();
  await items.nth(1).getByRole("button").first().click({ modifiers: ["Control"] });
  await expect(items.and(page.locator("[aria-selected=true]"))).toHaveCount(2);
  const locked = async () => (await storedMeas(page, key)).map((m) => (m as { locked?: boolean }).locked === true);
  await page.keyboard.press("Control+l");
  await expect.poll(locked, { timeout: 10_000 }).toEqual([true, true]);
  await page.keyboard.press("Control+l");
  await expect.poll(locked, { timeout: 10_000 }).toEqual([false, false]);
  expect(problems).toEqual([]);
});

test("\"add to this item\" on a count item keeps the picking tool in hand, and takes the counting tool from any other", async ({ page, baseURL }) => {
  const { ws, tools, items } = await openDrawing(page, baseURL, "أضف للبند", PLAN);
  const ribbon = ws.getByTestId("tk-catalogue");
  const doors = ribbon.getByRole("button", { name: "أبواب", exact: true });
  await doors.click();
  await tools.getByRole("button", { name: "عدّ", exact: true }).click();
  for (const x of [300, 340]) await clickAt(page, x, 600);
  await expect(items).toHaveCount(1);
  await doors.click();
  const canvas = ws.getByTestId("tk-canvas");
  const addTo = items.first().getByTestId("tk-add-to");

  // From the length tool the door's element and its counting tool are taken.
  await tools.getByRole("button", { name: "طول", exact: true }).click();
  await addTo.click();
  await expect(addTo).toHaveAttribute("aria-pressed", "true");
  await expect(doors).toHaveAttribute("aria-pressed", "true");
  await expect(canvas).toHaveAttribute("data-tool", "count");
  await addTo.click();
  await expect(addTo).toHaveAttribute("aria-pressed", "false");

  // With the picking tool in hand the element is taken and the tool stays.
  await tools.getByRole("button", { name: "شكل من خطوط الرسم", exact: true }).click();
  await expect(canvas).toHaveAttribute("data-tool", "pick");
  await addTo.click();
  await expect(addTo).toHaveAttribute("aria-pressed", "true");
  await expect(doors).toHaveAttribute("aria-pressed", "true");
  await expect(canvas).toHaveAttribute("data-tool", "pick");

  // The counting tool in hand stays too, and what it counts next joins the item.
  await addTo.click();
  await expect(canvas).toHaveAttribute("data-tool", "select");
  await tools.getByRole("button", { name: "عدّ", exact: true }).click();
  await addTo.click();
  await expect(addTo).toHaveAttribute("aria-pressed", "true");
  await expect(canvas).toHaveAttribute("data-tool", "count");
  await clickAt(page, 380, 600);
  await expect(items).toHaveCount(1);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«باب خشب داخلي 90×210 سم»: 3 عدد");
  expect(problems).toEqual([]);
});

test("the card inside the list is scrolled into view with four pixels of room", async ({ page, baseURL }) => {
  const meas = Array.from({ length: 30 }, (_, i) => ({
    id: `m${i}`, name: `بلاط ${i + 1}`, kind: "area", color: "#d97706",
    areas: [{ page: 1, poly: [[120 + i * 20, 150], [130 + i * 20, 150], [130 + i * 20, 160], [120 + i * 20, 160]] }],
  }));
  await openDrawing(page, baseURL, "بطاقة في القائمة", PLAN, { meas });
  const list = page.getByTestId("tk-items");
  await list.getByRole("button", { name: "البطاقة داخل القائمة" }).click();
  const margins = async () => list.evaluate((panel) => {
    const row = panel.querySelector<HTMLElement>('.tk-item:has([data-testid="tk-card"])')!.getBoundingClientRect();
    const box = panel.getBoundingClientRect();
    const inner = box.top + panel.clientTop;
    return { top: row.top - inner, bottom: inner + panel.clientHeight - row.bottom, scrolled: panel.scrollTop };
  });
  // The last row still in sight opens its card below the fold; the card is taller than the list, so the list
  // scrolls until the row starts 4 pixels below its top.
  const rows = list.getByTestId("tk-item");
  const inSight = await list.evaluate((panel) => {
    const box = panel.getBoundingClientRect();
    const all = [...panel.querySelectorAll<HTMLElement>('[data-testid="tk-item"]')];
    return all.filter((r) => r.getBoundingClientRect().bottom <= box.bottom).length - 1;
  });
  expect(inSight).toBeLessThan(29);
  await rows.nth(inSight).locator(".tk-item-name").click();
  await expect(rows.nth(inSight).getByTestId("tk-card")).toBeVisible();
  await expect.poll(async () => Math.round((await margins()).top)).toBe(4);
  expect((await margins()).scrolled).toBeGreaterThan(0);
  // The first row, picked from the sheet after scrolling to the end, comes back from above: its card's end
  // stops 4 pixels above the list's bottom.
  await list.evaluate((panel) => { panel.scrollTop = panel.scrollHeight; });
  await clickAt(page, 125, 155);
  await expect(rows.first().getByTestId("tk-card")).toBeVisible();
  await expect.poll(async () => Math.round((await margins()).bottom)).toBe(4);
  expect(problems).toEqual([]);
});

test("the tool bar marks the measuring tools of the chosen element's mode", async ({ page, baseURL }) => {
  const { ws, tools } = await openDrawing(page, baseURL, "أدوات العنصر", PLAN);
  const ribbon = ws.getByTestId("tk-catalogue");
  const marked = tools.locator("button[data-offered]");
  await expect(marked).toHaveCount(0);
  // The counting panel's own methods (by similarity, picked from the drawing) are marked in it, and its
  // button on the bar says the panel holds some.
  const counting = ws.getByRole("button", { name: "العدّ", exact: true });
  await counting.click();
  const panel = ws.getByTestId("tk-count-panel").locator("button[data-offered]");
  await expect(panel).toHaveCount(0);
  await ribbon.getByRole("button", { name: "أرضيات", exact: true }).click();
  await expect(marked).toHaveText(["مساحة بمستطيل", "مساحة بمضلع", "مساحة بدائرة من مركزها", "مساحة بدائرة من 3 نقاط", "غرفة بنقرة داخلها", "شكل من خطوط الرسم"]);
  await expect(panel).toHaveText(["مساحة من الرسم"]);
  await expect(tools.getByRole("button", { name: "مساحة بمضلع" })).toHaveAttribute("aria-pressed", "true");
  await ribbon.getByRole("button", { name: "أبواب", exact: true }).click();
  await expect(marked).toHaveText(["عدّ"]);
  await expect(panel).toHaveText(["عدّ بالتشابه: أحِط برمز", "التقط كتلة أو تهشيراً"]);
  await expect(counting).toHaveAttribute("data-offered", "");
  await expect(tools.getByRole("button", { name: "عدّ", exact: true })).toHaveAttribute("aria-pressed", "true");
  await ribbon.getByRole("button", { name: "درابزين", exact: true }).click();
  await expect(marked).toHaveText(["طول"]);
  await expect(panel).toHaveText(["طول من الرسم: مسار أو شبكة"]);
  await ribbon.getByRole("button", { name: "درابزين", exact: true }).click();
  await expect(marked).toHaveCount(0);
  await expect(panel).toHaveCount(0);
  await expect(counting).not.toHaveAttribute("data-offered");
  expect(problems).toEqual([]);
});

test("Tab walks the shapes under the last click, and a click within four pixels keeps the place in that walk", async ({ page, baseURL }) => {
  const { ws, tools, items } = await openDrawing(page, baseURL, "تحت المؤشر", PLAN, { meas: [
    { id: "m1", name: "حجر", kind: "area", areas: [{ page: 1, poly: [[200, 250], [400, 250], [400, 350], [200, 350]] }] },
    { id: "m2", name: "بلاط", kind: "area", areas: [{ page: 1, poly: [[270, 270], [330, 270], [330, 330], [270, 330]] }] },
    { id: "m3", name: "سلك", kind: "length", lines: [{ page: 1, pts: [[200, 300], [400, 300]] }] },
  ] });
  await tools.getByRole("button", { name: "تحديد", exact: true }).click();
  const chosen = () => items.and(page.locator("[aria-selected=true]")).locator(".tk-item-name bdi");
  const notice = ws.locator(".tk-notice");
  const [sx, sy] = await screenOf(page, 300, 300);
  await page.mouse.click(sx, sy);
  await expect(chosen()).toHaveText("سلك");
  // Lines first, then the smallest shape, wrapping round; Shift+Tab goes back.
  for (const [i, name] of [[2, "بلاط"], [3, "حجر"], [1, "سلك"], [2, "بلاط"]] as const) {
    await page.keyboard.press("Tab");
    await expect(notice).toHaveText(`الشكل ${i} من 3 تحت المؤشر: «${name}». Tab للتالي.`);
    await expect(chosen()).toHaveText(name);
  }
  await page.keyboard.press("Shift+Tab");
  await expect(chosen()).toHaveText("سلك");
  await page.keyboard.press("Tab");
  await expect(chosen()).toHaveText("بلاط");
  // Three pixels off (the notice above the sheet has moved it: the point is found again): the click
  // keeps «بلاط» and the next Tab goes on from it.
  const [tx, ty] = await screenOf(page, 300, 300);
  expect(Math.abs(ty - sy)).toBeGreaterThan(0);
  await page.mouse.click(tx + 3, ty);
  await expect(chosen()).toHaveText("بلاط");
  await page.keyboard.press("Tab");
  await expect(notice).toHaveText("الشكل 3 من 3 تحت المؤشر: «حجر». Tab للتالي.");
  // Farther off the click starts again with what lies under it.
  await page.mouse.click(tx + 3, ty);
  await expect(chosen()).toHaveText("حجر");
  const [fx, fy] = await screenOf(page, 300, 326);
  expect(fy - ty).toBeGreaterThan(4);
  await page.mouse.click(fx, fy);
  await expect(chosen()).toHaveText("بلاط");
  await page.keyboard.press("Tab");
  await expect(notice).toHaveText("الشكل 2 من 2 تحت المؤشر: «حجر». Tab للتالي.");
  expect(problems).toEqual([]);
});

test("the list approves items awaiting review, merges only items of one kind, edits several at once, sets a place's repetition within 1-200 and deletes all after asking", async ({ page, baseURL }) => {
  const square = (x: number) => [[x, 400], [x + M, 400], [x + M, 400 + M], [x, 400 + M]];
  const hit = (x: number) => ({ page: 1, cx: x, cy: 200, box: [x - 5, 195, x + 5, 205] });
  const { ws, key, items } = await openDrawing(page, baseURL, "عمليات القائمة", PLAN, { meas: [
    { id: "p1", name: "حساس حركة", kind: "count", pending: true, named: "ai", hits: [hit(200), hit(300)] },
    { id: "p2", name: "جرس", kind: "count", pending: true, hits: [hit(400)] },
    { id: "a1", name: "بلاط", kind: "area", areas: [{ page: 1, poly: square(150) }, { page: 1, poly: square(250) }] },
    { id: "a2", name: "رخام", kind: "area", areas: [{ page: 1, poly: square(450) }] },
    { id: "l1", name: "سلك", kind: "length", lines: [{ page: 1, pts: [[150, 600], [450, 600]] }] },
  ] });
  type Stored = { id: string; pending?: boolean; floor?: string; areas?: unknown[] };
  const stored = async () => {
    const text = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), key);
    return JSON.parse(String(text)) as { meas: Stored[]; places?: { mult?: Record<string, number> } };
  };
  const notice = ws.locator(".tk-notice");
  const row = (name: string) => items.filter({ has: page.locator("bdi", { hasText: new RegExp(`^${name}$`) }) });
  const pick = async (...names: string[]) => {
    await row(names[0]!).locator(".tk-item-name").click();
    for (const n of names.slice(1)) await row(n).locator(".tk-item-name").click({ modifiers: ["Control"] });
  };

  // Awaiting review: one approved by its own button, then the rest together.
  const bar = page.getByTestId("tk-pending");
  await expect(bar).toContainText("بعضها من قراءة الذكاء الاصطناعي");
  await row("حساس حركة").getByRole("button", { name: "✓" }).click();
  await expect.poll(async () => (await stored()).meas.filter((m) => m.pending).map((m) => m.id), { timeout: 10_000 }).toEqual(["p2"]);
  await bar.getByRole("button", { name: "اعتمد الكل" }).click();
  await expect(bar).toHaveCount(0);
  await expect.poll(async () => (await stored()).meas.filter((m) => m.pending).length, { timeout: 10_000 }).toBe(0);

  // An area and a length are not merged; two areas become the first one chosen.
  await pick("بلاط", "سلك");
  await page.getByRole("button", { name: "ادمجها في بند واحد" }).click();
  await expect(notice).toHaveText("لا تُدمج بنود من أنواع مختلفة (عدد وطول ومساحة).");
  await expect(items).toHaveCount(5);
  await pick("بلاط", "رخام");
  await page.getByRole("button", { name: "ادمجها في بند واحد" }).click();
  await expect(items).toHaveCount(4);
  await expect.poll(async () => (await stored()).meas.find((m) => m.id === "a1")?.areas?.length, { timeout: 10_000 }).toBe(3);
  // One of its shapes, named on the card, is split off as an item of its own under that name.
  const shapes = page.getByTestId("tk-card").getByTestId("tk-shapes").getByRole("listitem");
  await expect(shapes).toHaveCount(3);
  await shapes.nth(2).getByRole("textbox", { name: "اسم الشكل" }).fill("رخام المدخل");
  await shapes.nth(2).getByRole("button", { name: "افصله بنداً" }).click();
  await expect(notice).toHaveText("فُصل «رخام المدخل» بنداً.");
  await expect(items).toHaveCount(5);
  await expect.poll(async () => (await stored()).meas.map((m) => [(m as { name?: string }).name, m.areas?.length ?? 0]), { timeout: 10_000 })
    .toEqual([["حساس حركة", 0], ["جرس", 0], ["بلاط", 2], ["رخام المدخل", 1], ["سلك", 0]]);

  // Several items take one floor typed once.
  await pick("بلاط", "سلك");
  const batch = page.getByTestId("tk-batch");
  await batch.getByLabel("الدور").fill("الأول");
  await batch.getByRole("button", { name: "طبّق" }).click();
  await expect.poll(async () => (await stored()).meas.filter((m) => m.floor === "الأول").map((m) => m.id).sort(), { timeout: 10_000 }).toEqual(["a1", "l1"]);

  // The place's repetition is kept within 1-200 as a whole number; 1 is not stored.
  const repeat = page.getByTestId("tk-items").getByRole("spinbutton", { name: /^تكرار .*الأول/ });
  const mults = async () => (await stored()).places?.mult ?? {};
  for (const [typed, kept] of [["250", [200]], ["1.4", []], ["3.6", [4]]] as const) {
    await repeat.fill(typed);
    await repeat.blur();
    await expect.poll(async () => Object.values(await mults()), { timeout: 10_000 }).toEqual(kept);
  }

  await page.getByRole("button", { name: "افتح قفل الكل" }).click();
  await expect(notice).toHaveText("لا بنود مقفلة.");
  // Deleting everything asks first.
  await page.getByTestId("tk-items").getByRole("button", { name: "احذف الكل", exact: true }).click();
  const ask = page.getByRole("dialog");
  await expect(ask).toContainText("احذف كل بنود هذا المخطط؟");
  await ask.getByRole("button", { name: "إلغاء" }).click();
  await expect(items).toHaveCount(5);
  await page.getByTestId("tk-items").getByRole("button", { name: "احذف الكل", exact: true }).click();
  await ask.getByRole("button", { name: "احذف الكل" }).click();
  await expect(items).toHaveCount(0);
  await expect.poll(async () => (await stored()).meas.length, { timeout: 10_000 }).toBe(0);
  expect(problems).toEqual([]);
});

test("Ctrl+Z names the item it takes away, Ctrl+Y brings it back, and a separator line is undone as a line", async ({ page, baseURL }) => {
  const { ws, key, tools, items } = await openDrawing(page, baseURL, "تراجع", PLAN);
  const notice = ws.locator(".tk-notice");
  const stored = async () => {
    const text = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), key);
    const doc = JSON.parse(String(text)) as { meas?: unknown[]; seps?: unknown[] };
    return [doc.meas?.length ?? 0, doc.seps?.length ?? 0];
  };
  await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
  await rectangle(page, 200, 200, 4, 3);
  await expect(items).toHaveCount(1);
  await page.keyboard.press("Control+z");
  await expect(notice).toHaveText("أُزيل البند «مساحة 1».");
  await expect(items).toHaveCount(0);
  await expect.poll(stored, { timeout: 10_000 }).toEqual([0, 0]);
  await page.keyboard.press("Control+y");
  await expect(notice).toHaveText("تمت إعادة الخطوة.");
  await expect(items).toHaveCount(1);
  await expect.poll(stored, { timeout: 10_000 }).toEqual([1, 0]);

  await tools.getByRole("button", { name: "خط فاصل بين الغرف" }).click();
  await clickAt(page, 500, 200);
  await clickAt(page, 500, 500);
  await expect.poll(stored, { timeout: 10_000 }).toEqual([1, 1]);
  await page.keyboard.press("Control+z");
  await expect(notice).toHaveText("تم التراجع عن آخر بُعد أو خط فاصل.");
  await expect.poll(stored, { timeout: 10_000 }).toEqual([1, 0]);
  // The next undo goes on to the item, not the line.
  await page.keyboard.press("Control+z");
  await expect(notice).toHaveText("أُزيل البند «مساحة 1».");
  expect(problems).toEqual([]);
});

test("an item moved down passes the next item of its own place; dragged onto an item of another place it takes that place", async ({ page, baseURL }) => {
  const square = (x: number) => [[x, 400], [x + M, 400], [x + M, 400 + M], [x, 400 + M]];
  const item = (id: string, name: string, floor: string, x: number) => ({ id, name, kind: "area", bldg: "فيلا", floor, areas: [{ page: 1, poly: square(x) }] });
  const { key, items } = await openDrawing(page, baseURL, "ترتيب", PLAN, { meas: [
    item("a", "بلاط", "الأرضي", 150), item("b", "رخام", "الأول", 250), item("c", "دهان", "الأرضي", 350),
  ] });
  const order = async () => {
    const text = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), key);
    return (JSON.parse(String(text)) as { meas: { id: string; floor?: string }[] }).meas.map((m) => `${m.id}:${m.floor ?? ""}`);
  };
  const row = (name: string) => items.filter({ has: page.locator("bdi", { hasText: new RegExp(`^${name}$`) }) });
  await row("بلاط").getByRole("button", { name: "▼" }).click();
  await expect.poll(order, { timeout: 10_000 }).toEqual(["c:الأرضي", "b:الأول", "a:الأرضي"]);
  await row("رخام").dragTo(row("دهان"), { targetPosition: { x: 20, y: 2 } });
  await expect.poll(order, { timeout: 10_000 }).toEqual(["b:الأرضي", "c:الأرضي", "a:الأرضي"]);
  expect(problems).toEqual([]);
});

test("an item's quantity template opens in the designer over the take-off, where a copy of it is made", async ({ page, baseURL }) => {
  const stair = { id: "st1", name: "درج 18 نائمة", kind: "count", qt: "stair", tv: { w: 1.2, n: 18, g: 30 }, hits: [{ page: 1, cx: 300, cy: 300, box: [290, 290, 310, 310] }], off: [] };
  // the same stair drawn as its tread lines, which its counting template cannot read
  const asLines = { id: "st2", name: "درج بالخطوط", kind: "length", qt: "stair", lines: [200, 210, 220].map((y) => ({ page: 1, pts: [[500, y], [560, y]] })) };
  const { ws, items } = await openDrawing(page, baseURL, "قالب البند", PLAN, { meas: [stair, asLines] });
  const warning = page.getByTestId("tk-card").getByRole("note").filter({ hasText: "يبدو أن الدرج رُسم خطوطاً" });
  await items.filter({ hasText: "درج بالخطوط" }).click();
  await expect(warning).toBeVisible();
  await items.filter({ hasText: "درج 18 نائمة" }).click();
  await expect(warning).toHaveCount(0);
  await page.getByTestId("tk-card").getByRole("button", { name: "قالب الكميات «درج»…" }).click();
  const editor = page.getByRole("dialog", { name: "قوالب الكميات" });
  // opened on the item's own template, which is built in: read only, to be copied
  await expect(editor.getByRole("textbox", { name: "اسم القالب" })).toHaveValue("درج");
  await expect(editor.getByRole("textbox", { name: "اسم القالب" })).not.toBeEditable();
  await editor.getByRole("button", { name: "نسخ", exact: true }).click();
  const label = `درج رخام R ${Date.now()}`;
  await editor.getByRole("textbox", { name: "اسم القالب" }).fill(label);
  await expect.poll(async () => ((await storedDb<{ settings: { qtyTemplates?: { label: string }[] } }>(page)).settings.qtyTemplates ?? []).map((t) => t.label)).toContain(label);
  await editor.getByRole("button", { name: "إغلاق" }).click();
  await expect(editor).toHaveCount(0);
  // the take-off is still open under it
  await expect(ws.getByTestId("tk-canvas")).toBeVisible();
  expect(problems).toEqual([]);
});
