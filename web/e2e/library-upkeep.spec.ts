// Keeping the price library up to date: the request for prices that went stale (renewed by a typed price,
// kept by "still valid", exported as a request workbook), merging a library workbook from another device,
// and an item's price analysis saved as a template and applied to another item.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { addSavedPrice, eachTestWithFolder, openFromPalette, storedDb } from "./helpers";
import { python } from "../src/plans/cad/testFixtures";

const state = eachTestWithFolder("brs-e2e-libkeep-");

interface Db {
  items: { id: string; name: string; analysis?: { resourceId: string; qty: number }[] }[];
  prices: { itemId: string; price: number; date: string; source: string; partyId?: string; covers: string; includesVat?: boolean; note?: string }[];
  parties: { id: string; name: string }[];
  resources?: { id: string; name: string }[];
  settings: Record<string, unknown>;
}

const day = (back: number) => new Date(Date.now() - back * 86_400_000).toISOString().slice(0, 10);

async function newItem(page: Page, name: string, price?: [string, string]) {
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const item = page.getByRole("dialog").first();
  await item.locator(".field", { hasText: "اسم البند" }).locator("input").fill(name);
  if (price) await addSavedPrice(page, item, price[0], price[1]);
  return item;
}

async function saveItem(page: Page, item: import("@playwright/test").Locator) {
  await item.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);
}

test("stale prices are renewed by a typed price or kept as still valid, and the rest exported as a request", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const renewed = `حديد تسليح 16 مم ${stamp}`;
  const kept = `أسمنت مقاوم ${stamp}`;
  const exported = `رمل أحمر ${stamp}`;
  await openFromPalette(page, "مكتبة الأسعار");
  for (const [name, price] of [[renewed, "2900"], [kept, "18"], [exported, "45"]] as const) await saveItem(page, await newItem(page, name, [price, day(200)]));

  await page.getByRole("button", { name: /^طلب تحديث الأسعار القديمة \(/ }).click();
  const dialog = page.getByRole("dialog", { name: /^طلب تحديث الأسعار/ });
  const row = (name: string) => dialog.locator("tr", { hasText: name });
  // Oldest first, each with its last net price and date.
  await expect(row(renewed)).toContainText("2,900.00");
  await expect(row(renewed)).toContainText(day(200));
  await row(kept).getByRole("button", { name: "ما زال سارياً" }).click();
  await expect(row(kept)).toContainText("✓");
  await row(renewed).getByRole("spinbutton", { name: "السعر الجديد" }).fill("3100");

  // The request workbook for what is still open.
  await testEndpoint(baseURL, "dialogs", [join(state.folder, `طلب تحديث أسعار - ${day(0)}.xlsx`)]);
  await dialog.getByRole("button", { name: "صدّر طلب الأسعار Excel" }).click();
  const file = join(state.folder, `طلب تحديث أسعار - ${day(0)}.xlsx`);
  await expect.poll(() => existsSync(file)).toBe(true);
  const cells = execFileSync(python, ["-c", `
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print("\\n".join(str(c.value) for r in ws.iter_rows() for c in r if c.value is not None))
`, file], { encoding: "utf8" });
  expect(cells).toContain(`${exported} (مواد`);
  expect(cells).not.toContain(kept);
  expect(readdirSync(state.folder).filter((f) => f.endsWith(".xlsx"))).toHaveLength(1);

  await dialog.getByRole("button", { name: "احفظ الأسعار الجديدة" }).click();
  await expect(page.getByRole("dialog")).toContainText("حُفظ سعر جديد واحد.");
  await page.getByRole("dialog").getByRole("button").first().click();

  await expect.poll(async () => (await storedDb<Db>(page)).prices.filter((p) => p.date === day(0) && p.price === 3100).length).toBe(1);
  const db = await storedDb<Db>(page);
  const entries = (name: string) => db.prices.filter((p) => p.itemId === db.items.find((i) => i.name === name)!.id).map((p) => [p.price, p.date]).sort();
  expect(entries(renewed)).toEqual([[2900, day(200)], [3100, day(0)]].sort());
  expect(entries(kept)).toEqual([[18, day(200)], [18, day(0)]].sort());
  expect(entries(exported)).toEqual([[45, day(200)]]);
  // Opened again, the request lists only the one still stale.
  await page.getByRole("button", { name: /^طلب تحديث الأسعار القديمة \(/ }).click();
  await expect(row(exported)).toHaveCount(1);
  await expect(row(renewed)).toHaveCount(0);
  await expect(row(kept)).toHaveCount(0);
  expect(state.problems).toEqual([]);
});

test("a library workbook from another device is merged after a question, skipping what is already there", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const block = `بلوك أسمنتي مفرغ 20 سم ${stamp}`;
  const supplier = `مؤسسة مواد البناء ${stamp}`;
  const file = join(state.folder, "مكتبة الفرع.xlsx");
  execFileSync(python, ["-c", `
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "البنود"
ws.append(["الرمز", "القسم", "التصنيف", "اسم البند", "المواصفات", "الوحدة", "المكوّن", "السعر", "التاريخ", "المصدر", "الجهة", "المدينة"])
ws.append(["MS-01", "أعمال البناء", "", sys.argv[2], "", "عدد", "مواد", "3.5", "2026-11-01", "عرض مورد", sys.argv[3], "الرياض"])
ws.append(["MS-01", "أعمال البناء", "", sys.argv[2], "", "عدد", "مكوّن غريب", "4", "2026-11-01", "عرض مورد", sys.argv[3], "الرياض"])
wb.save(sys.argv[1])
`, file, block, supplier]);

  await openFromPalette(page, "مكتبة الأسعار");
  const merge = async () => {
    await testEndpoint(baseURL, "dialogs", [[file]]);
    await page.locator(".page-head summary", { hasText: "المزيد" }).click();
    await page.getByRole("button", { name: "ادمج مكتبة من جهاز آخر…" }).click();
    return page.getByRole("dialog");
  };
  const asked = await merge();
  await expect(asked).toContainText(/بنود جديدة 1، أسعار 1، جهات 1، تُجووزت 1؛ عناصر 0، تحليلات 0، قوالب 0\. أدمجها؟/);
  await asked.getByRole("button", { name: /نعم|موافق|تأكيد/ }).first().click();
  await expect(page.locator(".notice[role=status]")).toHaveText("بنود جديدة 1، أسعار 1، جهات 1، تُجووزت 1؛ عناصر 0، تحليلات 0، قوالب 0.");

  await expect.poll(async () => (await storedDb<Db>(page)).items.some((i) => i.name === block)).toBe(true);
  const db = await storedDb<Db>(page);
  const item = db.items.find((i) => i.name === block)!;
  const party = db.parties.find((p) => p.name === supplier)!;
  expect(db.prices.filter((p) => p.itemId === item.id)).toEqual([
    expect.objectContaining({ price: 3.5, date: "2026-11-01", source: "supplier", partyId: party.id, covers: "materials", includesVat: false, note: "من مكتبة مستوردة" }),
  ]);

  // The same file again adds nothing: the item, the party and the entry are found.
  const again = await merge();
  await expect(again).toContainText("بنود جديدة 0، أسعار 0، جهات 0");
  await again.getByRole("button", { name: /لا|إلغاء|تراجع/ }).first().click();
  expect(state.problems).toEqual([]);
});

