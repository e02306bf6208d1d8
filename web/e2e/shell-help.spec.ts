// The shell's help key, its service indicator and what's new, as a user meets them.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";
import { fake } from "./service";

let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  problems = await openPage(page);
});

test("F1 opens the tools guide at the tool in use on the drawing, and the general questions elsewhere", async ({ page, baseURL }) => {
  await page.keyboard.press("F1");
  const panel = page.getByRole("dialog", { name: "المساعدة والدعم" });
  await expect(panel.getByRole("tab", { name: "أسئلة شائعة" })).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("Escape");
  await expect(panel).toHaveCount(0);

  const folder = mkdtempSync(join(tmpdir(), "brs-e2e-f1-"));
  try {
    const pdf = join(folder, "مسقط.pdf");
    writeFileSync(pdf, await makePdf([{ content: "1 w 100 100 m 900 100 l 900 700 l 100 700 l h S" }]));
    await newProject(page, `دليل ${Date.now()}`);
    await page.keyboard.press("Control+4");
    await testEndpoint(baseURL, "dialogs", [[pdf]]);
    await page.getByTestId("tk-pick").click();
    const ws = page.getByTestId("tk-workspace");
    await ws.getByRole("toolbar", { name: "أدوات القياس" }).getByRole("button", { name: "عدّ", exact: true }).click();
    await page.mouse.move(5, 5);
    await page.keyboard.press("F1");
    await expect(panel.getByRole("tab", { name: "الأدوات" })).toHaveAttribute("aria-selected", "true");
    await expect(panel.locator(".guide-card", { hasText: "عدّ العناصر" })).toBeInViewport();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  expect(problems).toEqual([]);
});

test("the status bar says offline while the service cannot be reached, and connected again after a retry", async ({ page }) => {
  const bar = page.getByRole("contentinfo").or(page.locator("footer.statusbar"));
  await expect(bar.locator(".net")).toHaveText("متصل");
  await fake("inject", { path: "/api/desktop/v1/me", status: 503, times: 1000 });
  try {
    await page.reload();
    await page.waitForFunction(() => window.__BRS_READY__ === true);
    await expect(page.getByText("تعذّر الوصول إلى الموقع. تعمل الآن دون اتصال.")).toBeVisible();
    await expect(bar.locator(".net")).toHaveText("غير متصل");
  } finally {
    await fake("uninject");
  }
  await page.getByRole("button", { name: "أعد المحاولة" }).click();
  await expect(bar.locator(".net")).toHaveText("متصل");
});

test("a service call that cannot reach the service turns the status bar offline, and a retry brings it back", async ({ page }) => {
  const net = page.locator("footer.statusbar .net");
  await expect(net).toHaveText("متصل");
  await fake("inject", { path: "/api/desktop/v1/feedback", method: "POST", drop: true, times: 20 });
  const panel = page.getByRole("dialog", { name: "المساعدة والدعم" });
  try {
    await page.getByRole("button", { name: "المساعدة" }).click();
    await panel.getByRole("tab", { name: "راسلنا" }).click();
    await panel.getByRole("radio", { name: "شكوى" }).check();
    await panel.getByRole("textbox", { name: "رسالتك" }).fill("لا يصل الطلب");
    await panel.getByRole("button", { name: "أرسل", exact: true }).click();
    await expect(net).toHaveText("غير متصل");
    await expect(panel.getByText("وصلتنا رسالتك.")).toHaveCount(0);
  } finally {
    await fake("uninject");
  }
  await page.keyboard.press("Escape");
  await expect(page.getByText("تعذّر الوصول إلى الموقع. تعمل الآن دون اتصال.")).toBeVisible();
  await page.getByRole("button", { name: "أعد المحاولة" }).click();
  await expect(net).toHaveText("متصل");
  await expect(page.getByText("تعذّر الوصول إلى الموقع. تعمل الآن دون اتصال.")).toHaveCount(0);
});

test("what's new opens again from the help panel and closes", async ({ page }) => {
  await page.getByRole("button", { name: "المساعدة" }).click();
  const panel = page.getByRole("dialog", { name: "المساعدة والدعم" });
  await panel.getByRole("tab", { name: "أسئلة شائعة" }).click();
  await panel.getByRole("button", { name: "ما الجديد في هذا الإصدار" }).click();
  const news = page.getByRole("dialog", { name: /الجديد في الإصدار/ });
  await expect(news).toBeVisible();
  await expect(panel).toHaveCount(0);
  await news.getByRole("button", { name: "إغلاق" }).first().click();
  await expect(news).toHaveCount(0);
  expect(problems).toEqual([]);
});
