// Starting projects the other ways: from a company template saved from a project's File menu (and
// deleted again in the settings), and from a project folder linked in the dialog that opens on creating the project.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows, newProject, openPage, storedDb, typeLine } from "./helpers";

type Db = { projects: { id: string; name: string; lines: { description: string; unit: string; qty: number; qtyPending?: boolean }[] }[]; settings: { customTemplates?: { title: string; items: unknown[] }[] } };

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

test("a project saved as a company template starts a new project with its lines and no quantities", async ({ page }) => {
  const stamp = Date.now();
  await newProject(page, `مشروع القالب ${stamp}`);
  await typeLine(page, "خرسانة مسلحة للأعمدة", "م³", "14");
  await typeLine(page, "لياسة داخلية", "م²", "300");

  await page.getByText("ملف ▾").click();
  await page.getByRole("menuitem", { name: "احفظ المشروع قالباً للشركة…" }).click();
  const dialog = page.getByRole("dialog");
  await expect(dialog).toContainText("(بندان)");
  const title = `قالب الفلل ${stamp}`;
  await dialog.getByLabel("اسم القالب").fill(title);
  await dialog.getByRole("button", { name: "احفظ القالب" }).click();
  await expect(page.getByRole("dialog")).toContainText(`حُفظ القالب «${title}»`);
  await page.getByRole("dialog").getByRole("button").first().click();
  await expect.poll(async () => (await storedDb<Db>(page)).settings.customTemplates?.map((t) => t.title)).toContain(title);

  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const create = page.getByRole("dialog");
  await create.getByRole("radio", { name: /من قالب الشركة/ }).check();
  await create.getByRole("radiogroup", { name: "قوالب الشركة" }).getByRole("radio", { name: new RegExp(title) }).check();
  const name = `من القالب ${stamp}`;
  await create.getByLabel("اسم المشروع").fill(name);
  await create.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(boqRows(page)).toHaveCount(2);
  await expect.poll(async () => (await storedDb<Db>(page)).projects.find((p) => p.name === name)?.lines.map((l) => [l.description, l.unit, l.qty, l.qtyPending]))
    .toEqual([["خرسانة مسلحة للأعمدة", "م³", 0, true], ["لياسة داخلية", "م²", 0, true]]);

  // The settings list it with its line count and delete it after asking; new projects no longer offer it.
  await page.keyboard.press("Control+k");
  await page.getByRole("dialog").getByRole("textbox").fill("الإعدادات");
  await page.getByRole("dialog").getByRole("option").first().getByRole("button").click();
  const entry = page.getByRole("group", { name: "قوالب جداول الكميات" }).getByRole("listitem").filter({ hasText: title });
  await expect(entry).toContainText("بندان");
  await entry.getByRole("button", { name: "حذف" }).click();
  await entry.getByRole("button", { name: "نعم، احذف" }).click();
  await expect(entry).toHaveCount(0);
  await expect.poll(async () => (await storedDb<Db>(page)).settings.customTemplates?.map((t) => t.title) ?? []).not.toContain(title);
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  await expect(page.getByRole("dialog").getByText(title)).toHaveCount(0);
});

test("a project started from a folder links the folder chosen in the dialog and takes its name", async ({ page, baseURL }) => {
  // The folder's own name becomes the project's, so it holds no Latin letters for the screens that
  // list projects.
  const parent = mkdtempSync(join(tmpdir(), "brs-e2e-start-"));
  const folder = join(parent, "مناقصة برج النخيل");
  mkdirSync(folder);
  try {
    writeFileSync(join(folder, "جدول الكميات.csv"), "م,الوصف,الوحدة,الكمية\n1,خرسانة,م3,10\n");
    writeFileSync(join(folder, "مخطط.pdf"), "%PDF-1.4\n");
    await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("radio", { name: /من مجلد المشروع/ }).check();
    await expect(dialog.getByRole("button", { name: "أنشئ المشروع" })).toHaveCount(0);
    await testEndpoint(baseURL, "dialogs", [folder]);
    await dialog.getByRole("button", { name: "أنشئ واختر المجلد" }).click();
    const panel = page.getByTestId("project-files");
    await expect(panel.getByTestId("folder-counts")).toContainText("جدول كميات: 1");
    await expect.poll(async () => (await storedDb<Db>(page)).projects.some((p) => p.name === basename(folder))).toBe(true);
  } finally {
    rmSync(parent, { recursive: true, force: true });
  }
});
