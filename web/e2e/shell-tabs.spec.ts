// The shell's tabs, keys and back history through the real page: Ctrl+Tab and Ctrl+Shift+Tab step through
// home and the tabs to each tab's last route, Ctrl+1..4 pick a stage, Ctrl+O shows the projects, back comes
// by its button, Alt+Left and the mouse's back button; closing tabs and the window ask about unsaved work;
// a deleted project's tab closes by itself; a page shown again by back or by its tab is where it was scrolled;
// the shell's question declines on Escape and outside it.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, newProjectId, storedDb, typeLine } from "./helpers";

const run = eachTestWithFolder("brs-e2e-shelltabs-");

const tabOf = (page: Page, name: string) => page.locator(".tabs [role=tab]").filter({ hasText: name });
const home = (page: Page) => page.getByRole("tab", { name: "الرئيسية" });
const backButton = (page: Page) => page.getByRole("button", { name: "رجوع" });
const stage = (page: Page) => page.locator("main button[aria-current=step]");

// The shown page: the project tab marked current with its stage, or the home tab with its screen.
async function shown(page: Page, name: string | null, what: string) {
  if (name === null) {
    await expect(home(page)).toHaveAttribute("aria-selected", "true");
    await expect(page.locator("main h1").first()).toHaveText(what);
  } else {
    await expect(tabOf(page, name)).toHaveAttribute("aria-selected", "true");
    await expect(home(page)).toHaveAttribute("aria-selected", "false");
    await expect(stage(page)).toContainText(what);
  }
}

const closeWindow = (page: Page) =>
  page.evaluate(() => (window.__BRS_IPC__ as unknown as { __closeRequested(): Promise<boolean> }).__closeRequested());

test("Ctrl+Tab, Ctrl+Shift+Tab, the stage keys, Ctrl+O and back by its button, Alt+Left and the mouse", async ({ page }) => {
  const stamp = Date.now();
  const [a, b] = [`تبويب أ ${stamp}`, `تبويب ب ${stamp}`];
  await page.keyboard.press("Control+n");
  await expect(page.getByRole("dialog")).toContainText("اسم المشروع");
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await newProjectId(page, a);
  await shown(page, a, "الكميات");
  await home(page).click();
  await newProjectId(page, b);
  await typeLine(page, "حفر أساسات", "م³", "12");
  await expect(backButton(page)).toBeDisabled();
  await expect(backButton(page)).toHaveText("→");
  // The stages by the digit row and the keypad.
  for (const [keys, what] of [["Control+3", "عرض السعر"], ["Control+Numpad1", "الكميات"], ["Control+2", "التسعير"]]) {
    await page.keyboard.press(keys);
    await shown(page, b, what);
  }

  // Forward from the last tab wraps round to home, then the first tab as it was left; backward again.
  const steps: Array<[string, string | null, string]> = [
    ["Control+Tab", null, "بريسوتان للشركات"],
    ["Control+Tab", a, "الكميات"],
    ["Control+Shift+Tab", null, "بريسوتان للشركات"],
    ["Control+Shift+Tab", b, "التسعير"],
  ];
  for (const [keys, name, what] of steps) {
    await page.keyboard.press(keys);
    await shown(page, name, what);
  }
  // Shortcuts with other modifiers do nothing.
  for (const keys of ["Control+Alt+s", "Control+Shift+n"]) {
    await page.keyboard.press(keys);
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await shown(page, b, "التسعير");
  }

  // Ctrl+O: the projects; back by Alt+Left, by the mouse's back button and by the button.
  await page.keyboard.press("Control+o");
  await shown(page, null, "المشاريع");
  await page.keyboard.press("Alt+ArrowLeft");
  await shown(page, b, "التسعير");
  await expect(backButton(page)).toBeDisabled();
  await page.keyboard.press("Control+1");
  await page.locator("main").dispatchEvent("mouseup", { button: 3 });
  await shown(page, b, "التسعير");
  await page.keyboard.press("Control+3");
  await backButton(page).click();
  await shown(page, b, "التسعير");
  // The keyboard's browser-back key, which the test's keyboard has not, sent as the window gets it.
  await page.keyboard.press("Control+1");
  await shown(page, b, "الكميات");
  await page.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "BrowserBack", bubbles: true })));
  await shown(page, b, "التسعير");
  expect(run.problems).toEqual([]);
});

