// The quotation step of a priced project opened from its file: what the client sees is arranged (a line
// hidden, a division renamed and moved), the quotation saved as PDF and read back with pdftotext; the
// materials list of the same project is exported and recomputed by LibreOffice.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { openPage, openProjectFile, storedDb } from "./helpers";
import type { Line, Project } from "../src/pricing/model";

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

const nfkc = (s: string) => s.normalize("NFKC").replace(/\s+/g, " ");

test("a line hidden and a division renamed and moved reach the printed quotation", async ({ page, baseURL, browser }) => {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, folder, { id, name: "فيلا الترتيب", quoteLang: "ar", lines: LINES });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines.length).toBe(3);
  await page.locator(".stage-steps").getByRole("button", { name: /^عرض السعر/ }).click();
  await page.locator("summary", { hasText: "رتّب ما يظهر للعميل" }).click();
  const arrange = page.locator(".arrange");
  await arrange.getByRole("checkbox", { name: "عزل مائي للقواعد" }).uncheck();
  await expect(arrange).toContainText("سعره يُضاف إلى البند الظاهر قبله.");
  await expect(arrange).toContainText("1 بند مخفي عن العميل");
  const name = arrange.locator(".arrange-division").first().getByLabel("اسم القسم في العرض");
  await name.fill("أعمال الهيكل");
  await name.blur();
  await arrange.locator(".arrange-division").first().getByRole("button", { name: "أخّر القسم" }).click();
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)).toMatchObject({
    divisionLabels: { structural: "أعمال الهيكل" }, divisionOrder: ["finishes", "structural"],
  });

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
  expect(text).not.toContain(nfkc("S-2"));
  // The finishes now come first.
  expect(text.indexOf("F-1")).toBeLessThan(text.indexOf("S-1"));

  // A reprint without a change is no new issue: nothing is asked.
  await testEndpoint(baseURL, "dialogs", [join(folder, "عرض 2.pdf")]);
  await page.getByRole("button", { name: "احفظ عرض السعر PDF" }).click();
  await expect(page.getByRole("button", { name: "احفظ عرض السعر PDF" })).toBeEnabled();
  await expect(page.getByRole("dialog")).toHaveCount(0);
});

test("the materials list shows what the lines' calculators hold and its workbook recomputes to the same total", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, folder, { id, name: "فيلا المواد", lines: LINES });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines.length).toBe(3);
  await page.locator(".stage-steps").getByRole("button", { name: /^عرض السعر/ }).click();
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
