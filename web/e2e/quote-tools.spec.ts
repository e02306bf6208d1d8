// The quotation step's other tools and the pricing screen's market check, driven as a user does on a
// priced project opened from its file: the revision comparison after a changed offer, the cover preview,
// the project's own payment schedule in the live preview, the market check's decisions, and the
// quantity table's print set-up printed to PDF by Chromium.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { FrameLocator, Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { openPage, openProjectFile, storedDb } from "./helpers";
import type { Line, Project } from "../src/pricing/model";

let folder = "";
let errors: string[] = [];
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-quotetools-"));
  errors = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const rates = (materials = 0, labor = 0, subcontract = 0) => ({ materials, labor, equipment: 0, subcontract });
const today = new Date().toISOString().slice(0, 10);
const LINES: Line[] = [
  { id: "q1", division: "structural", code: "S-1", description: "خرسانة مسلحة للقواعد", unit: "م³", qty: 10, rates: rates(300, 80) },
  { id: "q2", division: "structural", code: "S-2", description: "عزل مائي للقواعد", unit: "م²", qty: 40, rates: rates(20, 5) },
  { id: "q3", division: "finishes", code: "F-1", description: "بلاط سيراميك للممرات", unit: "م²", qty: 50, rates: rates(60, 20) },
] as Line[];

const project = async (page: Page, id: string) => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id);

/** Opens a project file of `lines` on the given step; the project's id. */
async function openOn(page: Page, baseURL: string | undefined, step: "الكميات" | "التسعير" | "عرض السعر", more: Partial<Project> = {}, lines = LINES): Promise<string> {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, folder, { id, name: `أدوات العرض ${Date.now()}`, city: "الرياض", ...more, lines });
  await expect.poll(async () => (await project(page, id))?.lines.length).toBe(lines.length);
  await page.locator(".stage-steps").getByRole("button", { name: new RegExp(`^${step}`) }).click();
  return id;
}

/** Answers the shell's questions in turn: each text seen picks its button; stops once no question is left. */
async function answerAll(page: Page, answers: [RegExp, string][]) {
  const dialog = page.getByRole("dialog");
  for (;;) {
    try {
      await expect(dialog).toHaveCount(1, { timeout: 3000 });
    } catch {
      return;
    }
    const text = await dialog.innerText();
    const hit = answers.find(([re]) => re.test(text));
    if (!hit) throw new Error(`an unexpected question: ${text}`);
    await dialog.getByRole("button", { name: hit[1], exact: true }).click();
    await expect(dialog.filter({ hasText: text.slice(0, 40) })).toHaveCount(0);
  }
}

/** The documents the quotation sends to be saved as PDF: the test host has no print engine. */
async function catchPdfs(page: Page): Promise<string[]> {
  const html: string[] = [];
  await page.route("**/ipc/save_pdf_html", async (route) => {
    html.push((JSON.parse(route.request().postData() ?? "{}") as { html: string }).html);
    await route.fulfill({ status: 200, contentType: "application/json", body: "null" });
  });
  return html;
}

const money = (x: number) => x.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const frameText = (frame: FrameLocator) => frame.locator("body").innerText();

