// The quotation step of a priced project opened from its file: what the client sees is arranged (a line
// hidden, a division renamed and moved), the quotation saved as PDF and read back with pdftotext; the
// materials list of the same project is exported and recomputed by LibreOffice.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { openPage, openProjectFile, storedDb } from "./helpers";
import type { Line, Project } from "../src/pricing/model";
import { csvNumber, readBack } from "../src/quote/xlsx/readback.testing";

let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-arrange-"));
  await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const rates = (materials = 0, labor = 0) => ({ materials, labor, equipment: 0, subcontract: 0 });
const LINES: Line[] = [
  { id: "a1", division: "structural", code: "S-1", description: "خرسانة مسلحة للقواعد", unit: "م³", qty: 10, rates: rates(300, 80),
    materialCalc: [{ name: "خرسانة جاهزة", unit: "م³", per: 1.02, price: 280 }, { name: "حديد تسليح", unit: "طن", per: 0.1, price: 2600 }] },
  { id: "a2", division: "structural", code: "S-2", description: "عزل مائي للقواعد", unit: "م²", qty: 40, rates: rates(20, 5) },
  { id: "a3", division: "finishes", code: "F-1", description: "بلاط سيراميك للممرات", unit: "م²", qty: 50, rates: rates(60, 20), wastePct: 10,
    materialCalc: [{ name: "بلاط", unit: "م²", per: 1.05, price: 55 }, { name: "لاصق بلاط", unit: "كجم", per: 5, price: 1 }] },
] as Line[];

/** Opens a project file of the three lines above and goes to its quotation step; the project's id. */
async function openQuoteStep(page: Page, baseURL: string | undefined, more: Partial<Project>, lines: Line[] = LINES): Promise<string> {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, folder, { id, ...more, lines });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines.length).toBe(lines.length);
  await page.locator(".stage-steps").getByRole("button", { name: /^عرض السعر/ }).click();
  return id;
}

const nfkc = (s: string) => s.normalize("NFKC").replace(/\s+/g, " ");

test("a line hidden and a division renamed and moved reach the printed quotation", async ({ page, baseURL, browser }) => {
  const id = await openQuoteStep(page, baseURL, { name: "فيلا الترتيب", quoteLang: "ar" });
  await page.locator("summary", { hasText: "رتّب ما يظهر للعميل" }).click();
  const arrange = page.locator(".arrange");
  await arrange.getByRole("checkbox", { name: "عزل مائي للقواعد" }).uncheck();
  await expect(arrange).toContainText("سعره يُضاف إلى البند الظاهر قبله.");
  await expect(arrange).toContainText("مخفي عن العميل وسعره داخل في بند ظاهر: بند واحد.");
  const name = arrange.locator(".arrange-division").first().getByLabel("اسم القسم في العرض");
  await name.fill("أعمال الهيكل");
  await name.blur();
  await arrange.locator(".arrange-division").first().getByRole("button", { name: "أخّر القسم" }).click();
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)).toMatchObject({
    divisionLabels: { structural: "أعمال الهيكل" }, divisionOrder: ["finishes", "structural"],
  });

  // The printed content, outside the designer: the document's own title and no code column.
  await page.locator("summary", { hasText: "الأعمدة والمحتوى المطبوع" }).click();
  const printed = page.locator(".printed-box");
  await printed.getByLabel("عنوان المستند").fill("عرض سعر خاص");
  await printed.getByRole("checkbox", { name: "الرمز" }).uncheck();

  // The test host has no print engine: the document the page sends is caught and printed by Chromium.
  let html = "";
  await page.route("**/ipc/save_pdf_html", async (route) => {
    html = (JSON.parse(route.request().postData() ?? "{}") as { html: string }).html;
    await route.fulfill({ status: 200, contentType: "application/json", body: "null" });
  });
  await testEndpoint(baseURL, "dialogs", [join(folder, "عرض.pdf")]);
  await page.getByRole("button", { name: "احفظ عرض السعر PDF" }).click();
  await expect(page.getByRole("dialog")).toContainText("احفظها في المكتبة");
  await page.getByRole("dialog").getByRole("button", { name: "لا", exact: true }).click();
  // A first issue that reached its file asks whether it was sent.
  await expect(page.getByRole("dialog")).toContainText("هل أرسلت العرض إلى العميل؟");
  await page.getByRole("dialog").getByRole("button", { name: "ليس بعد" }).click();
  await expect.poll(() => html.length).toBeGreaterThan(0);
  const doc = await browser.newPage();
  await doc.setContent(html, { waitUntil: "load" });
  const pdf = join(folder, "quote.pdf");
  writeFileSync(pdf, await doc.pdf({ format: "A4", printBackground: true }));
  await doc.close();
  const text = nfkc(execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" }));
  expect(text).toContain(nfkc("أعمال الهيكل"));
  expect(text).not.toContain(nfkc("الأعمال الإنشائية"));
  expect(text).toContain(nfkc("عرض سعر خاص"));
  // No code column: the codes are not printed; the finishes now come first.
  expect(text).not.toContain("S-2");
  expect(text).not.toContain("F-1");
  expect(text.indexOf(nfkc("بلاط سيراميك للممرات"))).toBeLessThan(text.indexOf(nfkc("خرسانة مسلحة للقواعد")));

  // A reprint without a change is no new issue: nothing is asked.
  await testEndpoint(baseURL, "dialogs", [join(folder, "عرض 2.pdf")]);
  await page.getByRole("button", { name: "احفظ عرض السعر PDF" }).click();
  await expect(page.getByRole("button", { name: "احفظ عرض السعر PDF" })).toBeEnabled();
  await expect(page.getByRole("dialog")).toHaveCount(0);
});

