// Keeping the price library up to date: the request for prices that went stale (renewed by a typed price,
// kept by "still valid", exported as a request workbook), merging a library workbook from another device,
// an item's price analysis saved as a template and applied to another item, its suppliers compared, and the
// material templates edited; a material resource priced from the price guide; earlier calculations turned into
// analysis rows.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { addSavedPrice, eachTestWithFolder, openFromPalette, openProjectFile, storedDb } from "./helpers";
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
ws.append(["", "أعمال البناء", "", sys.argv[2], "", "عدد", "مواد", "3.5", "2026-11-01", "عرض مورد", sys.argv[3], "الرياض"])
ws.append(["", "أعمال البناء", "", sys.argv[2], "", "عدد", "مكوّن غريب", "4", "2026-11-01", "عرض مورد", sys.argv[3], "الرياض"])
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

test("an item's suppliers are compared cheapest first, and the one chosen is what pricing takes until released", async ({ page }) => {
  const stamp = Date.now();
  const cheap = `مصنع الفلين الوطني ${stamp}`;
  const dear = `معرض العوازل الحديث ${stamp}`;
  await openFromPalette(page, "الموردون");
  for (const name of [cheap, dear]) {
    await page.locator(".parties-page .page-head").getByRole("button", { name: "إضافة" }).click();
    const party = page.getByRole("dialog");
    await party.locator(".field", { hasText: "الاسم" }).first().locator("input").fill(name);
    await party.getByRole("button", { name: "حفظ" }).click();
    await expect(party).toHaveCount(0);
  }
  await openFromPalette(page, "مكتبة الأسعار");
  // The library outlives the test: the item is named so that no other test's line is matched to it.
  const item = await newItem(page, `ألواح فلين للصوت ${stamp}`);
  for (const [party, price, date] of [[cheap, "100", day(20)], [dear, "112", day(2)]] as const) {
    await item.getByRole("button", { name: "إضافة سعر" }).click();
    const entry = page.getByRole("dialog").last();
    await entry.locator(".field", { hasText: "المصدر" }).locator("select").selectOption({ label: "عرض مورد" });
    await entry.locator(".field", { hasText: "الجهة" }).locator("select").selectOption({ label: party });
    await entry.locator(".field", { hasText: "السعر (" }).locator("input").fill(price);
    await entry.locator(".field", { hasText: "التاريخ" }).locator("input").fill(date);
    await entry.getByRole("button", { name: "حفظ السعر" }).click();
  }
  const comparison = item.locator("section.comparison");
  const row = (name: string) => comparison.locator("tr", { hasText: name });
  await expect(comparison.locator("tr").first()).toContainText(cheap);
  await expect(row(cheap)).toContainText("الأرخص");
  await expect(row(dear)).toContainText("+12.0٪");
  // The newer price is the one pricing takes; the cheaper one is chosen instead.
  await expect(row(dear)).toContainText("يأخذه التسعير");
  await row(cheap).getByRole("button", { name: "اعتمده" }).click();
  await expect(row(cheap)).toContainText("✓ معتمد في التسعير");
  await expect(row(dear).getByRole("button", { name: "اعتمده" })).toBeVisible();
  await row(cheap).getByRole("button", { name: "ألغِ الاعتماد" }).click();
  await expect(row(dear)).toContainText("يأخذه التسعير");
  await row(cheap).getByRole("button", { name: "اعتمده" }).click();
  await saveItem(page, item);
  const preferred = async () => {
    const db = await storedDb<Db & { parties: { id: string; name: string }[] }>(page);
    const ids = new Map(db.parties.map((p) => [p.id, p.name]));
    return db.prices.filter((p) => (p as { preferred?: boolean }).preferred && ids.get(p.partyId ?? "")?.endsWith(String(stamp))).map((p) => ids.get(p.partyId!));
  };
  await expect.poll(preferred).toEqual([cheap]);
  expect(state.problems).toEqual([]);
});

