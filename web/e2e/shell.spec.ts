import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { python } from "../src/plans/cad/testFixtures";
import { openAnalyze } from "./analyzeSteps";
import { DXF_SCRIPT } from "./dxfPlans";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, typeLine } from "./helpers";

let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  problems = await openPage(page);
});

test("a language switch tells the native side once, and it answers", async ({ page }) => {
  const sent: Array<[string | null, number]> = [];
  page.on("requestfinished", async (r) => {
    if (new URL(r.url()).pathname === "/ipc/set_lang") sent.push([r.postData(), (await r.response())?.status() ?? 0]);
  });
  await page.getByTestId("lang-switch").click();
  await expect(page.locator("html")).toHaveAttribute("lang", "en");
  await expect.poll(() => sent.length).toBe(1);
  expect(sent).toEqual([['{"lang":"en"}', 200]]);
});

test("the shell opens in Arabic and switches to English and back, keeping the choice", async ({ page }) => {
  const root = page.locator("html");
  await expect(root).toHaveAttribute("dir", "rtl");
  await expect(page.getByRole("tab", { name: "الرئيسية" })).toBeVisible();
  await expect(page.getByRole("button", { name: "رجوع", exact: true })).toHaveText("→");
  await page.getByTestId("lang-switch").click();
  await expect(root).toHaveAttribute("lang", "en");
  await expect(root).toHaveAttribute("dir", "ltr");
  await expect(page.getByRole("tab", { name: "Home" })).toBeVisible();
  await expect(page.getByRole("heading", { name: "Brisotane for Companies" })).toBeVisible();
  await expect(page).toHaveTitle("Brisotane for Companies");
  await expect(page.getByRole("button", { name: "Back", exact: true })).toHaveText("←");
  await expect(page.getByTestId("lang-switch")).toHaveText("ع");
  expect(await page.evaluate(() => localStorage.getItem("brs.lang"))).toBe("en");
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await expect(root).toHaveAttribute("lang", "en");
  await page.getByTestId("lang-switch").click();
  await expect(root).toHaveAttribute("dir", "rtl");
  await expect(page.getByTestId("lang-switch")).toHaveText("EN");
  expect(problems).toEqual([]);
});

test("the File menu opens and closes on a press outside; Ctrl+P shows the nothing-to-print notice", async ({ page }) => {
  await page.locator("summary", { hasText: "ملف" }).click();
  const menu = page.getByRole("menu");
  await expect(menu.getByRole("menuitem", { name: /الرئيسية/ })).toBeVisible();
  await expect(menu.getByRole("menuitem", { name: /احفظ المشروع/ })).toHaveCount(0);
  await page.locator(".page").click({ position: { x: 20, y: 200 } });
  await expect(menu).toBeHidden();
  await page.keyboard.press("Control+p");
  await expect(page.getByText("لا شيء هنا للطباعة.")).toBeVisible();
  // Unknown shortcuts do nothing.
  await page.keyboard.press("Control+Shift+N");
  await page.keyboard.press("Control+Alt+S");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("a file dropped outside a drop zone is refused and the page stays", async ({ page }) => {
  const refused = await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(["x"], "plan.pdf", { type: "application/pdf" }));
    const over = new DragEvent("dragover", { dataTransfer: dt, cancelable: true, bubbles: true });
    const drop = new DragEvent("drop", { dataTransfer: dt, cancelable: true, bubbles: true });
    document.querySelector(".page")!.dispatchEvent(over);
    document.querySelector(".page")!.dispatchEvent(drop);
    return [over.defaultPrevented, drop.defaultPrevented, dt.dropEffect];
  });
  expect(refused).toEqual([true, true, "none"]);
  expect(page.url()).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test("the interface scale: a stored 1.3 zooms the root, a stored 1.2 reads as 1", async ({ page }) => {
  await page.evaluate(() => localStorage.setItem("brs-ui-scale", "1.3"));
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("zoom"))).toBe("1.3");
  await page.evaluate(() => localStorage.setItem("brs-ui-scale", "1.2"));
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("zoom"))).toBe("");
});

test("the status bar shows no running jobs and the program's version", async ({ page }) => {
  await expect(page.getByText("لا أعمال جارية")).toBeVisible();
  await expect(page.getByTestId("version")).toHaveText("0.15.224");
});