test("the materials list shows what the lines' calculators hold and its workbook recomputes to the same total", async ({ page, baseURL }) => {
  await openQuoteStep(page, baseURL, { name: "فيلا المواد" });
  await page.getByRole("button", { name: "قائمة المواد" }).click();
  const dialog = page.getByRole("dialog", { name: "قائمة المواد" });
  // Concrete 1.02 × 10 × 280, rebar 0.1 × 10 × 2,600, tiles 1.05 × 50 × 1.1 × 55, adhesive 5 × 50 × 1.1 × 1.
  await expect(dialog.locator("tbody tr")).toHaveCount(4);
  await expect(dialog).toContainText("3,176.25");
  const out = join(folder, "مواد.xlsx");
  await testEndpoint(baseURL, "dialogs", [out]);
  await dialog.getByRole("button", { name: /Excel/ }).click();
  await expect.poll(() => { try { return readFileSync(out).length; } catch { return 0; } }).toBeGreaterThan(0);
  const csv = join(folder, "مواد.csv");
  execFileSync("soffice", ["--headless", `-env:UserInstallation=file://${join(folder, "lo")}`, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", folder, out], { timeout: 120_000 });
  const rows = readFileSync(csv, "utf8").split("\n");
  const total = 1.02 * 10 * 280 + 0.1 * 10 * 2600 + 1.05 * 50 * 1.1 * 55 + 5 * 50 * 1.1;
  expect(rows.some((r) => r.includes(total.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 })))).toBe(true);
});

test("the quotation workbook with its internal cost sheet recomputes in LibreOffice to the costs the program wrote", async ({ page, baseURL }) => {
  await openQuoteStep(page, baseURL, { name: "فيلا الورقة الداخلية" });
  await page.getByRole("button", { name: "تصدير Excel" }).click();
  const dialog = page.getByRole("dialog", { name: "تصدير Excel" });
  await dialog.getByRole("checkbox", { name: "أضف ورقة تحليل التكلفة الداخلية" }).check();
  const out = join(folder, "عرض.xlsx");
  await testEndpoint(baseURL, "dialogs", [out]);
  await dialog.getByRole("button", { name: "صدّر", exact: true }).click();
  await expect(dialog).toHaveCount(0);
  const bytes = new Uint8Array(readFileSync(out));
  const at = readBack(bytes).sheets.findIndex((x) => x.title === "تحليل التكلفة (داخلي)");
  expect(at).toBeGreaterThan(0);
  const book = readBack(bytes, at);
  const cost = book.sheets[at];
  const formulas = Object.entries(cost.cells).filter(([, c]) => c.f);
  expect(formulas.length).toBeGreaterThanOrEqual(7);
  for (const [ref, c] of formulas) {
    const row = Number(ref.slice(1)) - 1;
    const col = ref.charCodeAt(0) - 65;
    expect(csvNumber(book.recomputed![row]?.[col]), ref).toBeCloseTo(Number(c.v), 2);
  }
  // Direct cost: 380 × 10 + 25 × 40 + (60 × 1.1 + 20) × 50.
  expect(formulas.map(([, c]) => Math.round(Number(c.v) * 100) / 100)).toContain(3800 + 1000 + 4300);
});

