// The home screen through the real page and the test host: a project made there is stored, listed,
// opened again from the list and from the palette, and a quick estimate makes a priced project.
import { expect, test } from "./fixtures";
import { newProject, openPage } from "./helpers";

let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  problems = await openPage(page);
});

test("a project made on the home screen is stored, listed and opens on its pricing page", async ({ page }) => {
  const name = `فيلا الاختبار ${Date.now()}`;
  await newProject(page, name);
  const tab = page.getByRole("tab", { name: new RegExp(name) });
  await expect(tab).toHaveAttribute("aria-selected", "true");
  await expect(page.getByRole("button", { name: /^التسعير/ }).first()).toBeVisible();

  // The native store has it once the save has gone through.
  await expect.poll(async () => {
    const text = await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {}));
    return (JSON.parse(text as string).projects as Array<{ name: string }>).some((p) => p.name === name);
  }).toBe(true);

  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await expect(page.getByText("تابع من حيث توقفت:")).toBeVisible();
  await page.getByRole("searchbox", { name: "بحث في المشاريع" }).fill(name);
  const row = page.getByRole("row").filter({ hasText: name });
  await expect(row).toHaveCount(1);
  await expect(row).toContainText("مسودة");
  // Marking its quotation sent puts it in the follow-up panel as awaiting an answer.
  await row.getByRole("button", { name: `متابعة عرض «${name}»` }).click();
  const follow = page.getByRole("dialog");
  await follow.getByRole("button", { name: "أُرسل اليوم" }).click();
  await expect(follow.getByLabel("الحالة")).toHaveValue("tender");
  await follow.getByRole("button", { name: "إغلاق" }).last().click();
  await expect(page.getByRole("region", { name: "متابعة العروض" }).getByRole("button", { name, exact: true })).toBeVisible();
  await row.getByRole("button", { name, exact: true }).click();
  await expect(tab).toHaveAttribute("aria-selected", "true");
  await expect(page.getByRole("button", { name: /^التسعير/ }).first()).toBeVisible();

  // After a reload the project is read back from the native store and found by the palette.
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.keyboard.press("Control+k");
  const palette = page.getByRole("dialog");
  await palette.getByRole("textbox").fill(name.slice(0, 12));
  await palette.getByRole("option").filter({ hasText: name }).getByRole("button").click();
  await expect(page.getByRole("tab", { name: new RegExp(name) })).toHaveAttribute("aria-selected", "true");
  expect(problems).toEqual([]);
});

test("a quick estimate of 300 m² at 1500 shows 450,000 and its range, and creates a priced project", async ({ page }) => {
  await page.getByRole("button", { name: /تقدير سريع بالمتر المربع/ }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("المساحة (م²)").fill("300");
  await dialog.getByLabel("السعر للمتر المربع").fill("1500");
  await expect(dialog.getByTestId("estimate-before")).toHaveText("450,000.00");
  await expect(dialog.getByTestId("estimate-range")).toHaveText("405,000.00 – 495,000.00");
  await dialog.getByRole("button", { name: "أنشئ المشروع من التقدير" }).click();
  await expect(page.getByRole("tab", { name: /فيلا متوسط - 300 م²/ }).last()).toHaveAttribute("aria-selected", "true");
  await expect.poll(async () => {
    const db = JSON.parse(await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {})) as string);
    return db.settings.m2Rates?.["villa|mid"];
  }).toBe(1500);
  expect(problems).toEqual([]);
});
