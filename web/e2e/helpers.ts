// Steps many browser tests take the same way: opening the page, making a project, reading the store back,
// typing lines in the BOQ table and going to a page through the palette.
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";

/** Opens the page and waits until it is ready; the list it returns gathers the page's uncaught errors. */
export async function openPage(page: Page): Promise<string[]> {
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(e.message));
  // Sheets open at the fit, so that tests click where they computed; the test of the zoom to the drawing
  // area turns it on as a user does.
  await page.addInitScript(() => { if (localStorage.getItem("brs-tk-zoomdraw") === null) localStorage.setItem("brs-tk-zoomdraw", "0"); });
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  return problems;
}

/** The native store as the page loads it. */
export async function storedDb<T>(page: Page): Promise<T> {
  return JSON.parse((await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {}))) as string) as T;
}

/** Makes a project from the home screen's button; it opens on its own tab. */
export async function newProject(page: Page, name: string) {
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(name);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
}

/** Makes a project and waits until the store holds it; its id. */
export async function newProjectId(page: Page, name: string): Promise<string> {
  await newProject(page, name);
  let id = "";
  await expect.poll(async () => (id = (await storedDb<{ projects: { id: string; name: string }[] }>(page)).projects.find((p) => p.name === name)?.id ?? "")).not.toBe("");
  return id;
}

export const boqRows = (page: Page) => page.locator(".boq-editor tr[data-line]");

/** Adds a manual line at the end of the BOQ table and types its description, unit and quantity (blank for none). */
export async function typeLine(page: Page, description: string, unit: string, qty: string) {
  const before = await boqRows(page).count();
  if (before === 0) await page.locator(".start-panel").getByRole("button", { name: "بند يدوي أو من المكتبة" }).click();
  else {
    await page.getByRole("button", { name: "أضف بنوداً" }).click();
    await page.getByRole("menuitem", { name: "بند يدوي أو من المكتبة" }).click();
  }
  await page.getByRole("dialog", { name: "بند يدوي أو من المكتبة" }).getByRole("button", { name: "بند فارغ تكتبه بيدك" }).click();
  await expect(boqRows(page)).toHaveCount(before + 1);
  // The new line is the one without a description: it sits in its division's group, not always last.
  const at = await boqRows(page).evaluateAll((rows) => rows.findIndex((r) => (r.querySelector("textarea") as HTMLTextAreaElement | null)?.value === ""));
  const row = boqRows(page).nth(at < 0 ? before : at);
  const desc = row.getByRole("textbox", { name: "الوصف" });
  await desc.fill(description);
  await desc.press("Enter");
  await row.getByRole("combobox", { name: "الوحدة" }).selectOption(unit);
  if (qty) {
    const q = row.getByRole("textbox", { name: "الكمية" });
    await q.fill(qty);
    await q.press("Enter");
  }
}

/** Adds a saved price to the item open in the library's item dialog `item`. */
export async function addSavedPrice(page: Page, item: import("@playwright/test").Locator, price: string, date?: string) {
  await item.getByRole("button", { name: "إضافة سعر" }).click();
  const entry = page.getByRole("dialog").last();
  await entry.locator(".field", { hasText: "المصدر" }).locator("select").selectOption({ label: "سعر محفوظ" });
  await entry.locator(".field", { hasText: "السعر (" }).locator("input").fill(price);
  if (date) await entry.locator(".field", { hasText: "التاريخ" }).locator("input").fill(date);
  await entry.getByRole("button", { name: "حفظ السعر" }).click();
}

/** Goes to a page (or project, party, item) through the search palette. */
export async function openFromPalette(page: Page, what: string) {
  await page.getByRole("button", { name: "بحث…" }).click();
  await page.getByRole("textbox", { name: "ابحث عن صفحة أو مشروع أو جهة أو بند" }).fill(what);
  await page.getByRole("option").getByRole("button", { name: what, exact: true }).click();
}

/** Screen position of a page point (page points, y down) on the unrotated take-off canvas. */
export async function screenOf(page: Page, x: number, y: number): Promise<[number, number]> {
  const canvas = page.getByTestId("tk-canvas");
  const box = (await canvas.boundingBox())!;
  const zoom = Number(await canvas.getAttribute("data-zoom"));
  const sheet = page.locator(".tk-sheet");
  const w = await sheet.evaluate((el) => parseFloat((el as HTMLElement).style.width));
  const h = await sheet.evaluate((el) => parseFloat((el as HTMLElement).style.height));
  return [box.x + box.width / 2 + (x - w / 2) * zoom, box.y + box.height / 2 + (y - h / 2) * zoom];
}

