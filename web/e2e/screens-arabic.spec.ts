// Every screen a user reaches from the palette and the project's stages, in Arabic: none is a route
// without a page, none shows a division's key, and no Latin text comes from the program itself.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text as pdfText } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage, screenOf, typeLine } from "./helpers";
import { fake } from "./service";
import { pickOnAnalyze } from "./analyzeSteps";

// Latin words the program may show in Arabic: file kinds, key names, units and product names.
const LATIN_OK = new Set([
  "PDF", "DXF", "DWG", "IFC", "XLSX", "XLS", "CSV", "ODS", "PNG", "JPG", "JPEG", "WEBP", "ZIP", "BRS", "RVT", "RFA", "JSON", "HTML", "SHX",
  "Ctrl", "Alt", "Shift", "Tab", "Enter", "Esc", "Escape", "Del", "Delete", "F1", "F2", "EN", "AI", "QR", "VAT", "ID", "OK",
  "AutoCAD", "Revit", "Excel", "Google", "LibreOffice", "GRC", "ODA", "LibreDWG", "IFC2x3", "IFC4", "SAR", "Brisotane",
  "AES", "mm", "cm", "m", "kg", "ton", "v",
  // the IFC export hint names the modelling program's category and the IFC entity
  "Rooms", "IfcSpace",
  // file kinds written as extensions
  "pdf", "dxf", "dwg", "ifc", "xlsx", "xls", "csv", "ods", "png", "jpg", "jpeg", "zip", "brs", "json",
]);
const DIVISION_KEYS = /\b(structural|architectural|finishes|electrical|mechanical|site|design)\b/;

async function problemsOn(page: Page, where: string): Promise<string[]> {
  await page.waitForTimeout(0);
  // What is shown and what the lists offer, less the user's own data (project names, also in the review's project list, and files made by
  // other tests share the store; the sheet titles of a drawing; the library's item codes, which imported workbooks bring).
  const text = await page.evaluate((userData) => {
    const out: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const el = n.parentElement;
      if (!el || el.closest(userData) || el.closest("script, style")) continue;
      if (!el.closest("option") && el.getClientRects().length === 0) continue;
      out.push(n.textContent ?? "");
    }
    return out.join("\n");
  }, ".projects-list, .project-cards, .recent-files, .tab-name, .resume, .follow-up, .an-pages td[dir=auto], table.grid td[dir=auto], [data-testid=an-target]");
  const out: string[] = [];
  if (text.includes("هذه الشاشة غير متاحة في هذا الإصدار.")) out.push(`${where}: a route without a page`);
  const key = DIVISION_KEYS.exec(text);
  if (key) out.push(`${where}: the division key "${key[1]}"`);
  const latin = [...new Set((text.match(/[A-Za-z][A-Za-z0-9]*/g) ?? []).filter((w) => !LATIN_OK.has(w) && !/^[A-Z]\d*$/.test(w) && !/^v\d/.test(w)))];
  if (latin.length) out.push(`${where}: Latin text ${latin.join(" ")}`);
  return out;
}

test("every screen of the palette and the project's stages is a page, in Arabic", async ({ page, baseURL }) => {
  test.setTimeout(120_000);
  const problems: string[] = [];
  const errors = await openPage(page);
  problems.push(...(await problemsOn(page, "home")));
  await newProject(page, `فحص الشاشات ${Date.now()}`);
  await typeLine(page, "لياسة داخلية", "م²", "120");
  const palette = async (what: string) => {
    await page.getByRole("button", { name: "بحث…" }).click();
    await page.getByRole("textbox", { name: "ابحث عن صفحة أو مشروع أو جهة أو بند" }).fill(what);
    await page.getByRole("option").getByRole("button", { name: what, exact: true }).first().click();
  };
  for (const stage of ["1", "2", "3", "4"]) {
    await page.keyboard.press(`Control+${stage}`);
    await expect(page.locator("main.page")).not.toBeEmpty();
    problems.push(...(await problemsOn(page, `stage ${stage}`)));
  }
  // A drawing with a counted item: the workspace, its item list and its filters.
  const folder = mkdtempSync(join(tmpdir(), "brs-e2e-screens-"));
  try {
    const pdf = join(folder, "مسقط.pdf");
    writeFileSync(pdf, await makePdf([{ content: "1 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + pdfText("PLAN SCALE 1:100", 950, 40, 10) }]));
    await testEndpoint(baseURL, "dialogs", [[pdf]]);
    await page.getByTestId("tk-pick").click();
    const ws = page.getByTestId("tk-workspace");
    await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
    // A floor from the trade catalogue: its item carries the catalogue's division.
    const bar = page.getByTestId("tk-catalogue");
    await bar.getByRole("button", { name: "أرضيات" }).click();
    await bar.getByLabel("البند الجاهز").selectOption({ label: "رخام" });
    for (const [x, y] of [[300, 300], [500, 300], [500, 450]]) {
      const [sx, sy] = await screenOf(page, x, y);
      await page.mouse.click(sx, sy);
    }
    await page.keyboard.press("Enter");
    await expect(ws.getByTestId("tk-item")).toHaveCount(1);
    problems.push(...(await problemsOn(page, "take-off with an item")));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  for (const what of ["مكتبة الأسعار", "استيراد جدول كميات", "العملاء", "الموردون", "مقاولو الباطن", "الإعدادات", "المشاريع", "الترحيب وبدء مشروع", "الرئيسية"]) {
    await palette(what);
    await expect(page.locator("main.page")).not.toBeEmpty();
    problems.push(...(await problemsOn(page, what)));
  }
  expect(problems).toEqual([]);
  expect(errors).toEqual([]);
});

test("the analysis review of a drawing set is in Arabic", async ({ page, baseURL }) => {
  const errors = await openPage(page);
  const folder = mkdtempSync(join(tmpdir(), "brs-e2e-screens-review-"));
  try {
    // Two plan sheets read by the fake service, which answers from the request.
    const pdf = join(folder, "لوحات المراجعة.pdf");
    const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + pdfText(title, 650, 60, 16) + pdfText("SCALE 1:100", 650, 40, 10) });
    writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("FIRST FLOOR PLAN")]));
    await fake("uninject");
    await pickOnAnalyze(page, baseURL, pdf, "مراجعة التحليل");
    const pages = page.getByTestId("an-pages");
    await expect(pages.locator("tbody tr")).toHaveCount(2, { timeout: 30_000 });
    const problems = await problemsOn(page, "analyze, pages chosen");
    await page.getByTestId("an-takeoff").click();
    await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
    await expect(page.getByTestId("an-review-table").locator("tbody tr").first()).toBeVisible();
    problems.push(...(await problemsOn(page, "analysis review")));
    expect(problems).toEqual([]);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  expect(errors).toEqual([]);
});