test("closing the window with two unsaved projects names both, a tab's ✕ saves and shows the neighbour, a deleted project's tab closes, and the File menu saves and closes", async ({ page }) => {
  const stamp = Date.now();
  const [a, b, c] = [`إغلاق أ ${stamp}`, `إغلاق ب ${stamp}`, `إغلاق ج ${stamp}`];
  const ids: Record<string, string> = {};
  for (const name of [a, b]) {
    ids[name] = await newProjectId(page, name);
    await typeLine(page, `بند ${name}`, "م²", "5");
    await expect(tabOf(page, name).locator(".dirty")).toHaveAttribute("title", "تعديلات بعد آخر حفظ (Ctrl+S للحفظ)");
    await home(page).click();
  }

  // The window asks once for both, by name; cancel keeps it open and both unsaved.
  const closing = closeWindow(page);
  const question = page.getByRole("dialog");
  await expect(question).toContainText("حفظ التغييرات قبل الخروج؟");
  await expect(question).toContainText(a);
  await expect(question).toContainText(b);
  await expect(question.getByRole("button", { name: "احفظ الكل واخرج" })).toBeVisible();
  await question.getByRole("button", { name: "إلغاء" }).click();
  expect(await closing).toBe(false);
  for (const name of [a, b]) await expect(tabOf(page, name).locator(".dirty")).toBeVisible();

  // The first tab shown, then closed with its ✕ and saved: the tab now at its place is shown.
  await tabOf(page, a).locator(".tab-name").click();
  await tabOf(page, a).getByRole("button", { name: "أغلق المشروع" }).click();
  const ask = page.getByRole("dialog");
  await expect(ask).toContainText(`حفظ التغييرات في «${a}»؟`);
  await ask.getByRole("button", { name: "احفظ", exact: true }).click();
  await expect(tabOf(page, a)).toHaveCount(0);
  await shown(page, b, "الكميات");
  await expect.poll(async () => (await storedDb<{ projects: { id: string; lines: { description: string }[] }[] }>(page))
    .projects.find((p) => p.id === ids[a])?.lines.map((l) => l.description)).toEqual([`بند ${a}`]);

  // A project deleted from the projects list takes its open tab with it.
  await home(page).click();
  ids[c] = await newProjectId(page, c);
  await page.keyboard.press("Control+o");
  await page.getByRole("searchbox", { name: "بحث في المشاريع" }).fill(c);
  await page.getByRole("checkbox", { name: `اختر «${c}»` }).check();
  await page.getByRole("toolbar", { name: "المشاريع المختارة" }).getByRole("button", { name: "احذف" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "احذف" }).click();
  await expect(tabOf(page, c)).toHaveCount(0);
  await expect(tabOf(page, b)).toHaveCount(1);

  // The File menu saves the shown project, then closes it without a question.
  await tabOf(page, b).locator(".tab-name").click();
  const fileMenu = page.locator(".topbar summary", { hasText: "ملف" });
  await fileMenu.click();
  await page.getByRole("menuitem", { name: "احفظ المشروع Ctrl+S" }).click();
  await expect(tabOf(page, b).locator(".saved-mark")).toHaveText("حُفظ");
  await expect(tabOf(page, b).locator(".dirty")).toHaveCount(0);
  await fileMenu.click();
  await page.getByRole("menuitem", { name: "أغلق المشروع Ctrl+W" }).click();
  await expect(tabOf(page, b)).toHaveCount(0);
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await expect(home(page)).toHaveAttribute("aria-selected", "true");
  expect(run.problems).toEqual([]);
});

