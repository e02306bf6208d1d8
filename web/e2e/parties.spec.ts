// The company's suppliers and contractors: a file the import does not take is refused without calling the
// service; a workbook with clear headers is read on this computer, reviewed, and saved, a supplier already
// on the list being merged into (its empty fields filled) rather than made twice; the supplier's dialog
// shows its count of prices and the prices themselves; a client's card counts its wins among its decided projects.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, openFromPalette, openProjectFile, storedDb } from "./helpers";
import { fake } from "./service";

const state = eachTestWithFolder("brs-e2e-parties-");

interface Db {
  parties: { id: string; kind: string; name: string; phone?: string; city?: string; contactPerson?: string }[];
}

const partiesNamed = async (page: Page, name: string) => (await storedDb<Db>(page)).parties.filter((p) => p.name === name);

test("suppliers imported from a workbook are reviewed and saved, an existing one merged rather than made twice", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const known = `مؤسسة الخليج للمواد ${stamp}`;
  const fresh = `شركة النور للحديد ${stamp}`;
  await openFromPalette(page, "الموردون");
  await page.locator(".parties-page .page-head").getByRole("button", { name: "إضافة" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.locator(".field", { hasText: "الاسم" }).first().locator("input").fill(known);
  await dialog.getByRole("button", { name: "حفظ" }).click();
  await expect(dialog).toHaveCount(0);
  await expect.poll(async () => (await partiesNamed(page, known)).length).toBe(1);

  // A Word document is not taken, and nothing goes to the service.
  await fake("clear-requests");
  const word = join(state.folder, "الموردون.docx");
  writeFileSync(word, "not a workbook");
  await testEndpoint(baseURL, "dialogs", [[word]]);
  await page.getByRole("button", { name: "اختر ملفات…" }).click();
  await expect(page.locator(".parties-page")).toContainText("لا يقبل الاستيراد إلا ملفات Excel وCSV والنصوص وPDF والصور.");

  // A CSV with clear headers is read here.
  const csv = join(state.folder, "موردون.csv");
  writeFileSync(csv, `الاسم,الشخص المسؤول,الجوال,المدينة\n${known},سالم,0501234567,جدة\n${fresh},فهد,0559876543,الدمام\n`);
  await testEndpoint(baseURL, "dialogs", [[csv]]);
  await page.getByRole("button", { name: "اختر ملفات…" }).click();
  const review = page.getByRole("dialog", { name: /^مراجعة الموردين والمقاولين/ });
  await expect(review).toBeVisible();
  await expect(review.locator("tbody tr")).toHaveCount(2);
  await expect(review.locator("tbody tr").filter({ has: page.locator(`input[value="${known}"]`) })).toContainText(`موجود: ${known}`);
  await expect(review.locator("tbody tr").filter({ has: page.locator(`input[value="${fresh}"]`) })).toContainText("جديد");
  await review.getByRole("button", { name: /^احفظ: / }).click();
  await expect(review).toHaveCount(0);
  const asked = (await fake("requests")) as { requests: { path: string }[] };
  expect(asked.requests.filter((r) => r.path.includes("/parties/extract"))).toEqual([]);

  await expect.poll(async () => (await partiesNamed(page, fresh)).length).toBe(1);
  expect(await partiesNamed(page, fresh)).toEqual([expect.objectContaining({ kind: "supplier", contactPerson: "فهد", phone: "0559876543", city: "الدمام" })]);
  // The known supplier stays one, its empty phone and contact filled from the file.
  const merged = await partiesNamed(page, known);
  expect(merged).toHaveLength(1);
  expect(merged[0]).toMatchObject({ phone: "0501234567", contactPerson: "سالم" });

  // Its price in the library shows on its dialog.
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const item = page.getByRole("dialog").first();
  await item.locator(".field", { hasText: "اسم البند" }).locator("input").fill(`حديد تسليح 12 مم ${stamp}`);
  await item.getByRole("button", { name: "إضافة سعر" }).click();
  const entry = page.getByRole("dialog").last();
  await entry.locator(".field", { hasText: "المصدر" }).locator("select").selectOption({ label: "عرض مورد" });
  await entry.locator(".field", { hasText: "الجهة" }).locator("select").selectOption({ label: fresh });
  await entry.locator(".field", { hasText: "السعر (" }).locator("input").fill("2750");
  await entry.getByRole("button", { name: "حفظ السعر" }).click();
  await item.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await openFromPalette(page, "الموردون");
  const row = page.locator(".parties-page tbody tr", { hasText: fresh });
  await expect(row.locator("td").last()).toHaveText("1");
  await row.locator("td").first().click();
  const card = page.getByRole("dialog");
  await expect(card).toContainText(`حديد تسليح 12 مم ${stamp}`);
  await expect(card).toContainText("2,750.00");
});

test("a client's card counts its projects and its wins among the decided ones", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const client = { id: crypto.randomUUID(), kind: "client", name: `شركة الريان العقارية ${stamp}`, city: "الرياض", createdAt: new Date().toISOString() };
  const lines = [{ id: "l1", division: "finishes", description: "دهان", unit: "م²", qty: 10, rates: { materials: 20, labor: 0, equipment: 0, subcontract: 0 } }];
  const statuses = ["won", "won", "lost", "draft"];
  for (const [i, status] of statuses.entries()) {
    const id = crypto.randomUUID();
    await openProjectFile(page, baseURL, state.folder, { id, name: `مشروع الريان ${i + 1} ${stamp}`, clientId: client.id, status, lines }, { client });
    await expect.poll(async () => (await storedDb<{ projects: { id: string }[] }>(page)).projects.some((p) => p.id === id)).toBe(true);
  }
  await openFromPalette(page, "العملاء");
  const row = page.locator(".parties-page tbody tr", { hasText: client.name });
  await expect(row.locator("td").last()).toHaveText("4");
  await row.locator("td").first().click();
  const card = page.getByRole("dialog");
  await expect(card).toContainText("المشاريع (4)");
  // Two won of three decided; the draft is not decided.
  await expect(card).toContainText("الفوز: 2 / 3 (67٪)");
  await expect(card).toContainText("لم يُصدر عرض");
});