test("a PDF the printer could not make is told in its own words; the number taken stays, and no one is asked whether it was sent", async ({ page, baseURL }) => {
  const id = await openOn(page, baseURL, "عرض السعر");
  const asked: string[] = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/ipc/save_pdf_html")) asked.push((JSON.parse(r.postData() ?? "{}") as { path: string }).path);
  });
  // An upper-case ending passes the native check as it is; a name ending otherwise gets ".pdf" from the
  // save dialog, so the check never refuses what the user picked. The test host has no print engine: its
  // failure is the printer's record, and the page shows it under its own title.
  const cases = [
    { file: "عرض.PDF", printed: "عرض.PDF" },
    { file: "عرض.pdf.html", printed: "عرض.pdf.html.pdf" },
  ];
  const numbers: string[] = [];
  for (const c of cases) {
    await testEndpoint(baseURL, "dialogs", [join(folder, c.file)]);
    await page.getByRole("button", { name: "احفظ عرض السعر PDF" }).click();
    const dialog = page.getByRole("dialog");
    for (;;) {
      await expect(dialog).toHaveCount(1);
      const text = await dialog.innerText();
      if (/احفظها في المكتبة/.test(text)) {
        await dialog.getByRole("button", { name: "لا", exact: true }).click();
        await expect(dialog.filter({ hasText: "احفظها في المكتبة" })).toHaveCount(0);
        continue;
      }
      expect(text).toContain("تعذّر حفظ عرض السعر");
      expect(text).toContain("تعذّر حفظ PDF: لا محرك طباعة في مضيف الاختبار");
      expect(text).not.toMatch(/هل أرسلت العرض/);
      await dialog.getByRole("button", { name: "حسناً" }).click();
      break;
    }
    await expect(dialog).toHaveCount(0);
    expect(asked.at(-1)).toBe(join(folder, c.printed));
    // The number is taken before the document is made; trying again without a change is a reprint of it.
    await expect.poll(async () => ((await project(page, id))!.quoteRevs as unknown[] | undefined)?.length).toBe(1);
    numbers.push(String((await project(page, id))!.quoteNo));
    await expect(page.getByText(/^حُفظ الملف/)).toHaveCount(0);
  }
  expect(numbers[0]).toMatch(/^Q-\d{4}-\d{3}$/);
  expect(numbers[1]).toBe(numbers[0]);
  expect(errors).toEqual([]);
});

test("the revision comparison lists each issue and the line that changed between them", async ({ page, baseURL }) => {
  const id = await openOn(page, baseURL, "عرض السعر");
  const html = await catchPdfs(page);
  const questions: [RegExp, string][] = [[/احفظها في المكتبة/, "لا"], [/هل أرسلت العرض/, "ليس بعد"]];

  // Nothing issued yet: the comparison says so.
  await page.getByRole("button", { name: "مقارنة الإصدارات" }).click();
  const revisions = page.getByRole("dialog", { name: "مقارنة الإصدارات" });
  await expect(revisions).toContainText("لم يُطبع عرض سعر لهذا المشروع بعد. أول طباعة تُصدر الإصدار الأول برقم ثابت.");
  await page.keyboard.press("Escape");

  await testEndpoint(baseURL, "dialogs", [join(folder, "عرض 1.pdf")]);
  await page.getByRole("button", { name: "احفظ عرض السعر PDF" }).click();
  await answerAll(page, questions);
  await expect.poll(() => html.length).toBe(1);
  const number = String((await project(page, id))!.quoteNo);

  // One issue: its row, and two choices of the same snapshot.
  await page.getByRole("button", { name: "مقارنة الإصدارات" }).click();
  await expect(revisions.locator(".revision-table tbody tr")).toHaveCount(1);
  await expect(revisions.locator(".revision-table tbody tr").first()).toContainText("—");
  await expect(revisions).toContainText("اختر إصدارين مختلفين.");
  await page.keyboard.press("Escape");

  // The waterproofing's quantity changes in the bill; the next issue is revision 1.
  await page.locator(".stage-steps").getByRole("button", { name: /^الكميات/ }).click();
  const qty = page.locator('.boq-editor tr[data-line="q2"]').getByRole("textbox", { name: "الكمية" });
  await qty.fill("50");
  await qty.press("Enter");
  await expect.poll(async () => (await project(page, id))!.lines.find((l) => l.id === "q2")!.qty).toBe(50);
  await page.locator(".stage-steps").getByRole("button", { name: /^عرض السعر/ }).click();
  await testEndpoint(baseURL, "dialogs", [join(folder, "عرض 2.pdf")]);
  await page.getByRole("button", { name: "احفظ عرض السعر PDF" }).click();
  await answerAll(page, [[/أتصدره إصداراً جديداً/, `أصدر ${number}-R1`], ...questions]);
  await expect.poll(() => html.length).toBe(2);
  await expect.poll(async () => (await project(page, id))!.quoteRev).toBe(1);
  const snaps = (await project(page, id))!.quoteRevs as { total: number }[];

  await page.getByRole("button", { name: "مقارنة الإصدارات" }).click();
  const table = revisions.locator(".revision-table tbody tr");
  await expect(table).toHaveCount(2);
  await expect(table.nth(0)).toContainText(number);
  await expect(table.nth(0)).toContainText(money(snaps[0].total));
  await expect(table.nth(1)).toContainText(`${number}-R1`);
  await expect(table.nth(1)).toContainText(today);
  await expect(table.nth(1)).toContainText(`+${money(snaps[1].total - snaps[0].total)}`);
  // The default pair is the last two issues: only the waterproofing changed, from 40 to 50.
  const diffs = revisions.locator(".diff-table tr");
  await expect(diffs).toHaveCount(1);
  await expect(diffs.first()).toContainText("تغيّر");
  await expect(diffs.first()).toContainText("عزل مائي للقواعد (م²)");
  await expect(diffs.first()).toContainText("40 ← 50");
  // The same issue chosen twice.
  await revisions.getByLabel("الإصدار الأقدم").selectOption({ label: `${number}-R1` });
  await expect(revisions).toContainText("اختر إصدارين مختلفين.");
  expect(errors).toEqual([]);
});

