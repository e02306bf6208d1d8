// The quotation follow-up of a project from the home's list: marking it sent, moving the follow-up
// date, logging what happened and recording why it was lost, all kept in the store.
import { expect, test } from "./fixtures";
import { newProject, openPage, storedDb } from "./helpers";

type Db = { projects: { name: string; status: string; quoteSentAt?: string; followUpAt?: string; quoteLog?: { at: string; text: string }[]; lostReason?: string }[] };

const day = (offset: number) => {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
};

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

test("a quotation marked sent is followed up, logged and lost with its reason", async ({ page }) => {
  const name = `متابعة ${Date.now()}`;
  await newProject(page, name);
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await page.getByRole("searchbox", { name: "بحث في المشاريع" }).fill(name);
  await page.getByRole("button", { name: `متابعة عرض «${name}»` }).click();
  const dialog = page.getByRole("dialog");
  const stored = async () => (await storedDb<Db>(page)).projects.find((p) => p.name === name);

  await dialog.getByRole("button", { name: "أُرسل اليوم" }).click();
  await expect.poll(async () => { const p = await stored(); return [p?.status, p?.quoteSentAt, p?.followUpAt]; })
    .toEqual(["tender", day(0), day(3)]);
  await dialog.getByRole("button", { name: "+7 أيام" }).click();
  await expect(dialog.getByLabel("موعد المتابعة")).toHaveValue(day(7));

  for (const text of ["اتصلنا بالعميل", "طلب تعديل الخصم"]) {
    await dialog.getByLabel("سجّل ما جرى").fill(text);
    await dialog.getByLabel("سجّل ما جرى").press("Enter");
  }
  await expect(dialog.locator(".quote-log li")).toHaveText([`${day(0)} طلب تعديل الخصم`, `${day(0)} اتصلنا بالعميل`]);

  await dialog.getByLabel("الحالة").selectOption("lost");
  await expect(dialog.getByLabel("موعد المتابعة")).toHaveCount(0);
  const reasons = await dialog.locator("#fu-reasons option").evaluateAll((o) => o.map((x) => (x as HTMLOptionElement).value));
  expect(reasons).toHaveLength(5);
  expect(reasons[4]).toBe("لم يرد العميل");
  await dialog.getByLabel("سبب الخسارة").fill("لم يرد العميل");
  await expect.poll(async () => { const p = await stored(); return [p?.status, p?.lostReason, p?.quoteLog?.map((e) => e.text)]; })
    .toEqual(["lost", "لم يرد العميل", ["اتصلنا بالعميل", "طلب تعديل الخصم"]]);
  await dialog.getByRole("button", { name: "إغلاق" }).last().click();
  // A lost quotation counts in the company's win rate.
  await expect(page.getByRole("region", { name: "متابعة العروض" })).toContainText("نسبة الفوز");
});