test("the riyal sign has its own font, served from the program", async ({ page }) => {
  const loaded = await page.evaluate(async () => (await document.fonts.load('16px "BrsRiyal"', "\u20C1")).length);
  expect(loaded).toBe(1);
  expect(await page.evaluate(() => document.fonts.check('16px "BrsRiyal"', "\u20C1"))).toBe(true);
});

test.describe("on a system whose first language is English", () => {
  test.use({ locale: "en-US" });
  test("the program starts in English, left to right", async ({ page }) => {
    await expect(page.locator("html")).toHaveAttribute("dir", "ltr");
    await expect(page.getByRole("tab", { name: "Home" })).toBeVisible();
  });
});

test("Ctrl+P prints the shown document: the quantity table, and the quotation on its own step and on pricing", async ({ page }) => {
  // The test host has no print engine: each print is recorded, as the page's own or a frame's document.
  await page.addInitScript(() => {
    window.print = () => {
      const top = window.top as unknown as { __printed?: string[] };
      (top.__printed ??= []).push(window === window.top ? "page" : document.body.innerText);
    };
  });
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await newProjectId(page, `طباعة ${Date.now()}`);
  await typeLine(page, "حفر أساسات", "م³", "12");
  const printed = () => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []);
  const answer = async (question: string, button: string) => {
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText(question);
    await dialog.getByRole("button", { name: button }).click();
  };

  const cases: Array<{ stage: string; shown: string; answers: Array<[string, string]>; doc: RegExp }> = [
    { stage: "Control+1", shown: "الكميات", answers: [], doc: /^page$/ },
    // The first print issues the quotation: its unpriced line is asked about, and whether it was sent.
    { stage: "Control+3", shown: "عرض السعر", answers: [["بند واحد دون سعر", "أصدره كما هو"], ["هل أرسلت العرض إلى العميل؟", "ليس بعد"]], doc: /عرض سعر/ },
    // A reprint on the pricing step asks about the unpriced line again.
    { stage: "Control+2", shown: "التسعير", answers: [["بند واحد دون سعر", "أصدره كما هو"]], doc: /عرض سعر/ },
  ];
  for (const [n, c] of cases.entries()) {
    await page.keyboard.press(c.stage);
    await expect(page.locator("main button[aria-current=step]")).toHaveText(c.shown);
    await page.keyboard.press("Control+p");
    for (const [question, button] of c.answers.slice(0, 1)) await answer(question, button);
    await expect.poll(async () => (await printed()).length).toBe(n + 1);
    expect((await printed())[n], c.stage).toMatch(c.doc);
    for (const [question, button] of c.answers.slice(1)) await answer(question, button);
    await expect(page.getByText("لا شيء هنا للطباعة.")).toHaveCount(0);
  }
  expect(problems).toEqual([]);
});

test("the status bar shows a running job with its time while it runs, a page that stopped answering for a while, and idle again", async ({ page, baseURL }) => {
  const folder = mkdtempSync(join(tmpdir(), "brs-e2e-bar-"));
  try {
    const dxf = join(folder, "مسقط الشريط.dxf");
    execFileSync(python, ["-c", DXF_SCRIPT, dxf]);
    await openAnalyze(page, "شريط الحالة");
    // The drawing's text is held back until the bar has been looked at.
    let release = () => {};
    const held = new Promise<void>((r) => { release = r; });
    await page.route("**/ipc/read_plan_text", async (route) => { await held; await route.continue(); });
    const bar = page.locator("footer.statusbar");
    await testEndpoint(baseURL, "dialogs", [[dxf]]);
    await page.getByTestId("an-pick").click();
    await expect(bar.locator(".job-label")).toHaveText("يقرأ مسقط الشريط.dxf");
    await expect(bar.locator(".job .num").first()).toHaveText(/^\d+ ث$/);
    // The page busy for 1.5 s: the bar's next tick comes late and says by how much.
    await page.evaluate(() => { const end = Date.now() + 1500; while (Date.now() < end); });
    await expect(bar.locator(".late-note")).toHaveText(/^تأخرت الواجهة \d+\.\d ث عن الاستجابة$/);
    release();
    await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
    await expect(bar.locator(".job.idle")).toHaveText("لا أعمال جارية");
    expect(problems).toEqual([]);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