test("material templates: a built-in one edited and restored, hidden and restored; the company's own opens the line's calculator", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const own = `ألواح عزل حراري ${stamp}`;
  const openTemplates = async () => {
    await openFromPalette(page, "مكتبة الأسعار");
    await page.locator(".page-head summary", { hasText: "المزيد" }).click();
    await page.getByRole("button", { name: "قوالب المواد" }).click();
    return page.getByRole("dialog", { name: "قوالب المواد" });
  };
  const dialog = await openTemplates();
  const list = dialog.locator("ul.list");
  const editor = dialog.locator(".editor");
  const builtIn = list.getByRole("button").first();
  const builtInName = (await builtIn.innerText()).trim();

  // A built-in template edited becomes the company's version, and goes back to the original on request.
  await builtIn.click();
  const firstPer = editor.locator("tbody tr").first().getByRole("spinbutton");
  const original = await firstPer.inputValue();
  await firstPer.fill("9");
  await editor.getByRole("button", { name: "حفظ", exact: true }).click();
  await list.getByRole("button", { name: builtInName, exact: true }).click();
  await expect(firstPer).toHaveValue("9");
  await editor.getByRole("button", { name: "استعد الأصل" }).click();
  await list.getByRole("button", { name: builtInName, exact: true }).click();
  await expect(firstPer).toHaveValue(original);

  // Hidden, it leaves the list for the hidden ones, and comes back.
  await editor.getByRole("button", { name: "أخفِه" }).click();
  await expect(list.getByRole("button", { name: builtInName, exact: true })).toHaveCount(0);
  await list.locator("li.muted", { hasText: builtInName }).getByRole("button", { name: "استعد الأصل" }).click();
  await expect(list.getByRole("button", { name: builtInName, exact: true })).toHaveCount(1);

  // The company's own template, found by its keyword.
  await list.getByRole("button", { name: "قالب جديد" }).click();
  await editor.locator(".field", { hasText: "اسم القالب" }).locator("input").fill(own);
  await editor.locator(".field", { hasText: "الكلمات المفتاحية" }).locator("textarea").fill(`عزل حراري ${stamp}`);
  const row = editor.locator("tbody tr").first();
  await row.getByRole("textbox").first().fill("ألواح بوليسترين");
  await row.getByRole("textbox").nth(1).fill("م²");
  await row.getByRole("spinbutton").fill("1.05");
  await editor.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(list.getByRole("button", { name: `${own} (خاص بالشركة)` })).toHaveCount(1);
  await page.keyboard.press("Escape");

  const id = crypto.randomUUID();
  const description = `عزل حراري ${stamp} للأسطح`;
  await openProjectFile(page, baseURL, state.folder, { id, name: `قالب المواد ${stamp}`, lines: [{ id: "t1", division: "finishes", description, unit: "م²", qty: 80, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } }] });
  await expect.poll(async () => (await storedDb<{ projects: { id: string }[] }>(page)).projects.some((p) => p.id === id)).toBe(true);
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await page.locator(".price-table tr[data-line]").getByRole("button", { name: description }).click();
  const calc = page.getByRole("group", { name: "حاسبة المواد" });
  await expect(calc.getByRole("textbox", { name: "المادة" }).first()).toHaveValue("ألواح بوليسترين");
  await page.getByRole("dialog").getByRole("button", { name: /إغلاق|أغلق/ }).first().click();

  // Removed again, nothing of it is left in the settings.
  const again = await openTemplates();
  await again.locator("ul.list").getByRole("button", { name: `${own} (خاص بالشركة)` }).click();
  await again.locator(".editor").getByRole("button", { name: "احذف القالب" }).click();
  await expect(again.locator("ul.list").getByRole("button", { name: `${own} (خاص بالشركة)` })).toHaveCount(0);
  expect(state.problems).toEqual([]);
});

test("a material resource takes a reference price from the price guide, converted to its unit, and a price of its own", async ({ page }) => {
  // Every word and number of the name must be in the guide's: the name cannot carry a mark of this run.
  const name = "إسمنت أسود 50";
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("tab", { name: /^العناصر/ }).click();
  await page.getByRole("button", { name: "إضافة عنصر" }).click();
  const dialog = page.getByRole("dialog").last();
  await dialog.locator(".field", { hasText: "اسم العنصر" }).locator("input").fill(name);
  await dialog.locator(".field", { hasText: "الوحدة" }).locator("input").fill("كجم");
  // The bag of 50 kg priced 15.70 in the guide is 0.314 a kilogram.
  const guide = dialog.locator("section", { hasText: "دليل الأسعار" });
  const cement = guide.locator("li", { hasText: "إسمنت أسود وطني" });
  await expect(cement).toContainText("0.31 / كجم");
  await expect(cement).toContainText("(محوّل من كيس)");
  await cement.getByRole("button", { name: "أضف" }).click();
  await expect(cement).toContainText("✓ أُضيف");
  await dialog.locator(".field", { hasText: "سعر جديد" }).locator("input").fill("0.29");
  await dialog.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);

  const stored = async () => (await storedDb<{ resources: { name: string; unit: string; prices: { price: number; includesVat?: boolean; note?: string }[] }[] }>(page)).resources?.find((r) => r.name === name);
  await expect.poll(async () => (await stored())?.prices.length).toBe(2);
  const prices = (await stored())!.prices;
  expect(prices).toEqual(expect.arrayContaining([
    expect.objectContaining({ price: 0.314, includesVat: true, note: expect.stringContaining("دليل الأسعار: إسمنت أسود وطني") }),
    expect.objectContaining({ price: 0.29 }),
  ]));
  // The row shows the price in use and the count of the others.
  const row = page.locator("tr", { hasText: name });
  await expect(row).toContainText("0.29");
  await expect(row).toContainText("+سعر واحد آخر");
  expect(state.problems).toEqual([]);
});

test("an item's earlier material and labour calculations become analysis rows at the same price", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const name = `بلاط سيراميك للحمامات ${stamp}`;
  const item = {
    id: crypto.randomUUID(), code: "", division: "finishes", category: "", name, spec: "", unit: "م²",
    materialCalc: [{ name: `بلاط ${stamp}`, unit: "م²", per: 1.05, price: 55 }, { name: `لاصق ${stamp}`, unit: "كجم", per: 5, price: 1 }],
    laborCalc: { wage: 200, crew: 2, output: 20 },
  };
  const project = { id: crypto.randomUUID(), name: `حسابات قديمة ${stamp}`, lines: [] };
  await openProjectFile(page, baseURL, state.folder, project, { items: [item] });
  await expect.poll(async () => (await storedDb<Db>(page)).items.some((i) => i.name === name)).toBe(true);
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("cell", { name: new RegExp(name) }).first().click();
  const dialog = page.getByRole("dialog").first();
  const analysis = dialog.locator("section.analysis");
  await analysis.getByRole("button", { name: "حوّل الحساب إلى عناصر" }).click();
  // Tiles 1.05 × 55 and adhesive 5 × 1 for the materials, a crew of 2 at 200 a day laying 20 m².
  await expect(analysis.getByRole("spinbutton", { name: "الكمية لكل وحدة بند" })).toHaveCount(3);
  await expect(analysis).toContainText("المجموع لكل م²: 82.75");
  await saveItem(page, dialog);
  await expect.poll(async () => (await storedDb<Db>(page)).items.find((i) => i.name === name)?.analysis?.length).toBe(3);
  expect(state.problems).toEqual([]);
});
