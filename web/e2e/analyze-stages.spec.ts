// The analyze screen's client-side stages through the real page and the test host against the fake
// service: sheet details corrected before sending, each stage sent from this computer as its own PDF
// with two readings, and the readings reconciled in the review.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { layeredPlan } from "../src/takeoff/aiinputs/testPlans";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";
import { fake } from "./service";
import { openAnalyze, pickPdfPages, sentBodies } from "./analyzeSteps";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-stages-"));
  problems = await openPage(page);
  await fake("uninject");
  await fake("clear-requests");
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const sheet = (title: string, more = "") => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) + more });

test("sheet details corrected before sending set the stages, each stage goes as its own PDF with two readings, and the readings are reconciled", async ({ page, baseURL }) => {
  const pdf = join(folder, "فيلا.pdf");
  writeFileSync(pdf, await makePdf([
    sheet("GROUND FLOOR PLAN", text("ROOM 1", 300, 300, 10)), sheet("PLAN 2", text("ROOM 2", 300, 300, 10)),
    sheet("SECTION A-A", text("CEILING LEVEL +3.20", 300, 300, 10) + text("FFL +0.00", 300, 200, 10) + text("PARAPET LEVEL +9.50", 300, 400, 10)),
  ]));
  const pages = await pickPdfPages(page, baseURL, "مراحل", pdf, 3);
  for (const n of [1, 2]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  await pages.getByRole("checkbox", { name: "صفحة 3" }).uncheck();
  // The second sheet's title says nothing of its floor: the user sets it, then gives the first a zone.
  await expect(page.getByTestId("an-stages")).toHaveText("مرحلتان: الدور الأرضي، عام");
  await pages.getByRole("combobox", { name: "نوع صفحة 2" }).selectOption({ label: "مسقط معماري" });
  await pages.getByRole("combobox", { name: "دور صفحة 2" }).selectOption({ label: "الأول" });
  await pages.getByRole("textbox", { name: "عنوان صفحة 2" }).fill("FIRST FLOOR PLAN");
  await expect(page.getByTestId("an-stages")).toHaveText("مرحلتان: الدور الأرضي، الدور الأول");
  await pages.getByRole("textbox", { name: "منطقة صفحة 1" }).fill("المجلس");
  await expect(page.getByTestId("an-stages")).toHaveText("مرحلتان: المنطقة «المجلس»، الدور الأول");
  await expect(pages.locator("tr[data-page='1']")).toContainText("المجلس: مسقط معماري - الأرضي");

  await page.getByRole("checkbox", { name: "حصر ذاتي التحقق بقراءتين" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });

  // Two requests, one a stage, each its own one-page PDF asking two models; no job was started.
  const sent = await sentBodies("/analyze/pdf");
  expect(sent).toHaveLength(2);
  expect((await sentBodies("/analyze/takeoff"))).toHaveLength(0);
  const byLead = (lead: string) => sent.find((b) => String(b.description).startsWith(lead))!;
  const zone = byLead("المرحلة 1 من 2: المنطقة «المجلس»");
  const floor = byLead("المرحلة 2 من 2: الدور الأول");
  for (const b of [zone, floor]) expect(b).toMatchObject({ precise: true, providers: ["openai", "anthropic"], pdf_file: { pages: 1 } });
  expect(String(zone.description)).toContain("احسب مساحة الأرضية");
  expect(String(floor.description)).toContain("استخرج بنود هذه اللوحات فقط");
  // Each page goes under its header with its own text.
  expect(String(floor.description)).toContain("[صفحة 1: FIRST FLOOR PLAN — مسقط معماري - الأول]");
  expect(String(floor.description)).toContain("ROOM 2");

  // Per stage the paint agreed (120 and 123), the doors differed (6 and 9) and the wallpaper was seen once.
  await expect(page.getByTestId("an-summary")).toContainText("حصر AI بقراءتين: اتفقتا في بندين، واختلفتا في 2 (تحتاج مراجعة)، وكمية 0 من قراءة واحدة، وذكرت قراءة واحدة 2.");
  const table = page.getByTestId("an-review-table");
  await expect(table.locator("tr[data-key='s2-fake-1']").getByRole("textbox", { name: "الكمية" })).toHaveValue("120");
  await expect(table.locator("tr[data-key='s2-fake-2']")).toContainText("ثقة 40٪");
  await expect(table.locator("tr[data-key='s2-v2-fake-wall']")).toContainText("ورق جدران للمجلس");
  // A zone stage's items keep its zone, so the room table lists it.
  const room = page.getByTestId("an-room-table").locator("tr[data-zone='المجلس']");
  await expect(room).toHaveCount(1);
  // The ceiling height comes from the section's level mark (the parapet above 8 m is no ceiling).
  const height = room.getByRole("textbox", { name: "المجلس الارتفاع (م)" });
  await expect(height).toHaveValue("3.20");
  await expect(room.getByTestId("an-level-height")).toBeVisible();
  await height.fill("3.80");
  await expect(room).toContainText("الارتفاع المدخل يبعد أكثر من 0.3 م عن المنسوب المقروء (3.2 م).");
  await expect(room.getByTestId("an-level-height")).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("a lone floor plan sent as images is cut where it crosses the fewest short lines, and its page text goes with the parts", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط.pdf");
  // A band of short lines across the page's middle: the upright cut moves off it to the nearest clear place.
  let band = "";
  for (let y = 200; y <= 600; y += 20) band += `545 ${y} m 645 ${y} l S `;
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN", band + text("MAJLIS 5.00x4.00", 300, 300, 10))]));
  await openAnalyze(page, "مراحل");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-pages").locator("tbody tr")).toHaveCount(1, { timeout: 30_000 });
  await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  const [body] = await sentBodies("/analyze/pdf");
  const sheets = body!.image_sheets as { part: string; crop: { x: number; w: number } }[];
  expect(sheets.map((s) => s.part)).toEqual(["1/4", "2/4", "3/4", "4/4"]);
  // The band spans x 545 to 645: the cut falls just past it at 645.3 (not at the middle, 595.3), the right
  // part starting 3 % of the half-width before it and the left one ending as far after it.
  expect(sheets[0]!.crop.x).toBeCloseTo(0.527, 2);
  expect(sheets[1]!.crop.x + sheets[1]!.crop.w).toBeCloseTo(0.557, 2);
  const description = String(body!.description);
  expect(description).toContain("[صفحة 1: GROUND FLOOR PLAN — مسقط معماري - الأرضي]");
  expect(description).toContain("MAJLIS 5.00x4.00");
  expect(description).toContain("عُدّ ما في شريط التداخل مرة واحدة.");
  expect(problems).toEqual([]);
});

test("a self-checking take-off of pages already read once asks only the other model and reconciles the two readings", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط المجلس.pdf");
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN", text("MAJLIS 5.00x4.00", 300, 300, 10))]));
  await openAnalyze(page, "مراحل");
  const run = async (twoReadings: boolean) => {
    await testEndpoint(baseURL, "dialogs", [[pdf]]);
    await page.getByTestId("an-pick").click();
    await expect(page.getByTestId("an-pages").locator("tbody tr")).toHaveCount(1, { timeout: 30_000 });
    await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
    if (twoReadings) await page.getByRole("checkbox", { name: "حصر ذاتي التحقق بقراءتين" }).check();
    await page.getByTestId("an-takeoff").click();
    await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  };
  // The first run is read by one model; the same page chosen again with two readings asks the other alone.
  await run(false);
  const [plain] = await sentBodies("/analyze/pdf");
  expect(plain!.precise).toBeUndefined();
  await fake("clear-requests");
  await run(true);
  const sent = await sentBodies("/analyze/pdf");
  expect(sent).toHaveLength(1);
  expect(sent[0]).toMatchObject({ precise: true, providers: ["anthropic"] });
  // The cached reading and the new one are reconciled: the paint agrees, only the second saw the wallpaper.
  await expect(page.getByTestId("an-summary")).toContainText("حصر AI بقراءتين: اتفقتا في");
  const table = page.getByTestId("an-review-table");
  await expect(table.locator("tbody tr", { hasText: "ورق جدران للمجلس" }).locator("td[title]")).toHaveAttribute("title", /^ذكره نموذج واحد فقط\./);
  await expect(table.locator("tbody tr", { hasText: "دهان جدران داخلية" })).toContainText("ثقة 95٪");
  expect(problems).toEqual([]);
});

test("a structural sheet read on the screen gives structural items from the typed thickness and rate, and the service's repeats without quantity are dropped", async ({ page, baseURL }) => {
  const pdf = join(folder, "إنشائي.pdf");
  const marks = text("F1 2.00x2.00", 200, 500) + text("F1 2.00x2.00", 400, 500) + text("F2 2.00x2.00", 600, 500) + text("SCALE 1:100", 650, 40);
  writeFileSync(pdf, await makePdf([sheet("FOUNDATION PLAN", marks), sheet("GROUND FLOOR PLAN")]));
  const pages = await pickPdfPages(page, baseURL, "مراحل", pdf, 2);
  for (const n of [1, 2]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  const panel = page.getByTestId("an-structure");
  await expect(panel.getByRole("combobox", { name: "نوع اللوحة الإنشائية 1" })).toHaveValue("foundation");
  await panel.getByRole("button", { name: "اقرأ اللوحات الإنشائية" }).click();
  const items = page.getByTestId("an-structure-items");
  // Blinding at the default 0.10 m around three 2 x 2 m footings: 3 x 2.2 x 2.2 x 0.10 = 1.45 m³.
  await expect(items.locator("tr[data-key='st-pc-1']")).toContainText("1.45");
  await expect(items.locator("tr[data-key='st-ft-1']")).toContainText("أدخل سماكة القواعد.");
  await panel.getByLabel("سماكة القواعد (م)").fill("0.6");
  await panel.getByLabel("سماكة القواعد (م)").blur();
  await expect(panel.getByLabel("سماكة القواعد (م)")).toHaveValue("0.60");
  await expect(items.locator("tr[data-key='st-rft-1']")).toHaveCount(0);
  await panel.getByLabel("تسليح القواعد (كجم/م³)").fill("90");
  await expect(items.locator("tr[data-key='st-ft-1']")).toContainText("7.2");
  await expect(items.locator("tr[data-key='st-rft-1']")).toContainText("0.65");

  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  const table = page.getByTestId("an-review-table");
  await expect(table.locator("tr[data-key='st-ft-1']").getByRole("textbox", { name: "الكمية" })).toHaveValue("7.2");
  await expect(table.locator("tr[data-key='st-rft-1']").getByRole("textbox", { name: "الكمية" })).toHaveValue("0.65");
  await expect(table.locator("tr[data-key^='fake-known-']")).toHaveCount(0);
  await expect(page.getByTestId("an-review")).toContainText("حذف البرنامج 3 بنود كرره التحليل دون كمية");
  // The job carried the structural items as known items and as the body's structure.
  const [job] = await sentBodies("/analyze/takeoff");
  const sentItems = (job!.structure as { scale: number; items: { key: string; qty: number | null }[] });
  expect(sentItems.scale).toBe(100);
  expect(sentItems.items.map((i) => [i.key, i.qty])).toEqual([["st-pc-1", 1.45], ["st-ft-1", 7.2], ["st-rft-1", 0.65]]);
  expect((job!.known_items as { key: string }[]).map((i) => i.key)).toEqual(["st-pc-1", "st-ft-1", "st-rft-1"]);
  const [reading] = await sentBodies("/analyze/structure");
  expect(reading).toMatchObject({ pages: [{ page: 1, kind: "foundation", title: "FOUNDATION PLAN" }] });
  expect(problems).toEqual([]);
});

test("a project folder's subfolders become zones named from the sheets' title blocks, and the names are kept for the folder", async ({ page, baseURL }) => {
  const project = join(folder, "مشروع القصر");
  for (const z of ["Z1", "Z2"]) mkdirSync(join(project, z), { recursive: true });
  writeFileSync(join(project, "Z1", "جناح.pdf"), await makePdf([sheet("FURNITURE LAYOUT"), sheet("FLOORING PLAN")]));
  writeFileSync(join(project, "Z2", "مجلس.pdf"), await makePdf([sheet("FURNITURE LAYOUT")]));
  await openAnalyze(page, "مراحل", true);
  const start = page.getByTestId("ai-start");
  await testEndpoint(baseURL, "dialogs", [project]);
  await start.getByRole("button", { name: /مجلد مشروع/ }).click();
  const pages = page.getByTestId("an-pages");
  await expect(pages.locator("tbody tr")).toHaveCount(3, { timeout: 30_000 });
  await expect(page.getByTestId("an-zone-note")).toHaveText("قرأ البرنامج أسماء منطقتان من إطار اللوحات. راجعها وعدّلها إن لزم.", { timeout: 30_000 });
  // The flooring plan stands for the first zone: its name is cleaned of its sheet number.
  await expect(pages.getByRole("textbox", { name: "منطقة صفحة 1" })).toHaveValue("المجلس");
  await expect(pages.getByRole("textbox", { name: "منطقة صفحة 2" })).toHaveValue("المجلس");
  await expect(pages.getByRole("textbox", { name: "منطقة صفحة 3" })).toHaveValue("غرفة الطعام");
  const [titles] = await sentBodies("/analyze/titles");
  expect((titles!.images as { id: string; image: string }[]).map((i) => [i.id, i.image.slice(0, 23)])).toEqual([
    ["2a", "data:image/jpeg;base64,"], ["2b", "data:image/jpeg;base64,"], ["3a", "data:image/jpeg;base64,"], ["3b", "data:image/jpeg;base64,"],
  ]);
  for (const n of [1, 2, 3]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  await expect(page.getByTestId("an-stages")).toHaveText("مرحلتان: المنطقة «المجلس»، المنطقة «غرفة الطعام»");

  // Opened again, the folder's names come from what was kept: no title reading is sent.
  await fake("clear-requests");
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  // This time by the analyze screen's own way back to the start screen.
  await openAnalyze(page, "مراحل");
  await page.getByTestId("an-to-start").click();
  await testEndpoint(baseURL, "dialogs", [project]);
  await page.getByTestId("ai-start").getByRole("button", { name: /مجلد مشروع/ }).click();
  await expect(page.getByTestId("an-zone-note")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId("an-pages").getByRole("textbox", { name: "منطقة صفحة 3" })).toHaveValue("غرفة الطعام");
  expect(await sentBodies("/analyze/titles")).toHaveLength(0);
  expect(problems).toEqual([]);
});

test("in bill mode a PDF table can be read on this computer: no reading service, its pages without text named, its items sent for analysis", async ({ page, baseURL }) => {
  const pdf = join(folder, "جدول العميل.pdf");
  const at = [40, 90, 330, 380];
  const row = (cells: string[], y: number) => cells.map((c, i) => text(c, at[i]!, y, 10)).join("");
  const table = row(["Item", "Description", "Unit", "Qty"], 720) + row(["1", "Excavation for footings", "m3", "120"], 680)
    + row(["2", "Backfill with clean soil", "m3", "40"], 650) + row(["3", "Blockwork 20 cm", "m2", "310"], 620);
  writeFileSync(pdf, await makePdf([{ content: table, size: [595, 842] }, { content: "", size: [595, 842] }]));
  await openAnalyze(page, "مراحل");
  await page.getByTestId("an-bill-mode").check();
  await page.getByTestId("an-bill-here").check();
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("an-pick").click();
  const boq = page.getByTestId("an-boq");
  await expect(boq).toContainText("في الجدول 3 بنود.", { timeout: 30_000 });
  await expect(boq.getByTestId("an-boq-empty")).toHaveText("صفحات بلا نص: 2");
  expect(await sentBodies("/boq/read")).toHaveLength(0);
  await boq.getByTestId("an-send").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  const [sent] = await sentBodies("/analyze/boq");
  expect((sent!.rows as { description: string; unit: string; quantity: number }[]).map((r) => [r.description, r.unit, r.quantity])).toEqual([
    ["Excavation for footings", "m3", 120], ["Backfill with clean soil", "m3", 40], ["Blockwork 20 cm", "m2", 310],
  ]);
  expect(problems).toEqual([]);
});

test("a bill added on the project's files page is analysed into that project and accepted without a review, the project opening on its lines", async ({ page, baseURL }) => {
  const id = await newProjectId(page, `قبول تلقائي ${Date.now()}`);
  await page.getByRole("button", { name: "ملفات المشروع" }).click();
  const bill = join(folder, "جدول كميات.csv");
  writeFileSync(bill, ["م,الوصف,الوحدة,الكمية", "1,دهان جدران داخلية,م2,120", "2,أبواب خشب داخلية,عدد,6"].join("\n"));
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await page.getByTestId("project-hub").getByRole("button", { name: "أضف ملفاً" }).click();
  await page.getByTestId("an-boq").getByTestId("an-send").click();
  // No review to press: the lines are in the project and its bill is shown.
  await expect(page.locator(".boq-editor")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId("an-page")).toHaveCount(0);
  type Line = { description: string; suggested?: boolean; division: string; noDiv?: boolean; rates: { subcontract: number } };
  let lines: Line[] = [];
  await expect.poll(async () => (lines = (await storedDb<{ projects: { id: string; lines: Line[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? []).length).toBe(2);
  expect(lines.map((l) => [l.description, l.suggested, l.division !== ""])).toEqual([["دهان جدران داخلية", true, true], ["أبواب خشب داخلية", true, true]]);
  expect(lines[0]!.rates.subcontract).toBe(25);
  expect(problems).toEqual([]);
});

test("the drawing part chosen on a layered plan limits its census, whose facts and symbols sheet go with the page images", async ({ page, baseURL }) => {
  const pdf = join(folder, "مخطط الأثاث.pdf");
  writeFileSync(pdf, await layeredPlan(text("FURNITURE LAYOUT PLAN", 250, 380, 12)));
  const pages = await pickPdfPages(page, baseURL, "مراحل", pdf, 1);
  await pages.getByRole("checkbox", { name: "صفحة 1" }).check();
  // The part from 30 % of the width: two chairs and the double door stay outside it.
  await pages.getByRole("button", { name: "جزء صفحة 1" }).click();
  const dialog = page.getByRole("dialog");
  const shown = dialog.getByTestId("an-crop-page");
  const box = (await shown.boundingBox())!;
  await page.mouse.move(box.x + box.width * 0.3, box.y + 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.7, box.y + box.height * 0.5, { steps: 4 });
  await page.mouse.move(box.x + box.width - 2, box.y + box.height - 2, { steps: 4 });
  await page.mouse.up();
  await expect(dialog.getByTestId("an-crop-text")).toHaveText(/^جزء 30٪–100٪ × 0٪–100٪$/);
  await dialog.getByRole("button", { name: "اعتمد الجزء" }).click();
  await expect(pages.getByRole("button", { name: "جزء صفحة 1" })).toHaveText(/^جزء 30٪–100٪/);

  await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  const [body] = await sentBodies("/analyze/pdf");
  const deep = body!.deep as { types: { id: string; layer: string; count: number }[]; pages: { page: number; doors: number }[] };
  expect(deep.types.map((t) => [t.id, t.layer, t.count])).toEqual([["A", "A-FURN", 1]]);
  expect(deep.pages.map((p) => [p.page, p.doors])).toEqual([[1, 1]]);
  expect(String(body!.symbols_sheet)).toMatch(/^data:image\/jpeg;base64,\/9j\//);
  expect(String(body!.description)).toContain("رموز الأثاث والأدوات الصحية والأبواب مصنفة بالشكل والمقاس");
  // The lone plan's parts lie within the chosen part.
  for (const s of body!.image_sheets as { crop: { x: number } }[]) expect(s.crop.x).toBeGreaterThanOrEqual(0.29);
  expect(problems).toEqual([]);
});

test("the whole chosen set goes in one request read as one project, and the missing-item search gets its row in the summary", async ({ page, baseURL }) => {
  const pdf = join(folder, "مشروع واحد.pdf");
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("SECTION A-A"), sheet("FIRST FLOOR PLAN")]));
  const pages = await pickPdfPages(page, baseURL, "مراحل", pdf, 3);
  for (const n of [1, 3]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  await pages.getByRole("checkbox", { name: "صفحة 2" }).uncheck();
  await page.getByRole("checkbox", { name: "حلّل اللوحات كلها في طلب واحد كمشروع واحد" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  const [one, ...more] = await sentBodies("/analyze/pdf");
  expect(more).toHaveLength(0);
  expect(await sentBodies("/analyze/takeoff")).toHaveLength(0);
  expect(one).toMatchObject({ pdf_file: { name: "مشروع واحد.pdf", pages: 2 }, known_items: [] });
  expect(String(one!.description)).toContain("حلّلها معاً كمشروع واحد");
  expect(String(one!.description)).toContain("اللوحات:\nصفحة 1 — GROUND FLOOR PLAN — الأرضي\nصفحة 2 — FIRST FLOOR PLAN — الأول");
  const summary = page.getByTestId("an-summary");
  await expect(summary.locator("tbody tr")).toHaveCount(1);
  await expect(summary.locator("tbody tr").first()).toContainText("اللوحات كلها");

  await fake("inject", { path: "/api/desktop/v1/analyze/pdf", method: "POST", status: 200, body: { manifest: { items: [
    { key: "m1", proposed: { description: "عزل مائي للحمامات", unit: "م²", qty: 18 } },
  ] } } });
  await page.getByTestId("an-missing").click();
  await expect(page.getByTestId("an-review-table").locator("tr[data-key=m1]")).toContainText("من البحث عن الناقص");
  await expect(summary.locator("tbody tr")).toHaveCount(2);
  await expect(summary.locator("tbody tr").nth(1)).toContainText("البحث عن الناقص");
  expect(problems).toEqual([]);
});

test("a title reading refused until the terms are accepted resumes once they are", async ({ page, baseURL }) => {
  const project = join(folder, "مشروع الاتفاقية");
  for (const z of ["A", "B"]) mkdirSync(join(project, z), { recursive: true });
  writeFileSync(join(project, "A", "أ.pdf"), await makePdf([sheet("FLOORING PLAN")]));
  writeFileSync(join(project, "B", "ب.pdf"), await makePdf([sheet("CEILING PLAN")]));
  await fake("inject", { path: "/api/desktop/v1/analyze/titles", method: "POST", status: 403, body: { error: { code: "terms_required", message: "وافق على الاتفاقية أولاً." } } });
  await fake("inject", { path: "/api/desktop/v1/terms", method: "GET", status: 200, body: {
    title: "اتفاقية استخدام بريسوتان", version: "8", date: "2026-12-20", summary: ["بياناتك لك"], sections: [{ title: "البيانات", text: "أولاً" }],
  } });
  await openAnalyze(page, "مراحل", true);
  await testEndpoint(baseURL, "dialogs", [project]);
  await page.getByTestId("ai-start").getByRole("button", { name: /مجلد مشروع/ }).click();
  const terms = page.getByRole("dialog", { name: "اتفاقية استخدام بريسوتان" });
  await terms.getByRole("checkbox", { name: "قرأت الاتفاقية وأوافق عليها" }).check();
  await terms.getByRole("button", { name: "أوافق" }).click();
  await expect(terms).toHaveCount(0);
  await expect(page.getByTestId("an-zone-note")).toHaveText(/^قرأ البرنامج أسماء/, { timeout: 30_000 });
  await expect(page.getByTestId("an-pages").getByRole("textbox", { name: "منطقة صفحة 1" })).toHaveValue("الجناح الملكي");
  expect(await sentBodies("/analyze/titles")).toHaveLength(2);
  expect(problems).toEqual([]);
});