/** Moves the mouse to a page point of the take-off canvas and clicks there. */
export async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

/** Opens a drawing in the open project's take-off through the scripted file dialog; the workspace, once its sheet shows. */
export async function openDrawing(page: Page, baseURL: string | undefined, file: string) {
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[file]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  return ws;
}

/** Writes a project file into `folder` and opens it through the file menu, as the user does. */
export async function openProjectFile(page: Page, baseURL: string | undefined, folder: string, project: Record<string, unknown>, extra: Record<string, unknown> = {}) {
  const brs = join(folder, `${String(project.name ?? "مشروع")}.brs`);
  writeFileSync(brs, JSON.stringify({
    format: "brisotane-project", version: 1, savedAt: new Date().toISOString(),
    project: { name: "مشروع", overheadPct: null, contingencyPct: null, profitPct: null, ...project },
    items: [], resources: [], takeoffs: {}, pdfs: {}, ...extra,
  }));
  await testEndpoint(baseURL, "dialogs", [brs]);
  await page.locator("summary", { hasText: "ملف" }).click();
  await page.getByRole("menuitem", { name: /افتح ملف مشروع/ }).click();
}

/** Every file under a folder, with its full path. */
export function filesUnder(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...filesUnder(p));
    else out.push(p);
  }
  return out;
}

/** A new project whose client bill, a CSV written into the folder, is read on the import screen and taken to the split. */
export async function splitCsvBill(page: Page, baseURL: string | undefined, folder: string, csv: string) {
  await newProject(page, `برج الاختبار ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const bill = join(folder, "جدول الكميات.csv");
  writeFileSync(bill, csv);
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  const importer = page.getByTestId("tender-import");
  await importer.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(importer.getByTestId("tender-notice")).toContainText("قُرئ الجدول");
  await importer.getByRole("button", { name: "وزّعه على المقاولين" }).click();
}

/** Opens the count panel's similar-symbol search and drags its box over a symbol, corners given in PDF space on a
 * sheet of W x H points. */
export async function boxSymbol(page: Page, ws: import("@playwright/test").Locator, W: number, H: number, a: [number, number], b: [number, number], tool = "عدّ بالتشابه: أحِط برمز") {
  const canvas = ws.getByTestId("tk-canvas");
  await ws.getByRole("button", { name: "العدّ", exact: true }).click();
  const panel = ws.getByTestId("tk-count-panel");
  await panel.getByRole("button", { name: tool }).click();
  // page point (PDF space) -> screen point, through the fitted view
  const zoom = Number(await canvas.getAttribute("data-zoom"));
  const r = (await canvas.boundingBox())!;
  const screen = (x: number, y: number) => [r.x + r.width / 2 + (x - W / 2) * zoom, r.y + r.height / 2 + (H - y - H / 2) * zoom] as const;
  const [ax, ay] = screen(...a), [bx, by] = screen(...b);
  await page.mouse.move(ax, ay);
  await page.mouse.down();
  await page.mouse.move((ax + bx) / 2, (ay + by) / 2, { steps: 3 });
  await page.mouse.move(bx, by, { steps: 3 });
  await page.mouse.up();
  return { panel, screen };
}

/** A fresh folder for every test of the file and the page opened; `problems` gathers the page's uncaught errors. */
export function eachTestWithFolder(prefix: string): { folder: string; problems: string[] } {
  const state = { folder: "", problems: [] as string[] };
  test.beforeEach(async ({ page }) => {
    state.folder = mkdtempSync(join(tmpdir(), prefix));
    state.problems = await openPage(page);
  });
  test.afterEach(() => rmSync(state.folder, { recursive: true, force: true }));
  return state;
}

/** The take-off page's «عرض» menu, opened. */
export async function viewMenu(ws: import("@playwright/test").Locator) {
  const button = ws.getByTestId("tk-view");
  if ((await button.getAttribute("aria-expanded")) !== "true") await button.click();
  return ws.getByRole("group", { name: "عرض" });
}

/** The colour of an image on the page at a point given as fractions of its width and height. */
export function pixelAt(img: import("@playwright/test").Locator, fx: number, fy: number): Promise<number[]> {
  return img.evaluate(async (el: HTMLImageElement, [x, y]) => {
    await el.decode();
    const c = document.createElement("canvas");
    c.width = el.naturalWidth;
    c.height = el.naturalHeight;
    const g = c.getContext("2d")!;
    g.drawImage(el, 0, 0);
    const d = g.getImageData(Math.round(x! * c.width), Math.round(y! * c.height), 1, 1).data;
    return [d[0]!, d[1]!, d[2]!];
  }, [fx, fy]);
}