test("the cover preview shows the cover page with the template's texts before the quotation", async ({ page, baseURL }) => {
  await openOn(page, baseURL, "عرض السعر", { clientId: undefined });
  await page.locator("summary", { hasText: "الأعمدة والمحتوى المطبوع" }).click();
  const printed = page.locator(".printed-box");
  const cover = printed.getByRole("checkbox", { name: "صفحة غلاف قبل العرض" });
  await cover.check();
  try {
    await printed.getByLabel("نص الغلاف").fill("يسرنا تقديم عرضنا لأعمال القواعد والتشطيبات.");
    await printed.getByLabel("سطر التواصل أسفل الغلاف").fill("هاتف 0110000000");
    await page.getByRole("button", { name: "معاينة الغلاف" }).click();
    const dialog = page.getByRole("dialog", { name: "معاينة الغلاف" });
    const frame = dialog.frameLocator("iframe");
    await expect(frame.locator("section.cover")).toContainText("يسرنا تقديم عرضنا لأعمال القواعد والتشطيبات.");
    await expect(frame.locator("section.cover")).toContainText("هاتف 0110000000");
    // The cover comes first, then the quotation's lines.
    const text = await frameText(frame);
    expect(text.indexOf("يسرنا تقديم عرضنا")).toBeLessThan(text.indexOf("خرسانة مسلحة للقواعد"));
    await page.keyboard.press("Escape");
    await expect(dialog).toHaveCount(0);
  } finally {
    // The template is the company's, shared with the other tests.
    await cover.uncheck();
  }
  // With the cover off in the template, the preview still shows it; the live preview does not.
  await page.getByRole("button", { name: "معاينة الغلاف" }).click();
  await expect(page.getByRole("dialog", { name: "معاينة الغلاف" }).frameLocator("iframe").locator("section.cover")).toHaveCount(1);
  await page.keyboard.press("Escape");
  await expect(page.locator(".quote-panel > .quote-preview").frameLocator("iframe").locator("section.cover")).toHaveCount(0);
  expect(errors).toEqual([]);
});

test("a project's own payment schedule is edited on the quotation step and printed with its amounts", async ({ page, baseURL }) => {
  const id = await openOn(page, baseURL, "عرض السعر");
  await page.getByRole("checkbox", { name: "جدول دفعات خاص بهذا المشروع" }).check();
  const rows = page.locator(".quote-panel .payment-rows");
  await expect(rows).toBeVisible();
  await rows.getByRole("button", { name: "50 / 50" }).click();
  await expect(rows.locator(".payment-row")).toHaveCount(2);
  await expect(rows).toContainText("المجموع 100٪");
  await rows.getByLabel("وصف الدفعة").first().fill("دفعة عند توقيع العقد");
  await expect.poll(async () => (await project(page, id))!.payments).toEqual([
    { label: "دفعة عند توقيع العقد", pct: 50 },
    { label: expect.any(String), pct: 50 },
  ]);

  // The grand total is split in the live preview; the last row takes what the others leave.
  const total = Number((await page.locator('.quote-head [data-field="total"]').innerText()).replace(/,/g, ""));
  const preview = page.locator(".quote-panel > .quote-preview").frameLocator("iframe");
  await expect(preview.locator("body")).toContainText("دفعة عند توقيع العقد");
  const half = Math.round(total * 50) / 100;
  await expect(preview.locator("body")).toContainText(money(half));
  await expect(preview.locator("body")).toContainText(money(Math.round((total - half) * 100) / 100));

  // A third row starts at what is left (0 %); 40 in the first leaves the sum at 90, marked.
  await rows.getByRole("button", { name: "+ دفعة" }).click();
  await expect(rows.locator(".payment-row")).toHaveCount(3);
  await rows.getByLabel("النسبة ٪").first().fill("40");
  await expect(rows.locator(".note.warn")).toHaveText("المجموع 90٪");
  await expect(preview.locator("body")).toContainText(money(Math.round(total * 40) / 100));

  // Back to the template's schedule: the project's own rows are dropped.
  await page.getByRole("checkbox", { name: "جدول دفعات خاص بهذا المشروع" }).uncheck();
  await expect(rows).toHaveCount(0);
  await expect.poll(async () => (await project(page, id))!.payments).toBeUndefined();
  expect(errors).toEqual([]);
});

