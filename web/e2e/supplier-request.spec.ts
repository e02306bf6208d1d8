// A request for supplier prices from a project's pricing view: the lines not priced yet (or all of them)
// saved as a workbook with an empty price column, read back with openpyxl, and the same request copied as
// a text for a messaging application.
import { join } from "node:path";
import type { Line, Project } from "../src/pricing/model";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, openProjectFile, storedDb } from "./helpers";
import { readBook } from "./tenderSteps";

const run = eachTestWithFolder("brs-e2e-supplier-request-");

const rates = (materials = 0) => ({ materials, labor: 0, equipment: 0, subcontract: 0 });
const LINES = [
  { id: "r1", division: "structural", code: "S-1", description: "خرسانة مسلحة للقواعد", unit: "م³", qty: 10, rates: rates(300) },
  { id: "r2", division: "finishes", code: "F-1", description: "بلاط سيراميك للممرات", unit: "م²", qty: 50, rates: rates() },
  { id: "r3", division: "finishes", code: "F-2", description: "دهان حوائط داخلي", unit: "م²", qty: 120, rates: rates() },
] as Line[];

// Per item row of the request: description, unit, quantity, the price cell and the total cell's formula.
const READ = [
  "import sys,openpyxl",
  "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]",
  "rows=[r for r in ws.iter_rows()]",
  "print(ws.sheet_view.rightToLeft)",
  "for r in rows:",
  "  v=[c.value for c in r]",
  "  if len(v)>5 and isinstance(v[0],(int,float)) and isinstance(v[1],str): print(f'{v[1]}|{v[2]}|{v[3]}|{v[4]}|{str(v[5]).startswith(\"=\")}')",
].join("\n");

test("the unpriced lines go to a supplier as a workbook with an empty price column, and as a copied text", async ({ page, baseURL, context }) => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const id = crypto.randomUUID();
  const name = `طلب الموردين ${Date.now()}`;
  await openProjectFile(page, baseURL, run.folder, { id, name, lines: LINES });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines.length).toBe(3);
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  const menu = page.getByTestId("distribution-menu");
  await menu.locator("summary").click();
  await menu.getByRole("button", { name: "طلب عروض أسعار من الموردين" }).click();

  const dialog = page.getByRole("dialog", { name: "طلب عروض أسعار من الموردين" });
  const scope = dialog.getByRole("combobox", { name: "البنود" });
  await expect(scope).toHaveValue("unpriced");
  await expect(dialog).toContainText(/^.*(?:2 بنداً|بندان) بكمياتها، وعمود سعر فارغ يملؤه المورد\./m);
  await scope.selectOption("all");
  await expect(dialog).toContainText(/3 بنود بكمياتها/);
  await scope.selectOption("unpriced");

  const file = join(run.folder, "طلب البلاط والدهان.xlsx");
  await testEndpoint(baseURL, "dialogs", [file]);
  await dialog.getByRole("button", { name: "احفظ ملف Excel" }).click();
  await expect(dialog).toContainText("حُفظ الملف. أرسله للمورد، وحين يرد استورد ملفه من «استيراد عروض الموردين».");
  const [rtl, ...rows] = readBook(READ, file);
  expect(rtl).toBe("True");
  // Only the two unpriced lines, each with its quantity, no price and a total formula for the supplier.
  expect(rows).toEqual(["بلاط سيراميك للممرات|م²|50|None|True", "دهان حوائط داخلي|م²|120|None|True"]);

  await dialog.getByRole("button", { name: "انسخ النص" }).click();
  await expect(dialog).toContainText("نُسخ النص. الصقه في الواتساب أو البريد.");
  const text = await page.evaluate(() => navigator.clipboard.readText());
  expect(text).toContain("1. بلاط سيراميك للممرات");
  expect(text).toContain("2. دهان حوائط داخلي");
  expect(text).not.toContain("خرسانة مسلحة للقواعد");
  expect(run.problems).toEqual([]);
});