test("an item's price analysis saved as a template is offered to another item and fills its analysis", async ({ page }) => {
  const stamp = Date.now();
  const first = `رخام كرارة للأرضيات ${stamp}`;
  const second = `رخام أبيض للدرج ${stamp}`;
  await openFromPalette(page, "مكتبة الأسعار");
  const item = await newItem(page, first);
  const analysis = item.locator("section.analysis");
  // Started from the built-in marble template, then one quantity changed.
  const fromTemplate = analysis.getByRole("combobox", { name: "من قالب" });
  const marble = (await fromTemplate.locator("option").allTextContents()).find((o) => o.startsWith("★ "))!;
  expect(marble).toBeTruthy();
  await fromTemplate.selectOption({ label: marble });
  const qty = analysis.getByRole("spinbutton", { name: "الكمية لكل وحدة بند" });
  await expect(qty.first()).toBeVisible();
  const rows = await qty.count();
  await qty.nth(1).fill("7");
  await analysis.getByRole("button", { name: "احفظه قالباً لبنود مشابهة" }).click();
  await saveItem(page, item);

  const templates = async () => ((await storedDb<Db>(page)).settings.analysisTemplates ?? []) as { label: string; rows: { name: string; qty: number }[] }[];
  await expect.poll(async () => (await templates()).find((t) => t.label === first)?.rows.length).toBe(rows);
  expect((await templates()).find((t) => t.label === first)!.rows[1].qty).toBe(7);

  // Another item takes the saved template: the same rows, on the same resources.
  const other = await newItem(page, second);
  const otherAnalysis = other.locator("section.analysis");
  await otherAnalysis.getByRole("combobox", { name: "من قالب" }).selectOption({ label: first });
  await expect(otherAnalysis.getByRole("spinbutton", { name: "الكمية لكل وحدة بند" })).toHaveCount(rows);
  await expect(otherAnalysis.getByRole("spinbutton", { name: "الكمية لكل وحدة بند" }).nth(1)).toHaveValue("7");
  await saveItem(page, other);
  const resourcesOf = async (name: string) => (await storedDb<Db>(page)).items.find((i) => i.name === name)?.analysis?.map((r) => r.resourceId) ?? [];
  await expect.poll(() => resourcesOf(second)).toHaveLength(rows);
  expect(await resourcesOf(second)).toEqual(await resourcesOf(first));
  expect(state.problems).toEqual([]);
});
