// The work spaces from the home screen's chooser: the pricing home with its figures and start actions
// (its new projects come with their quantities handed over), the take-off home (no design projects,
// new ones open on the take-off page), each listing its own projects with a link to the others, and
// the chosen work space opening straight away at the next start.
import { expect, test, testEndpoint } from "./fixtures";
import { openPage, storedDb } from "./helpers";

type Db = { projects: { name: string; kind?: string; qtyStage?: { status: string; version: number; handedAt?: string } }[] };

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

test("the pricing and take-off work spaces start their own projects and list them apart", async ({ page }) => {
  const stamp = Date.now();
  const chooser = page.getByRole("group", { name: "مساحة العمل" });
  await chooser.getByRole("button", { name: "مساحة التسعير" }).click();
  const pricing = page.getByTestId("ws-pricing");
  await expect(pricing.getByRole("heading", { name: "مساحة التسعير" })).toBeVisible();
  await expect(pricing).toContainText("من جدول الكميات إلى عرض السعر");
  await expect(pricing.getByRole("list", { name: "أرقام المساحة" })).toContainText("قيد الحصر");

  await pricing.getByRole("button", { name: "مشروع تسعير جديد" }).click();
  let dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(`تسعير ${stamp}`);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
  await expect.poll(async () => (await storedDb<Db>(page)).projects.find((p) => p.name === `تسعير ${stamp}`)?.qtyStage)
    .toMatchObject({ status: "ready", version: 1, handedAt: expect.any(String) });

  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await chooser.getByRole("button", { name: "مساحة الحصر" }).click();
  const takeoff = page.getByTestId("ws-takeoff");
  await expect(takeoff).toContainText("من المخطط إلى جدول كميات");
  // The pricing project is not a take-off one: hidden, and shown on asking.
  await expect(takeoff.getByText(`تسعير ${stamp}`)).toHaveCount(0);
  await takeoff.getByRole("button", { name: /أظهر كل المشاريع \(\d+ مخفية\)/ }).click();
  await expect(takeoff.getByText(`تسعير ${stamp}`).first()).toBeVisible();

  await takeoff.getByRole("button", { name: "حصر جديد", exact: true }).click();
  dialog = page.getByRole("dialog");
  await expect(dialog.getByRole("radiogroup", { name: "نوع المشروع" })).toHaveCount(0);
  await dialog.getByLabel("اسم المشروع").fill(`حصر ${stamp}`);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(page.getByText("تحصر لمشروع:")).toBeVisible();
  const made = (await storedDb<Db>(page)).projects.find((p) => p.name === `حصر ${stamp}`);
  expect(made?.kind).toBeUndefined();
  expect(made?.qtyStage?.status === "ready").toBe(false);
});

test("stale prices open the library filtered, and a work space chosen to open at start opens at the next start", async ({ page }) => {
  const chooser = page.getByRole("group", { name: "مساحة العمل" });
  await chooser.getByRole("checkbox", { name: "افتحها مباشرة عند البدء" }).check();
  await chooser.getByRole("button", { name: "مساحة التسعير" }).click();
  const pricing = page.getByTestId("ws-pricing");
  await pricing.getByRole("button", { name: /أسعار أقدم من \d+ يوماً/ }).click();
  await expect(page.getByRole("checkbox", { name: "بنود أسعارها قديمة فقط" })).toBeChecked();

  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await expect(page.getByTestId("ws-pricing")).toBeVisible();
});

test("the pricing home saves this month's quotations report as a PDF named for the month", async ({ page, baseURL }) => {
  await page.getByRole("group", { name: "مساحة العمل" }).getByRole("button", { name: "مساحة التسعير" }).click();
  const before = ((await testEndpoint(baseURL, "state")) as { dialogs: unknown[] }).dialogs.length;
  await page.getByTestId("ws-pricing").getByRole("button", { name: "تقرير عروض هذا الشهر" }).click();
  const now = new Date();
  const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
  await expect.poll(async () => ((await testEndpoint(baseURL, "state")) as { dialogs: { kind: string; defaultName?: string }[] }).dialogs.slice(before))
    .toEqual([expect.objectContaining({ kind: "save", defaultName: expect.stringMatching(new RegExp(`^تقرير العروض - ${month} - .*\\.pdf$`)) })]);
});