test("an incomplete offer is exported to Excel only once the user says so, its unpriced line marked in the file", async ({ page, baseURL }) => {
  const incomplete = [
    ...LINES,
    { id: "u1", division: "finishes", code: "F-2", description: "دهان واجهات", unit: "م²", qty: 30, rates: rates() },
    { id: "u2", division: "finishes", code: "F-3", description: "وزرة رخام", unit: "م.ط", qty: 0, qtyPending: true, rates: rates(40) },
  ] as Line[];
  await openQuoteStep(page, baseURL, { name: "فيلا غير مكتملة" }, incomplete);
  await page.getByRole("button", { name: "تصدير Excel" }).click();
  const dialog = page.getByRole("dialog", { name: "تصدير Excel" });
  const gate = dialog.getByRole("alert");
  await expect(gate).toContainText('1 بند دون سعر: يظهر في الملف "غير مسعّر" ولا يدخل في الإجمالي.');
  // The skirting has materials only (partly priced), and its quantity is still to come.
  await expect(gate).toContainText("1 بند ناقص السعر: يدخل بما سُعّر منه فقط.");
  await expect(gate).toContainText("1 بند كميته تُحدد لاحقاً: لا يدخل في الإجمالي.");
  await expect(gate).toContainText("الإجمالي في الملف أقل من التكلفة الفعلية. سعّر البنود في «التسعير»، أو قدّرها بزر «تقدير AI» هناك.");
  const go = dialog.getByRole("button", { name: "صدّر", exact: true });
  await expect(go).toBeDisabled();
  // English chosen: the Arabic descriptions are counted.
  await dialog.getByRole("combobox", { name: "لغة عرض السعر" }).selectOption("en");
  await expect(dialog).toContainText(/وصفه بالعربية سيبقى كما هو في الملف الإنجليزي/);
  await dialog.getByRole("combobox", { name: "لغة عرض السعر" }).selectOption("ar");
  await gate.getByRole("checkbox", { name: "أعرف أن العرض غير مكتمل، وأريد تصديره الآن" }).check();
  await expect(go).toBeEnabled();
  const out = join(folder, "غير مكتمل.xlsx");
  await testEndpoint(baseURL, "dialogs", [out]);
  await go.click();
  await expect(dialog).toHaveCount(0);
  const sheet = readBack(new Uint8Array(readFileSync(out))).sheets[0];
  const texts = Object.values(sheet.cells).map((c) => String(c.v ?? ""));
  expect(texts).toContain("دهان واجهات");
  expect(texts).toContain("غير مسعّر");
  expect(texts.some((x) => x.includes("تُحدد لاحقاً"))).toBe(true);
});

test("before sending: the price check lists the price per square metre by division, and what-if recomputes the sale", async ({ page, baseURL }) => {
  await openQuoteStep(page, baseURL, { name: "فيلا الفحص", builtUpArea: 100 });
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await page.getByRole("button", { name: "ربحية المشروع" }).click();
  const dialog = page.getByRole("dialog", { name: "ربحية المشروع" });
  // Direct 9,100 (the tiles' waste on their materials) with 8 % overhead and 3 % contingency; at 20 % profit
  // each unit price is 1.332 times its cost, to the cent: 5,061.60 + 1,332.00 + 5,727.50.
  await dialog.getByRole("slider", { name: "نسبة الربح" }).fill("20");
  await expect(dialog.getByRole("definition").filter({ hasText: "12,121.10" })).toHaveCount(1);
  await dialog.getByRole("tab", { name: "فحص السعر قبل الإرسال" }).click();
  await expect(dialog.getByRole("listitem").filter({ hasText: "الأعمال الإنشائية" })).toHaveText("الأعمال الإنشائية: 58.61 · 53٪");
  await expect(dialog.getByRole("listitem").filter({ hasText: "التشطيبات" })).toHaveText("التشطيبات الداخلية والخارجية: 52.50 · 47٪");
  await page.keyboard.press("Escape");
  await expect(dialog).toHaveCount(0);
});
