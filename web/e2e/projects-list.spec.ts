// The home's projects list through the real store: several projects deleted from the selection bar
// come back with their lines on "تراجع", and a client typed into the new-project dialog is made there.
import { expect, test } from "./fixtures";
import { newProject, openPage, storedDb, typeLine } from "./helpers";

type Db = {
  projects: { id: string; name: string; clientId?: string; lines: { description: string }[] }[];
  parties: { id: string; kind: string; name: string; phone: string; city?: string }[];
};

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

test("three projects deleted together are restored with their lines by the undo bar", async ({ page }) => {
  const stamp = String(Date.now());
  const names = ["أ", "ب", "ج"].map((x) => `حذف ${x} ${stamp}`);
  for (const name of names) {
    await newProject(page, name);
    await typeLine(page, `بند ${name}`, "م²", "5");
    await page.getByRole("tab", { name: "الرئيسية" }).click();
  }
  await expect.poll(async () => (await storedDb<Db>(page)).projects.filter((p) => names.includes(p.name) && p.lines.length === 1)).toHaveLength(3);

  await page.getByRole("searchbox", { name: "بحث في المشاريع" }).fill(stamp);
  const rows = page.getByRole("row").filter({ hasText: stamp });
  await expect(rows).toHaveCount(3);
  for (const name of names) await page.getByRole("checkbox", { name: `اختر «${name}»` }).check();
  const bar = page.getByRole("toolbar", { name: "المشاريع المختارة" });
  await expect(bar).toContainText("3");
  await bar.getByRole("button", { name: "احذف" }).click();
  const ask = page.getByRole("dialog");
  await expect(ask).toContainText("3");
  await ask.getByRole("button", { name: "احذف" }).click();
  await expect(rows).toHaveCount(0);
  await expect.poll(async () => (await storedDb<Db>(page)).projects.filter((p) => names.includes(p.name))).toHaveLength(0);

  await page.getByRole("status").filter({ hasText: "حُذف" }).getByRole("button", { name: "تراجع" }).click();
  await expect(rows).toHaveCount(3);
  await expect.poll(async () => (await storedDb<Db>(page)).projects.filter((p) => names.includes(p.name)).map((p) => p.lines.map((l) => l.description)).sort())
    .toEqual(names.map((n) => [`بند ${n}`]));
});

test("a new client typed in the new-project dialog is made with its phone and city and chosen", async ({ page }) => {
  const stamp = String(Date.now());
  const client = `مؤسسة البناء ${stamp}`;
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(`مشروع العميل ${stamp}`);
  await dialog.getByLabel("المدينة", { exact: true }).fill("جدة");
  await dialog.getByLabel("العميل", { exact: true }).selectOption({ label: "+ عميل جديد…" });
  await dialog.getByLabel("اسم العميل", { exact: true }).fill(`  ${client} `);
  await dialog.getByLabel("الجوال (اختياري)").fill(" 0550000000 ");
  await dialog.getByLabel("الجوال (اختياري)").press("Enter");
  await expect(dialog.getByLabel("العميل", { exact: true }).locator("option:checked")).toHaveText(client);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
  await expect.poll(async () => {
    const db = await storedDb<Db>(page);
    const party = db.parties.find((p) => p.name === client);
    const project = db.projects.find((p) => p.name === `مشروع العميل ${stamp}`);
    return party && project ? { kind: party.kind, phone: party.phone, city: party.city, linked: project.clientId === party.id } : null;
  }).toEqual({ kind: "client", phone: "0550000000", city: "جدة", linked: true });
});