test("back and a tab reopened show the page where it was scrolled; a new page starts at the top", async ({ page, baseURL }) => {
  const name = `تمرير ${Date.now()}`;
  await newProjectId(page, name);
  // A long bill read into the project.
  const bill = join(run.folder, "جدول طويل.csv");
  const rows = Array.from({ length: 80 }, (_, i) => `${i + 1},بند رقم ${i + 1} من أعمال الخرسانة,م3,${i + 1}`);
  writeFileSync(bill, ["م,الوصف,الوحدة,الكمية", ...rows].join("\n"));
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await page.getByTestId("tender-import").getByRole("button", { name: "اختر ملفات" }).click();
  await expect(page.getByTestId("tender-notice")).toContainText("قُرئ الجدول");
  // Its quotation is a long page.
  await page.keyboard.press("Control+3");
  const main = page.locator("main");
  const scrolled = () => main.evaluate((m) => m.scrollTop);
  const quote = stage(page).filter({ hasText: "عرض السعر" });
  await expect(quote).toBeVisible();
  await expect.poll(() => main.evaluate((m) => m.scrollHeight - m.clientHeight)).toBeGreaterThan(1000);
  // The shell puts a page it shows at its place again 150 ms later, over a scroll made sooner: each
  // round is tried again until the user's scroll came after that.
  await expect(async () => {
    await main.evaluate((m) => { m.scrollTop = 900; });
    // Another page opens at its top; back returns to the quotation as it was scrolled.
    await page.keyboard.press("Control+2");
    await expect(stage(page)).toHaveText("التسعير");
    await expect.poll(() => main.evaluate((m) => m.scrollHeight > m.clientHeight)).toBe(true);
    await expect.poll(scrolled).toBe(0);
    await backButton(page).click();
    await expect(quote).toBeVisible();
    await expect.poll(scrolled, { timeout: 2000 }).toBe(900);
  }).toPass({ timeout: 15_000 });

  // Home, then the tab: the project's last route where it was left.
  await expect(async () => {
    await main.evaluate((m) => { m.scrollTop = 600; });
    await home(page).click();
    await expect(quote).toHaveCount(0);
    await tabOf(page, name).locator(".tab-name").click();
    await expect(quote).toBeVisible();
    await expect.poll(scrolled, { timeout: 2000 }).toBe(600);
  }).toPass({ timeout: 15_000 });
  expect(run.problems).toEqual([]);
});

test("a question is declined by Escape and by a press outside it, its confirm button has the focus and a deletion's danger colour", async ({ page }) => {
  const name = `سؤال ${Date.now()}`;
  const id = await newProjectId(page, name);
  await page.keyboard.press("Control+o");
  await page.getByRole("searchbox", { name: "بحث في المشاريع" }).fill(name);
  await page.getByRole("checkbox", { name: `اختر «${name}»` }).check();
  const remove = page.getByRole("toolbar", { name: "المشاريع المختارة" }).getByRole("button", { name: "احذف" });
  const question = page.getByRole("dialog");
  const declines: Array<[string, () => Promise<void>]> = [
    ["Escape", () => page.keyboard.press("Escape")],
    ["a press outside", () => page.locator(".modal-backdrop").click({ position: { x: 5, y: 5 } })],
    ["cancel", () => question.getByRole("button", { name: "إلغاء" }).click()],
  ];
  for (const [what, decline] of declines) {
    await remove.click();
    await expect(question).toContainText(`حذف المشروع «${name}»؟`);
    const confirm = question.getByRole("button", { name: "احذف" });
    await expect(confirm).toBeFocused();
    await expect(confirm).toHaveClass(/ask-danger/);
    await decline();
    await expect(question, what).toHaveCount(0);
    await expect(tabOf(page, name), what).toHaveCount(1);
  }
  const stored = await storedDb<{ projects: { id: string }[] }>(page);
  expect(stored.projects.some((p) => p.id === id)).toBe(true);
  expect(run.problems).toEqual([]);
});
