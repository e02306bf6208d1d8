// A supplier's price list through the real page and the test host: offered from the distribution menu
// as supplier offers since it is no reply, read on the price import screen, its lines checked, saved
// into the price library with the supplier added on the way, one item for a line the file repeats.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage, storedDb } from "./helpers";

const LIST = String.raw`
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "الأسعار"
ws.append(["مؤسسة مواد البناء - قائمة أسعار"])
ws.append(["البند", "الوحدة", "السعر"])
ws.append(["أسمنت مقاوم للكبريتات كيس 50 كجم", "كيس", 25])
ws.append(["حجر بازلت أسود مصقول للواجهات", "م2", 180.5])
ws.append(["حجر بازلت أسود مصقول للواجهات", "م2", 176])
wb.save(sys.argv[1])
`;

let problems: string[] = [];
let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-prices-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface Db {
  projects: { id: string; name: string }[];
  parties?: { id: string; name: string; kind: string }[];
  items: { id: string; name: string; unit: string }[];
  prices: { itemId: string; price: number; partyId?: string; source: string; covers: string; note?: string }[];
}
const loadDb = (page: Page) => storedDb<Db>(page);

test("a supplier's price list that is no reply goes to the price import, and is saved as library prices of a supplier added on the way", async ({ page, baseURL }) => {
  const name = `أسعار الاختبار ${Date.now()}`;
  await newProject(page, name);
  await expect.poll(async () => (await loadDb(page)).projects.some((p) => p.name === name)).toBe(true);

  const file = join(folder, `قائمة أسعار ${Date.now()}.xlsx`);
  const made = spawnSync("/usr/bin/python3", ["-c", LIST, file], { encoding: "utf8" });
  expect(made.status, made.stderr).toBe(0);

  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  const menu = page.getByTestId("distribution-menu");
  await menu.locator("summary").click();
  await testEndpoint(baseURL, "dialogs", [[file]]);
  await menu.getByRole("button", { name: "استورد ردود المقاولين…" }).click();
  const ask = page.getByRole("dialog");
  await expect(ask).toContainText("لم نجد في الملفات ردوداً على طلبات التوزيع");
  await ask.getByRole("button", { name: "موافق" }).click();

  const screen = page.getByTestId("price-import");
  await testEndpoint(baseURL, "dialogs", [[file]]);
  await screen.getByRole("button", { name: "اختر ملفات" }).click();
  const rows = screen.getByTestId("price-row");
  await expect(rows).toHaveCount(3);
  // The bag word offers the bag unit; the price list's own words are shown as checks.
  await expect(rows.filter({ hasText: "أسمنت" })).toContainText("الوحدة: كيس");

  const supplier = `مؤسسة مواد البناء ${Date.now()}`;
  await screen.getByPlaceholder("اسم مورد جديد").fill(supplier);
  await screen.getByRole("button", { name: "أضفه للموردين" }).click();
  await screen.getByRole("button", { name: "احفظ في مكتبة الأسعار" }).click();
  // The cement line's bag and pack notes were not reviewed: saving asks first.
  const confirm = page.getByRole("dialog");
  await expect(confirm).toContainText("ملاحظات لم تراجعها");
  await confirm.getByRole("button", { name: "موافق" }).click();
  await expect(screen.getByTestId("price-import-result")).toContainText("حُفظ");

  await expect.poll(async () => {
    const db = await loadDb(page);
    const party = db.parties?.find((p) => p.name === supplier);
    if (!party) return null;
    const mine = db.prices.filter((p) => p.partyId === party.id);
    const items = new Set(mine.map((p) => p.itemId));
    return { kind: party.kind, prices: mine.map((p) => p.price).sort((a, b) => a - b), items: items.size, source: [...new Set(mine.map((p) => p.source))] };
  }).toEqual({ kind: "supplier", prices: [25, 176, 180.5], items: 2, source: ["supplier"] });
  expect(problems).toEqual([]);
});