test("the market check lists the lines far from the market and applies the mid or a typed value", async ({ page, baseURL }) => {
  const ref = (covers: string, low: number, mid: number, high: number) => ({ covers, low, mid, high, date: today, city: "الرياض", sources: 3 });
  const lines = [
    // 100 against a mid of 80: 25 % above, flagged.
    { id: "m1", division: "finishes", code: "", description: "دهان حوائط داخلي", unit: "م²", qty: 100, rates: rates(100), marketRef: ref("materials", 70, 80, 90) },
    // A complete price within the range: ok, shown only with every line.
    { id: "m2", division: "finishes", code: "", description: "أسقف جبس بورد", unit: "م²", qty: 50, rates: rates(0, 0, 200), marketRef: ref("subcontract", 170, 190, 210) },
    // Materials only against a complete market price: partial, names the labour it lacks.
    { id: "m3", division: "finishes", code: "", description: "بلاط بورسلين للأرضيات", unit: "م²", qty: 80, rates: rates(50), marketRef: ref("subcontract", 100, 120, 140) },
    { id: "m4", division: "finishes", code: "", description: "وزرة رخام", unit: "م.ط", qty: 30, rates: rates(40) },
  ] as unknown as Line[];
  const id = await openOn(page, baseURL, "التسعير", {}, lines);
  await page.getByRole("button", { name: "قارن بالسوق" }).click();
  const dialog = page.getByRole("dialog", { name: "مقارنة بالسوق" });
  await expect(dialog).toContainText("البنود المقارنة: 3 بنود، والبعيد منها عن السوق (أكثر من 15٪ أو خارج نطاقه): بند واحد.");
  await expect(dialog).toContainText("وبند واحد سعره كامل في السوق وينقصه في المشروع جزء.");
  const rowOf = (lineId: string) => dialog.locator(`tr[data-line="${lineId}"]`);
  await expect(dialog.locator("tr[data-line]")).toHaveCount(2);
  await expect(rowOf("m1")).toContainText("+25.0٪");
  await expect(rowOf("m1")).toContainText("70.00 – 80.00 – 90.00");
  await expect(rowOf("m3")).toContainText("العمالة");
  await dialog.getByRole("checkbox", { name: "اعرض كل البنود" }).check();
  await expect(dialog.locator("tr[data-line]")).toHaveCount(3);
  await expect(rowOf("m2")).toContainText("+5.3٪");
  await rowOf("m2").getByRole("button", { name: "أبقِ سعري" }).click();
  await expect(rowOf("m2")).toHaveCount(0);

  // The mid on the paint's materials; a typed complete price on the tiles.
  await rowOf("m1").getByRole("button", { name: "اعتمد المتوسط" }).click();
  await rowOf("m3").getByLabel("قيمة أخرى").fill("١١٠");
  await rowOf("m3").getByRole("button", { name: "طبّق" }).click();
  await expect.poll(async () => (await project(page, id))!.lines.find((l) => l.id === "m1")!.rates.materials).toBe(80);
  await expect.poll(async () => (await project(page, id))!.lines.find((l) => l.id === "m3")!.rates).toEqual(rates(110));
  await expect(rowOf("m1")).toContainText("0.0٪");

  // A description opens its line in the editor.
  await rowOf("m1").getByRole("button", { name: "دهان حوائط داخلي" }).click();
  await expect(page.getByRole("dialog").filter({ has: page.locator("#rate-materials") })).toHaveCount(1);
  await expect(page.locator("#rate-materials")).toHaveValue("80");
  expect(errors).toEqual([]);
});

test("the quantity table's print set-up prints the table alone, without the chosen column, landscape", async ({ page, baseURL }) => {
  const id = await openOn(page, baseURL, "الكميات");
  // Letters are compared without the spaces pdftotext puts between Chromium's glyphs.
  const printed = async (name: string) => {
    const pdf = join(folder, name);
    writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
    const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))!;
    const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }).normalize("NFKC").replace(/[\s\u200e\u200f\u202a-\u202e]/g, "");
    return { landscape: Number(w) > Number(h), text };
  };
  const squeezed = (s: string) => s.normalize("NFKC").replace(/\s/g, "");
  await page.getByRole("button", { name: "إعداد الطباعة" }).click();
  const dialog = page.getByRole("dialog", { name: "إعداد الطباعة" });
  // The description cannot be left out.
  await expect(dialog.getByRole("checkbox", { name: "الوصف" })).toBeDisabled();
  await dialog.getByRole("checkbox", { name: "الرمز" }).uncheck();
  await dialog.getByRole("radio", { name: "عرضي" }).check();
  await expect(dialog).toContainText("يُحفظ اختيارك لهذا المشروع.");
  // The print dialog is the browser's own: Chromium prints the page to PDF in its place.
  await page.evaluate(() => {
    window.print = () => void (document.body.dataset.printed = "1");
  });
  await dialog.getByRole("button", { name: "اطبع" }).click();
  await expect(page.locator("body")).toHaveAttribute("data-printed", "1");
  const sheet = await printed("جدول.pdf");
  expect(sheet.landscape).toBe(true);
  for (const d of ["خرسانة مسلحة للقواعد", "عزل مائي للقواعد", "بلاط سيراميك للممرات", "الوصف"]) expect(sheet.text).toContain(squeezed(d));
  expect(sheet.text).not.toContain("S-2");
  // Nothing of the window around the table.
  for (const chrome of ["إعداد الطباعة", "المساعدة", "لاأعمالجارية"]) expect(sheet.text).not.toContain(squeezed(chrome));

  // The choice is kept for this project: the dialog opens with it.
  await page.getByRole("button", { name: "إعداد الطباعة" }).click();
  await expect(dialog.getByRole("checkbox", { name: "الرمز" })).not.toBeChecked();
  await expect(dialog.getByRole("radio", { name: "عرضي" })).toBeChecked();
  expect(await page.evaluate((key) => localStorage.getItem(key), `brs-qty-print:${id}`)).toContain('"land":true');
  expect(errors).toEqual([]);
});

test("the designer says what the compact look does and what the free layout's blocks hold", async ({ page, baseURL }) => {
  await openOn(page, baseURL, "عرض السعر");
  await page.getByRole("button", { name: "مصمم قالب عرض السعر" }).click();
  const designer = page.getByRole("dialog", { name: "مصمم قالب عرض السعر" });
  await expect(designer.getByRole("button", { name: "مضغوط", exact: true })).toHaveAttribute("title", "بلا خلفيات وخط أصغر وهوامش ضيقة، أقل عدد صفحات للعروض الطويلة");
  await designer.getByRole("tab", { name: "متقدم" }).click();
  const free = designer.getByRole("checkbox", { name: "تخطيط حر للعرض" });
  await free.check();
  try {
    const blocks = designer.locator(".block-list");
    await expect(blocks.getByRole("button", { name: "فاصل صفحة" })).toHaveAttribute("title", "ما بعده يبدأ في صفحة جديدة");
    await expect(blocks.getByRole("button", { name: "رمز التحقق" })).toHaveAttribute("title", "بيانات العرض للتحقق بكاميرا الجوال");
    await expect(blocks.getByRole("button", { name: "الشروط والملاحظات" })).toHaveAttribute("title", "من إعدادات القالب");
    // No block shows its key.
    expect(await blocks.getByRole("button").evaluateAll((bs) => bs.filter((b) => /^[a-z]+$/.test(b.getAttribute("title") ?? "")).length)).toBe(0);
  } finally {
    // The template is the company's, shared with the other tests.
    await free.uncheck();
  }
  await designer.getByRole("button", { name: "تم" }).click();
  await expect(designer).toHaveCount(0);
  expect(errors).toEqual([]);
});
